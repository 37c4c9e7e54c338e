/*
 * Tests the statement builders that turn stored documents into PrintData: the sales register, the
 * goods sales summary and a client's bill list. Each is checked for its rows, totals, variables
 * and export name, and most are also rendered with their built-in templates into PDF and read back
 * as text. Every test gets a fresh temp directory, connection and company settings from init.
 * Data-driven tests open SQLite or the PostgreSQL test server through openBackend, which fills one
 * shared set of documents. A streamed reader is compared with a whole read, and one test deletes a
 * document between counting and reading.
 */
#include "print_fixture.h"

#include "core/clock.h"
#include "core/values.h"
#include "printing/print_data_printout.h"
#include "printing/report/report.h"
#include "printing/report/report_output.h"
#include "printing/statements.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace kw;
using kw::test::insertDocument;
using kw::test::insertLine;

namespace {

// Every line of a PDF's text, read back with pdftotext, blanks squeezed.
QString pdfText(const report::LaidOutReport& pages, const QString& path) {
    // A PDF that could not be written yields a marker text, so every later contains check fails
    // and the message shows why.
    if (!report::writePdf(pages, path, {}).ok)
        return QStringLiteral("<not written>");
    QProcess process;
    // With -layout and - as the output, pdftotext keeps the cells of one printed line together on
    // one text line and writes to standard output.
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
                  {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits at most 30 seconds; whatever output was produced is read either way.
    process.waitForFinished(30000);
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // Runs of spaces and tabs become one space, so checks can write row values separated by single
    // spaces whatever the column widths.
    text.replace(blanks, QStringLiteral(" "));
    return text;
}

// Gives an empty string for a name the record lacks, as RowRecord::value returns a null QString
// then.
QString tag(const report::RowRecord& record, const char* name) {
    return record.value(QLatin1String(name));
}

// One value per row, in row order, empty where a row lacks the element, so the list can be
// compared whole with the expected numbers.
QStringList column(const PrintData& data, const char* name) {
    QStringList values;
    for (const report::RowRecord& record : data.rows)
        values << tag(record, name);
    return values;
}

} // namespace

// Documents over February and March 2012 in registers "R" and "F": a bill, a pro-forma,
// a receipt, a bill issued for that receipt, a correction and a bill on the last day of
// March numbered without its register; one bill in April lies outside.
class TstStatements : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> dir_;
    // Created only for the PostgreSQL row; stays null for SQLite.
    std::unique_ptr<test::PgTestDatabase> pg_;
    // One connection per test, created unopened in init and opened by openBackend or by the test
    // itself.
    std::unique_ptr<Database> db_;
    // The company passed to the builders; init also copies it into the global companySettings().
    CompanySettings company_;

