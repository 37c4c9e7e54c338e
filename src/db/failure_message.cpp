/*
 * Turns a DbError into a Polish message for the user and shows it. DescribeDbFailure builds the
 * message from the error's kind and the caller's DbTask in up to three parts: what happened, what
 * became of the work, and what to do. Empty parts are dropped and the rest joined by newlines,
 * while the driver's own text is kept apart as details. ShowDbFailure writes those details to the
 * log and shows both parts through the prompter, captioned "UWAGA". The Database overload first
 * marks a lost connection as told on that database, then describes the error in that database's
 * server mode.
 */
#include "db/failure_message.h"

#include "core/prompter.h"

#include <QLoggingCategory>
#include <QStringList>

namespace kw {
namespace {

Q_LOGGING_CATEGORY(lcDatabase, "kwitolan.database")

QString whatHappened(DbFailureKind kind, bool serverMode) {
    // The ConnectionLost wording depends on the mode: without a server, the loss means the
    // database file cannot be reached. Refused, TlsRefused and Other fall through to the general
    // sentence after the switch.
    switch (kind) {
    case DbFailureKind::ConnectionLost:
        return serverMode ? QStringLiteral("Brak połączenia z serwerem bazy danych: połączenie "
                                           "zostało przerwane albo serwer jest niedostępny.")
                          : QStringLiteral("Brak dostępu do pliku bazy danych.");
    case DbFailureKind::Locked:
        return QStringLiteral("Plik bazy danych jest zajęty przez inny program (albo drugą kopię "
                              "programu) i nie został zwolniony w ciągu kilku sekund.");
    case DbFailureKind::ReadOnly:
        return QStringLiteral("Nie można zapisywać w bazie danych: plik bazy albo folder danych "
                              "jest tylko do odczytu.");
    case DbFailureKind::Damaged:
        return QStringLiteral("Plik bazy danych jest uszkodzony.");
    case DbFailureKind::DiskFull:
        return QStringLiteral("Na dysku zabrakło miejsca na dane.");
    case DbFailureKind::LoginRefused:
        return QStringLiteral("Serwer bazy danych odrzucił logowanie: nieprawidłowy użytkownik "
                              "lub hasło.");
    case DbFailureKind::Refused:
    case DbFailureKind::TlsRefused:
    case DbFailureKind::Other:
        break;
    }
    return QStringLiteral("Baza danych odrzuciła operację.");
}

// Connect gives an empty text, which DescribeDbFailure drops, because a failed connection changed
// nothing. SaveUnknown falls through to the last sentence, which explains the commit whose outcome
// is in doubt.
QString whatBecameOfIt(DbTask task) {
    switch (task) {
    case DbTask::Connect:
        return QString();
    case DbTask::Read:
        return QStringLiteral("Dane nie zostały wczytane; nic nie zostało zmienione.");
    case DbTask::SaveDocument:
        return QStringLiteral("Dokument nie został zapisany. Okno zachowuje wszystko, co wpisano.");
    case DbTask::SaveData:
        return QStringLiteral("Dane nie zostały zapisane. Okno zachowuje wszystko, co wpisano.");
    case DbTask::Change:
        return QStringLiteral("Nic nie zostało zmienione.");
    case DbTask::DocumentSaved:
        return QStringLiteral("Dokument został zapisany.");
    case DbTask::SaveUnknown:
        break;
    }
    return QStringLiteral("Połączenie zostało przerwane w trakcie zapisu i nie wiadomo jeszcze, "
                          "czy dokument został zapisany. Okno zachowuje wszystko, co wpisano; "
                          "przy następnym zapisie program sam to sprawdzi i nie zapisze "
                          "dokumentu drugi raz.");
}

// These are the tasks where the user's work was not stored, or may not have been, so the advice
// for a lost connection asks them to save again.
bool isSave(DbTask task) {
    return task == DbTask::SaveDocument || task == DbTask::SaveData || task == DbTask::SaveUnknown;
}

QString whatToDo(DbFailureKind kind, DbTask task, bool serverMode) {
    switch (kind) {
    case DbFailureKind::ConnectionLost:
        if (!serverMode)
            return QStringLiteral("Zamknij program i uruchom go ponownie.");
        if (task == DbTask::Connect)
            return QStringLiteral("Sprawdź, czy serwer bazy danych działa i czy adres, port i "
                                  "nazwa bazy w ustawieniach połączenia są poprawne.");
        // The %1 sits right after "dostępny" and carries the sentence's end. For SaveData it
        // becomes "; wtedy zapisz jeszcze raz.", and for Read just ".".
        return QStringLiteral("Program połączy się ponownie sam, gdy serwer znów będzie "
                              "dostępny%1 Jeśli to trwa dłużej, sprawdź sieć i czy serwer bazy "
                              "danych działa.")
            .arg(isSave(task) ? QStringLiteral("; wtedy zapisz jeszcze raz.")
                              : QStringLiteral("."));
    case DbFailureKind::Locked:
        return QStringLiteral("Zamknij inne programy korzystające z pliku bazy albo poczekaj, aż "
                              "skończą, i spróbuj ponownie.");
    case DbFailureKind::ReadOnly:
        return QStringLiteral("Nadaj prawo zapisu do folderu danych i pliku bazy (albo przenieś "
                              "dane do folderu z prawem zapisu) i uruchom program ponownie.");
    case DbFailureKind::Damaged:
        return QStringLiteral("Przywróć bazę z kopii w oknie \u201eArchiwum\u201d; jeśli nie masz "
                              "kopii, skontaktuj się z serwisem.");
    case DbFailureKind::DiskFull:
        return QStringLiteral("Zwolnij miejsce na dysku i spróbuj ponownie.");
    case DbFailureKind::LoginRefused:
        return QStringLiteral("Sprawdź użytkownika i hasło w ustawieniach połączenia "
                              "(Program \u2192 \u201eWybór bazy sieciowej\u201d).");
    case DbFailureKind::Refused:
    case DbFailureKind::TlsRefused:
    case DbFailureKind::Other:
        break;
    }
    return QStringLiteral("Spróbuj ponownie; jeśli błąd się powtarza, przekaż serwisowi "
                          "szczegóły tego komunikatu.");
}

} // namespace

// Refused keeps the error's text as the whole message, and its details stay empty, so nothing is
// logged for it.
DbFailureMessage DescribeDbFailure(const DbError& error, DbTask task, bool serverMode) {
    const DbFailureKind kind = error.kind();
    // The program's own refusal already says what to change; only the outcome is added.
    if (kind == DbFailureKind::Refused)
        return {error.text(), QString()};
    // A refusal by the encryption carries its own explanation and what to do before the
    // driver's text.
    if (kind == DbFailureKind::TlsRefused) {
        // The text is split at its first blank line: before it are the encryption's explanation
        // and advice, after it the driver's text. For "A\n\nB", driverText is 1, so the message is
        // "A" plus the outcome and the details are "B". With no blank line, indexOf gives -1,
        // left(-1) keeps the whole text and the details stay empty.
        const qsizetype driverText = error.text().indexOf(QStringLiteral("\n\n"));
        QStringList lines{error.text().left(driverText), whatBecameOfIt(task)};
        lines.removeAll(QString());
        return {lines.join(QLatin1Char('\n')),
                driverText < 0 ? QString() : error.text().mid(driverText + 2)};
    }
    QStringList lines{whatHappened(kind, serverMode), whatBecameOfIt(task),
                      whatToDo(kind, task, serverMode)};
    // Removes empty parts, such as the Connect outcome, so the joined message has no blank lines.
    lines.removeAll(QString());
    return {lines.join(QLatin1Char('\n')), error.text()};
}

void ShowDbFailure(const DbFailureMessage& message, const QString& lead) {
    // Only details are logged, so a message without them leaves no log entry.
    if (!message.details.isEmpty())
        qCWarning(lcDatabase).noquote() << "database failure:" << message.details;
    // A lead gets the message's first line, followed by a blank line before the description.
    prompter().messageWithDetails(QStringLiteral("UWAGA"),
                                  lead.isEmpty() ? message.text
                                                 : lead + QStringLiteral("\n\n") + message.text,
                                  message.details, MessageIcon::Warning);
}

void ShowDbFailure(Database& database, const DbError& error, DbTask task, const QString& lead) {
    // The loss is marked before the message shows, so the watchers keep quiet about a loss the
    // user has already been told of.
    if (error.isConnectionLost())
        database.setLossTold();
    ShowDbFailure(DescribeDbFailure(error, task, database.serverMode()), lead);
}

} // namespace kw
