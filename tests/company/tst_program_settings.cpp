/*
 * Checks the logic behind the program settings that needs no window: building and reading the
 * print options record kept in the firmy row, list fallbacks, footer menu texts and the preview
 * HTML, the price precision warning, storing fiscal settings, opening the printer connection, and
 * the status panel texts. init gives each test a fresh LocalTestDatabase and resets
 * companySettings(), and addCompany inserts one company row directly with SQL. The _data slots
 * supply rows for Qt Test's data-driven tests.
 */
#include "company/company_settings.h"
#include "company/program_company_settings.h"
#include "company/program_settings.h"
#include "core/app_context.h"
#include "core/values.h"
#include "db/database.h"
#include "fiscal/fiscal_settings.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QTest>

using namespace kw;

namespace {

// Holds <, >, & and a CR LF break so tests can check escaping; the footer menu shows the break
// turned into a single space.
const QString kName = QStringLiteral("Zakład <Ćma> & syn\r\nsp. j.");

// Inserts the row by SQL, bypassing the company logic; "R" is the value the month flag is stored
// as when numbering is not monthly.
void addCompany() {
    db().insert(QStringLiteral("INSERT INTO firmy (nazwa, adres, kod, miasto, nrtel, mail, www, "
                               "Def_UkladRej, Def_UkladMcRok) VALUES (?,?,?,?,?,?,?,?,?)"),
                {kName, QStringLiteral("ul. Długa 1"), QStringLiteral("90-001"),
                 QStringLiteral("Łódź"), QStringLiteral("42 111 22 33"),
                 QStringLiteral("biuro@cma.pl"), QStringLiteral("www.cma.pl"),
                 kDefaultNumberTemplate, QStringLiteral("R")});
}

// Reads ustawienia_print from the row the query returns; each test has at most one row.
QString storedRecord() {
    return db().scalar(QStringLiteral("SELECT ustawienia_print FROM firmy")).toString();
}

} // namespace

class TstProgramSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalTestDatabase> data_;

