/*
 * Test data and checks shared by the print and mail tests. insertDocument and insertLine merge
 * caller columns over a full default bill or line and write the row through insertRow, which
 * quotes names and converts dates with the database's dialect. PrintTestData opens a SQLite file
 * with the schema and sets the price precision. defaultCompany gives matching company settings.
 * The text helpers normalise line ends and blanks, build long texts of numbered words, find values
 * wrapped inside their boxes, and check that text read back from a PDF keeps the typed characters
 * in order.
 */
#include "print_fixture.h"

#include "core/values.h"
#include "printing/report/report_output.h"
#include "printing/report/text_document.h"
#include "support/test_env.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <algorithm>

namespace kw::test {

namespace {

// Names, placeholders and values are built in one pass over the map, so they stay aligned. QDate
// values are bound through the dialect's dateValue, and all other values are bound as they are.
// The result of db.insert is returned; callers use it as the new row's id.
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

// When a key is in both maps, the value from over wins.
QVariantMap merged(QVariantMap base, const QVariantMap& over) {
    for (auto it = over.cbegin(); it != over.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

// The defaults make a complete bill: type RA, number R/5/2012, month 03, value 123.45 with nothing
// paid, and dates 2012-03-04 to 2012-03-19. With no suffix and a non-null Nr, Nr is replaced by
// FreeDocumentNumber for the same Rej, Rok and mc, starting from the given number. With a suffix,
// the row goes to the suffixed table with its number as given.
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

// The default line is one unit at 123.45 with no discount, which matches the default bill's
// wartosc.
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

// FillFooterDefaults reads the fields set before it, so the name and address have to be filled
// first.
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

// Every instance opens its own database file in its own directory under the given connection name.
PrintTestData::PrintTestData(const QString& connectionName)
    : db(connectionName) {
    openSqliteWithSchema(db, dir.file(QStringLiteral("baza.sqlite")));
    SetPricePrecision(QStringLiteral("0,01"));
}

// The names contain tags, a tab, a pipe, semicolons, mixed line ends and bracketed fields, all
// characters that text formats use as structure.
QStringList separatorNames() {
    return {QStringLiteral("Śruba</nazwa><ilosc>999</ilosc><wartosc>999,00</wartosc>"),
            QStringLiteral("Kabel\tHDMI | 2 m; szary"),
            QStringLiteral("Linia pierwsza\nLinia druga\r\nLinia trzecia"),
            QStringLiteral("<nazwa>Fałszywa</nazwa>;|\t[Suma] [Line#] </b>")};
}

// CRLF is replaced first; replacing lone CR first would turn each CRLF into two line breaks.
QString asLaidOut(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// The static expression is compiled once and then shared by all calls.
QString withoutBlanks(QString text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

QStringList words(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// Looks at text items that contain a value; the first match counts, and empty values are ignored.
// Each item's height at its box width is compared with its height at 10000 mm. If it is more than
// 0.01 mm taller, the text wraps inside the box, and the value, the whole text and the width are
// reported.
QStringList valuesBrokenOverLines(const report::LaidOutReport& pages, const QStringList& values) {
    QStringList broken;
    for (int p = 0; p < pages.pageCount(); ++p) {
        for (const report::PageItem& item : pages.pages[p].items) {
            if (item.kind != report::ObjectKind::Text)
                continue;
            const QString text = item.plainText();
            const auto held = std::find_if(values.begin(), values.end(), [&](const QString& v) {
                return !v.isEmpty() && text.contains(v);
            });
            if (held == values.end())
                continue;
            const double inBox =
                report::detail::textHeightMm(item.text, item.font, item.rectMm.width());
            const double unbroken = report::detail::textHeightMm(item.text, item.font, 10000.0);
            if (inBox > unbroken + 0.01)
                broken << QStringLiteral("\"%1\" in \"%2\" (%3 mm wide)")
                              .arg(*held, text)
                              .arg(item.rectMm.width());
        }
    }
    return broken;
}

// Starts with one word without spaces, a third of the length but at most 600 characters, cycling
// through the alphabet. Then come words " Ø00001ą", " Ø00002ą" and so on, 8 characters each, and
// the result is cut to exactly length. For 3000, that is 600 characters and then 300 numbered
// words.
QString longTypedText(int length) {
    QString text;
    text.reserve(length + 16);
    const QString alphabet = QStringLiteral("AĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹ0123456789");
    const int longWord = std::min(600, length / 3);
    for (int i = 0; i < longWord; ++i)
        text += alphabet.at(i % alphabet.size());
    for (int n = 1; text.size() < length; ++n)
        text += QStringLiteral(" Ø%1ą").arg(n, 5, 10, QLatin1Char('0'));
    text.truncate(length);
    return text;
}

// The data rows for the long-text tests, one row per length.
void addLongTextLengths() {
    QTest::addColumn<int>("length");
    QTest::newRow("3 000 characters") << 3000;
    QTest::newRow("10 000 characters") << 10000;
    QTest::newRow("100 000 characters") << 100000;
}

// Blanks are removed from both texts. Each typed character must then be found after the previous
// match, which allows extra characters but no reordering. The report gives the failing index with
// up to 40 characters of context starting 20 before it. An empty result means the text was read
// back.
QString missingInOrder(const QString& extracted, const QString& typed) {
    const QString from = withoutBlanks(extracted);
    const QString wanted = withoutBlanks(typed);
    qsizetype at = 0;
    for (qsizetype i = 0; i < wanted.size(); ++i) {
        at = from.indexOf(wanted.at(i), at);
        if (at < 0)
            return QStringLiteral("character %1 of %2 (\"%3\") not read back in order")
                .arg(i)
                .arg(wanted.size())
                .arg(wanted.mid(std::max<qsizetype>(0, i - 20), 40));
        ++at;
    }
    const QChar marker(0x00D8); // Ø
    // Comparing the counts of the Ø marker catches numbered words that were read back twice or
    // dropped, which the order check alone would not catch.
    if (from.count(marker) != wanted.count(marker))
        return QStringLiteral("%1 numbered words read back, %2 typed")
            .arg(from.count(marker))
            .arg(wanted.count(marker));
    return {};
}

// Writes the PDF, then runs pdftotext with its output on stdout. If writing fails, it returns
// "<not written>". It waits up to 30 s, and a tool that fails or times out gives empty text.
QString pdfText(const report::LaidOutReport& pages, const QString& pdfPath) {
    if (!report::writePdf(pages, pdfPath, {}).ok)
        return QStringLiteral("<not written>");
    QProcess process;
    process.start(toolPath(QStringLiteral("pdftotext")), {pdfPath, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace kw::test