    // Inserts one document and returns its id. mc holds the month as two digits, client 1 gets one
    // fixed name and any other id gets the other, and entries in `more` replace defaults of the
    // same key because QVariantMap::insert overwrites.
    qint64 document(const QString& kind, const QString& reg, int nr, const QDate& issued,
                    double value, qint64 client, const QVariantMap& more = {}) {
        QVariantMap columns{{QStringLiteral("TypDok"), kind},
                            {QStringLiteral("Rej"), reg},
                            {QStringLiteral("Nr"), nr},
                            {QStringLiteral("mc"), issued.toString(QStringLiteral("MM"))},
                            {QStringLiteral("data_wystawienia"), issued},
                            {QStringLiteral("wartosc"), value},
                            {QStringLiteral("ID_klienta"), client},
                            {QStringLiteral("klient_nazwa"), client == 1
                                                                 ? QStringLiteral("Jan Kowalski")
                                                                 : QStringLiteral("Ewa Żak")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            columns.insert(it.key(), it.value());
        return insertDocument(*db_, columns);
    }

    void line(qint64 documentId, const QString& name, qint64 goodsId, double quantity,
              double price) {
        // Only quantity and price are stored for a line; no line value is given.
        insertLine(*db_, documentId,
                   {{QStringLiteral("nazwa"), name},
                    {QStringLiteral("id_towaru"), goodsId},
                    {QStringLiteral("ilosc"), quantity},
                    {QStringLiteral("cena"), price}});
    }

    // Register totals over both months are 100 + 50 + 30 + 30 − 20 + 15 = 205, and register F
    // gives 30 + 30 + 15 = 75. In goods sales the pro-forma and the correction are not counted.
    // The receipt and the bill issued for it add one Śruba together, so Śruba totals 2 + 1 = 3 for
    // 60 + 30 = 90,00.
    void fillFixture() {
        const qint64 bill =
            document("RA", "R", 1, QDate(2012, 2, 10), 100.0, 1,
                     {{QStringLiteral("klient_nip"), QStringLiteral("5260250274")}});
        line(bill, QStringLiteral("Śruba"), 1, 2, 30);
        line(bill, QStringLiteral("Nakrętka"), 2, 4, 10);
        // A pro-forma is listed in the sales register but not counted in goods sales.
        const qint64 proForma = document("RAPRO", "R", 2, QDate(2012, 2, 20), 50.0, 1);
        line(proForma, QStringLiteral("Śruba"), 1, 1, 50);
        const qint64 receipt = document("PAR", "F", 1, QDate(2012, 3, 1), 30.0, 2);
        line(receipt, QStringLiteral("Śruba"), 1, 1, 30);
        // Paragon_IDRachunku ties this bill to the receipt above.
        const qint64 forReceipt = document("RA", "F", 3, QDate(2012, 3, 2), 30.0, 2,
                                           {{QStringLiteral("Paragon_IDRachunku"), receipt}});
        line(forReceipt, QStringLiteral("Śruba"), 1, 1, 30);
        // A correction with a negative value and quantity lowers the register total but is left
        // out of goods sales.
        const qint64 correction = document("KOR", "R", 3, QDate(2012, 3, 15), -20.0, 1);
        line(correction, QStringLiteral("Śruba"), 1, -1, 20);
        // Rej_uklad [nr] makes this bill's number print as the bare 2 instead of the
        // register/number/year form.
        const qint64 lastDay = document("RA", "F", 2, QDate(2012, 3, 31), 15.0, 2,
                                        {{QStringLiteral("Rej_uklad"), QStringLiteral("[nr]")}});
        line(lastDay, QStringLiteral("Nakrętka"), 2, 1, 12.5);
        line(lastDay, QStringLiteral("Nakrętka M6"), 2, 1, 2.5);
        // This bill lies outside every queried period, so its large value must never appear in a
        // total.
        const qint64 april = document("RA", "R", 4, QDate(2012, 4, 1), 999.0, 1);
        line(april, QStringLiteral("Śruba"), 1, 10, 99.9);
    }

    // Data rows for tests that take only the backend; openBackend fetches the server column.
    void backends() {
        QTest::addColumn<bool>("server");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }

    // Opens the row's back-end with the fixture; false (the test skipped) when the
    // PostgreSQL test server is not there.
    [[nodiscard]] bool openBackend() {
        // QFETCH reads the calling test's current data row, so openBackend works only inside a
        // data-driven test with a server column.
        QFETCH(bool, server);
        if (server) {
            if (!test::testPgServer()) {
                // qSkip marks the test skipped, and the caller must return at once on false.
                QTest::qSkip("no PostgreSQL test server", __FILE__, __LINE__);
                return false;
            }
            // A test database named kwstmt on the server; the schema is created through db_.
            pg_ = std::make_unique<test::PgTestDatabase>(QStringLiteral("kwstmt"));
            test::openPgWithSchema(*db_, *pg_);
        } else {
            test::openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
        }
        // Both backends get the same documents, so one set of expectations serves both data rows.
        fillFixture();
        return true;
    }

    // Builds register data for the register name, or Wszystkie as the tests use for every
    // register, between the two dates inclusive.
    PrintData salesRegister(const QString& reg, const QDate& first, const QDate& last) {
        return BuildSalesRegisterData(*db_, {reg, first, last}, company_);
    }

    // Loads the prepared data into a printout, renders it, writes the PDF under the data's export
    // name with a .PDF suffix and reads it back as text.
    QString readBack(const PrintData& data, const report::ReportTemplate& tmpl) {
        DocumentPrintout printout;
        printout.loadPrepared(data, tmpl);
        return pdfText(printout.render(), dir_->file(data.exportFileName + QStringLiteral(".PDF")));
    }

private Q_SLOTS:
    // Runs before every test and sets a fixed company NIP, which the seller text and the register
    // PDF are checked for. The settings are copied into the global companySettings(), and the
    // price precision is set to 0,01.
    void init() {
        dir_ = std::make_unique<test::TempDataDir>();
        db_ = std::make_unique<Database>(QStringLiteral("tst_statements"));
        company_ = test::defaultCompany();
        company_.nip = QStringLiteral("7251801126");
        companySettings() = company_;
        SetPricePrecision(QStringLiteral("0,01"));
    }

    void cleanup() {
        // The connection is released before the PostgreSQL test database and the temporary
        // directory it was opened on.
        db_.reset();
        pg_.reset();
        dir_.reset();
    }

    void salesRegisterRowsAndTotal_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<QString>("total");
        const QDate feb(2012, 2, 1), mar(2012, 3, 1), marEnd(2012, 3, 31);
        // Each case is added once per backend with the same expectations.
        for (bool server : {false, true}) {
            const char* backend = server ? "postgres" : "sqlite";
            // Every register lists the rows in issue order, with the bill whose number prints as 2
            // last, and totals 205,00.
            QTest::addRow("%s: every register", backend)
                << server << "Wszystkie" << feb << marEnd
                << QStringList{"R/1/2012", "R/2/2012", "F/1/2012", "F/3/2012", "R/3/2012", "2"}
                << "205,00";
            QTest::addRow("%s: register F", backend)
                << server << "F" << feb << marEnd << QStringList{"F/1/2012", "F/3/2012", "2"}
                << "75,00";
            // Only March of register R holds the correction alone, so the total is negative.
            QTest::addRow("%s: correction lowers the total", backend)
                << server << "R" << mar << marEnd << QStringList{"R/3/2012"} << "-20,00";
            QTest::addRow("%s: empty period", backend)
                << server << "Wszystkie" << QDate(2013, 1, 1) << QDate(2013, 1, 31) << QStringList{}
                << "0,00";
            // A period whose start lies after its end selects nothing and gives a zero total, like
            // an empty period.
            QTest::addRow("%s: start after end", backend)
                << server << "Wszystkie" << marEnd << feb << QStringList{} << "0,00";
        }
    }

    void salesRegisterRowsAndTotal() {
        QFETCH(QString, reg);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, numbers);
        QFETCH(QString, total);
        if (!openBackend())
            return;
        const PrintData data = salesRegister(reg, first, last);
        QCOMPARE(column(data, "rej"), numbers);
        // suma uses a decimal comma and two decimals, and dataod is the first date as dd.MM.yyyy.
        QCOMPARE(data.variable(QStringLiteral("suma")), total);
        QCOMPARE(data.variable(QStringLiteral("dataod")),
                 first.toString(QStringLiteral("dd.MM.yyyy")));
        QCOMPARE(data.printKind, QStringLiteral("ZESTAWIENIE"));
        // The export name is Zestawienie sprzedaży, the register, then both dates as ddMMyyyy
        // joined by " - ".
        QCOMPARE(data.exportFileName,
                 QStringLiteral("Zestawienie sprzedaży ") + reg + QLatin1Char(' ') +
                     first.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(" - ") +
                     last.toString(QStringLiteral("ddMMyyyy")));
    }

