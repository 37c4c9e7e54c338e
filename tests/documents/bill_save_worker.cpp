// Saves new bills one after another through the editor's save, for the reliability tests:
//   bill_save_worker --sqlite FILE --count N
//   bill_save_worker --pg-database NAME --count N      (server from KW_TEST_PG_*)
// Prints "ready" once connected and "saved <id> <lines>" after every committed bill.
// Each bill has 1 to 12 lines; its order number holds the line count.
#include "company/company_settings.h"
#include "db/database.h"
#include "documents/bill_draft.h"
#include "documents/bill_save.h"
#include "documents/company_numbering.h"
#include "fiscal/fiscal_settings.h"
#include "support/document_settings.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <cstdio>

using namespace kw;

namespace {
// Returns the argument after name. If name is missing or is the last argument it returns an empty
// string, so a bare "--count" gives count 0 and no bills are saved.
QString option(const QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

// sqliteFile is always set, and may be empty. A non-empty --pg-database switches to server mode.
// If testPgServer gives nothing, the host is left empty and the port 0.
ConnectionSettings settingsFrom(const QStringList& args) {
    ConnectionSettings settings;
    settings.sqliteFile = option(args, QStringLiteral("--sqlite"));
    const QString pgDatabase = option(args, QStringLiteral("--pg-database"));
    if (!pgDatabase.isEmpty()) {
        const auto server = test::testPgServer();
        settings.server.serverMode = true;
        settings.server.host = server ? server->host : QString();
        settings.server.port = server ? server->port : 0;
        settings.server.login = server ? server->user : QString();
        settings.server.database = pgDatabase;
    }
    return settings;
}

// Opens a new draft (id -1) of kind doc::kBill on a fixed issue date. The buyer name combines the
// process id and the index, so concurrent workers never produce the same name.
BillDraft nextBill(int index, QRandomGenerator& random) {
    BillDraft draft;
    draft.open(db(), -1, doc::kBill, QString(), QDate(2024, 5, 20),
               CompanyNumberingRules(CompanySettings()));
    draft.buyer = {
        QStringLiteral("Klient %1-%2").arg(QCoreApplication::applicationPid()).arg(index),
        QString(),
        QString(),
        QString(),
        QStringLiteral("ul. Długa 1"),
        QStringLiteral("90-001"),
        QStringLiteral("Łódź")};
    // The upper bound is exclusive, so the count is 1 to 12.
    const int lines = random.bounded(1, 13);
    for (int i = 0; i < lines; ++i) {
        BillLine line;
        line.name = QStringLiteral("Pozycja %1").arg(i + 1);
        line.quantity = 1 + i;
        line.basePrice = 10.5;
        draft.addLine(line);
    }
    // Storing the line count here lets a checker compare each saved bill's lines against its order
    // number.
    draft.orderNumber = QString::number(lines);
    return draft;
}
} // namespace

// Exit codes: 2 when the connection fails, 1 at the first DbError from a save, 0 after count
// bills.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (!db().open(settingsFrom(args))) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(db().lastError()));
        return 2;
    }
    // The flush makes "ready" reach a reading parent at once, even when stdout is a pipe and
    // buffered.
    std::printf("ready\n");
    std::fflush(stdout);
    // Seeding with the process id gives each worker its own sequence of line counts.
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    const int count = option(args, QStringLiteral("--count")).toInt();
    for (int i = 0; i < count; ++i) {
        BillDraft draft = nextBill(i, random);
        try {
            const qint64 id =
                SaveBill(test::DocumentSettings().on(db()), draft, BillSaveTarget::Document);
            // draft.lines.size() is read after the save. It matches the count chosen in nextBill,
            // which is also the order number.
            std::printf("saved %lld %lld\n", static_cast<long long>(id),
                        static_cast<long long>(draft.lines.size()));
            std::fflush(stdout);
        } catch (const DbError& error) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(error.text()));
            return 1;
        }
    }
    return 0;
}
