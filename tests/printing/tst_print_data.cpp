/*
 * Tests how bill and sales-document printouts are built and laid out, using a per-test fixture
 * database and company settings. Each slot inserts a document and its lines with insertDocument
 * and insertLine, may change print switches on data_->company, and then does one of two things. It
 * either calls BuildBillPrintData or BuildSalesDocumentPrintData and checks the variables, object
 * settings and row records, or it loads a DocumentPrintout, renders it and inspects item
 * positions, page text or the PDF read back by pdftotext. init builds a new PrintTestData before
 * every slot and data row, and cleanup destroys it, so company switches and inserted rows never
 * carry over. The helpers in the anonymous namespace read tags, visibility and object text, and
 * find page items by text or by name.
 */
#include "print_fixture.h"

#include "core/clock.h"
#include "core/values.h"
#include "printing/print_data.h"
#include "printing/print_data_printout.h"
#include "printing/report/report.h"
#include "printing/report/report_output.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace kw;
using kw::test::insertDocument;
using kw::test::insertLine;

namespace {

// Returns the row record's value for the given tag, wrapping the C string in QLatin1String so
// callers can pass plain literals.
QString tag(const report::RowRecord& record, const char* name) {
    return record.value(QLatin1String(name));
}

// Gives nullopt both when the print data has no setting for the object and when the setting leaves
// visible unset. A comparison against optional<bool>(false) therefore fails for a missing object
// instead of passing as if it were hidden.
std::optional<bool> visibility(const PrintData& data, const char* object) {
    const ObjectSetting* setting = data.object(QLatin1String(object));
    return setting ? setting->visible : std::nullopt;
}

// Searches the page's items in order for the first text item whose plain text equals the argument
// exactly. Pictures and lines never match. A nullptr result means no such item, so callers check
// it before dereferencing.
const report::PageItem* itemWithText(const report::Page& page, const QString& text) {
    for (const report::PageItem& item : page.items)
        if (item.kind == report::ObjectKind::Text && item.plainText() == text)
            return &item;
    return nullptr;
}

// Matches the template's object name ignoring case, so "sprzedawca" is found however the template
// spells it. It returns the first item of any kind with that name, or nullptr.
const report::PageItem* itemNamed(const report::Page& page, const QString& name) {
    for (const report::PageItem& item : page.items)
        if (item.objectName.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    return nullptr;
}

// Where the first line of a text sits: its top plus the ascent of its font, as the
// layout measures fonts (10 units to the millimetre).
double baselineMm(const report::PageItem& item) {
    // One 1x1 image is built once on the first call and reused. Its resolution of 10000 dots per
    // metre is 10 dots per millimetre, so font metrics measured on it come out in tenths of a
    // millimetre.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        return image;
    }();
    // Rebuilds the item's font from its family, point size and bold flag, the only font attributes
    // read here.
    QFont font(item.font.family);
    font.setPointSizeF(item.font.sizePt);
    font.setBold(item.font.bold);
    // Ascent is measured in device dots, so dividing by 10 gives millimetres. For example, an
    // ascent of 35 dots under a 20 mm top gives a baseline at 23.5 mm.
    return item.rectMm.top() + QFontMetricsF(font, &device).ascent() / 10.0;
}

// Returns "<unset>" when the object is missing or its text optional is empty, so data rows such as
// those of exemptionNote can expect "no text" as an ordinary string. A text that is set but empty
// comes back as an empty string.
QString objectText(const PrintData& data, const char* object) {
    const ObjectSetting* setting = data.object(QLatin1String(object));
    return setting && setting->text ? *setting->text : QStringLiteral("<unset>");
}

} // namespace

// Qt Test runs the private slots in declaration order. Each slot with a _data twin runs once per
// data row, and init and cleanup run around every row.
class TstPrintData : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PrintTestData> data_;

    // Builds bill print data from the stored tables with the fixture's company settings. A missing
    // document counts as a broken fixture, and qFatal aborts the whole run rather than failing one
    // slot. The result is returned by value, so each test holds its own copy.
    PrintData bill(qint64 id) {
        std::optional<PrintData> data =
            BuildBillPrintData(data_->db, id, DocumentTables::Stored, data_->company);
        if (!data)
            qFatal("the fixture bill was not found");
        return *data;
    }