    void salesRegisterRowRecord_data() { backends(); }
    // February of register R holds the bill and the pro-forma, in that order. The first row
    // carries the NIP stored with the bill and its value with two decimals.
    void salesRegisterRowRecord() {
        if (!openBackend())
            return;
        const PrintData data = salesRegister(QStringLiteral("R"), {2012, 2, 1}, {2012, 2, 29});
        QCOMPARE(data.rows.size(), 2);
        const report::RowRecord first = data.rows.first();
        QCOMPARE(tag(first, "data"), QStringLiteral("10.02.2012"));
        QCOMPARE(tag(first, "nip"), QStringLiteral("5260250274"));
        QCOMPARE(tag(first, "klient"), QStringLiteral("Jan Kowalski"));
        QCOMPARE(tag(first, "adres"), QStringLiteral("ul. Polna 1"));
        QCOMPARE(tag(first, "kod"), QStringLiteral("00-950"));
        QCOMPARE(tag(first, "miasto"), QStringLiteral("Warszawa"));
        QCOMPARE(tag(first, "wartosc"), QStringLiteral("100,00"));
        // The seller object's text joins the company's lines with \r, ending with the NIP set in
        // init.
        const ObjectSetting* seller = data.object(QStringLiteral("sprzedawca"));
        QVERIFY(seller && seller->text);
        QCOMPARE(*seller->text,
                 QStringLiteral("Zakład Usług Łódź\rul. Żeromskiego 7\r90-001, Łódź\r7251801126"));
    }

