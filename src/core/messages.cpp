#include "core/messages.h"

#include "core/prompter.h"

namespace kw {
namespace {
const QString kCaptionWarning = QStringLiteral("UWAGA");

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}
} // namespace

QString InfoMessageText(int number) {
    switch (number) {
    case 1:
        return QStringLiteral("Podaj nazwę towaru");
    case 2:
        return QStringLiteral("Nie prawidłowa cena, podaj liczbę wiekszą od zera");
    case 3:
        return QStringLiteral("Nie prawidłowa ilość, podaj liczbę wiekszą od zera");
    case 4:
        return QStringLiteral("Podaj nazwę klienta");
    case 5:
        return QStringLiteral("Podaj adres");
    case 6:
        return QStringLiteral("Podaj kod pocztowy");
    case 7:
        return QStringLiteral("Podaj miasto");
    case 8:
        return QStringLiteral("Musisz dodać chociasz jedną pozycje do rachunku");
    case 9:
        return QStringLiteral("Podaj NIP");
    case 20:
        return QStringLiteral("Podaj nazwę");
    case 30:
        return QStringLiteral("Kopia bezpieczeństwa została pomyślnie utworzona");
    case 40:
        return QStringLiteral("Należy wskazać rejestr, w jakim ma zostać zapisany rachunek");
    default:
        return QString();
    }
}

QString NoticeText(int number, const QString& a, const QString& b) {
    switch (number) {
    case 5:
        return QStringLiteral("Konto bankowe o nazwie \"<B>") + escaped(a) +
               QStringLiteral("</B>\" już istnieje.<BR>Proszę wprowadzić inną nazwę.");
    case 20:
        return QStringLiteral("<b>Błąd połączenia</b> - Program nie mógł uzyskać informacji o "
                              "wersji programu. Upewnij się, że komputer jest połączony z "
                              "Internetem.");
    case 21:
        return QStringLiteral("Operacja sprawdzania wersji zakończona sukcesem. <BR>Posiadasz "
                              "najnowszą wersje programu.");
    case 23:
        return QStringLiteral("W celu rozpoczęcia pracy z programem należy podać podstawowe "
                              "<B>Dane firmy</B> wyróżnione kolorem żółtym i je <B>zapisać</B>.");
    case 24:
        return QStringLiteral("<B>Twoje logo nie zostało wczytane</b>, ponieważ jest większe "
                              "niż dozwolony rozmiar <B>340 x 130</B> pikseli. Zalecane jest "
                              "zmniejszenie loga w programie graficznym.");
    case 61:
        return QStringLiteral(
            "Aby zapisać dokument należy dodać do niego, co najmniej jedną pozycję.");
    case 70:
        return QStringLiteral("Jeżeli nie masz potrzeby zaokrąglania innego niż 0.01, <B>nie "
                              "zaleca się zmiany na inne zaokrąglanie</B>. ");
    case 80:
        return QStringLiteral("Do tego rachunku została już wystawiona korekta dnia:<BR><B>") +
               escaped(b) + QStringLiteral("</B> o numerze:<B>") + escaped(a) +
               QStringLiteral("</B>");
    case 81:
        return QStringLiteral("Rachunek korygujący można wystawić tylko do Rachunku. Należy "
                              "wskazać Rachunek, która ma zostać korygowana.");
    case 200:
        return QStringLiteral(
            "Należy wybrać pola obowiązkowe do importu zaznaczone kolorem żółtym.");
    default:
        return QString();
    }
}

QString QuestionText(int number, const QString& a) {
    switch (number) {
    case 1:
        return QStringLiteral("<b>Niepoprawny NIP</b><BR><BR>Czy zapisać dane klienta mimo "
                              "niepoprawnego NIPu?");
    case 2:
        return QStringLiteral(
            "<b>Rachunek został zapisany</b><BR><BR>Czy chcesz go teraz wydrukować?");
    case 4:
        return QStringLiteral(
            "<B><font color=\"#FF0505\">UWAGA!!!<B><BR><BR><B>Zmiana zaokrąglania cen jest "
            "niebezpieczna</B>, ponieważ były już wystawiane rachunki z innym zaokrągleniem. "
            "<B>Zmieniasz na własną odpowiedzialność</B>, należy się liczyć z tym, że zapisane "
            "rachunki będą z niepoprawną ceną sprzedaży.</font>");
    case 5:
        return QStringLiteral("Do tej proformy jest utworzony Rachunek o numerze: <B>") +
               escaped(a.trimmed()) +
               QStringLiteral("</B><BR>Czy chcesz utworzyć kolejny Rachunek z tej proformy?");
    case 10: {
        const QString date = escaped(a.trimmed());
        return QStringLiteral("Czy na pewno chcesz wczytać kopię utworzoną dnia: ") + date +
               QStringLiteral("? <BR><B>UWAGA wszystkie dane zostaną <font "
                              "color=\"clRed\">wyczyszczone</font> i przywrócone do kopi "
                              "zrobionej dnia: ") +
               date;
    }
    default:
        return QString();
    }
}

QSize QuestionDialogSize(int number) {
    return number == 4 ? kLargeMessageDialogSize : kMessageDialogSize;
}

void ShowInfo(const QString& text, const QString& caption) {
    prompter().message(caption, text, MessageIcon::Information);
}

bool ConfirmWarning(const QString& text) {
    return prompter().yesNo(kCaptionWarning, text, MessageIcon::Question, false);
}

void ShowInfoMessage(int number) {
    prompter().message(kCaptionWarning, InfoMessageText(number), MessageIcon::Information);
}

void ShowNoticeDialog(int number, const QString& a, const QString& b) {
    prompter().htmlDialog(NoticeText(number, a, b), kModeInfo, kMessageDialogSize);
}

bool AskQuestion(int number, const QString& a) {
    return prompter().htmlDialog(QuestionText(number, a), kModeYesNo, QuestionDialogSize(number));
}

} // namespace kw