private Q_SLOTS:
    // A new fixture for each test row, named after this test, so a switch set on the company by
    // one row starts again from what PrintTestData sets up in the next row.
    void init() { data_ = std::make_unique<test::PrintTestData>(QStringLiteral("tst_print_data")); }

    // Destroys the fixture after each row so nothing from it outlives the row.
    void cleanup() { data_.reset(); }

    // Checks one bill end to end: header variables, the seller and buyer blocks, and the
    // visibility switches. The order number, the buyer NIP with its prefix and the 23.45 paid are
    // set here. The number R/5/2012, the dates and the 123,45 total come from what insertDocument
    // fills in.
    void billVariablesAndObjects() {
        const qint64 id =
            insertDocument(data_->db, {{QStringLiteral("nr_zamowienia"), QStringLiteral("Z-7")},
                                       {QStringLiteral("klient_nip"), QStringLiteral("5260250274")},
                                       {QStringLiteral("klient_nip-prefix"), QStringLiteral("PL")},
                                       {QStringLiteral("wplacono"), 23.45}});
        insertLine(data_->db, id);
        // The company is handed to the builder, so the phone must be set before bill() runs for
        // the kontakt object to read "Tel: " followed by it.
        data_->company.phone = QStringLiteral("42 123 45 67");
        const PrintData data = bill(id);

        QCOMPARE(data.printKind, QStringLiteral("RACHUNEK"));
        QCOMPARE(data.variable(QStringLiteral("WAL")), QStringLiteral("PLN"));
        QCOMPARE(data.variable(QStringLiteral("typdok")), QStringLiteral("Rachunek"));
        QCOMPARE(data.variable(QStringLiteral("nrZam")), QStringLiteral("Z-7"));
        QCOMPARE(data.variable(QStringLiteral("miejsceWystawienia")), QStringLiteral("Zgierz"));
        QCOMPARE(data.variable(QStringLiteral("rejestr")), QStringLiteral("R/5/2012"));
        QCOMPARE(data.documentNumber, QStringLiteral("R/5/2012"));
        // The export file name is the document number with its slashes turned into underscores, so
        // R/5/2012 becomes R_5_2012.
        QCOMPARE(data.exportFileName, QStringLiteral("R_5_2012"));
        QCOMPARE(data.variable(QStringLiteral("data_wystawienia")), QStringLiteral("05.03.2012"));
        QCOMPARE(data.variable(QStringLiteral("data_sprzedazy")), QStringLiteral("04.03.2012"));
        QCOMPARE(data.variable(QStringLiteral("data_zaplaty")), QStringLiteral("19.03.2012"));
        // Amounts use a comma as the decimal separator and always show two decimals.
        QCOMPARE(data.variable(QStringLiteral("suma")), QStringLiteral("123,45"));
        QCOMPARE(data.variable(QStringLiteral("SpoZap")), QStringLiteral("przelew"));
        // The exact spacing of the words form, including the double space before the currency, is
        // pinned here and again in the rendered page checks below.
        QCOMPARE(data.variable(QStringLiteral("slownie")),
                 QStringLiteral("sto dwadzieścia trzy  zł i 45/100"));
        QCOMPARE(data.variable(QStringLiteral("zaplacono")), QStringLiteral("23,45"));
        // Due is total minus paid: 123,45 - 23,45 = 100,00. It is computed even though Mdozaplaty
        // stays hidden below.
        QCOMPARE(data.variable(QStringLiteral("dozaplaty")), QStringLiteral("100,00"));
        QCOMPARE(data.variable(QStringLiteral("KonBan_nazwa")), QStringLiteral("Bank Śląski"));
        QCOMPARE(data.variable(QStringLiteral("konban_nr")), QStringLiteral("12 3456 7890"));
        QCOMPARE(data.variable(QStringLiteral("rodzaj")), QStringLiteral("Oryginał"));

        // Lines of a multi-line object text are joined with '\r'. The NIP line puts the country
        // prefix directly before the number, as in PL followed by the stored digits.
        QCOMPARE(objectText(data, "sprzedawca"),
                 QStringLiteral("Zakład Usług Łódź\rul. Żeromskiego 7\r90-001 Łódź\r"
                                "NIP: PL1234563218 REGON: 123456785"));
        QCOMPARE(objectText(data, "klient"),
                 QStringLiteral("Jan Kowalski\rul. Polna 1\r00-950 Warszawa\rNIP: PL5260250274"));
        QCOMPARE(objectText(data, "kontakt"), QStringLiteral("Tel: 42 123 45 67"));
        // wydruk_NrZam is visible because an order number was given. partiesStayLevel shows the
        // object gone when the order number is empty.
        QCOMPARE(visibility(data, "wydruk_NrZam"), std::optional<bool>(true));
        // lbank shows because both bank name and account number are present.
        // bankLinesHiddenWhenEmpty covers the opposite case.
        QCOMPARE(visibility(data, "lbank"), std::optional<bool>(true));
        // Hidden here because print.PozDoZap is not switched on. amountDue sets it to "T" and then
        // expects the object visible.
        QCOMPARE(visibility(data, "Mdozaplaty"), std::optional<bool>(false));
        QCOMPARE(visibility(data, "wydruk_dataSprzedazy"), std::optional<bool>(true));
        QCOMPARE(visibility(data, "wydruk_MPodOdb"), std::optional<bool>(false));
        // txt0 carries the footer text. footerSwitchedOffClearsItsLines shows it emptied when
        // print.stopka is "N".
        QCOMPARE(objectText(data, "txt0"), QStringLiteral("Dziękujemy i zapraszamy ponownie"));
    }

    // Covers three cases: both extras printed; the catalogue number switched off with
    // printCatalogue "N"; and empty PKWiU and catalogue values, which give empty tags even with
    // printing on. Each printed extra starts with '\r' so it lands on its own line under the item
    // name.
    void rowRecords_data() {
        QTest::addColumn<QString>("pkwiu");
        QTest::addColumn<QString>("catalogueNumber");
        QTest::addColumn<QString>("printCatalogue");
        QTest::addColumn<QString>("expectedPkwiu");
        QTest::addColumn<QString>("expectedCatalogue");
        QTest::newRow("both printed") << "62.01"
                                      << "K-100"
                                      << "T"
                                      << "\r(PKWiU: 62.01)"
                                      << "\r(nr katalogowy: K-100)";
        QTest::newRow("catalogue switched off") << "62.01"
                                                << "K-100"
                                                << "N"
                                                << "\r(PKWiU: 62.01)"
                                                << "";
        QTest::newRow("nothing to print") << ""
                                          << ""
                                          << "T"
                                          << ""
                                          << "";
    }

    void rowRecords() {
        QFETCH(QString, pkwiu);
        QFETCH(QString, catalogueNumber);
        QFETCH(QString, printCatalogue);
        QFETCH(QString, expectedPkwiu);
        QFETCH(QString, expectedCatalogue);
        // wydruk_NrKat is set on the company before the document is built, because the builder
        // reads it from the company passed to bill().
        data_->company.print.wydruk_NrKat = printCatalogue;
        const qint64 id = insertDocument(data_->db);
        // The name holds '<', '>', '&' and brackets, so the check below proves the row record
        // keeps it verbatim, neither escaped nor read as markup.
        insertLine(data_->db, id,
                   {{QStringLiteral("nazwa"), QStringLiteral("Śruba <M8> & [nakrętka]")},
                    {QStringLiteral("PKWiU"), pkwiu},
                    {QStringLiteral("nrKat"), catalogueNumber},
                    {QStringLiteral("ilosc"), 2.5},
                    {QStringLiteral("cena"), 1.333},
                    {QStringLiteral("cena_przedrabatem"), 1.333}});
        // Quantity 2.5 at price 1.333: the price prints as 1,33, and the value 2.5 × 1.333 =
        // 3.3325 prints as 3,33.
        const PrintData data = bill(id);
        QCOMPARE(data.rows.size(), 1);
        const report::RowRecord record = data.rows.first();
        QCOMPARE(tag(record, "nazwa"), QStringLiteral("Śruba <M8> & [nakrętka]"));
        QCOMPARE(tag(record, "JedMia"), QStringLiteral("szt."));
        QCOMPARE(tag(record, "ilosc"), QStringLiteral("2,5"));
        QCOMPARE(tag(record, "cena"), QStringLiteral("1,33"));
        QCOMPARE(tag(record, "wartosc"), QStringLiteral("3,33"));
        QCOMPARE(tag(record, "pkwiu"), expectedPkwiu);
        QCOMPARE(tag(record, "nrKat"), expectedCatalogue);
    }

    // Three rows: no discount; 5% on the second line; and 0.004, which rounds to zero at two
    // decimals and must hide the columns just as 0 does. The first line never has a discount.
    void discountColumnsShownOnlyWithADiscount_data() {
        QTest::addColumn<double>("secondDiscount");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no discount") << 0.0 << false;
        QTest::newRow("one line with 5%") << 5.0 << true;
        QTest::newRow("below a grosz") << 0.004 << false;
    }

    void discountColumnsShownOnlyWithADiscount() {
        QFETCH(double, secondDiscount);
        QFETCH(bool, shown);
        const qint64 id = insertDocument(data_->db);
        insertLine(data_->db, id);
        // Only the second of the two lines carries the discount, so one discounted line is enough
        // to show both discount columns.
        insertLine(data_->db, id,
                   {{QStringLiteral("rabat"), secondDiscount},
                    {QStringLiteral("cena_przedrabatem"), 130.0}});
        const PrintData data = bill(id);
        QCOMPARE(data.rows.size(), 2);
        QCOMPARE(visibility(data, "Mrabat"), std::optional<bool>(shown));
        QCOMPARE(visibility(data, "MDrabat"), std::optional<bool>(shown));
        // The pre-discount price is filled in for the row whether or not the discount columns are
        // shown.
        QCOMPARE(tag(data.rows[1], "cena_przedrabatem"), QStringLiteral("130,00"));
    }

    // Due is total minus paid and may go negative when overpaid: 100 - 130 gives -30,00. In the
    // last row the unrounded values 100.004 and 0.0049 must still print as 100,00. Rounding the
    // difference 99.9991 and rounding each operand first both give that result.
    void amountDue_data() {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("due");
        QTest::newRow("part paid") << 100.0 << 30.0 << "70,00";
        QTest::newRow("overpaid") << 100.0 << 130.0 << "-30,00";
        QTest::newRow("unrounded columns") << 100.004 << 0.0049 << "100,00";
    }

    void amountDue() {
        QFETCH(double, total);
        QFETCH(double, paid);
        QFETCH(QString, due);
        // PozDoZap "T" makes the Mdozaplaty object visible. Without it, billVariablesAndObjects
        // keeps it hidden.
        data_->company.print.PozDoZap = QStringLiteral("T");
        const PrintData data = bill(insertDocument(
            data_->db, {{QStringLiteral("wartosc"), total}, {QStringLiteral("wplacono"), paid}}));
        QCOMPARE(data.variable(QStringLiteral("dozaplaty")), due);
        QCOMPARE(visibility(data, "Mdozaplaty"), std::optional<bool>(true));
    }

    // A null bank name and an account number of only spaces both count as empty. The lbank object
    // is hidden, and both variables come out empty rather than holding the spaces.
    void bankLinesHiddenWhenEmpty() {
        const PrintData data =
            bill(insertDocument(data_->db, {{QStringLiteral("konBan_nazwa"), QVariant()},
                                            {QStringLiteral("konBan_nr"), QStringLiteral("  ")}}));
        QCOMPARE(visibility(data, "lbank"), std::optional<bool>(false));
        QCOMPARE(data.variable(QStringLiteral("KonBan_nazwa")), QString());
        QCOMPARE(data.variable(QStringLiteral("KonBan_nr")), QString());
    }

    // Document titles from both builders for each type. They agree except for PAR, which the bill
    // builder titles "Paragon" and the sales-document builder titles "Rachunek".
    void titlePerDocumentType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("billTitle");
        QTest::addColumn<QString>("salesDocumentTitle");
        QTest::newRow("RA") << "RA"
                            << "Rachunek"
                            << "Rachunek";
        QTest::newRow("RAPRO") << "RAPRO"
                               << "Rachunek PRO-forma"
                               << "Rachunek PRO-forma";
        QTest::newRow("PAR") << "PAR"
                             << "Paragon"
                             << "Rachunek";
        QTest::newRow("DS") << "DS"
                            << "Dowód sprzedaży"
                            << "Dowód sprzedaży";
    }

    void titlePerDocumentType() {
        QFETCH(QString, type);
        QFETCH(QString, billTitle);
        QFETCH(QString, salesDocumentTitle);
        // The same stored document feeds both builders, so only the builder decides the title and
        // the printKind.
        const qint64 id = insertDocument(data_->db, {{QStringLiteral("TypDok"), type}});
        QCOMPARE(bill(id).variable(QStringLiteral("TYPDOK")), billTitle);
        const auto sales =
            BuildSalesDocumentPrintData(data_->db, id, DocumentTables::Stored, data_->company);
        QVERIFY(sales);
        QCOMPARE(sales->variable(QStringLiteral("TYPDOK")), salesDocumentTitle);
        QCOMPARE(sales->printKind, QStringLiteral("DOK_SPRZEDAZY"));
    }

    // The sales-document builder creates no buyer, bank or exemption objects and no
    // amount-in-words variable, so these must be absent rather than merely hidden. The total is
    // still present.
    void salesDocumentLeavesOutBillParts() {
        const qint64 id =
            insertDocument(data_->db, {{QStringLiteral("TypDok"), QStringLiteral("DS")}});
        const auto data =
            BuildSalesDocumentPrintData(data_->db, id, DocumentTables::Stored, data_->company);
        QVERIFY(data);
        QVERIFY(!data->object(QStringLiteral("klient")));
        QVERIFY(!data->object(QStringLiteral("lbank")));
        QVERIFY(!data->object(QStringLiteral("wydruk_zwolniony")));
        QVERIFY(!data->variables().contains(QStringLiteral("slownie")));
        QCOMPARE(data->variable(QStringLiteral("suma")), QStringLiteral("123,45"));
    }

    // One character of remarks hides Muwagi; two or more show it. The object text holds the
    // remarks either way.
    void remarksNeedTwoCharacters_data() {
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one") << "x" << false;
        QTest::newRow("two") << "ok" << true;
    }

    void remarksNeedTwoCharacters() {
        QFETCH(QString, remarks);
        QFETCH(bool, shown);
        const PrintData data =
            bill(insertDocument(data_->db, {{QStringLiteral("uwagi"), remarks}}));
        QCOMPARE(visibility(data, "Muwagi"), std::optional<bool>(shown));
        QCOMPARE(objectText(data, "Muwagi"), remarks);
    }

    // With the document's place of issue null, the variable falls back to a city instead of
    // staying empty; here that is the city in the seller block, not the "Zgierz" seen when the
    // field is set.
    void placeOfIssueFallsBackToTheCity() {
        const PrintData data = bill(
            insertDocument(data_->db, {{QStringLiteral("firma_miejsceWystawienia"), QVariant()}}));
        QCOMPARE(data.variable(QStringLiteral("miejsceWystawienia")), QStringLiteral("Łódź"));
    }

    // Two company switches choose the note. Exempt alone gives kExemptNote at two line heights,
    // and not-a-payer alone gives kNotVatPayerNote at one line height. When both are "T", the
    // not-a-payer note wins. With neither, the object is hidden, its text is unset and its height
    // is 0.
    void exemptionNote_data() {
        QTest::addColumn<QString>("exempt");
        QTest::addColumn<QString>("notPayer");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("heightMm");
        QTest::newRow("exempt") << "T"
                                << "N" << true << kExemptNote << 2 * kOneLineHeightMm;
        QTest::newRow("not a payer") << "N"
                                     << "T" << true << kNotVatPayerNote << kOneLineHeightMm;
        QTest::newRow("both: the second wins")
            << "T"
            << "T" << true << kNotVatPayerNote << kOneLineHeightMm;
        QTest::newRow("neither") << "N"
                                 << "N" << false << "<unset>" << 0.0;
    }

    void exemptionNote() {
        QFETCH(QString, exempt);
        QFETCH(QString, notPayer);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(double, heightMm);
        data_->company.print.zwolniony = exempt;
        data_->company.print.niejestplatnikiem = notPayer;
        const PrintData data = bill(insertDocument(data_->db));
        QCOMPARE(visibility(data, "wydruk_zwolniony"), std::optional<bool>(shown));
        QCOMPARE(objectText(data, "wydruk_zwolniony"), text);
        // Both the object pointer and heightMm are dereferenced directly, so every row, the hidden
        // one included, expects the object to exist with a height set.
        QCOMPARE(*data.object(QStringLiteral("wydruk_zwolniony"))->heightMm, heightMm);
    }

    void footerSwitchedOffClearsItsLines() {
        // Turning the footer off hides the stopka object and also empties txt0, both as object
        // text and as a variable.
        data_->company.print.stopka = QStringLiteral("N");
        const PrintData data = bill(insertDocument(data_->db));
        QCOMPARE(visibility(data, "stopka"), std::optional<bool>(false));
        QCOMPARE(objectText(data, "txt0"), QString());
        QCOMPARE(data.variable(QStringLiteral("txt0")), QString());
    }

    // A document and line inserted with the "_tmp" suffix live in the temporary tables.
    // DocumentTables::Temporary makes the builder read those, and Nr 9 shows up in the number
    // R/9/2012.
    void readsTheTemporaryTables() {
        const qint64 id =
            insertDocument(data_->db, {{QStringLiteral("Nr"), 9}}, QStringLiteral("_tmp"));
        insertLine(data_->db, id, {{QStringLiteral("nazwa"), QStringLiteral("Podgląd")}},
                   QStringLiteral("_tmp"));
        const auto data =
            BuildBillPrintData(data_->db, id, DocumentTables::Temporary, data_->company);
        QVERIFY(data);
        QCOMPARE(data->documentNumber, QStringLiteral("R/9/2012"));
        // rows.value(0) returns an empty record when there are no rows, so a missing line fails
        // the comparison instead of crashing.
        QCOMPARE(tag(data->rows.value(0), "nazwa"), QStringLiteral("Podgląd"));
    }

    void deletedDocumentGivesNothing() {
        const qint64 id = insertDocument(data_->db);
        insertLine(data_->db, id);
        // Deleting only the header row, with its line left behind, is enough for both builders to
        // return nothing.
        data_->db.ExecuteSql(QStringLiteral("DELETE FROM rachunki WHERE ID=?"), {id});
        QVERIFY(!BuildBillPrintData(data_->db, id, DocumentTables::Stored, data_->company));
        QVERIFY(
            !BuildSalesDocumentPrintData(data_->db, id, DocumentTables::Stored, data_->company));
    }

    // A template that fails to parse still yields a usable template containing the sprzedawca
    // object, and the error names the file. A file that does not exist falls back with no message
    // at all.
    void unreadableTemplateFallsBackWithAMessage() {
        test::ScriptedPrompter prompter;
        QFile broken(app().templatesDir() + QStringLiteral("zepsuty.kwr"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The report and band elements are never closed, so the file cannot parse.
        broken.write("<report><band");
        broken.close();
        QString error;
        const report::ReportTemplate tmpl =
            ChooseBillTemplate(QStringLiteral("zepsuty.kwr"), app().templatesDir(), &error);
        QVERIFY(error.contains(QStringLiteral("zepsuty.kwr")));
        QVERIFY(tmpl.findObject(QStringLiteral("sprzedawca")));
        // The same error string is reused, so it is cleared first; otherwise the earlier message
        // would hide whether the missing file reported anything.
        error.clear();
        ChooseBillTemplate(QStringLiteral("brak.kwr"), app().templatesDir(), &error);
        QVERIFY(error.isEmpty()); // a missing file falls back silently
    }

    // Runs with and without a logo.jpg in the fixture directory, to show the picture never pushes
    // the seller heading down.
    void logoKeepsTheSellerInPlace_data() {
        QTest::addColumn<bool>("withLogo");
        QTest::newRow("with logo.jpg") << true;
        QTest::newRow("without") << false;
    }

    void logoKeepsTheSellerInPlace() {
        QFETCH(bool, withLogo);
        if (withLogo) {
            QImage logo(200, 100, QImage::Format_RGB32);
            logo.fill(Qt::blue);
            // The logo is saved before the printout is loaded, so it exists whenever loading or
            // rendering looks for it.
            QVERIFY(logo.save(data_->dir.file(QStringLiteral("logo.jpg"))));
        }
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(data_->db, insertDocument(data_->db), DocumentTables::Stored,
                                  data_->company));
        const report::LaidOutReport& pages = printout.render();
        bool pictureShown = false;
        // Stays 0 if no "Sprzedawca" text is found, which then fails the position check.
        double sellerTop = 0;
        for (const report::PageItem& item : pages.pages.at(0).items) {
            if (item.kind == report::ObjectKind::Picture)
                pictureShown = true;
            if (item.plainText() == QLatin1String("Sprzedawca"))
                sellerTop = item.rectMm.top();
        }
        QCOMPARE(pictureShown, withLogo);
        // 48 mm in both rows, logo or not.
        QCOMPARE(sellerTop, 10.0 + 38.0); // top margin + its place in the title band
    }

    // The buyer name and item name hold markup-like text, to prove the page text shows them
    // literally. The 5% discount brings the Rabat% heading onto the page.
    void builtInBillPrintsTheDocument() {
        const qint64 id = insertDocument(data_->db, {{QStringLiteral("klient_nazwa"),
                                                      QStringLiteral("<b>Firma</b> & [rejestr]")}});
        insertLine(data_->db, id,
                   {{QStringLiteral("nazwa"), QStringLiteral("Kabel <HDMI>")},
                    {QStringLiteral("rabat"), 5.0}});
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company));
        const report::LaidOutReport& pages = printout.render();
        QCOMPARE(pages.pageCount(), 1);
        const QString text = pages.pageText(0);
        QVERIFY2(text.contains(QStringLiteral("Rachunek nr: R/5/2012")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("<b>Firma</b> & [rejestr]")));
        QVERIFY(text.contains(QStringLiteral("Kabel <HDMI>")));
        QVERIFY(text.contains(QStringLiteral("Rabat%")));
        QVERIFY(text.contains(QStringLiteral("sto dwadzieścia trzy  zł i 45/100")));
        // The page footer counts pages, here one of one.
        QVERIFY(text.contains(QStringLiteral("Strona 1 z 1")));
    }

    // Only an unsaved document on the shared server is previewed without printing.
    void onlyAnUnsavedServerDocumentIsPreviewOnly() {
        // One printout object is reloaded three times. previewOnly is asked of the database each
        // load came from.
        DocumentPrintout printout;
        const qint64 unsaved = insertDocument(data_->db, {}, QStringLiteral("_tmp"));
        insertLine(data_->db, unsaved, {}, QStringLiteral("_tmp"));
        QVERIFY(printout.loadBill(data_->db, unsaved, DocumentTables::Temporary, data_->company));
        // The local fixture database never reports preview-only, not even for a temporary
        // document.
        QVERIFY(!printout.previewOnly(data_->db));

        // The server part comes after KW_REQUIRE_PG, so the local checks above run before that
        // requirement is tested.
        KW_REQUIRE_PG();
        test::PgTestDatabase pg;
        Database server(QStringLiteral("tst_print_data_server"));
        test::openPgWithSchema(server, pg);
        const qint64 onServer = insertDocument(server, {}, QStringLiteral("_tmp"));
        insertLine(server, onServer, {}, QStringLiteral("_tmp"));
        QVERIFY(printout.loadBill(server, onServer, DocumentTables::Temporary, data_->company));
        // A temporary document on the server is preview-only; a stored one on the same server,
        // checked next, is not.
        QVERIFY(printout.previewOnly(server));
        const qint64 stored = insertDocument(server);
        insertLine(server, stored);
        QVERIFY(printout.loadBill(server, stored, DocumentTables::Stored, data_->company));
        QVERIFY(!printout.previewOnly(server));
        // Disconnects explicitly before server and then pg are destroyed in reverse order of
        // declaration.
        server.Disconnect();
    }

    // Sixty lines force at least two pages. The PDF read back with pdftotext -layout must hold the
    // number, the kind text, the last line, the seller name, the second page's footer and the
    // closing footer text.
    void pdfReadsBackWithItsTexts() {
        // findExecutable returns an empty string when the tool is absent, and the path is used
        // only after KW_REQUIRE_TOOL has passed.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        KW_REQUIRE_TOOL("pdftotext");
        const qint64 id = insertDocument(data_->db);
        for (int i = 0; i < 60; ++i)
            insertLine(
                data_->db, id,
                {{QStringLiteral("nazwa"), QStringLiteral("Łożysko kulkowe %1").arg(i + 1)}});
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company));
        // The kind text is set before render, so the laid-out pages, and therefore the PDF, carry
        // "Kopia".
        printout.setKindText(QStringLiteral("Kopia"));
        const report::LaidOutReport& pages = printout.render();
        QVERIFY(pages.pageCount() >= 2);
        const QString pdf = data_->dir.file(QStringLiteral("R_5_2012.PDF"));
        QVERIFY(report::writePdf(pages, pdf, {}).ok);
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Gives pdftotext 30 seconds; a timeout fails the test instead of hanging it.
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Rachunek nr: R/5/2012")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Kopia")));
        QVERIFY(text.contains(QStringLiteral("Łożysko kulkowe 60")));
        QVERIFY(text.contains(QStringLiteral("Zakład Usług Łódź")));
        // The footer on the second page must count all pages, whatever their number.
        QVERIFY(text.contains(QStringLiteral("Strona 2 z %1").arg(pages.pageCount())));
        QVERIFY(text.contains(QStringLiteral("Dziękujemy i zapraszamy ponownie")));
    }

    // Every default payment method, the longest NIP, a bank account number, the dates,
    // a total and line amounts of 12 digits stay on the one line the layout gives each
    // of them.
    void valuesStayOnOneLine_data() {
        QTest::addColumn<bool>("salesDocument");
        QTest::newRow("bill") << false;
        QTest::newRow("sales document") << true;
    }

    // For each payment method listed in slowniki under SpoPla, a document with the longest NIP,
    // account and amounts is built and rendered as a bill or a sales document.
    // valuesBrokenOverLines returns every listed value that the layout split across lines.
    void valuesStayOnOneLine() {
        QFETCH(bool, salesDocument);
        const QString nip = QString::fromLatin1(test::kLongestNip);
        const QString account = QString::fromLatin1(test::kLongestAccount);
        const QString amount = FormatMoney(test::kLargestAmount);
        const QString lineAmount = FormatMoney(test::kLargestLineAmount);
        QSqlQuery methods = data_->db.OpenQuery(
            QStringLiteral("SELECT nazwa FROM slowniki WHERE typ=? ORDER BY nazwa"),
            {QStringLiteral("SpoPla")});
        QStringList entries;
        while (methods.next())
            entries << methods.value(0).toString();
        // Proves the dictionary query found entries, with "przelew 14 dni" as a known member, so
        // the loop below cannot pass by running zero times.
        QVERIFY(entries.contains(QStringLiteral("przelew 14 dni")));
        for (const QString& method : entries) {
            const qint64 id = insertDocument(
                data_->db,
                {{QStringLiteral("TypDok"), QString::fromLatin1(salesDocument ? "DS" : "RA")},
                 {QStringLiteral("SpoPla_nazwa"), method},
                 {QStringLiteral("firma_nip-prefix"), QString::fromLatin1(test::kLongestNipPrefix)},
                 {QStringLiteral("firma_nip"), nip},
                 {QStringLiteral("klient_nip-prefix"),
                  QString::fromLatin1(test::kLongestNipPrefix)},
                 {QStringLiteral("klient_nip"), nip},
                 {QStringLiteral("konBan_nr"), account},
                 {QStringLiteral("wartosc"), test::kLargestAmount},
                 {QStringLiteral("data_platnosci"), QDate(2012, 12, 28)}});
            insertLine(data_->db, id,
                       {{QStringLiteral("cena"), test::kLargestLineAmount},
                        {QStringLiteral("cena_przedrabatem"), test::kLargestLineAmount}});
            // A new printout for each method keeps one document's layout from affecting the next.
            DocumentPrintout printout;
            QVERIFY(salesDocument
                        ? printout.loadSalesDocument(data_->db, id, DocumentTables::Stored,
                                                     data_->company)
                        : printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company));
            const report::LaidOutReport& pages = printout.render();
            const QString text = pages.pageText(0);
            // The sales document prints neither the payment method nor the total in
            // figures.
            QVERIFY2(salesDocument || text.contains(method), qPrintable(text));
            QVERIFY(salesDocument || text.contains(amount));
            // The line amount appears on both kinds of document, unlike the method and the total.
            QVERIFY(text.contains(lineAmount));
            const QStringList broken = test::valuesBrokenOverLines(
                pages, {method, nip, account, amount, lineAmount, QStringLiteral("05.03.2012"),
                        QStringLiteral("04.03.2012"), QStringLiteral("28.12.2012")});
            QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
        }
    }

    // The correction layout keeps amounts of 12 digits, negative ones too, on one line:
    // the prices and values before, after and of the correction, and the three totals.
    void correctionAmountsStayOnOneLine() {
        // Builds the PrintData by hand instead of from the database and lays it out with the
        // built-in correction template. The before and after price and value tags and przed_SumaB
        // hold the largest amount; the correction tags and the other two totals hold its negative.
        const QString largest = FormatMoney(test::kLargestAmount);
        const QString negative = FormatMoney(-test::kLargestAmount);
        PrintData data;
        report::RowRecord row{{QStringLiteral("przed_nazwa"), QStringLiteral("Śruba")},
                              {QStringLiteral("nazwa"), QStringLiteral("Śruba")}};
        for (const char* name : {"przed_CB", "przed_WB", "CB", "WB"})
            row.add(QLatin1String(name), largest);
        for (const char* name : {"korekta_CB", "korekta_WB"})
            row.add(QLatin1String(name), negative);
        data.rows.append(row);
        data.setVariable(QStringLiteral("przed_SumaB"), largest);
        data.setVariable(QStringLiteral("SumaB"), negative);
        data.setVariable(QStringLiteral("korekta_SumaB"), negative);
        DocumentPrintout printout;
        printout.loadPrepared(data, BuiltInTemplate(QStringLiteral(":/templates/korekta.kwr")));
        const report::LaidOutReport& pages = printout.render();
        // The negative amount must appear at all, so an empty layout cannot pass the
        // unbroken-value check that follows.
        QVERIFY(pages.pageText(0).contains(negative));
        const QStringList broken = test::valuesBrokenOverLines(pages, {largest, negative});
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
    }

    // An item name and remarks of any length print whole, in order, on as many pages
    // as they need; the rows around them keep their places.
    void longTextsPrintWhole_data() { test::addLongTextLengths(); }

    // Remarks are half the name's length. missingInOrder reports whatever of the first item, the
    // long name, the last item and the remarks is not found in that order in the PDF text. The
    // last footer must read "Strona N z N".
    void longTextsPrintWhole() {
        QFETCH(int, length);
        KW_REQUIRE_TOOL("pdftotext");
        const QString name = test::longTypedText(length);
        const QString remarks = test::longTypedText(length / 2);
        const qint64 id = insertDocument(data_->db, {{QStringLiteral("uwagi"), remarks}});
        insertLine(data_->db, id, {{QStringLiteral("nazwa"), QStringLiteral("Pierwszy towar")}});
        insertLine(data_->db, id, {{QStringLiteral("nazwa"), name}});
        insertLine(data_->db, id, {{QStringLiteral("nazwa"), QStringLiteral("Ostatni towar")}});
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company));
        const report::LaidOutReport& pages = printout.render();
        // The layout must report no problems even when the long name runs over pages.
        QVERIFY(pages.problems.isEmpty());
        const QString text = test::pdfText(pages, data_->dir.file(QStringLiteral("dlugi.PDF")));
        const QString missing =
            test::missingInOrder(text, QStringLiteral("Pierwszy towar") + name +
                                           QStringLiteral("Ostatni towar") + remarks);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(text.contains(QStringLiteral("Strona %1 z %1").arg(pages.pageCount())));
    }

    // Texts holding what row records were once built of (tags), and tabs, line breaks,
    // "|" and ";", print as typed: no line or field is added, none is lost.
    void separatorsPrintAsTyped_data() {
        QTest::addColumn<bool>("salesDocument");
        QTest::newRow("bill") << false;
        QTest::newRow("sales document") << true;
    }

    // Each name full of separators must come out as exactly one row in the master-data band with
    // quantity 1. Items are picked by column left edge: names at 16 mm (10 mm margin + 6) and
    // quantities at 82 mm (10 + 72).
    void separatorsPrintAsTyped() {
        QFETCH(bool, salesDocument);
        KW_REQUIRE_TOOL("pdftotext");
        const QStringList names = test::separatorNames();
        const QString buyer = QStringLiteral("Klient\t|;</b><nazwa>x</nazwa>");
        const qint64 id = insertDocument(
            data_->db,
            {{QStringLiteral("klient_nazwa"), buyer},
             {QStringLiteral("TypDok"), QString::fromLatin1(salesDocument ? "DS" : "RA")}});
        for (const QString& name : names)
            insertLine(data_->db, id, {{QStringLiteral("nazwa"), name}});
        DocumentPrintout printout;
        QVERIFY(
            salesDocument
                ? printout.loadSalesDocument(data_->db, id, DocumentTables::Stored, data_->company)
                : printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company));
        const report::LaidOutReport& pages = printout.render();
        QCOMPARE(pages.pageCount(), 1);

        const report::Page& page = pages.pages.at(0);
        QStringList quantities;
        QStringList printedNames;
        for (const report::PageItem& item : page.items) {
            if (item.band != report::BandKind::MasterData)
                continue;
            if (qFuzzyCompare(item.rectMm.left(), 10.0 + 6.0))
                printedNames << item.plainText();
            if (qFuzzyCompare(item.rectMm.left(), 10.0 + 72.0))
                quantities << item.plainText();
        }
        QStringList expected;
        for (const QString& name : names)
            expected << test::asLaidOut(name);
        QCOMPARE(printedNames, expected);
        QCOMPARE(quantities, QStringList(names.size(), QStringLiteral("1")));
        // The sales document has no buyer block, so the buyer text is checked on bills only.
        if (!salesDocument)
            QVERIFY(pages.pageText(0).contains(buyer));

        // Blanks are removed from the PDF text so each word can be matched whatever spacing
        // pdftotext inserts.
        const QString pdf = test::withoutBlanks(
            test::pdfText(pages, data_->dir.file(QStringLiteral("separatory.PDF"))));
        for (const QString& name : names)
            for (const QString& word : test::words(name))
                QVERIFY2(pdf.contains(word), qPrintable(word + QLatin1Char('\n') + pdf));
        QVERIFY(!pdf.contains(QStringLiteral("999,00999,00"))); // no forged value column
    }

    // The seller and buyer blocks stay level whichever lines above them are hidden;
    // only the date lines close up.
    void partiesStayLevel_data() {
        // orderTop is the order line's offset below the top margin, or -1 where the line must be
        // absent. Hiding the sale date moves it up from 30 to 25 mm, while the exemption note
        // leaves the parties where they are.
        QTest::addColumn<QString>("orderNumber");
        QTest::addColumn<QString>("saleDate");
        QTest::addColumn<QString>("exempt");
        QTest::addColumn<double>("orderTop");
        QTest::newRow("order shown") << "Z-7"
                                     << "T"
                                     << "N" << 30.0;
        QTest::newRow("order hidden") << ""
                                      << "T"
                                      << "N" << -1.0;
        QTest::newRow("sale date hidden") << "Z-7"
                                          << "N"
                                          << "N" << 25.0;
        QTest::newRow("both hidden") << ""
                                     << "N"
                                     << "N" << -1.0;
        QTest::newRow("exemption note, order hidden") << ""
                                                      << "T"
                                                      << "T" << -1.0;
    }

    void partiesStayLevel() {
        QFETCH(QString, orderNumber);
        QFETCH(QString, saleDate);
        QFETCH(QString, exempt);
        QFETCH(double, orderTop);
        data_->company.print.dataSprze = saleDate;
        data_->company.print.zwolniony = exempt;
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(
            data_->db, insertDocument(data_->db, {{QStringLiteral("nr_zamowienia"), orderNumber}}),
            DocumentTables::Stored, data_->company));
        const report::Page& page = printout.render().pages.at(0);
        const double top = 10.0; // the page's top margin
        const report::PageItem* seller = itemWithText(page, QStringLiteral("Sprzedawca"));
        const report::PageItem* buyer = itemWithText(page, QStringLiteral("Nabywca"));
        QVERIFY(seller && buyer);
        // The headings sit 38 mm and the blocks 44 mm below the 10 mm margin in every row.
        QCOMPARE(seller->rectMm.top(), top + 38);
        QCOMPARE(buyer->rectMm.top(), top + 38);
        // itemNamed is dereferenced directly, so both party objects must exist on the page.
        QCOMPARE(itemNamed(page, QStringLiteral("sprzedawca"))->rectMm.top(), top + 44);
        QCOMPARE(itemNamed(page, QStringLiteral("klient"))->rectMm.top(), top + 44);
        const report::PageItem* order = itemNamed(page, QStringLiteral("wydruk_NrZam"));
        // A missing order line maps to -1 so it compares equal to the rows that expect it gone.
        QCOMPARE(order ? order->rectMm.top() - top : -1.0, orderTop);
    }

    // The rules above and below the column headings run the whole width, with or
    // without the discount column.
    void headingRulesRunTheWholeWidth_data() {
        QTest::addColumn<bool>("salesDocument");
        QTest::addColumn<double>("discount");
        QTest::newRow("bill without discount") << false << 0.0;
        QTest::newRow("bill with discount") << false << 5.0;
        QTest::newRow("sales document without discount") << true << 0.0;
    }

    // Page-header items must carry no frame. Exactly two lines run from x 10 to 200 mm, at the top
    // and bottom edges of the Ilość heading, whichever columns are shown.
    void headingRulesRunTheWholeWidth() {
        QFETCH(bool, salesDocument);
        QFETCH(double, discount);
        const qint64 id = insertDocument(data_->db);
        insertLine(data_->db, id, {{QStringLiteral("rabat"), discount}});
        DocumentPrintout printout;
        QVERIFY(
            salesDocument
                ? printout.loadSalesDocument(data_->db, id, DocumentTables::Stored, data_->company)
                : printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company));
        const report::Page& page = printout.render().pages.at(0);
        QList<double> rules;
        for (const report::PageItem& item : page.items) {
            if (item.band != report::BandKind::PageHeader)
                continue;
            QVERIFY2(!item.frame.any(), qPrintable(item.plainText()));
            if (item.kind == report::ObjectKind::Line) {
                QCOMPARE(item.lineMm.x1(), 10.0);
                QCOMPARE(item.lineMm.x2(), 200.0);
                rules << item.lineMm.y1();
            }
        }
        QCOMPARE(rules.size(), 2);
        const report::PageItem* heading = itemWithText(page, QStringLiteral("Ilość"));
        QVERIFY(heading);
        QCOMPARE(rules.first(), heading->rectMm.top());
        QCOMPARE(rules.last(), heading->rectMm.bottom());
        // The combined discount heading appears only when the line's discount is above 0.
        QCOMPARE(itemWithText(page, QStringLiteral("Rabat%\nCena przed")) != nullptr, discount > 0);
    }

    // A label and its value on one line share their baseline, whatever their sizes.
    void labelsShareTheBaselineOfTheirValues() {
        // PozDoZap "T" shows Mdozaplaty, one of the items whose baseline is compared below.
        data_->company.print.PozDoZap = QStringLiteral("T");
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(data_->db, insertDocument(data_->db), DocumentTables::Stored,
                                  data_->company));
        const report::Page& page = printout.render().pages.at(0);
        const report::PageItem* label = itemWithText(page, QStringLiteral("Do zapłaty :"));
        const report::PageItem* amount = itemWithText(page, QStringLiteral("123,45 PLN"));
        const report::PageItem* paid = itemNamed(page, QStringLiteral("Mdozaplaty"));
        QVERIFY(label && amount && paid);
        // The amount uses a larger font than its label, so equal tops would not give equal
        // baselines; the check is that baselines agree within 0.05 mm.
        QVERIFY(amount->font.sizePt > label->font.sizePt);
        QVERIFY2(
            qAbs(baselineMm(*label) - baselineMm(*amount)) < 0.05,
            qPrintable(QStringLiteral("%1 %2").arg(baselineMm(*label)).arg(baselineMm(*amount))));
        QVERIFY(qAbs(baselineMm(*paid) - baselineMm(*amount)) < 0.05);
        const report::PageItem* wordsLabel = itemWithText(page, QStringLiteral("Słownie :"));
        const report::PageItem* words =
            itemWithText(page, QStringLiteral("sto dwadzieścia trzy  zł i 45/100"));
        QVERIFY(wordsLabel && words);
        // The amount-in-words pair is compared by top only.
        QCOMPARE(wordsLabel->rectMm.top(), words->rectMm.top());
    }

    // Letter pairs that fonts like to join ("fi", "fl", "ff", "ffi") come back from the
    // PDF as the letters they are, Polish letters included.
    void pdfTextHasNoLigatures() {
        // Every item name and the buyer name hold fi, fl, ff or ffi pairs, some beside Polish
        // letters. pdftotext without -layout must return each name intact.
        KW_REQUIRE_TOOL("pdftotext");
        // The tool path is looked up only after the requirement has passed.
        const QString pdftotext = test::toolPath(QStringLiteral("pdftotext"));
        const QStringList names = {
            QStringLiteral("Profil firmowy Żółć"), QStringLiteral("Usługa offline"),
            QStringLiteral("Kawa affogato śnieżna"), QStringLiteral("Efficient flow ęą")};
        const qint64 id = insertDocument(
            data_->db, {{QStringLiteral("klient_nazwa"), QStringLiteral("Firma Filipa Rafflesa")}});
        for (const QString& name : names)
            insertLine(data_->db, id, {{QStringLiteral("nazwa"), name}});
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company));
        const QString pdf = data_->dir.file(QStringLiteral("ligatury.PDF"));
        QVERIFY(report::writePdf(printout.render(), pdf, {}).ok);
        QProcess process;
        process.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        for (const QString& name : names + QStringList{QStringLiteral("Firma Filipa Rafflesa")})
            QVERIFY2(text.contains(name), qPrintable(name + QStringLiteral(" in:\n") + text));
    }
};

// QTEST_MAIN supplies main, which creates the application object and runs the slots. The moc
// include is needed because this .cpp declares a Q_OBJECT class.
QTEST_MAIN(TstPrintData)
#include "tst_print_data.moc"