    // The register read a few rows at a time while it is laid out prints the same
    // pages, rows and total as the register read whole.
    void salesRegisterStreamedMatchesTheWholeRead_data() { backends(); }
    // Builds the register twice from the same query: once read whole as PrintData, once streamed
    // through SalesRegisterRows while layout advances one step per call.
    void salesRegisterStreamedMatchesTheWholeRead() {
        if (!openBackend())
            return;
        const SalesRegisterQuery query{QStringLiteral("Wszystkie"), {2012, 2, 1}, {2012, 3, 31}};
        DocumentPrintout whole;
        whole.loadPrepared(BuildSalesRegisterData(*db_, query, company_),
                           BuiltInSalesRegisterTemplate());
        const report::LaidOutReport expected = whole.render();
        DocumentPrintout streamed;
        streamed.loadStreamed(SalesRegisterHead(query, company_),
                              std::make_unique<SalesRegisterRows>(*db_, query, company_),
                              BuiltInSalesRegisterTemplate());
        streamed.startRender();
        // No progress is shown before the first step, and progress stays below 1 until
        // continueRender reports the end.
        QCOMPARE(streamed.renderProgress(), 0.0);
        while (!streamed.continueRender(1))
            QVERIFY(streamed.renderProgress() < 1.0);
        QCOMPARE(streamed.pages().pageCount(), expected.pageCount());
        for (int p = 0; p < expected.pageCount(); ++p)
            QCOMPARE(streamed.pages().pageText(p), expected.pageText(p));
        // The streamed printout keeps the rows it read, so its data matches the whole read row for
        // row.
        QCOMPARE(column(streamed.data(), "rej"), column(whole.data(), "rej"));
        QCOMPARE(streamed.data().variable(QStringLiteral("suma")), QStringLiteral("205,00"));
        // Laid out again (a page setup changed), it reads nothing more.
        report::PageSetup landscape = streamed.currentTemplate().page;
        // Swapping width and height gives a landscape page, on which the six rows and the total
        // still fit one page.
        std::swap(landscape.widthMm, landscape.heightMm);
        streamed.setPageSetup(landscape);
        QCOMPARE(streamed.render().pageCount(), 1);
        QVERIFY(streamed.pages().pageText(0).contains(QStringLiteral("205,00")));
    }

