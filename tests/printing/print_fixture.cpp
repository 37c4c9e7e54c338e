#include "print_fixture.h"

#include "support/test_env.h"

#include <QStringList>

namespace kw::test {

namespace {

qint64 insertRow(Database& db, const QString& table, const QVariantMap& columns) {
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names.append(db.dialect().quoteName(it.key()));
        marks.append(QStringLiteral("?"));
        const QVariant& value = it.value();
        values.append(value.typeId() == QMetaType::QDate ? db.dialect().dateValue(value.toDate())
                                                         : value);
    }
    return db.insert(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                         names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                         marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                     values);
}

QVariantMap merged(QVariantMap base, const QVariantMap& over) {
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

qint64 insertDocument(Database& db, const QVariantMap& columns, const QString& suffix) {
    const QVariantMap bill = {
        {QStringLiteral("TypDok"), QStringLiteral("RA")},
        {QStringLiteral("Rej_uklad"), QStringLiteral("[rej]/[nr]/[rok]")},
        {QStringLiteral("Rej"), QStringLiteral("R")},
        {QStringLiteral("Nr"), 5},
        {QStringLiteral("Rok"), QStringLiteral("2012")},
        {QStringLiteral("mc"), QStringLiteral("03")},
        {QStringLiteral("firma_nazwa"), QStringLiteral("Zakład Usług Łódź")},
        {QStringLiteral("firma_nip-prefix"), QStringLiteral("PL")},
        {QStringLiteral("firma_nip"), QStringLiteral("1234563218")},
        {QStringLiteral("firma_regon"), QStringLiteral("123456785")},
        {QStringLiteral("firma_adres"), QStringLiteral("ul. Żeromskiego 7")},
        {QStringLiteral("firma_kod"), QStringLiteral("90-001")},
        {QStringLiteral("firma_miasto"), QStringLiteral("Łódź")},
        {QStringLiteral("firma_miejsceWystawienia"), QStringLiteral("Zgierz")},
        {QStringLiteral("klient_nazwa"), QStringLiteral("Jan Kowalski")},
        {QStringLiteral("klient_nip"), QString()},
        {QStringLiteral("klient_adres"), QStringLiteral("ul. Polna 1")},
        {QStringLiteral("klient_kod"), QStringLiteral("00-950")},
        {QStringLiteral("klient_miasto"), QStringLiteral("Warszawa")},
        {QStringLiteral("data_wystawienia"), QDate(2012, 3, 5)},
        {QStringLiteral("data_sprzedazy"), QDate(2012, 3, 4)},
        {QStringLiteral("data_platnosci"), QDate(2012, 3, 19)},
        {QStringLiteral("SpoPla_nazwa"), QStringLiteral("przelew")},
        {QStringLiteral("wartosc"), 123.45},
        {QStringLiteral("wplacono"), 0.0},
        {QStringLiteral("uwagi"), QString()},
        {QStringLiteral("konBan_nazwa"), QStringLiteral("Bank Śląski")},
        {QStringLiteral("konBan_nr"), QStringLiteral("12 3456 7890")},
        {QStringLiteral("nr_zamowienia"), QString()},
    };
    QVariantMap row = merged(bill, columns);
    if (suffix.isEmpty() && !row.value(QStringLiteral("Nr")).isNull())
        row[QStringLiteral("Nr")] = FreeDocumentNumber(
            db, row.value(QStringLiteral("Rej")), row.value(QStringLiteral("Rok")),
            row.value(QStringLiteral("mc")), row.value(QStringLiteral("Nr")).toInt());
    return insertRow(db, QStringLiteral("rachunki") + suffix, row);
}

qint64 insertLine(Database& db, qint64 documentId, const QVariantMap& columns,
                  const QString& suffix) {
    const QVariantMap line = {
        {QStringLiteral("ID_rachunki"), documentId},
        {QStringLiteral("nazwa"), QStringLiteral("Usługa")},
        {QStringLiteral("JedMia_nazwa"), QStringLiteral("szt.")},
        {QStringLiteral("ilosc"), 1.0},
        {QStringLiteral("cena"), 123.45},
        {QStringLiteral("cena_przedrabatem"), 123.45},
        {QStringLiteral("rabat"), 0.0},
        {QStringLiteral("PKWiU"), QString()},
        {QStringLiteral("nrKat"), QString()},
    };
    return insertRow(db, QStringLiteral("rachunki_pozycje") + suffix, merged(line, columns));
}

CompanySettings defaultCompany() {
    CompanySettings company;
    company.companyId = 1;
    company.name = QStringLiteral("Zakład Usług Łódź");
    company.address = QStringLiteral("ul. Żeromskiego 7");
    company.postcode = QStringLiteral("90-001");
    company.city = QStringLiteral("Łódź");
    FillFooterDefaults(company.print, company);
    return company;
}

} // namespace kw::test