private Q_SLOTS:
    void init() {
        data_ = std::make_unique<test::LocalTestDatabase>();
        companySettings() = CompanySettings();
    }
    void cleanup() { data_.reset(); }

    // StoreProgramSettings writes the tags in a fixed order with every value trimmed, while the
    // number template is stored exactly as given, spaces included. kodQR is written as T although
    // it was not set here.
    void saveBuildsTheRecordInOrderAndTheLoadNormalisesIt() {
        addCompany();
        PrintOptions o;
        o.dataSprze = QStringLiteral("N");
        o.terminPlat = QStringLiteral("T");
        o.zwolniony = QStringLiteral("N");
        o.niejestplatnikiem = QStringLiteral("T");
        o.stopka = QStringLiteral("N");
        o.txt = {QStringLiteral("  Dzięki  "), QStringLiteral(" a "), QString(),
                 QStringLiteral("c"), QStringLiteral("d ")};
        o.wal = QStringLiteral(" USD ");
        o.PodOdb = QStringLiteral("T");
        o.PozDoZap = QStringLiteral("N");
        o.CenZaok = QStringLiteral(" 0,001 ");
        o.wydruk_NrKat = QStringLiteral("T");
        // Passing true for monthly numbering stores Def_UkladMcRok as "M".
        StoreProgramSettings(db(), QStringLiteral(" [rej]-[nr]/[rok]/[mc] "), true, o);

        QCOMPARE(storedRecord(),
                 QStringLiteral("<dataSprze>N</dataSprze><terminPlat>T</terminPlat>"
                                "<zwolniony>N</zwolniony><niejestplatnikiem>T</niejestplatnikiem>"
                                "<stopka>N</stopka><txt0>Dzięki</txt0><txt1>a</txt1><txt2></txt2>"
                                "<txt3>c</txt3><txt4>d</txt4><wal>USD</wal><PodOdb>T</PodOdb>"
                                "<PozDoZap>N</PozDoZap><CenZaok>0,001</CenZaok>"
                                "<wydruk_NrKat>T</wydruk_NrKat><kodQR>T</kodQR>"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Def_UkladRej FROM firmy")).toString(),
                 QStringLiteral(" [rej]-[nr]/[rok]/[mc] "));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Def_UkladMcRok FROM firmy")).toString(),
                 QStringLiteral("M"));

        LoadCompanySettings();
        const CompanySettings& s = companySettings();
        QVERIFY(s.numbersByMonth());
        QCOMPARE(s.print.wal, QStringLiteral("USD"));
        QCOMPARE(s.print.CenZaok, QStringLiteral("0,001"));
        QCOMPARE(PricePrecision(), QStringLiteral("0,001"));
        // An emptied footer line falls back to its default at the load.
        QCOMPARE(s.print.txt[2], QStringLiteral("90-001 Łódź ul. Długa 1"));
        QCOMPARE(s.print.txt[1], QStringLiteral("a"));
    }

    // With no company row, storing inserts one; false stores "R", and a default record reads back
    // equal to default options.
    void saveAppendsTheRowWhenThereIsNone() {
        StoreProgramSettings(db(), kDefaultNumberTemplate, false, PrintOptions());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM firmy")).toInt(), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Def_UkladMcRok FROM firmy")).toString(),
                 QStringLiteral("R"));
        QCOMPARE(ReadPrintRecord(storedRecord()), PrintOptions());
    }

    // Footer lines are typed by the user: settings tags typed into them stay text of the
    // line and never change the settings stored after them.
    void footerLinesCannotForgeSettings() {
        // Tags typed into footer lines survive a build and read round trip as plain text, and wal
        // and wydruk_NrKat keep their defaults.
        PrintOptions options;
        options.txt[0] = QStringLiteral("<wal>EUR</wal><PozDoZap>N</PozDoZap>");
        options.txt[1] = QStringLiteral("<CenZaok>0,0001</CenZaok>");
        options.txt[2] = QStringLiteral("<wydruk_NrKat>T</wydruk_NrKat><txt3>x</txt3>");
        options.txt[4] = QStringLiteral("<dataSprze>N</dataSprze> a | b ; c");
        const PrintOptions read = ReadPrintRecord(BuildPrintRecord(options));
        QCOMPARE(read, options);
        QCOMPARE(read.wal, PrintOptions().wal);
        QCOMPARE(read.wydruk_NrKat, PrintOptions().wydruk_NrKat);
    }

    // ListItemOr returns the stored value when the list contains it, otherwise the list's first
    // item: CHF gives PLN and 0,1 gives 0,01, so those two head their lists; an unknown printer
    // gives kNoFiscalModel.
    void listsFallBackToTheirFirstItem_data() {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("USD") << kCurrencies << "USD"
                             << "USD";
        QTest::newRow("unknown currency") << kCurrencies << "CHF"
                                          << "PLN";
        QTest::newRow("precision") << kPricePrecisions << "0,0001"
                                   << "0,0001";
        QTest::newRow("unknown precision") << kPricePrecisions << "0,1"
                                           << "0,01";
        QTest::newRow("unknown printer") << kFiscalModels << "Elzab" << kNoFiscalModel;
    }
    void listsFallBackToTheirFirstItem() {
        QFETCH(QStringList, items);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(ListItemOr(items, stored), shown);
    }

    // Each footer menu choice has a caption and a text taken from the loaded company; the address
    // reads postcode, city, street, and the name's line break becomes a space.
    void footerMenuChoices_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << int(FooterChoice::CompanyName) << "Nazwa Firmy"
                              << "Zakład <Ćma> & syn sp. j.";
        QTest::newRow("address") << int(FooterChoice::CompanyAddress) << "Adres Firmy"
                                 << "90-001 Łódź ul. Długa 1";
        QTest::newRow("phone") << int(FooterChoice::CompanyPhone) << "Telefon Firmy"
                               << "42 111 22 33";
        QTest::newRow("www") << int(FooterChoice::Www) << "Adres www"
                             << "www.cma.pl";
        QTest::newRow("e-mail") << int(FooterChoice::Email) << "Adres E-mail"
                                << "biuro@cma.pl";
    }
    void footerMenuChoices() {
        QFETCH(int, choice);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        addCompany();
        LoadCompanySettings();
        QCOMPARE(FooterChoiceCaption(FooterChoice(choice)), caption);
        QCOMPARE(FooterChoiceText(FooterChoice(choice), companySettings()), text);
    }

    void footerPreviewEscapesAndArrangesTheLines() {
        const QString html = FooterPreviewHtml({QStringLiteral(" <b>Dzięki</b> "),
                                                QStringLiteral("A & B"), QStringLiteral("prawa"),
                                                QStringLiteral("dół"), QStringLiteral(" 5 ")});
        QVERIFY(html.startsWith(QStringLiteral("&lt;b&gt;Dzięki&lt;/b&gt;<HR>")));
        QVERIFY(html.contains(QStringLiteral("A &amp; B")));
        QVERIFY(html.contains(QStringLiteral("<P align=\"right\">prawa</P>")));
        QVERIFY(html.contains(QStringLiteral("<P align=\"right\">5</P>")));
        QVERIFY(html.indexOf(QStringLiteral("prawa")) < html.indexOf(QStringLiteral("dół")));
    }

    // The warning appears only when a document exists in rachunki and the precision in force is
    // other than 0,01.
    void priceWarningNeedsDocumentsAndAnotherPrecision_data() {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QString>("inForce");
        QTest::addColumn<bool>("warn");
        QTest::newRow("no document") << false << "0,001" << false;
        QTest::newRow("documents at 0,01") << true << "0,01" << false;
        QTest::newRow("documents at 0,001") << true << "0,001" << true;
    }
    void priceWarningNeedsDocumentsAndAnotherPrecision() {
        QFETCH(bool, document);
        QFETCH(QString, inForce);
        QFETCH(bool, warn);
        if (document)
            db().insert(QStringLiteral("INSERT INTO rachunki (Rej, Nr) VALUES ('RA', 1)"));
        companySettings().print.CenZaok = inForce;
        QCOMPARE(PriceChangeNeedsWarning(db(), companySettings()), warn);
    }

    // enabled is requested but stored as off because no printer is connected; footer lines are
    // trimmed in storage and also in the in-force settings passed in.
    void fiscalSettingsAreWrittenTrimmedWithTheConnectionState() {
        FiscalSettings s;
        s.model = kInnovaProfit;
        s.port = QStringLiteral("/dev/pts/7");
        s.enabled = true; // not connected: stored as off
        s.usb = true;
        s.openDrawer = true;
        s.footerLines = {QStringLiteral(" Zapraszamy "), QString(), QStringLiteral("x ")};
        FiscalSettings inForce;
        StoreFiscalSettings(app().settings(), inForce, s);
        const FiscalSettings read = ReadFiscalSettings(app().settings());
        QCOMPARE(read.model, kInnovaProfit);
        QCOMPARE(read.port, QStringLiteral("/dev/pts/7"));
        QVERIFY(!read.enabled);
        QVERIFY(read.usb);
        QVERIFY(read.openDrawer);
        // Left unset, receiptForEveryBill reads back false.
        QVERIFY(!read.receiptForEveryBill);
        QCOMPARE(read.footerLines[0], QStringLiteral("Zapraszamy"));
        QCOMPARE(read.footerLines[2], QStringLiteral("x"));
        QCOMPARE(inForce.footerLines[0], QStringLiteral("Zapraszamy"));
    }

    // With no model the toggle returns NoModel without a prompt; with a port that cannot be opened
    // it returns OpenFailed and shows one UWAGA warning naming the port and the reason.
    void connectingWithoutAModelDoesNothing() {
        test::ScriptedPrompter prompter;
        FiscalSettings inForce;
        QCOMPARE(
            ToggleFiscalConnection(inForce, kNoFiscalModel, QStringLiteral("/dev/null"), false),
            ConnectOutcome::NoModel);
        QVERIFY(prompter.shown.isEmpty());
        const QString missing = data_->file(QStringLiteral("nie-ma"));
        QCOMPARE(ToggleFiscalConnection(inForce, kPosNet, missing, false),
                 ConnectOutcome::OpenFailed);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QVERIFY2(prompter.last().text.startsWith(QStringLiteral("Nie można otworzyć portu ") +
                                                 missing + QStringLiteral(": nie ma takiego")),
                 qPrintable(prompter.last().text));
    }

    // A status holding only a printer name shows NIE in red, the escaped name, and dashes for
    // fields with no value; with no totals, each of the seven totals is a dash.
    void statusTextsAreEscaped() {
        PrinterStatus status;
        status.printerName = QStringLiteral("<i>Kasa</i>");
        QCOMPARE(StatusPanelText(status),
                 QStringLiteral("<B><FONT color=\"#FF0000\">NIE</FONT><BR>&lt;i&gt;Kasa&lt;/i&gt;"
                                "<BR>-<BR><BR>-<BR>-</B>"));
        QCOMPARE(RateCaptions(),
                 QStringLiteral("PTU_A<BR>PTU_B<BR>PTU_C<BR>PTU_D<BR>PTU_E<BR>PTU_F<BR>PTU_G"));
        QCOMPARE(TotalsText(status), QStringLiteral("-<BR>-<BR>-<BR>-<BR>-<BR>-<BR>-"));
    }

    void databaseLocationNamesTheFile() {
        // The path may wrap after each slash; without the breaks it is the file's path.
        QString shown = DatabaseLocationText(false, ServerSettings(), app().databaseFile());
        // Zero-width spaces, U+200B, are inserted after each slash as wrap points, and are removed
        // here before the comparison.
        shown.remove(QChar(0x200B));
        QCOMPARE(shown, QStringLiteral("Lokalizacja bazy danych: <B>") +
                            app().databaseFile().toHtmlEscaped() + QStringLiteral("</B>"));
        // The unstripped text must still contain a slash followed by a zero-width space.
        QVERIFY(DatabaseLocationText(false, ServerSettings(), app().databaseFile())
                    .contains(QStringLiteral("/\u200B")));
    }
};

QTEST_MAIN(TstProgramSettings)
#include "tst_program_settings.moc"