    // A document deleted after the register's ids were read is left out of its rows
    // and of its total: the total always sums the rows printed.
    void salesRegisterLeavesOutADocumentDeletedWhileRead_data() { backends(); }
    // rowCount is taken before the delete, so six ids are known. Reading then finds R/1 gone and
    // drops it from the rows and from suma: 205 − 100 = 105.
    void salesRegisterLeavesOutADocumentDeletedWhileRead() {
        if (!openBackend())
            return;
        SalesRegisterRows rows(*db_, {QStringLiteral("Wszystkie"), {2012, 2, 1}, {2012, 3, 31}},
                               company_);
        QCOMPARE(rows.rowCount(), 6);
        QVERIFY(db_->ExecuteSql(QStringLiteral("DELETE FROM rachunki WHERE Rej=? AND Nr=?"),
                                {QStringLiteral("R"), 1}));
        report::RowRecords read;
        // readMore appends up to 2 rows and returns true once nothing is left; the empty body only
        // repeats the call.
        while (!rows.readMore(read, 2)) {
        }
        PrintData data;
        data.rows = read;
        QCOMPARE(column(data, "rej"),
                 (QStringList{"R/2/2012", "F/1/2012", "F/3/2012", "R/3/2012", "2"}));
        QCOMPARE(rows.finalVariables().value(QStringLiteral("suma")), QStringLiteral("105,00"));
    }

    // Amounts of 12 digits, negative ones too, and the longest NIP stay on the one line
    // each column of a statement gives them: the rows, the totals and the quantities.
    void twelveDigitAmountsStayOnOneLine_data() {
        // The values 0, 1 and 2 choose the statement built in the test body.
        QTest::addColumn<int>("statement");
        QTest::newRow("sales register") << 0;
        QTest::newRow("goods sales") << 1;
        QTest::newRow("client's bills") << 2;
    }
    void twelveDigitAmountsStayOnOneLine() {
        QFETCH(int, statement);
        const QString largest = FormatMoney(test::kLargestAmount);
        const QString negative = FormatMoney(-test::kLargestAmount);
        const QString nip = QString::fromLatin1(test::kLongestNip);
        PrintData data;
        report::ReportTemplate tmpl;
        if (statement == 0) {
            // Starts from the register head so its header variables are set, then adds two
            // hand-made rows, one positive and one negative.
            data = SalesRegisterHead({QStringLiteral("Wszystkie"), {2012, 1, 1}, {2012, 12, 31}},
                                     company_);
            for (const QString& value : {largest, negative})
                data.rows.append(
                    report::RowRecord{{QStringLiteral("rej"), QStringLiteral("R/5/2012")},
                                      {QStringLiteral("data"), QStringLiteral("31.12.2012")},
                                      {QStringLiteral("nip"), nip},
                                      {QStringLiteral("wartosc"), value}});
            data.setVariable(QStringLiteral("suma"), negative);
            tmpl = BuiltInSalesRegisterTemplate();
        } else if (statement == 1) {
            for (const QString& value : {largest, negative})
                data.rows.append(
                    report::RowRecord{{QStringLiteral("nazwa"), QStringLiteral("Śruba")},
                                      {QStringLiteral("ilosc"), value},
                                      {QStringLiteral("SumaWB"), value}});
            data.setVariable(QStringLiteral("ilosc_suma"), negative);
            data.setVariable(QStringLiteral("suma_wartosc"), negative);
            tmpl = BuiltInGoodsSalesTemplate();
        } else {
            // A single client row with negative amounts, turned into data by BuildClientBillsData.
            ClientDocumentRow row;
            row.number = QStringLiteral("R/5/2012");
            row.issued = QDate(2012, 12, 31);
            row.due = QDate(2012, 12, 31);
            row.paymentMethod = QStringLiteral("przelew 14 dni");
            row.value = -test::kLargestAmount;
            row.toPay = -test::kLargestAmount;
            data = BuildClientBillsData({row}, QStringLiteral("Jan Kowalski"));
            data.setVariable(QStringLiteral("suma_WB"), negative);
            data.setVariable(QStringLiteral("suma_do_zaplaty"), negative);
            tmpl = BuiltInClientBillsTemplate();
        }
        DocumentPrintout printout;
        printout.loadPrepared(data, tmpl);
        const report::LaidOutReport& pages = printout.render();
        // Checks first that the negative total was printed at all.
        QVERIFY(pages.pageText(0).contains(negative));
        // The list names the given values found broken across lines, and an empty list passes.
        const QStringList broken = test::valuesBrokenOverLines(
            pages, {largest, negative, nip, QStringLiteral("przelew 14 dni")});
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    }

