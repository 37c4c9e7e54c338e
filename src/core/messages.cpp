/*
 * Maps each catalogue entry to its Polish text and shows it through the installed prompter.
 * Plain-catalogue texts go to system boxes as plain text, while notice and question texts are HTML
 * for the program's own message dialog, with caller-supplied parts escaped before they are
 * inserted. Questions return the dialog's confirm result; every other function returns nothing.
 */
#include "core/messages.h"

#include "core/prompter.h"

namespace kw {
namespace {
// The caption shared by the plain catalogue and the Yes/No warning.
const QString kCaptionWarning = QStringLiteral("UWAGA");

// Inserted names, numbers and dates come from users or the database; escaping makes '<' or '&'
// appear literally rather than being read as markup.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}
} // namespace

// Plain text, shown as is in a system box.
QString InfoMessageText(InfoMessage message) {
    switch (message) {
    case InfoMessage::GoodsNameMissing:
        return QStringLiteral("Podaj nazwę towaru");
    case InfoMessage::PriceInvalid:
        return QStringLiteral("Nie prawidłowa cena, podaj liczbę wiekszą od zera");
    case InfoMessage::QuantityInvalid:
        return QStringLiteral("Nie prawidłowa ilość, podaj liczbę wiekszą od zera");
    case InfoMessage::NameMissing:
        return QStringLiteral("Podaj nazwę klienta");
    case InfoMessage::AddressMissing:
        return QStringLiteral("Podaj adres");
    case InfoMessage::PostcodeMissing:
        return QStringLiteral("Podaj kod pocztowy");
    case InfoMessage::CityMissing:
        return QStringLiteral("Podaj miasto");
    case InfoMessage::FirstLineUnnamed:
        return QStringLiteral("Musisz dodać chociasz jedną pozycje do rachunku");
    case InfoMessage::NipMissing:
        return QStringLiteral("Podaj NIP");
    case InfoMessage::EntryNameMissing:
        return QStringLiteral("Podaj nazwę");
    case InfoMessage::BackupCreated:
        return QStringLiteral("Kopia bezpieczeństwa została pomyślnie utworzona");
    case InfoMessage::RegisterMissing:
        return QStringLiteral("Należy wskazać rejestr, w jakim ma zostać zapisany rachunek");
    // An integer cast to the enum that matches no entry reaches this branch and gives an empty
    // text.
    default:
        return QString();
    }
}

// The meaning of a and b depends on the notice: BankAccountNameTaken uses a as the name,
// CorrectionExists uses a as the correction's number and b as its date. The other notices ignore
// both.
QString NoticeText(Notice notice, const QString& a, const QString& b) {
    switch (notice) {
    case Notice::BankAccountNameTaken:
        return QStringLiteral("Konto bankowe o nazwie \"<B>") + escaped(a) +
               QStringLiteral("</B>\" już istnieje.<BR>Proszę wprowadzić inną nazwę.");
    case Notice::VersionCheckFailed:
        return QStringLiteral("<b>Błąd połączenia</b> - Program nie mógł uzyskać informacji o "
                              "wersji programu. Upewnij się, że komputer jest połączony z "
                              "Internetem.");
    case Notice::VersionIsNewest:
        return QStringLiteral("Operacja sprawdzania wersji zakończona sukcesem. <BR>Posiadasz "
                              "najnowszą wersje programu.");
    case Notice::CompanyDataNeeded:
        return QStringLiteral("W celu rozpoczęcia pracy z programem należy podać podstawowe "
                              "<B>Dane firmy</B> wyróżnione kolorem żółtym i je <B>zapisać</B>.");
    case Notice::LogoTooLarge:
        return QStringLiteral("<B>Twoje logo nie zostało wczytane</b>, ponieważ jest większe "
                              "niż dozwolony rozmiar <B>340 x 130</B> pikseli. Zalecane jest "
                              "zmniejszenie loga w programie graficznym.");
    case Notice::DocumentWithoutLines:
        return QStringLiteral(
            "Aby zapisać dokument należy dodać do niego, co najmniej jedną pozycję.");
    case Notice::RoundingAdvice:
        return QStringLiteral("Jeżeli nie masz potrzeby zaokrąglania innego niż 0.01, <B>nie "
                              "zaleca się zmiany na inne zaokrąglanie</B>. ");
    case Notice::CorrectionExists:
        // The text shows b (the date) before a (the number).
        return QStringLiteral("Do tego rachunku została już wystawiona korekta dnia:<BR><B>") +
               escaped(b) + QStringLiteral("</B> o numerze:<B>") + escaped(a) +
               QStringLiteral("</B>");
    case Notice::CorrectionOfBillOnly:
        return QStringLiteral("Rachunek korygujący można wystawić tylko do Rachunku. Należy "
                              "wskazać Rachunek, która ma zostać korygowana.");
    case Notice::ImportMandatoryFields:
        return QStringLiteral(
            "Należy wybrać pola obowiązkowe do importu zaznaczone kolorem żółtym.");
    default:
        return QString();
    }
}

QString QuestionText(Question question, const QString& a) {
    switch (question) {
    case Question::SaveWithInvalidNip:
        return QStringLiteral("<b>Niepoprawny NIP</b><BR><BR>Czy zapisać dane klienta mimo "
                              "niepoprawnego NIPu?");
    case Question::PrintSavedBill:
        return QStringLiteral(
            "<b>Rachunek został zapisany</b><BR><BR>Czy chcesz go teraz wydrukować?");
    case Question::RoundingChangeRisk:
        return QStringLiteral(
            "<B><font color=\"#FF0505\">UWAGA!!!<B><BR><BR><B>Zmiana zaokrąglania cen jest "
            "niebezpieczna</B>, ponieważ były już wystawiane rachunki z innym zaokrągleniem. "
            "<B>Zmieniasz na własną odpowiedzialność</B>, należy się liczyć z tym, że zapisane "
            "rachunki będą z niepoprawną ceną sprzedaży.</font>");
    // a is the bill number, trimmed before it is escaped.
    case Question::ProFormaAlreadyBilled:
        return QStringLiteral("Do tej proformy jest utworzony Rachunek o numerze: <B>") +
               escaped(a.trimmed()) +
               QStringLiteral("</B><BR>Czy chcesz utworzyć kolejny Rachunek z tej proformy?");
    case Question::RestoreBackup: {
        // Escaped once, then inserted twice.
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

QSize QuestionDialogSize(Question question) {
    // Only the long rounding warning gets the larger 420×300 dialog; every other question uses
    // 370×230.
    return question == Question::RoundingChangeRisk ? kLargeMessageDialogSize : kMessageDialogSize;
}

void ShowInfo(const QString& text, const QString& caption) {
    prompter().message(caption, text, MessageIcon::Information);
}

bool ConfirmWarning(const QString& text) {
    // No is the default button, so pressing Enter declines. The silent prompter also returns
    // false.
    return prompter().yesNo(kCaptionWarning, text, MessageIcon::Question, false);
}

void ShowInfoMessage(InfoMessage message) {
    prompter().message(kCaptionWarning, InfoMessageText(message), MessageIcon::Information);
}

void ShowNoticeDialog(Notice notice, const QString& a, const QString& b) {
    // The info dialog's result is ignored.
    prompter().htmlDialog(NoticeText(notice, a, b), kModeInfo, kMessageDialogSize);
}

bool AskQuestion(Question question, const QString& a) {
    // With the silent prompter installed, this is always false, so callers go ahead only after an
    // explicit "TAK".
    return prompter().htmlDialog(QuestionText(question, a), kModeYesNo,
                                 QuestionDialogSize(question));
}

} // namespace kw
