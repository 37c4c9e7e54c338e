/*
 * Helpers for the register tests that write rows straight into the rachunki and rachunki_pozycje
 * tables. Doc holds one document's columns with defaults, so a test sets through designated
 * initializers only the fields it compares, and insertDocument turns a Doc into one INSERT;
 * insertLine then adds item lines to a stored document.
 */
#pragma once

#include "db/database.h"
#include "support/test_env.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace kw::test {

// One document row as the register tests need it.
struct Doc {
    // The defaults make a bill RA/1 issued 2024-05-10 and due fourteen days later, for 100.00 with
    // nothing paid.
    QString rej = QStringLiteral("RA");
    int nr = 1;
    QDate issued = QDate(2024, 5, 10);
    QString client = QStringLiteral("Klient");
    QString nip;
    // A QVariant, so a test can store a NULL value, which the register shows as no amount.
    QVariant value = 100.0;
    double paid = 0;
    QDate due = QDate(2024, 5, 24);
    QString kind = QStringLiteral("RA");
    QString layout = QStringLiteral("[rej]/[nr]/[rok]");
    // -1 is also the value the delete test expects once a pro-forma's link is freed.
    qint64 proFormaId = -1;
    QString proFormaLink;
    QString receiptLink;
    int color = 0;
};

// Stores a document row and returns its ID.
inline qint64 insertDocument(Database& db, const Doc& d) {
    const SqlDialect& dialect = db.dialect();
    // Nr is whatever FreeDocumentNumber returns for the register, year and month given d.nr; Rok
    // and mc are the issue date's year and month as text, and the way of payment is always przelew
    // with 14 days and Paragon_IDRachunku -1, whatever Doc holds.
    return db.insert(
        QStringLiteral(
            "INSERT INTO rachunki (Rej_uklad, Rej, Nr, Rok, mc, klient_nazwa, klient_nip, wartosc, "
            "wplacono, data_wystawienia, data_platnosci, SpoPla_nazwa, dni, TypDok, "
            "ProForma_IDRachunku, ProForma_DoRaNr, Paragon_DoRaNr, Paragon_IDRachunku, kolor) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {d.layout, d.rej,
         FreeDocumentNumber(db, d.rej, d.issued.toString(QStringLiteral("yyyy")),
                            d.issued.toString(QStringLiteral("MM")), d.nr),
         d.issued.toString(QStringLiteral("yyyy")), d.issued.toString(QStringLiteral("MM")),
         d.client, d.nip, d.value, d.paid, dialect.dateValue(d.issued), dialect.dateValue(d.due),
         QStringLiteral("przelew"), 14, d.kind, d.proFormaId, d.proFormaLink, d.receiptLink, -1,
         d.color});
}

// Stores an item line of a document.
inline void insertLine(Database& db, qint64 documentId, const QString& name) {
    // Each line is one piece at 10.00.
    db.insert(QStringLiteral("INSERT INTO rachunki_pozycje (ID_rachunki, nazwa, ilosc, cena) "
                             "VALUES (?,?,1,10)"),
              {documentId, name});
}

} // namespace kw::test
