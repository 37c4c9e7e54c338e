/*
 * Tests the correction workflow against a throwaway SQLite database. It covers opening a
 * correction of a bill, adding, editing and removing corrected lines, and saving to the stored or
 * the temporary tables. It also covers numbering in a register, the refusals reported through the
 * scripted prompter, and the print data and rendered PDF of a correction. init() gives each test a
 * fresh data directory, database, prompter and fixed clock, with a three-line bill already
 * inserted, and cleanup() releases them again. The helper methods repeat what the editor does:
 * load a bill or stored correction, set the register, propose a number, save with fixed numbering
 * rules and time, then build print data or extract PDF text.
 */
#include "correction_fixture.h"

#include "core/amount_words.h"
#include "core/clock.h"
#include "corrections/correction.h"
#include "corrections/correction_print.h"
#include "corrections/correction_store.h"
#include "printing/print_data_printout.h"
#include "printing/report/report_output.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace kw;
using kw::test::insertDocument;
using kw::test::insertLine;
using kw::test::insertThreeLineBill;

namespace {

// Fixed instant shared by the installed clock, the issue date of new corrections and the save time
// passed by save(). The year and month seen in expected numbers and in the "Rok" and "mc" columns
// come from it.
const QDateTime kNow(QDate(2026, 4, 14), QTime(10, 30));
// Yearly numbering: the same pattern for both texts and false as the last member.
// monthNumberingLooksAtTheMonth shows that with false a register keeps counting across months,
// while with true it restarts each month.
const NumberingRules kYearNumbering{QStringLiteral("[rej]/[nr]/[rok]"),
                                    QStringLiteral("[rej]/[nr]/[rok]"), false};

// Reads one named field of a print row, so assertions can name the field as a plain C string.
QString tag(const report::RowRecord& record, const char* name) {
    return record.value(QLatin1String(name));
}

// Returns nullopt when the print data has no object of that name, so a test can tell a hidden
// object apart from one that is absent.
std::optional<bool> visibility(const PrintData& data, const char* object) {
    const ObjectSetting* setting = data.object(QLatin1String(object));
    return setting ? setting->visible : std::nullopt;
}

} // namespace

// Qt Test case whose private slots run in declaration order, each one wrapped by init() and
// cleanup().
class TstCorrections : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> dir_;
    // Recreated for every test on a new SQLite file inside dir_, so no test sees rows left by
    // another.
    std::unique_ptr<Database> db_;
    // Records each message and question shown, and supplies queued yes/no answers; tests read
    // last() and shown to check what the user was told.
    std::unique_ptr<test::ScriptedPrompter> prompter_;
    // Owned here but installed globally through setClock(); editingAStoredCorrection moves it
    // forward to check what an edit leaves untouched.
    std::unique_ptr<FixedClock> clock_;
    CompanySettings company_;
    // Id of the fixture bill, -1 until init() inserts it.
    qint64 bill_ = -1;

    // A new correction of the fixture bill, as the editor opens it, in register "RK".
    CorrectionDocument newCorrection(qint64 bill) {
        // The document starts empty and only correctedBillId is set, which tells LoadCorrection to
        // fill it from that bill rather than from a stored correction.
        CorrectionDocument doc;
        doc.correctedBillId = bill;
        // The current date passed here becomes the issue date, and
        // newCorrectionTakesTheBillsBuyerAndLines checks this.
        LoadCorrection(*db_, company_, doc, kNow.date());
        // The register must be set before the number is proposed, because the proposal counts
        // numbers already used in that register.
        doc.registerSymbol = QStringLiteral("RK");
        // Uses the issue date set by LoadCorrection, so with yearly rules an empty "RK" register
        // yields 1.
        doc.number =
            ProposeCorrectionNumber(*db_, doc.registerSymbol, doc.issueDate, kYearNumbering).number;
        return doc;
    }

    // Setting id instead of correctedBillId makes LoadCorrection read a correction that was
    // already saved, including its lines and their "before" values.
    CorrectionDocument storedCorrection(qint64 id) {
        CorrectionDocument doc;
        doc.id = id;
        LoadCorrection(*db_, company_, doc, kNow.date());
        return doc;
    }

    // Always passes kNow as the save time, whatever the clock says. editingAStoredCorrection calls
    // SaveCorrection directly when it needs a later time.
    bool save(CorrectionDocument& doc, DocumentTables tables = DocumentTables::Stored) {
        return SaveCorrection(*db_, doc, tables, company_, kYearNumbering, kNow);
    }

    // qFatal stops the whole run rather than failing one test, since every caller expects the id
    // to exist.
    PrintData printData(qint64 id, DocumentTables tables = DocumentTables::Stored) {
        std::optional<PrintData> data = BuildCorrectionPrintData(*db_, id, tables, company_);
        if (!data)
            qFatal("the correction was not found");
        return *data;
    }

    // Renders the correction to a PDF in the temporary directory and returns its text as extracted
    // by pdftotext, or an empty string when the tool is not on the PATH.
    QString pdfText(qint64 id) {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            return {};
        DocumentPrintout printout;
        if (!LoadCorrectionPrintout(printout, *db_, id, DocumentTables::Stored, company_))
            qFatal("the correction was not found");
        // The file is named after the print data's exportFileName, which is the name a user would
        // get on export.
        const QString pdf = dir_->file(printout.data().exportFileName + QStringLiteral(".pdf"));
        if (!report::writePdf(printout.render(), pdf, {}).ok)
            qFatal("the PDF was not written");
        // KW_SCREENSHOT_DIR keeps a copy for looking at it.
        const QString keep = qEnvironmentVariable("KW_SCREENSHOT_DIR");
        if (!keep.isEmpty()) {
            // The old copy is removed first because QFile::copy does not overwrite an existing
            // file.
            QFile::remove(keep + QStringLiteral("/korekta.pdf"));
            QFile::copy(pdf, keep + QStringLiteral("/korekta.pdf"));
        }
        QProcess process;
        // "-layout" keeps table columns on their printed lines, and "-" sends the text to standard
        // output instead of a file.
        process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Waits at most 30 seconds. If it runs out, whatever output was produced so far is
        // returned.
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Runs a one-value query. Tests treat an invalid QVariant as "no such row" when checking that
    // nothing was written.
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return db_->scalar(sql, params);
    }

