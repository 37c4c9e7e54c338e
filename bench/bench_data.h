/*
 * Fills one database connection with generated catalogues, documents and their lines, inside a
 * single transaction that is committed at the end. fillBenchDatabase drives the work: it calls
 * fillCatalogues, prepares one document statement and one line statement, then loops
 * insertDocument and insertLines. The prepared and run helpers turn any prepare or exec failure
 * into a DbError. Each document's id is read with lastInsertId right after its insert and is used
 * as the foreign key of its lines.
 */
#pragma once

// The generated database the benchmarks share: N documents over three years in four
// registers (bills, pro-formas, receipts, sales documents) with one to five lines each,
// N clients with Polish names, N/10 goods, the seller's row, and one bill of 100 lines.
#include "db/database.h"

#include <QSqlQuery>
#include <QStringList>

namespace kw::bench {

// clientName cycles through these seven names, so names repeat every seven clients but the number
// suffix keeps each one distinct.
inline const QStringList kNames = {QStringLiteral("Przedsiębiorstwo Handlowe"),
                                   QStringLiteral("Łódzkie Zakłady"),
                                   QStringLiteral("Usługi Ślusarskie"),
                                   QStringLiteral("Żabka i Syn"),
                                   QStringLiteral("Anna Kowalska"),
                                   QStringLiteral("ćwiek sp. z o.o."),
                                   QStringLiteral("Zenon Źrebiec")};
struct Kind {
    const char* kind;
    const char* reg;
};
// Each pair is the TypDok value and the register written for it; documents cycle through the four
// pairs by i % 4.
constexpr Kind kKinds[] = {{"RA", "RA"}, {"RAPRO", "PRO"}, {"PAR", "PAR"}, {"DS", "DS"}};

// The query is bound to the database's connection. A prepare failure throws with the SQL text
// attached.
inline QSqlQuery prepared(Database& db, const QString& sql) {
    QSqlQuery query(db.connection());
    if (!query.prepare(sql))
        throw DbError(QStringLiteral("prepare failed: ") + sql);
    return query;
}

// Values are bound positionally, in the order of the placeholders. An exec failure throws a
// generic message without the driver's error.
inline void run(QSqlQuery& query, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values[i]);
    if (!query.exec())
        throw DbError(QStringLiteral("insert failed"));
}

// For example, i = 9 gives kNames[2] followed by " Nr 9".
inline QString clientName(int i) {
    return kNames[i % kNames.size()] + QStringLiteral(" Nr %1").arg(i);
}

// Client NIPs are 1000000000 + i, so they are distinct ten-digit numbers. Goods prices cycle 1 to
// 500.
inline void fillCatalogues(Database& db, int clients, int goods) {
    QSqlQuery client = prepared(db, QStringLiteral("INSERT INTO klienci (nazwa, nip, adres, kod, "
                                                   "miasto) VALUES (?,?,?,?,?)"));
    for (int i = 0; i < clients; ++i)
        run(client, {clientName(i), QString::number(1000000000LL + i),
                     QStringLiteral("ul. Polna %1").arg(i % 200), QStringLiteral("90-001"),
                     QStringLiteral("Łódź")});
    QSqlQuery good = prepared(db, QStringLiteral("INSERT INTO towary (nazwa, cena) VALUES (?,?)"));
    for (int i = 0; i < goods; ++i)
        run(good, {QStringLiteral("Towar %1 ąęśćż").arg(i), 1.0 + i % 500});
    db.ExecuteSql(QStringLiteral("INSERT INTO firmy (nazwa, adres, kod, miasto, nip) VALUES "
                                 "('Zakład Usług Łódź', 'ul. Żeromskiego 7', '90-001', 'Łódź', "
                                 "'5261040828')"));
}

// The issue day is offset by i % 1095 days from a fixed start, and the payment day falls 14 days
// after it. The paid amount cycles 0, 10, 20. The client is clientName(i % 50000), so above 50000
// documents the names repeat. For example, i = 5 gives the second kind with a paid amount of 20.
inline qint64 insertDocument(Database& db, QSqlQuery& document, int i, int number, double value) {
    const Kind& kind = kKinds[i % 4];
    const QDate issued = QDate(2022, 1, 1).addDays(i % (3 * 365));
    run(document, {QStringLiteral("[rej]/[nr]/[rok]"), QString::fromLatin1(kind.reg), number,
                   issued.toString(QStringLiteral("yyyy")), issued.toString(QStringLiteral("MM")),
                   clientName(i % 50000), QString::number(1000000000LL + i % 50000), value,
                   double(i % 3) * 10, db.dialect().dateValue(issued),
                   db.dialect().dateValue(issued.addDays(14)), QStringLiteral("przelew 14 dni"), 14,
                   QString::fromLatin1(kind.kind), 0});
    return document.lastInsertId().toLongLong();
}

// Line quantities cycle 1, 2, 3, with the same price before and after the discount and no
// discount.
inline void insertLines(QSqlQuery& line, qint64 documentId, int count) {
    for (int l = 0; l < count; ++l)
        run(line, {documentId, QStringLiteral("Usługa serwisowa %1").arg(l + 1),
                   QStringLiteral("szt"), 1.0 + l % 3, 12.5, 12.5, 0.0});
}

// Fills a database with a current schema; returns the id of the 100-line bill. With
// `documentsOnly` the N documents are written without lines, clients, goods or the
// long bill (what the register reads), and -1 is returned.
inline qint64 fillBenchDatabase(Database& db, int n, bool documentsOnly = false) {
    Database::Transaction transaction(db);
    if (!documentsOnly)
        fillCatalogues(db, n, std::max(1, n / 10));
    QSqlQuery document = prepared(
        db, QStringLiteral("INSERT INTO rachunki (Rej_uklad, Rej, Nr, Rok, mc, klient_nazwa, "
                           "klient_nip, wartosc, wplacono, data_wystawienia, "
                           "data_platnosci, SpoPla_nazwa, dni, TypDok, kolor) "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    QSqlQuery line = prepared(
        db, QStringLiteral("INSERT INTO rachunki_pozycje (ID_rachunki, nazwa, JedMia_nazwa, "
                           "ilosc, cena, cena_przedrabatem, rabat) VALUES (?,?,?,?,?,?,?)"));
    // Since the kind is i % 4, the number i / 4 + 1 numbers each register consecutively: i = 0 to
    // 3 get number 1 in the four registers, i = 4 to 7 get number 2. Line counts cycle from 1 to
    // 5.
    for (int i = 0; i < n; ++i) {
        const qint64 id = insertDocument(db, document, i, i / 4 + 1, 10.0 + i % 997);
        if (!documentsOnly)
            insertLines(line, id, 1 + i % 5);
    }
    if (documentsOnly) {
        transaction.commit();
        return -1;
    }
    // Index 0 selects the first kind. The number n + 1 exceeds every number that register received
    // in the loop, which is at most (n - 1) / 4 + 1.
    const qint64 longBill = insertDocument(db, document, 0, n + 1, 1250.0);
    insertLines(line, longBill, 100);
    transaction.commit();
    return longBill;
}

} // namespace kw::bench
