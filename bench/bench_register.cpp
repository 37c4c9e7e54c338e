// Loads 100 000 documents of one year into the register from a SQLite file, sorts them
// by two columns and searches them by a name fragment; prints how long each step took.
#include "db/database.h"
#include "db/schema.h"
#include "register/document_register.h"
#include "register/register_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

using namespace kw;

namespace {

constexpr int kDocuments = 100000;

void fill(Database& db) {
    Database::Transaction transaction(db);
    QSqlQuery insert(db.connection());
    insert.prepare(QStringLiteral(
        "INSERT INTO rachunki (Rej_uklad, Rej, Nr, Rok, mc, klient_nazwa, klient_nip, wartosc, "
        "wplacono, data_wystawienia, data_platnosci, SpoPla_nazwa, dni, TypDok, kolor) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QDate first(2024, 1, 1);
    for (int i = 0; i < kDocuments; ++i) {
        const QDate issued = first.addDays(i % 366);
        const QVariantList values = {QStringLiteral("[rej]/[nr]/[rok]"),
                                     QStringLiteral("RA"),
                                     i + 1,
                                     QStringLiteral("2024"),
                                     issued.toString(QStringLiteral("MM")),
                                     QStringLiteral("Przedsiębiorstwo Handlowe Nr %1 Łódź").arg(i),
                                     QStringLiteral("%1").arg(1000000000 + i),
                                     10.0 + i % 997,
                                     double(i % 3),
                                     db.dialect().dateValue(issued),
                                     db.dialect().dateValue(issued.addDays(14)),
                                     QStringLiteral("przelew"),
                                     14,
                                     QStringLiteral("RA"),
                                     0};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values[v]);
        if (!insert.exec())
            throw DbError(QStringLiteral("insert failed"));
    }
    transaction.commit();
}

template <typename F> void timed(const char* what, F&& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    std::printf("%-45s %6lld ms\n", what, static_cast<long long>(timer.elapsed()));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    Database db(QStringLiteral("bench"));
    ConnectionSettings settings;
    settings.sqliteFile = dir.filePath(QStringLiteral("baza.sqlite"));
    if (!db.Connect(settings, false))
        return 1;
    CreateLocalSchema(db);
    UpgradeSchema(db, false);
    timed("insert 100 000 documents", [&] { fill(db); });

    RegisterQuery query;
    query.firstDay = QDate(2024, 1, 1);
    query.lastDay = QDate(2024, 12, 31);
    std::vector<RegisterRow> rows;
    timed("load, sorted by issue date", [&] { rows = DocumentRegister::load(db, query); });
    RegisterModel model;
    timed("hand the rows to the grid model", [&] { model.setRows(std::move(rows)); });
    query.sortColumn = ColClientName;
    query.descending = true;
    timed("load, sorted by client name descending",
          [&] { rows = DocumentRegister::load(db, query); });
    timed("totals", [&] { DocumentRegister::totals(rows); });
    int found = -1;
    timed("search a fragment found near the end", [&] {
        found = DocumentRegister::findRow(rows, ColClientName, QStringLiteral("R 17 ŁÓ"), 0);
    });
    timed("search a fragment that is absent",
          [&] { DocumentRegister::findRow(rows, ColClientName, QStringLiteral("nieobecny"), 0); });
    std::printf("rows %zu, found at %d\n", rows.size(), found);
    return rows.size() == size_t(kDocuments) ? 0 : 1;
}