private Q_SLOTS:
    // The directory must exist before the database file is created inside it. The clock is
    // installed before the fixture bill is inserted, so anything stamped during setup uses kNow.
    void init() {
        dir_ = std::make_unique<test::TempDataDir>();
        db_ = std::make_unique<Database>(QStringLiteral("tst_corrections"));
        test::openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
        prompter_ = std::make_unique<test::ScriptedPrompter>();
        clock_ = std::make_unique<FixedClock>(kNow);
        setClock(clock_.get());
        company_ = test::defaultCompany();
        // NIP and phone are set on the seller so print tests can find them; printoutHeaderTexts
        // looks for the phone as "Tel: ...".
        company_.nip = QStringLiteral("7251801126");
        company_.phone = QStringLiteral("42 123 45 67");
        bill_ = insertThreeLineBill(*db_);
    }

    // Undoes init(): the global clock is detached first so nothing keeps pointing at it, and the
    // database is disconnected and destroyed before the temporary directory holding its file is
    // released.
    void cleanup() {
        setClock(nullptr);
        prompter_.reset();
        db_->Disconnect();
        db_.reset();
        dir_.reset();
    }

    // A new correction copies the bill's number, date and buyer, plus all three of its lines in
    // order with name, value and PKWiU. It gets number 1 in the empty "RK" register, formatted by
    // the yearly pattern.
    void newCorrectionTakesTheBillsBuyerAndLines() {
        const CorrectionDocument doc = newCorrection(bill_);
        QVERIFY(doc.billFound);
        QCOMPARE(doc.billNumber, QStringLiteral("R/5/2012"));
        QCOMPARE(doc.billIssueDate, QDate(2012, 3, 5));
        QCOMPARE(doc.buyer.name, QStringLiteral("Jan Kowalski"));
        QCOMPARE(doc.issueDate, kNow.date());
        QCOMPARE(doc.sourceLines.size(), 3);
        QCOMPARE(doc.sourceLines[2].state.name, QStringLiteral("Montaż"));
        QCOMPARE(doc.sourceLines[2].state.value(), 46.5);
        QCOMPARE(doc.sourceLines[0].state.pkwiu, QStringLiteral("25.94.11"));
        QCOMPARE(
            CorrectionInfoText(doc),
            QStringLiteral("Korekta do dokumentu: <B>R/5/2012</B> z dnia: <B>05.03.2012</B>r."));
        QCOMPARE(CorrectionSourceHeading(doc),
                 QStringLiteral("Pozycje z rachunku nr: R/5/2012 wystawionej dnia: 05.03.2012r."));
        QCOMPARE(doc.number, 1);
        QCOMPARE(
            CorrectionNumberText(doc.registerSymbol, doc.number, doc.issueDate, kYearNumbering),
            QStringLiteral("RK/1/2026"));
    }

    // Each row changes one bill line; sourceRow counts from 1. The fixture lines are 2 × 10,00, 1
    // × 50,00 and 3 × 15,50. The row difference is after minus before, e.g. 1 × 30,00 − 1 × 50,00
    // = −20,00. A negative total selects the money-back wording and a zero or positive one selects
    // pay-more, while "amount" is printed without the sign.
    void savedCorrectionKeepsBeforeAndAfterAndPrintsThem_data() {
        QTest::addColumn<int>("sourceRow");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("rowTexts"); // before, after and difference of the row
        QTest::addColumn<QString>("wording");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("lowered price: money back")
            << 2 << 1.0 << 30.0 << -20.0
            << QStringList{QStringLiteral("50,00"), QStringLiteral("30,00"),
                           QStringLiteral("-20,00")}
            << QString::fromUtf8(kMoneyBackText) << QStringLiteral("20,00 PLN")
            << QStringLiteral("dwadzieścia  zł");
        QTest::newRow("raised price: pays more")
            << 1 << 2.0 << 12.5 << 5.0
            << QStringList{QStringLiteral("10,00"), QStringLiteral("12,50"), QStringLiteral("2,50")}
            << QString::fromUtf8(kPayMoreText) << QStringLiteral("5,00 PLN")
            << QStringLiteral("pięć  zł");
        // Setting the quantity of 3 × 15,50 to zero gives a quantity difference of -3 and a value
        // difference of -46,50, so everything is paid back.
        QTest::newRow("quantity corrected to zero")
            << 3 << 0.0 << 15.5 << -46.5
            << QStringList{QStringLiteral("46,50"), QStringLiteral("-3"), QStringLiteral("-46,50")}
            << QString::fromUtf8(kMoneyBackText) << QStringLiteral("46,50 PLN")
            << QStringLiteral("czterdzieści sześć  zł i 50/100");
        // An unchanged line gives a zero total, which still selects the pay-more wording. There is
        // no third row text and the words column is empty, because contains() with an empty string
        // always holds.
        QTest::newRow("line left as on the bill: nothing to pay")
            << 2 << 1.0 << 50.0 << 0.0
            << QStringList{QStringLiteral("50,00"), QStringLiteral("0,00")}
            << QString::fromUtf8(kPayMoreText) << QStringLiteral("0,00 PLN") << QString();
    }
    void savedCorrectionKeepsBeforeAndAfterAndPrintsThem() {
        QFETCH(int, sourceRow);
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, total);
        QFETCH(QStringList, rowTexts);
        QFETCH(QString, wording);
        QFETCH(QString, amount);
        QFETCH(QString, words);

        CorrectionDocument doc = newCorrection(bill_);
        // The state is copied before editing, so the test can compare the stored "Korekta_"
        // columns with the bill's original values.
        const CorrectionLineState before = doc.sourceLines[sourceRow - 1].state;
        doc.reason = QStringLiteral("Błędna cena");
        // Keeps the bill line's name and PKWiU and changes only the quantity and price, as the
        // editor does.
        QVERIFY(AddCorrectionLine(doc, sourceRow, {before.name, quantity, price, before.pkwiu}));
        QCOMPARE(doc.total(), total);
        QVERIFY(save(doc));
        // A stored save gives the document a positive id and sets savedId to the same row.
        QVERIFY(doc.id > 0);
        QCOMPARE(doc.savedId, doc.id);

        // The header row keeps the correction type, register, number, and year and month text
        // taken from the issue date. It also keeps copies of the corrected bill's number and date
        // and of the buyer and seller, so the printout does not depend on the bill.
        QSqlQuery header =
            db_->OpenQuery(QStringLiteral("SELECT * FROM rachunki WHERE ID=?"), {doc.id});
        QVERIFY(header.next());
        QCOMPARE(header.value(QStringLiteral("TypDok")).toString(), QStringLiteral("KOR"));
        QCOMPARE(header.value(QStringLiteral("Rej")).toString(), QStringLiteral("RK"));
        QCOMPARE(header.value(QStringLiteral("Nr")).toInt(), 1);
        QCOMPARE(header.value(QStringLiteral("Rok")).toString(), QStringLiteral("2026"));
        QCOMPARE(header.value(QStringLiteral("mc")).toString(), QStringLiteral("04"));
        QCOMPARE(header.value(QStringLiteral("wartosc")).toDouble(), total);
        QCOMPARE(header.value(QStringLiteral("korekta_IDRachunku")).toLongLong(), bill_);
        QCOMPARE(header.value(QStringLiteral("korekta_DoRaNr")).toString(),
                 QStringLiteral("R/5/2012"));
        QCOMPARE(SqlDialect::toDate(header.value(QStringLiteral("korekta_Razdnia"))),
                 QDate(2012, 3, 5));
        QCOMPARE(header.value(QStringLiteral("klient_nazwa")).toString(),
                 QStringLiteral("Jan Kowalski"));
        QCOMPARE(header.value(QStringLiteral("firma_nip")).toString(),
                 QStringLiteral("7251801126"));

        // A stored line holds the new values in nazwa, ilosc and cena and the bill's values in the
        // "Korekta_" columns. Exactly one line row exists for one corrected line.
        QSqlQuery line = db_->OpenQuery(
            QStringLiteral("SELECT * FROM rachunki_pozycje WHERE ID_rachunki=?"), {doc.id});
        QVERIFY(line.next());
        QCOMPARE(line.value(QStringLiteral("nazwa")).toString(), before.name);
        QCOMPARE(line.value(QStringLiteral("Korekta_nazwa")).toString(), before.name);
        QCOMPARE(line.value(QStringLiteral("ilosc")).toDouble(), quantity);
        QCOMPARE(line.value(QStringLiteral("cena")).toDouble(), price);
        QCOMPARE(line.value(QStringLiteral("Korekta_ilosc")).toDouble(), before.quantity);
        QCOMPARE(line.value(QStringLiteral("Korekta_Cena")).toDouble(), before.price);
        // The fixture gives bill line n the goods id 10 + n, so this shows the goods link was
        // copied from the chosen bill line.
        QCOMPARE(line.value(QStringLiteral("ID_towaru")).toInt(), 10 + sourceRow);
        // A correction line carries no catalogue number: empty text, not NULL.
        QVERIFY(!line.value(QStringLiteral("nrKat")).isNull());
        QCOMPARE(line.value(QStringLiteral("nrKat")).toString(), QString());
        QVERIFY(!line.next());

        const PrintData data = printData(doc.id);
        QCOMPARE(data.printKind, QString::fromLatin1(kPrintKindCorrection));
        // typ_korekta carries the wording chosen by the sign of the total, and korekta carries the
        // unsigned amount, e.g. "20,00 PLN" for a total of -20.
        QCOMPARE(data.variable(QStringLiteral("typ_korekta")), wording);
        QCOMPARE(data.variable(QStringLiteral("korekta")), amount);
        QCOMPARE(data.variable(QStringLiteral("korekta_SumaB")), FormatMoney(total));
        // The amount in words is built from the signed total, and the row's "words" substring is
        // then checked within it.
        QCOMPARE(data.variable(QStringLiteral("slownie")),
                 AmountInWords(QStringLiteral("PLN"), total));
        QVERIFY(data.variable(QStringLiteral("slownie")).contains(words));

        // From here on the test needs pdftotext, because it checks the rendered PDF text.
        KW_REQUIRE_TOOL("pdftotext");
        const QString text = pdfText(doc.id);
        QVERIFY2(text.contains(QStringLiteral("Rachunek korygujący nr: RK/1/2026")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("do rachunku nr: R/5/2012 z dnia 05.03.2012")));
        QVERIFY(text.contains(QStringLiteral("przed korektą")));
        QVERIFY(text.contains(QStringLiteral("po korekcie")));
        QVERIFY(text.contains(QStringLiteral("RAZEM KOREKTA:")));
        // Checks the before, after and difference figures of the corrected row as printed.
        for (const QString& rowText : rowTexts)
            QVERIFY2(text.contains(rowText), qPrintable(rowText));
        QVERIFY(text.contains(wording));
        QVERIFY(text.contains(amount));
        QVERIFY(text.contains(QStringLiteral("Przyczyna korekty:")));
        QVERIFY(text.contains(QStringLiteral("Błędna cena")));
    }

    // The specimen line is inserted as 2 × 10,00 before, so every printout starts from a before
    // value of 20,00. The quantity difference prints without decimals and the price and value
    // differences with two, e.g. 3 × 10,00 − 2 × 10,00 gives "1", "0,00" and "10,00".
    void printoutOfTheSpecimenLine_data() {
        QTest::addColumn<double>("afterQuantity");
        QTest::addColumn<double>("afterPrice");
        QTest::addColumn<QString>("quantityDifference");
        QTest::addColumn<QString>("priceDifference");
        QTest::addColumn<QString>("valueDifference");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<QString>("wording");
        QTest::addColumn<QString>("amount");
        QTest::newRow("2 × 10,00 to 3 × 10,00")
            << 3.0 << 10.0 << "1"
            << "0,00"
            << "10,00"
            << "30,00"
            << "10,00" << QString::fromUtf8(kPayMoreText) << "10,00 PLN";
        QTest::newRow("2 × 10,00 to 2 × 7,00")
            << 2.0 << 7.0 << "0"
            << "-3,00"
            << "-6,00"
            << "14,00"
            << "-6,00" << QString::fromUtf8(kMoneyBackText) << "6,00 PLN";
    }
    void printoutOfTheSpecimenLine() {
        QFETCH(double, afterQuantity);
        QFETCH(double, afterPrice);
        QFETCH(QString, quantityDifference);
        QFETCH(QString, priceDifference);
        QFETCH(QString, valueDifference);
        QFETCH(QString, after);
        QFETCH(QString, difference);
        QFETCH(QString, wording);
        QFETCH(QString, amount);
        // Rows are written straight into the tables, bypassing SaveCorrection, so the print data
        // is shown to come from the stored columns alone.
        const qint64 id = insertDocument(*db_, {{QStringLiteral("TypDok"), QStringLiteral("KOR")},
                                                {QStringLiteral("Rej"), QStringLiteral("RK")},
                                                {QStringLiteral("Nr"), 3}});
        insertLine(*db_, id,
                   {{QStringLiteral("nazwa"), QStringLiteral("Śruba")},
                    {QStringLiteral("ilosc"), afterQuantity},
                    {QStringLiteral("cena"), afterPrice},
                    {QStringLiteral("Korekta_nazwa"), QStringLiteral("Śruba")},
                    {QStringLiteral("Korekta_ilosc"), 2.0},
                    {QStringLiteral("Korekta_cena"), 10.0},
                    {QStringLiteral("PKWiU"), QStringLiteral("25.9")}});
        const PrintData data = printData(id);
        QCOMPARE(data.rows.size(), 1);
        const report::RowRecord& row = data.rows.first();
        QCOMPARE(tag(row, "korekta_ilosc"), quantityDifference);
        QCOMPARE(tag(row, "korekta_CB"), priceDifference);
        QCOMPARE(tag(row, "korekta_WB"), valueDifference);
        QCOMPARE(tag(row, "przed_WB"), QStringLiteral("20,00"));
        QCOMPARE(tag(row, "WB"), after);
        // PKWiU prints in parentheses and ends with "\r", the line break also used in the address
        // blocks.
        QCOMPARE(tag(row, "pkwiu"), QStringLiteral("(PKWiU:25.9)\r"));
        QCOMPARE(tag(row, "przed_JedMia"), tag(row, "JedMia"));
        // Document totals follow the single row: before 20,00, after equal to the row value, and
        // the difference as korekta_SumaB.
        QCOMPARE(data.variable(QStringLiteral("przed_SumaB")), QStringLiteral("20,00"));
        QCOMPARE(data.variable(QStringLiteral("SumaB")), after);
        QCOMPARE(data.variable(QStringLiteral("korekta_SumaB")), difference);
        QCOMPARE(data.variable(QStringLiteral("typ_korekta")), wording);
        QCOMPARE(data.variable(QStringLiteral("korekta")), amount);
        QCOMPARE(data.exportFileName, QStringLiteral("RK_3_2012"));
    }

    // A correction with no lines and an empty reason, whose buyer name holds markup and bracketed
    // text, used to check the header blocks and the hidden reason.
    void printoutHeaderTexts() {
        const qint64 id = insertDocument(
            *db_, {{QStringLiteral("TypDok"), QStringLiteral("KOR")},
                   {QStringLiteral("firma_nip"), QStringLiteral("12")},
                   {QStringLiteral("klient_nazwa"), QStringLiteral("<b>A&B</b> [rejestr]")},
                   {QStringLiteral("klient_nip-prefix"), QStringLiteral("PL")},
                   {QStringLiteral("klient_nip"), QStringLiteral("7251801126")},
                   {QStringLiteral("klient_regon"), QStringLiteral("123456785")},
                   {QStringLiteral("korekta_przyczyna"), QString()}});
        const PrintData data = printData(id);
        // The seller block holds only the street and town lines, each ending in "\r". The buyer
        // block ends with the NIP line, where the prefix is joined to the number without a space,
        // followed by REGON and no trailing "\r".
        QCOMPARE(data.variable(QStringLiteral("sprzedawca_dane")),
                 QStringLiteral("ul. Żeromskiego 7\r90-001 Łódź\r"));
        QCOMPARE(data.variable(QStringLiteral("klient_dane")),
                 QStringLiteral("ul. Polna 1\r00-950 Warszawa\rNIP PL7251801126 REGON 123456785"));
        // An empty reason hides both reason objects, while the bank object stays visible.
        QCOMPARE(visibility(data, "Mprzyczyny1"), std::optional<bool>(false));
        QCOMPARE(visibility(data, "Mprzyczyny2"), std::optional<bool>(false));
        QCOMPARE(visibility(data, "lbank"), std::optional<bool>(true));
        // No lines: zero totals, payable.
        QCOMPARE(data.variable(QStringLiteral("korekta_SumaB")), QStringLiteral("0,00"));
        QCOMPARE(data.variable(QStringLiteral("typ_korekta")), QString::fromUtf8(kPayMoreText));

        DocumentPrintout printout;
        QVERIFY(LoadCorrectionPrintout(printout, *db_, id, DocumentTables::Stored, company_));
        const QString page = printout.render().pageText(0);
        // The buyer name appears on the page as typed, so its markup and brackets are neither
        // interpreted nor replaced.
        QVERIFY2(page.contains(QStringLiteral("<b>A&B</b> [rejestr]")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Tel: 42 123 45 67")));
        QVERIFY(!page.contains(QStringLiteral("Przyczyna korekty:")));
        QVERIFY(page.contains(QStringLiteral("Strona 1 z 1")));
        // An unknown id gives no print data rather than an empty one.
        QVERIFY(!BuildCorrectionPrintData(*db_, id + 100, DocumentTables::Stored, company_));
    }

    // A name before and after the correction and a reason of any length print whole,
    // in order, on as many pages as they need.
    void longTextsPrintWhole_data() { test::addLongTextLengths(); }

    // The before name, after name and reason have different lengths (full, a third and a half), so
    // missingInOrder can tell them apart. It checks that their concatenation appears in that order
    // across all pages.
    void longTextsPrintWhole() {
        QFETCH(int, length);
        KW_REQUIRE_TOOL("pdftotext");
        const QString before = test::longTypedText(length);
        const QString after = test::longTypedText(length / 3);
        const QString reason = test::longTypedText(length / 2);
        const qint64 id = insertDocument(*db_, {{QStringLiteral("TypDok"), QStringLiteral("KOR")},
                                                {QStringLiteral("Rej"), QStringLiteral("RK")},
                                                {QStringLiteral("korekta_przyczyna"), reason}});
        insertLine(*db_, id,
                   {{QStringLiteral("nazwa"), after},
                    {QStringLiteral("Korekta_nazwa"), before},
                    {QStringLiteral("Korekta_ilosc"), 2.0}});
        DocumentPrintout printout;
        QVERIFY(LoadCorrectionPrintout(printout, *db_, id, DocumentTables::Stored, company_));
        const report::LaidOutReport& pages = printout.render();
        // The layout must report no problems, such as text that could not be placed, for any of
        // the lengths.
        QVERIFY(pages.problems.isEmpty());
        const QString text = test::pdfText(pages, dir_->file(QStringLiteral("korekta.PDF")));
        const QString missing = test::missingInOrder(text, before + after + reason);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    // Names holding tags, tabs, line breaks, "|" and ";" print as typed on both the
    // "before" and the "after" line; no field of the row is forged.
    void separatorsPrintAsTyped() {
        KW_REQUIRE_TOOL("pdftotext");
        const QStringList names = test::separatorNames();
        const qint64 id = insertDocument(*db_, {{QStringLiteral("TypDok"), QStringLiteral("KOR")},
                                                {QStringLiteral("Rej"), QStringLiteral("RK")}});
        // Each name is used as both the before and the after name. Before quantity 2 at 123,45
        // gives every row a non-zero before value.
        for (const QString& name : names)
            insertLine(*db_, id,
                       {{QStringLiteral("nazwa"), name},
                        {QStringLiteral("Korekta_nazwa"), name},
                        {QStringLiteral("Korekta_ilosc"), 2.0},
                        {QStringLiteral("Korekta_cena"), 123.45}});
        const PrintData data = printData(id);
        QCOMPARE(data.rows.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i) {
            QCOMPARE(tag(data.rows[i], "nazwa"), names[i]);
            QCOMPARE(tag(data.rows[i], "przed_nazwa"), names[i]);
            QCOMPARE(tag(data.rows[i], "przed_ilosc"), QStringLiteral("2"));
            // No ilosc is given on insert, and the after quantity prints as 1.
            QCOMPARE(tag(data.rows[i], "ilosc"), QStringLiteral("1"));
        }

        DocumentPrintout printout;
        QVERIFY(LoadCorrectionPrintout(printout, *db_, id, DocumentTables::Stored, company_));
        const report::LaidOutReport& pages = printout.render();
        const QString laidOut = pages.pageText(0);
        for (const QString& name : names)
            QCOMPARE(laidOut.count(test::asLaidOut(name)), 2);
        const QString pdf =
            test::withoutBlanks(test::pdfText(pages, dir_->file(QStringLiteral("korekta.PDF"))));
        for (const QString& name : names)
            for (const QString& word : test::words(name))
                QVERIFY2(pdf.contains(word), qPrintable(word));
    }

    // A receipt ("PAR") is refused with an HTML message, a bill ("RA") is accepted without any
    // message, and a bill that already has a stored correction is refused with that correction's
    // date and number. A bill missing from the database is refused with the "UWAGA" caption.
    void startRule() {
        const qint64 receipt =
            insertDocument(*db_, {{QStringLiteral("TypDok"), QStringLiteral("PAR")}});
        QVERIFY(!MayStartCorrection(*db_, company_, receipt, QStringLiteral("PAR")));
        QCOMPARE(prompter_->last().kind, QStringLiteral("html"));
        QVERIFY(prompter_->last().text.startsWith(
            QStringLiteral("Rachunek korygujący można wystawić tylko do Rachunku.")));
        prompter_->clear();

        QVERIFY(MayStartCorrection(*db_, company_, bill_, QStringLiteral("RA")));
        QVERIFY(prompter_->shown.isEmpty());

        CorrectionDocument doc = newCorrection(bill_);
        QVERIFY(AddCorrectionLine(doc, 1, {QStringLiteral("Śruba M6"), 1, 10, QString()}));
        QVERIFY(save(doc));
        QVERIFY(!MayStartCorrection(*db_, company_, bill_, QStringLiteral("RA")));
        QCOMPARE(prompter_->last().text,
                 QStringLiteral("Do tego rachunku została już wystawiona korekta dnia:<BR><B>"
                                "14.04.2026</B> o numerze:<B>RK/1/2026</B>"));
        prompter_->clear();

        // A second bill numbered 6 is inserted and then deleted, so its id points to no row.
        const qint64 other = insertThreeLineBill(*db_, {{QStringLiteral("Nr"), 6}});
        QVERIFY(db_->ExecuteSql(QStringLiteral("DELETE FROM rachunki WHERE ID=?"), {other}));
        QVERIFY(!MayStartCorrection(*db_, company_, other, QStringLiteral("RA")));
        QCOMPARE(prompter_->last().caption, QStringLiteral("UWAGA"));
    }

    // Two corrections of the same bill are opened before either is saved. Only the first is
    // stored, the second keeps id -1 and writes no line, and the register's highest number stays
    // 1.
    void secondCorrectionOfABillIsNotStored() {
        CorrectionDocument first = newCorrection(bill_);
        CorrectionDocument second = newCorrection(bill_);
        QVERIFY(AddCorrectionLine(first, 2, {QStringLiteral("Nakrętka"), 1, 40, QString()}));
        QVERIFY(AddCorrectionLine(second, 2, {QStringLiteral("Nakrętka"), 1, 45, QString()}));
        QVERIFY(save(first));
        QVERIFY(!save(second));
        QVERIFY(prompter_->last().text.contains(QStringLiteral("RK/1/2026")));
        QCOMPARE(second.id, qint64(-1));
        QVERIFY(!value(QStringLiteral("SELECT ID FROM rachunki_pozycje WHERE cena=45")).isValid());
        QCOMPARE(value(QStringLiteral("SELECT MAX(Nr) FROM rachunki WHERE Rej='RK'")).toInt(), 1);
    }

    // The bill is deleted between opening the correction and saving it. The save fails and writes
    // neither a header nor any line.
    void billDeletedMeanwhileStoresNothing() {
        CorrectionDocument doc = newCorrection(bill_);
        QVERIFY(AddCorrectionLine(doc, 1, {QStringLiteral("Śruba M6"), 1, 10, QString()}));
        QVERIFY(db_->ExecuteSql(QStringLiteral("DELETE FROM rachunki WHERE ID=?"), {bill_}));
        QVERIFY(!save(doc));
        QCOMPARE(prompter_->last().caption, QStringLiteral("UWAGA"));
        QVERIFY(!value(QStringLiteral("SELECT ID FROM rachunki WHERE TypDok='KOR'")).isValid());
        QVERIFY(!value(QStringLiteral("SELECT ID FROM rachunki_pozycje WHERE Korekta_cena=10"))
                     .isValid());

        // Opening a correction of a bill that is gone shows no bill and no lines.
        const CorrectionDocument orphan = newCorrection(bill_);
        // Loading a correction of a missing bill leaves billFound false and the number and lines
        // empty, instead of failing.
        QVERIFY(!orphan.billFound);
        QVERIFY(orphan.billNumber.isEmpty());
        QVERIFY(orphan.sourceLines.isEmpty());
    }

    // Number 1 is proposed, then another row takes RK/1 in the same year before saving. The save
    // moves the correction on to 2 and writes that number back into the document.
    void numberTakenMeanwhileGivesTheNext() {
        CorrectionDocument doc = newCorrection(bill_);
        QCOMPARE(doc.number, 1);
        insertDocument(*db_, {{QStringLiteral("Rej"), QStringLiteral("RK")},
                              {QStringLiteral("Nr"), 1},
                              {QStringLiteral("Rok"), QStringLiteral("2026")}});
        QVERIFY(save(doc));
        QCOMPARE(doc.number, 2);
        QCOMPARE(value(QStringLiteral("SELECT Nr FROM rachunki WHERE ID=?"), {doc.id}).toInt(), 2);
    }

    void editingAStoredCorrection() {
        CorrectionDocument doc = newCorrection(bill_);
        doc.reason = QStringLiteral("Rabat");
        doc.issueDate = QDate(2026, 4, 2);
        QVERIFY(AddCorrectionLine(doc, 2, {QStringLiteral("Nakrętka"), 1, 30, QString()}));
        QVERIFY(save(doc));
        const qint64 id = doc.id;
        // The creation stamp is read now, so the test can show a later edit leaves it unchanged.
        const QVariant added =
            value(QStringLiteral("SELECT Data_add FROM rachunki WHERE ID=?"), {id});

        // The clock is moved three days forward, so anything restamped on the second save would
        // differ from the first.
        clock_->set(kNow.addDays(3));
        CorrectionDocument stored = storedCorrection(id);
        QCOMPARE(stored.correctedBillId, bill_);
        QCOMPARE(stored.storedNumber, QStringLiteral("RK/1/2026"));
        QCOMPARE(stored.reason, QStringLiteral("Rabat"));
        QCOMPARE(stored.issueDate, QDate(2026, 4, 2));
        QCOMPARE(stored.lines.size(), 1);
        QCOMPARE(stored.lines[0].sourceRow, 2);
        // The before price 50 comes from the bill line, and 1 × 30 − 1 × 50 gives the total of
        // -20.
        QCOMPARE(stored.lines[0].before.price, 50.0);
        QCOMPARE(stored.total(), -20.0);

        // A bill line can be in a correction only once; adding row 2 again is refused with a
        // message.
        QVERIFY(!AddCorrectionLine(stored, 2, {QStringLiteral("Nakrętka"), 1, 20, QString()}));
        QCOMPARE(prompter_->last().text, QStringLiteral("Ta pozycja jest już dodana do korekty"));
        // Quantity 2 at 30 gives 60 − 50 = 10. Montaż at 2 × 15,50 against the bill's 3 × 15,50
        // gives −15,50, so the total is −5,50.
        QVERIFY(SetCorrectedQuantity(stored, 0, QStringLiteral("2")));
        QVERIFY(AddCorrectionLine(stored, 3, {QStringLiteral("Montaż"), 2, 15.5, QString()}));
        QCOMPARE(stored.total(), 10.0 - 15.5);
        // The issue date is moved to the next month. The stored number and "mc" stay as first
        // saved, while data_wystawienia takes the new date.
        stored.issueDate = QDate(2026, 5, 20);
        QVERIFY(SaveCorrection(*db_, stored, DocumentTables::Stored, company_, kYearNumbering,
                               kNow.addDays(3)));
        QCOMPARE(stored.id, id);

        QSqlQuery header =
            db_->OpenQuery(QStringLiteral("SELECT * FROM rachunki WHERE ID=?"), {id});
        QVERIFY(header.next());
        QCOMPARE(header.value(QStringLiteral("Nr")).toInt(), 1);
        QCOMPARE(header.value(QStringLiteral("mc")).toString(), QStringLiteral("04"));
        QCOMPARE(header.value(QStringLiteral("Data_add")), added);
        QCOMPARE(header.value(QStringLiteral("wartosc")).toDouble(), -5.5);
        QCOMPARE(SqlDialect::toDate(header.value(QStringLiteral("data_wystawienia"))),
                 QDate(2026, 5, 20));
        QStringList names;
        // Ordering by ID keeps the lines in the order they were added.
        QSqlQuery lines = db_->OpenQuery(
            QStringLiteral(
                "SELECT nazwa, ilosc FROM rachunki_pozycje WHERE ID_rachunki=? ORDER BY ID"),
            {id});
        while (lines.next())
            names << lines.value(0).toString() + QLatin1Char('=') + lines.value(1).toString();
        QCOMPARE(names, (QStringList{QStringLiteral("Nakrętka=2"), QStringLiteral("Montaż=2")}));

        // A correction deleted meanwhile is not written back.
        QVERIFY(db_->ExecuteSql(QStringLiteral("DELETE FROM rachunki WHERE ID=?"), {id}));
        QVERIFY(!save(stored));
        QVERIFY(!value(QStringLiteral("SELECT ID FROM rachunki WHERE TypDok='KOR'")).isValid());
    }

    // A preview save writes only to rachunki_tmp. The document's id stays -1 while savedId points
    // at the temporary row.
    void previewWritesOnlyTheTemporaryTables() {
        CorrectionDocument doc = newCorrection(bill_);
        QVERIFY(AddCorrectionLine(doc, 1, {QStringLiteral("Śruba M6"), 3, 10, QString()}));
        QVERIFY(save(doc, DocumentTables::Temporary));
        QVERIFY(save(doc, DocumentTables::Temporary));
        QCOMPARE(doc.id, qint64(-1));
        QVERIFY(!value(QStringLiteral("SELECT ID FROM rachunki WHERE TypDok='KOR'")).isValid());
        // Two preview saves leave one temporary row, so a repeated preview replaces its row rather
        // than adding another.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM rachunki_tmp")).toInt(), 1);
        const PrintData data = printData(doc.savedId, DocumentTables::Temporary);
        // 3 × 10 − 2 × 10 = 10,00, and the register text is formatted with the number the preview
        // would receive.
        QCOMPARE(data.variable(QStringLiteral("korekta_SumaB")), QStringLiteral("10,00"));
        QCOMPARE(data.variable(QStringLiteral("rejestr")), QStringLiteral("RK/1/2026"));
        QCOMPARE(data.rows.size(), 1);
    }

    // The price must round to more than zero, so "0,004" is refused. The quantity may be zero but
    // not negative, and fractional inputs are accepted after rounding.
    void lineChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("message"); // empty: accepted
        QTest::newRow("empty name") << " "
                                    << "10"
                                    << "1"
                                    << "Podaj nazwę towaru";
        QTest::newRow("zero price") << "Śruba"
                                    << "0,004"
                                    << "1"
                                    << "Nie prawidłowa cena, podaj liczbę wiekszą od zera";
        QTest::newRow("negative quantity")
            << "Śruba"
            << "10"
            << "-1"
            << "Nie prawidłowa ilość, podaj liczbę nie mniejszą od zera";
        QTest::newRow("zero quantity") << "Śruba"
                                       << "10"
                                       << "0"
                                       << "";
        QTest::newRow("fractions") << "Śruba"
                                   << "10,005"
                                   << "1,2345"
                                   << "";
    }
    void lineChecks() {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(QString, message);
        const std::optional<CorrectionLineState> line =
            CheckCorrectedLine(name, QStringLiteral(" 25.9 "), price, quantity);
        QCOMPARE(line.has_value(), message.isEmpty());
        if (line) {
            // An accepted line holds the rounded values, so the expected values go through the
            // same parsing and rounding. The PKWiU is stored without its surrounding spaces.
            QCOMPARE(line->price, RoundedPrice(ParseNumber(price)));
            QCOMPARE(line->quantity, RoundedQuantity(ParseNumber(quantity)));
            QCOMPARE(line->pkwiu, QStringLiteral("25.9"));
            QVERIFY(prompter_->shown.isEmpty());
        } else {
            QCOMPARE(prompter_->last().text, message);
        }
    }

    // Both lines start unchanged (2 × 10 and 3 × 15,50 as on the bill), so the total is 0. A
    // refused edit leaves the line as it was.
    void editsInPlaceAndRemoval() {
        CorrectionDocument doc = newCorrection(bill_);
        QVERIFY(AddCorrectionLine(doc, 1, {QStringLiteral("Śruba M6"), 2, 10, QString()}));
        QVERIFY(AddCorrectionLine(doc, 3, {QStringLiteral("Montaż"), 3, 15.5, QString()}));
        QVERIFY(!SetCorrectedPrice(doc, 0, QStringLiteral("0")));
        QVERIFY(!SetCorrectedQuantity(doc, 0, QStringLiteral("-2")));
        QVERIFY(!SetCorrectedName(doc, 0, QStringLiteral("  ")));
        QCOMPARE(doc.total(), 0.0);
        // "9,999" rounds to 10,00. At 8,50 the total becomes 2 × 8,50 − 2 × 10 = −3.
        QVERIFY(SetCorrectedPrice(doc, 0, QStringLiteral("9,999")));
        QCOMPARE(doc.lines[0].after.price, 10.0);
        QVERIFY(SetCorrectedPrice(doc, 0, QStringLiteral("8,5")));
        QCOMPARE(doc.total(), -3.0);

        // The queued answer "no" makes removal return false and keep the line, and the question
        // defaults to no.
        prompter_->answers.enqueue(false);
        QVERIFY(!RemoveCorrectionLine(doc, 0));
        QCOMPARE(prompter_->last().text, QStringLiteral("Czy usunąć wybraną pozycję?"));
        QVERIFY(!prompter_->last().defaultYes);
        prompter_->answers.enqueue(true);
        QVERIFY(RemoveCorrectionLine(doc, 0));
        QCOMPARE(doc.lines.size(), 1);
        // The freed bill line can be corrected again.
        QVERIFY(AddCorrectionLine(doc, 1, {QStringLiteral("Śruba M6"), 1, 10, QString()}));
        QCOMPARE(doc.total(), -10.0);
    }

    // Runs the same save, reload, edit and print path against a PostgreSQL test database, guarded
    // by KW_REQUIRE_PG.
    void savesOnTheServer() {
        KW_REQUIRE_PG();
        test::PgTestDatabase pg;
        Database server(QStringLiteral("tst_corrections_pg"));
        test::openPgWithSchema(server, pg);
        const qint64 bill = insertThreeLineBill(server);
        CorrectionDocument doc;
        doc.correctedBillId = bill;
        LoadCorrection(server, company_, doc, kNow.date());
        QCOMPARE(doc.sourceLines.size(), 3);
        doc.registerSymbol = QStringLiteral("RK");
        // The number is set directly instead of proposed, so the register starts at 1.
        doc.number = 1;
        // The buyer's NIP prefix is given with spaces and reads back as "PL", so saving trims it.
        doc.buyer.nipPrefix = QStringLiteral(" PL ");
        QVERIFY(AddCorrectionLine(doc, 2, {QStringLiteral("Nakrętka"), 1, 30, QString()}));
        QVERIFY(
            SaveCorrection(server, doc, DocumentTables::Temporary, company_, kYearNumbering, kNow));
        QVERIFY(
            SaveCorrection(server, doc, DocumentTables::Stored, company_, kYearNumbering, kNow));
        QVERIFY(!MayStartCorrection(server, company_, bill, QStringLiteral("RA")));

        CorrectionDocument stored;
        stored.id = doc.id;
        LoadCorrection(server, company_, stored, kNow.date());
        QCOMPARE(stored.buyer.nipPrefix, QStringLiteral("PL"));
        QCOMPARE(stored.lines.size(), 1);
        QCOMPARE(stored.lines[0].sourceRow, 2);
        // Price 45 against the bill's 50 gives a total of −5,00 after the stored correction is
        // saved again.
        QVERIFY(SetCorrectedPrice(stored, 0, QStringLiteral("45")));
        QVERIFY(
            SaveCorrection(server, stored, DocumentTables::Stored, company_, kYearNumbering, kNow));
        const PrintData data =
            *BuildCorrectionPrintData(server, doc.id, DocumentTables::Stored, company_);
        QCOMPARE(data.variable(QStringLiteral("korekta_SumaB")), QStringLiteral("-5,00"));
        QCOMPARE(data.variable(QStringLiteral("rejestr")), QStringLiteral("RK/1/2026"));
        server.Disconnect();
    }

    // An existing RK/7 in the previous month starts the new month at 1 under monthly rules. The
    // same month gives 8, and yearly rules also give 8 because they count across months.
    void monthNumberingLooksAtTheMonth() {
        const NumberingRules byMonth{QStringLiteral("[rej]/[nr]/[rok]/[mc]"),
                                     QStringLiteral("[rej]/[nr]/[rok]/[mc]"), true};
        insertDocument(*db_, {{QStringLiteral("Rej"), QStringLiteral("RK")},
                              {QStringLiteral("Nr"), 7},
                              {QStringLiteral("Rok"), QStringLiteral("2026")},
                              {QStringLiteral("mc"), QStringLiteral("03")}});
        const CorrectionNumberProposal april =
            ProposeCorrectionNumber(*db_, QStringLiteral("RK"), QDate(2026, 4, 14), byMonth);
        QCOMPARE(april.number, 1);
        QCOMPARE(april.text, QStringLiteral("RK/1/2026/04"));
        QCOMPARE(
            ProposeCorrectionNumber(*db_, QStringLiteral("RK"), QDate(2026, 3, 1), byMonth).number,
            8);
        QCOMPARE(
            ProposeCorrectionNumber(*db_, QStringLiteral("RK"), QDate(2026, 4, 14), kYearNumbering)
                .number,
            8);
    }
};

// Generates main(), which runs every private slot of the class. The moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstCorrections)
#include "tst_corrections.moc"
