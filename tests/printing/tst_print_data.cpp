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
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace kw;
using kw::test::insertDocument;
using kw::test::insertLine;

namespace {

QString tag(const QString& record, const char* name) {
    return ReadTag(record, QLatin1String(name));
}

std::optional<bool> visibility(const PrintData& data, const char* object) {
    const ObjectSetting* setting = data.object(QLatin1String(object));
    return setting ? setting->visible : std::nullopt;
}

QString objectText(const PrintData& data, const char* object) {
    const ObjectSetting* setting = data.object(QLatin1String(object));
    return setting && setting->text ? *setting->text : QStringLiteral("<unset>");
}

} // namespace

class TstPrintData : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> dir_;
    std::unique_ptr<Database> db_;
    CompanySettings company_;

    PrintData bill(qint64 id) {
        std::optional<PrintData> data =
            BuildBillPrintData(*db_, id, DocumentTables::Stored, company_);
        if (!data)
            qFatal("the fixture bill was not found");
        return *data;
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<test::TempDataDir>();
        db_ = std::make_unique<Database>(QStringLiteral("tst_print_data"));
        test::openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
        company_ = test::defaultCompany();
        SetPricePrecision(QStringLiteral("0,01"));
    }

    void cleanup() {
        db_.reset();
        dir_.reset();
    }

    void billVariablesAndObjects() {
        const qint64 id =
            insertDocument(*db_, {{QStringLiteral("nr_zamowienia"), QStringLiteral("Z-7")},
                                  {QStringLiteral("klient_nip"), QStringLiteral("5260250274")},
                                  {QStringLiteral("klient_nip-prefix"), QStringLiteral("PL")},
                                  {QStringLiteral("wplacono"), 23.45}});
        insertLine(*db_, id);
        company_.phone = QStringLiteral("42 123 45 67");
        const PrintData data = bill(id);

        QCOMPARE(data.printKind, QStringLiteral("RACHUNEK"));
        QCOMPARE(data.variable(QStringLiteral("WAL")), QStringLiteral("PLN"));
        QCOMPARE(data.variable(QStringLiteral("typdok")), QStringLiteral("Rachunek"));
        QCOMPARE(data.variable(QStringLiteral("nrZam")), QStringLiteral("Z-7"));
        QCOMPARE(data.variable(QStringLiteral("miejsceWystawienia")), QStringLiteral("Zgierz"));
        QCOMPARE(data.variable(QStringLiteral("rejestr")), QStringLiteral("R/5/2012"));
        QCOMPARE(data.documentNumber, QStringLiteral("R/5/2012"));
        QCOMPARE(data.exportFileName, QStringLiteral("R_5_2012"));
        QCOMPARE(data.variable(QStringLiteral("data_wystawienia")), QStringLiteral("05.03.2012"));
        QCOMPARE(data.variable(QStringLiteral("data_sprzedazy")), QStringLiteral("04.03.2012"));
        QCOMPARE(data.variable(QStringLiteral("data_zaplaty")), QStringLiteral("19.03.2012"));
        QCOMPARE(data.variable(QStringLiteral("suma")), QStringLiteral("123,45"));
        QCOMPARE(data.variable(QStringLiteral("SpoZap")), QStringLiteral("przelew"));
        QCOMPARE(data.variable(QStringLiteral("slownie")),
                 QStringLiteral("sto dwadzieścia trzy  zł i 45/100"));
        QCOMPARE(data.variable(QStringLiteral("zaplacono")), QStringLiteral("23,45"));
        QCOMPARE(data.variable(QStringLiteral("dozaplaty")), QStringLiteral("100,00"));
        QCOMPARE(data.variable(QStringLiteral("KonBan_nazwa")), QStringLiteral("Bank Śląski"));
        QCOMPARE(data.variable(QStringLiteral("konban_nr")), QStringLiteral("12 3456 7890"));
        QCOMPARE(data.variable(QStringLiteral("rodzaj")), QStringLiteral("Oryginał"));

        QCOMPARE(objectText(data, "sprzedawca"),
                 QStringLiteral("Zakład Usług Łódź\rul. Żeromskiego 7\r90-001 Łódź\r"
                                "NIP: PL1234563218 REGON: 123456785"));
        QCOMPARE(objectText(data, "klient"),
                 QStringLiteral("Jan Kowalski\rul. Polna 1\r00-950 Warszawa\rNIP: PL5260250274"));
        QCOMPARE(objectText(data, "kontakt"), QStringLiteral("Tel: 42 123 45 67"));
        QCOMPARE(visibility(data, "wydruk_NrZam"), std::optional<bool>(true));
        QCOMPARE(visibility(data, "lbank"), std::optional<bool>(true));
        QCOMPARE(visibility(data, "Mdozaplaty"), std::optional<bool>(false));
        QCOMPARE(visibility(data, "wydruk_dataSprzedazy"), std::optional<bool>(true));
        QCOMPARE(visibility(data, "wydruk_MPodOdb"), std::optional<bool>(false));
        QCOMPARE(objectText(data, "txt0"), QStringLiteral("Dziękujemy i zapraszamy ponownie"));
    }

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
        company_.print.wydruk_NrKat = printCatalogue;
        const qint64 id = insertDocument(*db_);
        insertLine(*db_, id,
                   {{QStringLiteral("nazwa"), QStringLiteral("Śruba <M8> & [nakrętka]")},
                    {QStringLiteral("PKWiU"), pkwiu},
                    {QStringLiteral("nrKat"), catalogueNumber},
                    {QStringLiteral("ilosc"), 2.5},
                    {QStringLiteral("cena"), 1.333},
                    {QStringLiteral("cena_przedrabatem"), 1.333}});
        const PrintData data = bill(id);
        QCOMPARE(data.rows.size(), 1);
        const QString record = data.rows.first();
        QCOMPARE(tag(record, "nazwa"), QStringLiteral("Śruba <M8> & [nakrętka]"));
        QCOMPARE(tag(record, "JedMia"), QStringLiteral("szt."));
        QCOMPARE(tag(record, "ilosc"), QStringLiteral("2,5"));
        QCOMPARE(tag(record, "cena"), QStringLiteral("1,33"));
        QCOMPARE(tag(record, "wartosc"), QStringLiteral("3,33"));
        QCOMPARE(tag(record, "pkwiu"), expectedPkwiu);
        QCOMPARE(tag(record, "nrKat"), expectedCatalogue);
    }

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
        const qint64 id = insertDocument(*db_);
        insertLine(*db_, id);
        insertLine(*db_, id,
                   {{QStringLiteral("rabat"), secondDiscount},
                    {QStringLiteral("cena_przedrabatem"), 130.0}});
        const PrintData data = bill(id);
        QCOMPARE(data.rows.size(), 2);
        QCOMPARE(visibility(data, "Mrabat"), std::optional<bool>(shown));
        QCOMPARE(visibility(data, "MDrabat"), std::optional<bool>(shown));
        QCOMPARE(tag(data.rows[1], "cena_przedrabatem"), QStringLiteral("130,00"));
    }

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
        company_.print.PozDoZap = QStringLiteral("T");
        const PrintData data = bill(insertDocument(
            *db_, {{QStringLiteral("wartosc"), total}, {QStringLiteral("wplacono"), paid}}));
        QCOMPARE(data.variable(QStringLiteral("dozaplaty")), due);
        QCOMPARE(visibility(data, "Mdozaplaty"), std::optional<bool>(true));
    }

    void bankLinesHiddenWhenEmpty() {
        const PrintData data =
            bill(insertDocument(*db_, {{QStringLiteral("konBan_nazwa"), QVariant()},
                                       {QStringLiteral("konBan_nr"), QStringLiteral("  ")}}));
        QCOMPARE(visibility(data, "lbank"), std::optional<bool>(false));
        QCOMPARE(data.variable(QStringLiteral("KonBan_nazwa")), QString());
        QCOMPARE(data.variable(QStringLiteral("KonBan_nr")), QString());
    }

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
        const qint64 id = insertDocument(*db_, {{QStringLiteral("TypDok"), type}});
        QCOMPARE(bill(id).variable(QStringLiteral("TYPDOK")), billTitle);
        const auto sales = BuildSalesDocumentPrintData(*db_, id, DocumentTables::Stored, company_);
        QVERIFY(sales);
        QCOMPARE(sales->variable(QStringLiteral("TYPDOK")), salesDocumentTitle);
        QCOMPARE(sales->printKind, QStringLiteral("DOK_SPRZEDAZY"));
    }

    void salesDocumentLeavesOutBillParts() {
        const qint64 id = insertDocument(*db_, {{QStringLiteral("TypDok"), QStringLiteral("DS")}});
        const auto data = BuildSalesDocumentPrintData(*db_, id, DocumentTables::Stored, company_);
        QVERIFY(data);
        QVERIFY(!data->object(QStringLiteral("klient")));
        QVERIFY(!data->object(QStringLiteral("lbank")));
        QVERIFY(!data->object(QStringLiteral("wydruk_zwolniony")));
        QVERIFY(!data->variables().contains(QStringLiteral("slownie")));
        QCOMPARE(data->variable(QStringLiteral("suma")), QStringLiteral("123,45"));
    }

    void remarksNeedTwoCharacters_data() {
        QTest::addColumn<QString>("remarks");
        QTest::addColumn<bool>("shown");
        QTest::newRow("one") << "x" << false;
        QTest::newRow("two") << "ok" << true;
    }

    void remarksNeedTwoCharacters() {
        QFETCH(QString, remarks);
        QFETCH(bool, shown);
        const PrintData data = bill(insertDocument(*db_, {{QStringLiteral("uwagi"), remarks}}));
        QCOMPARE(visibility(data, "Muwagi"), std::optional<bool>(shown));
        QCOMPARE(objectText(data, "Muwagi"), remarks);
    }

    void placeOfIssueFallsBackToTheCity() {
        const PrintData data =
            bill(insertDocument(*db_, {{QStringLiteral("firma_miejsceWystawienia"), QVariant()}}));
        QCOMPARE(data.variable(QStringLiteral("miejsceWystawienia")), QStringLiteral("Łódź"));
    }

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
        company_.print.zwolniony = exempt;
        company_.print.niejestplatnikiem = notPayer;
        const PrintData data = bill(insertDocument(*db_));
        QCOMPARE(visibility(data, "wydruk_zwolniony"), std::optional<bool>(shown));
        QCOMPARE(objectText(data, "wydruk_zwolniony"), text);
        QCOMPARE(*data.object(QStringLiteral("wydruk_zwolniony"))->heightMm, heightMm);
    }

    void footerSwitchedOffClearsItsLines() {
        company_.print.stopka = QStringLiteral("N");
        const PrintData data = bill(insertDocument(*db_));
        QCOMPARE(visibility(data, "stopka"), std::optional<bool>(false));
        QCOMPARE(objectText(data, "txt0"), QString());
        QCOMPARE(data.variable(QStringLiteral("txt0")), QString());
    }

    void readsTheTemporaryTables() {
        const qint64 id = insertDocument(*db_, {{QStringLiteral("Nr"), 9}}, QStringLiteral("_tmp"));
        insertLine(*db_, id, {{QStringLiteral("nazwa"), QStringLiteral("Podgląd")}},
                   QStringLiteral("_tmp"));
        const auto data = BuildBillPrintData(*db_, id, DocumentTables::Temporary, company_);
        QVERIFY(data);
        QCOMPARE(data->documentNumber, QStringLiteral("R/9/2012"));
        QCOMPARE(tag(data->rows.value(0), "nazwa"), QStringLiteral("Podgląd"));
    }

    void deletedDocumentGivesNothing() {
        const qint64 id = insertDocument(*db_);
        insertLine(*db_, id);
        db_->ExecuteSql(QStringLiteral("DELETE FROM rachunki WHERE ID=?"), {id});
        QVERIFY(!BuildBillPrintData(*db_, id, DocumentTables::Stored, company_));
        QVERIFY(!BuildSalesDocumentPrintData(*db_, id, DocumentTables::Stored, company_));
    }

    void unreadableTemplateFallsBackWithAMessage() {
        test::ScriptedPrompter prompter;
        QFile broken(app().templatesDir() + QStringLiteral("zepsuty.kwr"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<report><band");
        broken.close();
        QString error;
        const report::ReportTemplate tmpl =
            ChooseBillTemplate(QStringLiteral("zepsuty.kwr"), app().templatesDir(), &error);
        QVERIFY(error.contains(QStringLiteral("zepsuty.kwr")));
        QVERIFY(tmpl.findObject(QStringLiteral("sprzedawca")));
        error.clear();
        ChooseBillTemplate(QStringLiteral("brak.kwr"), app().templatesDir(), &error);
        QVERIFY(error.isEmpty()); // a missing file falls back silently
    }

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
            QVERIFY(logo.save(dir_->file(QStringLiteral("logo.jpg"))));
        }
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(*db_, insertDocument(*db_), DocumentTables::Stored, company_));
        const report::LaidOutReport& pages = printout.render();
        bool pictureShown = false;
        double sellerTop = 0;
        for (const report::PageItem& item : pages.pages.at(0).items) {
            if (item.kind == report::ObjectKind::Picture)
                pictureShown = true;
            if (item.plainText() == QLatin1String("Sprzedawca"))
                sellerTop = item.rectMm.top();
        }
        QCOMPARE(pictureShown, withLogo);
        QCOMPARE(sellerTop, 10.0 + 38.0); // top margin + its place in the title band
    }

    void builtInBillPrintsTheDocument() {
        const qint64 id = insertDocument(
            *db_, {{QStringLiteral("klient_nazwa"), QStringLiteral("<b>Firma</b> & [rejestr]")}});
        insertLine(*db_, id,
                   {{QStringLiteral("nazwa"), QStringLiteral("Kabel <HDMI>")},
                    {QStringLiteral("rabat"), 5.0}});
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(*db_, id, DocumentTables::Stored, company_));
        const report::LaidOutReport& pages = printout.render();
        QCOMPARE(pages.pageCount(), 1);
        const QString text = pages.pageText(0);
        QVERIFY2(text.contains(QStringLiteral("Rachunek nr: R/5/2012")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("<b>Firma</b> & [rejestr]")));
        QVERIFY(text.contains(QStringLiteral("Kabel <HDMI>")));
        QVERIFY(text.contains(QStringLiteral("Rabat%")));
        QVERIFY(text.contains(QStringLiteral("sto dwadzieścia trzy  zł i 45/100")));
        QVERIFY(text.contains(QStringLiteral("Strona 1 z 1")));
    }

    // Only an unsaved document on the shared server is previewed without printing.
    void onlyAnUnsavedServerDocumentIsPreviewOnly() {
        DocumentPrintout printout;
        const qint64 unsaved = insertDocument(*db_, {}, QStringLiteral("_tmp"));
        insertLine(*db_, unsaved, {}, QStringLiteral("_tmp"));
        QVERIFY(printout.loadBill(*db_, unsaved, DocumentTables::Temporary, company_));
        QVERIFY(!printout.previewOnly(*db_));

        KW_REQUIRE_PG();
        test::PgTestDatabase pg;
        Database server(QStringLiteral("tst_print_data_server"));
        test::openPgWithSchema(server, pg);
        const qint64 onServer = insertDocument(server, {}, QStringLiteral("_tmp"));
        insertLine(server, onServer, {}, QStringLiteral("_tmp"));
        QVERIFY(printout.loadBill(server, onServer, DocumentTables::Temporary, company_));
        QVERIFY(printout.previewOnly(server));
        const qint64 stored = insertDocument(server);
        insertLine(server, stored);
        QVERIFY(printout.loadBill(server, stored, DocumentTables::Stored, company_));
        QVERIFY(!printout.previewOnly(server));
        server.Disconnect();
    }

    void pdfReadsBackWithItsTexts() {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        KW_REQUIRE_TOOL("pdftotext");
        const qint64 id = insertDocument(*db_);
        for (int i = 0; i < 60; ++i)
            insertLine(
                *db_, id,
                {{QStringLiteral("nazwa"), QStringLiteral("Łożysko kulkowe %1").arg(i + 1)}});
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(*db_, id, DocumentTables::Stored, company_));
        printout.setKindText(QStringLiteral("Kopia"));
        const report::LaidOutReport& pages = printout.render();
        QVERIFY(pages.pageCount() >= 2);
        const QString pdf = dir_->file(QStringLiteral("R_5_2012.PDF"));
        QVERIFY(report::writePdf(pages, pdf, {}).ok);
        QProcess process;
        process.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Rachunek nr: R/5/2012")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Kopia")));
        QVERIFY(text.contains(QStringLiteral("Łożysko kulkowe 60")));
        QVERIFY(text.contains(QStringLiteral("Zakład Usług Łódź")));
        QVERIFY(text.contains(QStringLiteral("Strona 2 z %1").arg(pages.pageCount())));
        QVERIFY(text.contains(QStringLiteral("Dziękujemy i zapraszamy ponownie")));
    }

    // Letter pairs that fonts like to join ("fi", "fl", "ff", "ffi") come back from the
    // PDF as the letters they are, Polish letters included.
    void pdfTextHasNoLigatures() {
        KW_REQUIRE_TOOL("pdftotext");
        const QString pdftotext = test::toolPath(QStringLiteral("pdftotext"));
        const QStringList names = {
            QStringLiteral("Profil firmowy Żółć"), QStringLiteral("Usługa offline"),
            QStringLiteral("Kawa affogato śnieżna"), QStringLiteral("Efficient flow ęą")};
        const qint64 id = insertDocument(
            *db_, {{QStringLiteral("klient_nazwa"), QStringLiteral("Firma Filipa Rafflesa")}});
        for (const QString& name : names)
            insertLine(*db_, id, {{QStringLiteral("nazwa"), name}});
        DocumentPrintout printout;
        QVERIFY(printout.loadBill(*db_, id, DocumentTables::Stored, company_));
        const QString pdf = dir_->file(QStringLiteral("ligatury.PDF"));
        QVERIFY(report::writePdf(printout.render(), pdf, {}).ok);
        QProcess process;
        process.start(pdftotext, {pdf, QStringLiteral("-")});
        QVERIFY(process.waitForFinished(30000));
        const QString text = QString::fromUtf8(process.readAllStandardOutput());
        for (const QString& name : names + QStringList{QStringLiteral("Firma Filipa Rafflesa")})
            QVERIFY2(text.contains(name), qPrintable(name + QStringLiteral(" in:\n") + text));
    }
};

QTEST_MAIN(TstPrintData)
#include "tst_print_data.moc"