    void salesRegisterPdf_data() { backends(); }
    // Skipped without pdftotext. Rows print as single-space-separated text: line number, issue
    // date and number, then NIP and value.
    void salesRegisterPdf() {
        KW_REQUIRE_TOOL("pdftotext");
        if (!openBackend())
            return;
        const QString text =
            readBack(salesRegister(QStringLiteral("Wszystkie"), {2012, 2, 1}, {2012, 3, 31}),
                     BuiltInSalesRegisterTemplate());
        QVERIFY2(text.contains(QStringLiteral(
                     "Rejestr wystawionych rachunków za okres: 01.02.2012 - 31.03.2012")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1 10.02.2012 R/1/2012")));
        QVERIFY(text.contains(QStringLiteral("5260250274 100,00")));
        QVERIFY(text.contains(QStringLiteral("5 15.03.2012 R/3/2012")));
        QVERIFY(text.contains(QStringLiteral("-20,00")));
        // Row 6 is the bill whose number prints bare as 2, followed by its value 15,00.
        QVERIFY(text.contains(QStringLiteral("6 31.03.2012 2 15,00")));
        QVERIFY(text.contains(QStringLiteral("RAZEM 205,00")));
        QVERIFY(text.contains(QStringLiteral("Strona 1 z 1")));
        QVERIFY(text.contains(QStringLiteral("7251801126")));
    }

    // A client's name and address of any length print whole in the sales register,
    // in order, and the total still follows the rows.
    void longTextsPrintWhole_data() { test::addLongTextLengths(); }

    // Uses SQLite only. The second of three bills carries a client name of the given length and an
    // address half as long; the values 10 + 20 + 30 sum to 60,00.
    void longTextsPrintWhole() {
        QFETCH(int, length);
        KW_REQUIRE_TOOL("pdftotext");
        test::openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
        const QString name = test::longTypedText(length);
        const QString address = test::longTypedText(length / 2);
        document("RA", "R", 1, QDate(2012, 2, 10), 10.0, 1);
        document(
            "RA", "R", 2, QDate(2012, 2, 11), 20.0, 2,
            {{QStringLiteral("klient_nazwa"), name}, {QStringLiteral("klient_adres"), address}});
        document("RA", "R", 3, QDate(2012, 2, 12), 30.0, 1);
        DocumentPrintout printout;
        printout.loadPrepared(
            salesRegister(QStringLiteral("Wszystkie"), {2012, 2, 1}, {2012, 2, 29}),
            BuiltInSalesRegisterTemplate());
        const report::LaidOutReport& pages = printout.render();
        QVERIFY(pages.problems.isEmpty());
        const QString text = test::pdfText(pages, dir_->file(QStringLiteral("rejestr.PDF")));
        // An empty result means the name followed by the address was found whole and in order in
        // the PDF text.
        const QString missing = test::missingInOrder(text, name + address);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        // Finding R/3/2012 after the long row shows that the rows following it still print.
        QVERIFY(test::withoutBlanks(text).contains(QStringLiteral("R/3/2012")));
        QVERIFY(text.contains(QStringLiteral("RAZEM")));
        QVERIFY(text.contains(QStringLiteral("60,00")));
    }

    // With no documents in the period, the register still prints one page with a zero total.
    void emptySalesRegisterPdf() {
        KW_REQUIRE_TOOL("pdftotext");
        test::openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
        const QString text =
            readBack(salesRegister(QStringLiteral("Wszystkie"), {2012, 2, 1}, {2012, 2, 29}),
                     BuiltInSalesRegisterTemplate());
        QVERIFY2(text.contains(QStringLiteral("RAZEM 0,00")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Strona 1 z 1")));
    }

    void goodsSalesRows_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<bool>("forClient");
        QTest::addColumn<qint64>("clientId");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("quantitySum");
        QTest::addColumn<QString>("valueSum");
        // Quantities and values add up per goods name, sorted by name. Nakrętka gives 4 + 1 = 5
        // for 40 + 12,50 = 52,50, Nakrętka M6 gives 1 for 2,50, and Śruba gives 3 for 90,00, so
        // the sums are 9 and 145,00.
        for (bool server : {false, true}) {
            const char* backend = server ? "postgres" : "sqlite";
            QTest::addRow("%s: every client", backend)
                << server << false << qint64(-1) << QStringList{"Nakrętka", "Nakrętka M6", "Śruba"}
                << QStringList{"5", "1", "3"} << QStringList{"52,50", "2,50", "90,00"} << "9"
                << "145,00";
            // Client 1 alone: only its bill counts, since its pro-forma and correction are left
            // out.
            QTest::addRow("%s: one client", backend)
                << server << true << qint64(1) << QStringList{"Nakrętka", "Śruba"}
                << QStringList{"4", "2"} << QStringList{"40,00", "60,00"} << "6"
                << "100,00";
            // A client id of −1 matches no stored client, so the result is empty with zero sums.
            QTest::addRow("%s: client not yet saved", backend)
                << server << true << qint64(-1) << QStringList{} << QStringList{} << QStringList{}
                << "0"
                << "0,00";
        }
    }

    void goodsSalesRows() {
        QFETCH(bool, forClient);
        QFETCH(qint64, clientId);
        QFETCH(QStringList, names);
        QFETCH(QStringList, quantities);
        QFETCH(QStringList, values);
        QFETCH(QString, quantitySum);
        QFETCH(QString, valueSum);
        if (!openBackend())
            return;
        GoodsSalesQuery query;
        // clientId is set only for the per-client rows; otherwise the query keeps its default.
        if (forClient)
            query.clientId = clientId;
        query.first = {2012, 2, 1};
        query.last = {2012, 3, 31};
        const PrintData data = BuildGoodsSalesData(*db_, query, company_);
        QCOMPARE(column(data, "nazwa"), names);
        QCOMPARE(column(data, "ilosc"), quantities);
        QCOMPARE(column(data, "SumaWB"), values);
        QCOMPARE(data.variable(QStringLiteral("ilosc_suma")), quantitySum);
        QCOMPARE(data.variable(QStringLiteral("suma_wartosc")), valueSum);
        // Goods sales uses print kind PRINT and a fixed export name, unlike the register.
        QCOMPARE(data.printKind, QStringLiteral("PRINT"));
        QCOMPARE(data.exportFileName, QStringLiteral("zestawienie_sprzedazy"));
    }

    void goodsSalesPdf_data() { backends(); }
    void goodsSalesPdf() {
        KW_REQUIRE_TOOL("pdftotext");
        if (!openBackend())
            return;
        // The client name is passed with blanks around it. The title variable holds it trimmed,
        // with the bold dates in markup and \r\n before the name.
        GoodsSalesQuery query{1, QStringLiteral(" Jan Kowalski "), {2012, 2, 1}, {2012, 3, 31}};
        const PrintData data = BuildGoodsSalesData(*db_, query, company_);
        QCOMPARE(data.variable(QStringLiteral("TITLE")),
                 QStringLiteral("Zestawienie sprzedaży towarów za okres <B>2012-02-01</B> - "
                                "<B>2012-03-31</B> dla klienta \r\n<B>Jan Kowalski</B>"));
        const QString text = readBack(data, BuiltInGoodsSalesTemplate());
        // In the PDF the markup is gone and the bold dates print as plain text.
        QVERIFY2(text.contains(QStringLiteral(
                     "Zestawienie sprzedaży towarów za okres 2012-02-01 - 2012-03-31 dla klienta")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Jan Kowalski")));
        // Rows are numbered from 1 and list name, quantity and value.
        QVERIFY(text.contains(QStringLiteral("1 Nakrętka 4 40,00")));
        QVERIFY(text.contains(QStringLiteral("2 Śruba 2 60,00")));
        QVERIFY(text.contains(QStringLiteral("RAZEM: 6 100,00")));
        QVERIFY(text.contains(QStringLiteral("Strona 1 z 1")));
    }

    // With no client set, the title has no client part; an empty period sums to 0 and 0,00.
    void emptyGoodsSalesPdf() {
        KW_REQUIRE_TOOL("pdftotext");
        test::openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
        GoodsSalesQuery query;
        query.first = {2012, 2, 1};
        query.last = {2012, 2, 29};
        const QString text =
            readBack(BuildGoodsSalesData(*db_, query, company_), BuiltInGoodsSalesTemplate());
        QVERIFY2(text.contains(QStringLiteral("RAZEM: 0 0,00")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("dla klienta")));
    }

    // Needs no database, as the rows are built in memory. The value sum is 100.004 + 30 − 20 =
    // 110.004, shown as 110,00, and the to-pay sum is 100.004, shown as 100,00. The twelve rows
    // without number or issue date are left out of the rows and sums; otherwise 12 × 7 = 84 would
    // be added.
    void clientBillsRowsAndTotals() {
        KW_REQUIRE_TOOL("pdftotext");
        QVector<ClientDocumentRow> rows;
        auto add = [&](const QString& number, double value, double toPay, const QDate& issued) {
            ClientDocumentRow row;
            row.number = number;
            row.value = value;
            row.toPay = toPay;
            row.issued = issued;
            // The due date is the issue date plus 14 days, which the data_zaplaty column shows.
            row.due = issued.addDays(14);
            row.paymentMethod = QStringLiteral("przelew");
            rows.append(row);
        };
        add(QStringLiteral("R/1/2012"), 100.004, 100.004, {2012, 2, 10});
        add(QStringLiteral("5"), 30.0, 0.0, {2012, 3, 1});
        add(QStringLiteral("R/3/2012"), -20.0, 0.0, {2012, 3, 15});
        // These rows have neither a number nor a date, and none of them may reach the printout.
        for (int i = 0; i < 12; ++i)
            add(QString(), 7.0, 7.0, {});

        const PrintData data = BuildClientBillsData(rows, QStringLiteral(" Jan Kowalski "));
        QCOMPARE(column(data, "nr_dok"), (QStringList{"R/1/2012", "5", "R/3/2012"}));
        // Dates in this statement use the yyyy-MM-dd form.
        QCOMPARE(column(data, "data_wys"), (QStringList{"2012-02-10", "2012-03-01", "2012-03-15"}));
        QCOMPARE(tag(data.rows.first(), "data_zaplaty"), QStringLiteral("2012-02-24"));
        QCOMPARE(data.variable(QStringLiteral("suma_WB")), QStringLiteral("110,00"));
        QCOMPARE(data.variable(QStringLiteral("suma_do_zaplaty")), QStringLiteral("100,00"));
        QCOMPARE(data.exportFileName, QStringLiteral("Zestawienie rachunków dla klienta"));

        const QString text = readBack(data, BuiltInClientBillsTemplate());
        QVERIFY2(text.contains(QStringLiteral("Rachunki klienta: Jan Kowalski")), qPrintable(text));
        QVERIFY(text.contains(
            QStringLiteral("1 R/1/2012 2012-02-10 przelew 2012-02-24 100,00 100,00")));
        QVERIFY(text.contains(QStringLiteral("2 5 2012-03-01 przelew 2012-03-15 30,00 0,00")));
        QVERIFY(text.contains(QStringLiteral("RAZEM: 110,00 100,00")));
        // No fourth numbered line appears, since the rows without a number print nothing.
        QVERIFY(!text.contains(QStringLiteral("\n4 ")));

        // An empty list still gives a printout with zero totals.
        const QString empty =
            readBack(BuildClientBillsData({}, QStringLiteral("Ewa")), BuiltInClientBillsTemplate());
        QVERIFY2(empty.contains(QStringLiteral("RAZEM: 0,00 0,00")), qPrintable(empty));
    }
};

// QTEST_MAIN runs every private slot, with init before and cleanup after each one, once per data
// row for slots with a _data twin.
QTEST_MAIN(TstStatements)
#include "tst_statements.moc"
