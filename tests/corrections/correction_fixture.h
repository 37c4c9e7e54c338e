/*
 * Builds a stored bill with three product lines on top of the printing fixture's insertDocument
 * and insertLine, and returns its id so the correction tests can open corrections against it.
 */
#pragma once

#include "company/company_settings.h"
#include "core/values.h"
#include "db/database.h"
#include "printing/print_fixture.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantMap>

namespace kw::test {

// A stored bill R/5/2012 of 5 March 2012 with three lines: 2 × 10,00, 1 × 50,00 and
// 3 × 15,50 (value 136,50).
inline qint64 insertThreeLineBill(Database& db, const QVariantMap& columns = {}) {
    // The columns map goes only to insertDocument, so a caller can override header columns such as
    // the issue date or year; the three lines below never change.
    const qint64 bill = insertDocument(db, columns);
    insertLine(db, bill,
               {{QStringLiteral("nazwa"), QStringLiteral("Śruba M6")},
                {QStringLiteral("ilosc"), 2.0},
                {QStringLiteral("cena"), 10.0},
                {QStringLiteral("id_towaru"), 11},
                {QStringLiteral("PKWiU"), QStringLiteral("25.94.11")}});
    insertLine(db, bill,
               {{QStringLiteral("nazwa"), QStringLiteral("Nakrętka")},
                {QStringLiteral("ilosc"), 1.0},
                {QStringLiteral("cena"), 50.0},
                {QStringLiteral("id_towaru"), 12}});
    // This third line is worth 3 × 15,50 = 46,50, the value the correction tests read back from
    // the source grid.
    insertLine(db, bill,
               {{QStringLiteral("nazwa"), QStringLiteral("Montaż")},
                {QStringLiteral("ilosc"), 3.0},
                {QStringLiteral("cena"), 15.5},
                {QStringLiteral("id_towaru"), 13},
                {QStringLiteral("JedMia_nazwa"), QStringLiteral("usł.")}});
    return bill;
}

} // namespace kw::test
