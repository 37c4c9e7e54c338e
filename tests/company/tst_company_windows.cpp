/*
 * Drives the company data window TFDaneFirmy and the program settings window TFustawienia through
 * Qt Test, clicking and typing into their widgets and checking what ends up in the database, in
 * companySettings() and in the application settings. init gives each test a fresh
 * LocalTestDatabase and resets the shared company settings, fiscal settings and company id, so no
 * test sees another's state. A ScriptedPrompter records every prompt the windows raise and hands
 * them queued answers and file paths, so dialogs are checked without user input. The fiscal
 * printer tests start a PrinterRig simulator and compare the frames it recorded with the requests
 * built by the fiscal protocol functions.
 */
#include "app/startup.h"
#include "company/company_data.h"
#include "company/company_logo.h"
#include "company/company_settings.h"
#include "company/program_company_settings.h"
#include "company/program_settings.h"
#include "company/tfdanefirmy.h"
#include "company/tfustawienia.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/messages.h"
#include "db/database.h"
#include "fiscal/fiscal_link.h"
#include "fiscal/fiscal_protocol.h"
#include "printer_rig.h"
#include "register/tfrachunek.h"
#include "support/first_start_answerer.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

using namespace kw;
using kw::test::PrinterRig;
using kw::test::ScriptedPrompter;

namespace {

// Upper bound in milliseconds for the QTRY waits on asynchronous work such as the startup sequence
// and printer replies.
constexpr int kWaitMs = 10000;

// Fills every field a valid save needs; the name carries HTML tags so tests can see it kept as
// plain text, and savingChecksThenStoresAndReloads clears the NIP afterwards to make validation
// fail.
void fillCompany(TFDaneFirmy& w) {
    w.Mnazwa->setPlainText(QStringLiteral("Zakład <b>Ćma</b>"));
    w.Enip->setText(QStringLiteral("526-104-08-28"));
    w.Eadres->setText(QStringLiteral("ul. Długa 1"));
    w.Ekod->setText(QStringLiteral("90-001"));
    w.Emiasto->setText(QStringLiteral("Łódź"));
    w.Ewww->setText(QStringLiteral("www.cma.pl"));
}

// Stores a company row through CompanyDataLogic rather than the window, then reloads
// companySettings() from it; the phone set here is what the footer phone choice later shows.
void addCompany() {
    CompanyDataLogic logic(db(), companySettings());
    // logic.data() is edited in place, so these assignments are what save() writes.
    logic.data().name = QStringLiteral("Zakład <b>Ćma</b>");
    logic.data().nip = QStringLiteral("1");
    logic.data().address = QStringLiteral("ul. Długa 1");
    logic.data().postcode = QStringLiteral("90-001");
    logic.data().city = QStringLiteral("Łódź");
    logic.data().phone = QStringLiteral("42 111");
    logic.save();
    LoadCompanySettings();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened yields an empty array, so comparing bytes of a missing file
    // does not abort the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a solid blue JPEG of exactly the given size and returns the path so callers can use the
// call inline; whether the save succeeded is not checked here.
QString writePicture(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    image.save(path, "JPG");
    return path;
}

// Saves a picture of the window at the size it has on a 1024 x 768 screen when
// KW_SCREENSHOT_DIR names a folder.
void screenshot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("KW_SCREENSHOT_DIR");
    // Without the variable nothing is written, so the tests behave the same with or without
    // screenshots.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each private slot is one test; data_ owns the database that init creates and cleanup drops.
class TstCompanyWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalTestDatabase> data_;

private Q_SLOTS:
    void init() {
        data_ = std::make_unique<test::LocalTestDatabase>();
        // The company settings, company id and fiscal settings are process-wide, so they are reset
        // here or values from the previous test would leak in.
        companySettings() = CompanySettings();
        app().setCompanyId(-1);
        fiscalSettings() = FiscalSettings();
    }
    void cleanup() {
        // Any printer port a test left open is closed before its database goes.
        CloseFiscalLink();
        data_.reset();
    }

    // Runs the real startup on an empty data folder and checks that the first start opens the
    // company data window, then the settings window, and ends with a company chosen.
    void firstStartOpensCompanyDataThenTheSettings() {
        // The per-test database is dropped so that Startup works in the temporary folder created
        // below instead of the one init prepared.
        data_.reset();
        test::TempDataDir folder;
        Startup startup(QCoreApplication::applicationDirPath());
        ScriptedPrompter prompter;
        test::FirstStartAnswerer answerer;
        startup.run();

        // The startup runs through the event loop, so the check polls until a company id is set or
        // ten seconds pass.
        QTRY_VERIFY_WITH_TIMEOUT(app().companyId() != -1, kWaitMs);
        QTRY_COMPARE(answerer.opened,
                     (QStringList{QStringLiteral("TFDaneFirmy"), QStringLiteral("TFustawienia")}));
        QCOMPARE(companySettings().name, QStringLiteral("Zakład <b>Ćma</b>"));
        QCOMPARE(companySettings().numberTemplate, kDefaultNumberTemplate);
        // The name is shown as typed in the main window's rich-text label.
        QCOMPARE(startup.mainWindow().infoLabel()->text(),
                 QStringLiteral("Zalogowany w firmie: <B>Zakład &lt;b&gt;Ćma&lt;/b&gt;</B>"));
        // The settings window that followed left a non-empty print options record in the company
        // row.
        QVERIFY(!db().scalar(QStringLiteral("SELECT ustawienia_print FROM firmy"))
                     .toString()
                     .isEmpty());
        // The whole first-start path finishes without a single prompt.
        QVERIFY(prompter.shown.isEmpty());
        startup.mainWindow().close();
        db().Disconnect();
    }

    // Without a stored company, "Anuluj" only shows the CompanyDataNeeded notice, and closing asks
    // whether to end the program; only a Yes closes the window, with the EndProgram result and
    // still no row.
    void firstRunCannotBeLeftWithoutSaving() {
        ScriptedPrompter prompter;
        TFDaneFirmy window;
        window.open();
        window.Banuluj->click();
        QVERIFY(window.isVisible());
        QCOMPARE(prompter.last().kind, QStringLiteral("html"));
        QCOMPARE(prompter.last().text, NoticeText(Notice::CompanyDataNeeded));

        prompter.clear();
        prompter.answers << false << false; // the notice, then "end the program?" No
        window.close();
        QVERIFY(window.isVisible());
        QCOMPARE(prompter.shown.size(), 2);
        QCOMPARE(prompter.shown[0].text, NoticeText(Notice::CompanyDataNeeded));
        QCOMPARE(prompter.shown[1].kind, QStringLiteral("yesNo"));
        QCOMPARE(prompter.shown[1].text, QStringLiteral("Czy chcesz zakończyć prace z programem?"));

        // Second close: the notice is dismissed, then the end-the-program question gets a Yes.
        prompter.answers << false << true;
        window.close();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), TFDaneFirmy::EndProgram);
        QVERIFY(!CompanyRowExists(db()));
    }

    // Save refuses a company without a NIP and writes nothing; once the NIP is back it stores the
    // row, reloads companySettings() and assigns a company id.
    void savingChecksThenStoresAndReloads() {
        ScriptedPrompter prompter;
        TFDaneFirmy window;
        window.open();
        screenshot(window, QStringLiteral("TFDaneFirmy"));
        fillCompany(window);
        window.Enip->clear();
        // With the NIP empty, save() returns false and the prompt names the missing field.
        QVERIFY(!window.save());
        QCOMPARE(prompter.last().text, QStringLiteral("Podaj NIP"));
        QVERIFY(!CompanyRowExists(db()));

        window.Enip->setText(QStringLiteral("526-104-08-28"));
        window.EKonBanNazwa->setText(QStringLiteral("PKO"));
        window.EKonBanNr->setText(QStringLiteral("12 3456"));
        QVERIFY(window.save());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(companySettings().city, QStringLiteral("Łódź"));
        QVERIFY(app().companyId() != -1);

        // Reopened, it shows what was stored; "Anuluj" now simply closes.
        window.open();
        QCOMPARE(window.Mnazwa->toPlainText(), QStringLiteral("Zakład <b>Ćma</b>"));
        QCOMPARE(window.EKonBanNr->text(), QStringLiteral("12 3456"));
        // Six characters fit a postcode in its dashed NN-NNN form.
        QCOMPARE(window.Ekod->maxLength(), 6);
        window.Banuluj->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
    }

    // The postcode file is keyed by the digits only, so the lookup happens once the sixth
    // character of the dashed form is typed; with five typed the city stays empty.
    void postcodeFillsTheCity() {
        data_->writePostcodeFile(QStringLiteral("90001"), QStringLiteral("Łódź"));
        TFDaneFirmy window;
        window.open();
        QTest::keyClicks(window.Ekod, QStringLiteral("90-00"));
        QCOMPARE(window.Emiasto->text(), QString());
        QTest::keyClicks(window.Ekod, QStringLiteral("1"));
        QCOMPARE(window.Emiasto->text(), QStringLiteral("Łódź"));
        // What the help put there follows the postcode...
        QTest::keyClick(window.Ekod, Qt::Key_Backspace);
        QCOMPARE(window.Emiasto->text(), QString());
        // ...but a city the user typed is never overwritten.
        QTest::keyClicks(window.Emiasto, QStringLiteral("Zgierz"));
        // The postcode is complete again, yet the city typed by hand stays.
        QTest::keyClicks(window.Ekod, QStringLiteral("1"));
        QCOMPARE(window.Emiasto->text(), QStringLiteral("Zgierz"));
    }

    // Each "ADD" takes the next queued path: a text file named .jpg, a 341 by 130 picture and a
    // 340 by 130 picture. The first two are refused with their own messages and leave the stored
    // logo byte for byte; the third replaces it.
    void badLogoLeavesTheOldOne() {
        addCompany();
        // The old logo is placed in the data folder before the window opens, so the window starts
        // out showing it.
        const QString old = writePicture(LogoPath(app().dataDir()), {40, 20});
        const QByteArray oldBytes = fileBytes(old);
        QTemporaryDir source;
        QFile text(source.filePath(QStringLiteral("logo.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("nie obraz");
        text.close();
        const QString wide =
            writePicture(source.filePath(QStringLiteral("szerokie.jpg")), {341, 130});
        const QString good = writePicture(source.filePath(QStringLiteral("dobre.jpg")), {340, 130});

        ScriptedPrompter prompter;
        TFDaneFirmy window;
        window.open();
        QCOMPARE(window.logoShown(), LogoPath(app().dataDir()));
        prompter.paths << text.fileName() << wide << good;
        window.logoLink(QStringLiteral("ADD"));
        QCOMPARE(prompter.last().kind, QStringLiteral("message"));
        QCOMPARE(prompter.last().text, LogoProblemText(LogoResult::NotAPicture));
        QCOMPARE(fileBytes(LogoPath(app().dataDir())), oldBytes);
        QCOMPARE(window.logoShown(), LogoPath(app().dataDir()));

        window.logoLink(QStringLiteral("ADD"));
        QCOMPARE(prompter.last().text, NoticeText(Notice::LogoTooLarge));
        QCOMPARE(fileBytes(LogoPath(app().dataDir())), oldBytes);

        window.logoLink(QStringLiteral("ADD"));
        QCOMPARE(fileBytes(LogoPath(app().dataDir())), fileBytes(good));
        // The preview keeps the picture's own 340 by 130 size.
        QCOMPARE(window.Ilogo->pixmap().size(), QSize(340, 130));

        // The first "DEL" is answered No and keeps the logo; the second is answered Yes and
        // removes both the file and the preview.
        prompter.answers << false << true;
        window.logoLink(QStringLiteral("DEL"));
        QVERIFY(LogoExists(app().dataDir()));
        QCOMPARE(prompter.last().text, QStringLiteral("Czy usunąć Logo?"));
        window.logoLink(QStringLiteral("DEL"));
        QVERIFY(!LogoExists(app().dataDir()));
        QVERIFY(window.logoShown().isEmpty());
    }

    // A fresh company opens with CBROK and CBzwolniony ticked, CBwaluta hidden, the default
    // thank-you line and the company name as the first two footer lines, and a preview that
    // escapes the name.
    void settingsWindowEditsTheOptions() {
        addCompany();
        ScriptedPrompter prompter;
        TFustawienia window;
        window.open();
        window.resize(1000, 700);
        screenshot(window, QStringLiteral("TFustawienia-ogolne"));
        QVERIFY(window.CBROK->isChecked());
        QVERIFY(window.CBzwolniony->isChecked());
        QVERIFY(!window.CBwaluta->isVisible());
        QCOMPARE(window.Estopka[0]->text(), kDefaultThankYouLine);
        QCOMPARE(window.Estopka[1]->text(), QStringLiteral("Zakład <b>Ćma</b>"));
        QVERIFY(window.LstopkaPodglad->text().contains(QStringLiteral("Zakład &lt;b&gt;Ćma")));
        QVERIFY(prompter.shown.isEmpty());

        // CBniejestplatnikiem and CBzwolniony exclude each other: ticking one unticks the other.
        window.CBniejestplatnikiem->click();
        QVERIFY(!window.CBzwolniony->isChecked());
        window.CBzwolniony->click();
        QVERIFY(!window.CBniejestplatnikiem->isChecked());

        // Ticking CBMC replaces even a custom template with the month template.
        window.Erejestr->setText(QStringLiteral("[nr]"));
        window.CBMC->click();
        QCOMPARE(window.Erejestr->text(), kMonthNumberTemplate);

        window.chooseFooter(4, FooterChoice::CompanyPhone);
        QCOMPARE(window.Estopka[4]->text(), QStringLiteral("42 111"));
        QVERIFY(window.LstopkaPodglad->text().contains(QStringLiteral("42 111")));

        // Without documents a change of the price precision only shows the notice.
        window.CBCenZaok->setCurrentText(QStringLiteral("0,001"));
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().text, NoticeText(Notice::RoundingAdvice));

        // Saving closes the window as accepted, stops the status timer and stores the month
        // numbering, template, precision, footer line and both flags as T and N.
        QVERIFY(window.save());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QVERIFY(!window.statusTimer().isActive());
        QVERIFY(companySettings().numbersByMonth());
        QCOMPARE(companySettings().numberTemplate, kMonthNumberTemplate);
        QCOMPARE(companySettings().print.CenZaok, QStringLiteral("0,001"));
        QCOMPARE(companySettings().print.txt[4], QStringLiteral("42 111"));
        QCOMPARE(companySettings().print.zwolniony, QStringLiteral("T"));
        QCOMPARE(companySettings().print.niejestplatnikiem, QStringLiteral("N"));
    }

    // "Anuluj" leaves the company's print record untouched, yet the fiscal printer settings edited
    // on the page are still written to the application settings.
    void cancelKeepsTheCompanyButWritesTheFiscalSettings() {
        addCompany();
        const QString record =
            db().scalar(QStringLiteral("SELECT ustawienia_print FROM firmy")).toString();
        ScriptedPrompter prompter;
        TFustawienia window;
        window.open();
        window.CBDrukFis_nazwa->setCurrentText(kPosNet);
        window.CBDrukFis_port->setCurrentText(QStringLiteral("/dev/ttyKASA"));
        window.EFis_stopka[0]->setText(QStringLiteral(" Zapraszamy "));
        window.CBdataSprzedazy->setChecked(false);
        window.Banuluj->click();
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(db().scalar(QStringLiteral("SELECT ustawienia_print FROM firmy")).toString(),
                 record);
        const FiscalSettings stored = ReadFiscalSettings(app().settings());
        QCOMPARE(stored.model, kPosNet);
        QCOMPARE(stored.port, QStringLiteral("/dev/ttyKASA"));
        // The footer line is stored trimmed.
        QCOMPARE(stored.footerLines[0], QStringLiteral("Zapraszamy"));
        // No printer was connected, so the printer is stored as off and DrukFis_ON holds "0".
        QVERIFY(!stored.enabled);
        QCOMPARE(app().settings().readString(kFiscalSection, QStringLiteral("DrukFis_ON")),
                 QStringLiteral("0"));
    }

    // Connecting with no printer model chosen only asks for a model: the button stays enabled and
    // no port is opened.
    void connectWithoutAModelOnlyAsks() {
        ScriptedPrompter prompter;
        TFustawienia window;
        window.open();
        window.GBpolacz->click();
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().text, QStringLiteral("Wybierz rodzaj drukarki"));
        QVERIFY(window.GBpolacz->isEnabled());
        QVERIFY(!fiscalLink().isPortOpen());
    }

    // Connects to the simulator and checks that each button sends exactly the expected frame, in
    // order.
    void printerSimulatorReceivesTheExactFrames() {
        std::unique_ptr<PrinterRig> rigOwner;
        KW_START_PRINTER_RIG(rigOwner, QStringLiteral("posnet.txt"));
        PrinterRig& rig = *rigOwner;
        // The fixed clock makes the clock-setting frame predictable, since the expected one is
        // built from fixed.now().
        FixedClock fixed(QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26)));
        setClock(&fixed);
        // Undone also when a check fails and the function returns early.
        const auto restoreClock = qScopeGuard([] { setClock(nullptr); });
        ScriptedPrompter prompter;
        TFustawienia window;
        window.open();
        QCOMPARE(window.GBpolacz->text(), QStringLiteral("Połącz"));
        window.CBDrukFis_nazwa->setCurrentText(kPosNet);
        window.CBDrukFis_port->setCurrentText(rig.linkPort());
        window.GBpolacz->click();
        // Connecting runs asynchronously, so each result is polled for: the status, the rate list
        // and the button enabled again.
        QTRY_VERIFY_WITH_TIMEOUT(window.Lstatus->text().contains(QStringLiteral("TAK")), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(window.Lstawki->text().contains(QStringLiteral("23.00")), kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(window.GBpolacz->isEnabled(), kWaitMs);
        // Rates and totals are joined with <BR>, seven entries each, one per rate caption; a total
        // of 1234.5 is shown as "1 234.50".
        QCOMPARE(window.Lstawki->text(),
                 QStringLiteral("23.00<BR>8.00<BR>5.00<BR>0.00<BR>22.00<BR>7.00<BR>100"));
        QCOMPARE(window.Lsumy->text(),
                 QStringLiteral("1 234.50<BR>200.00<BR>0.00<BR>0.00<BR>0.00<BR>0.00<BR>0.00"));
        QTRY_VERIFY_WITH_TIMEOUT(
            window.Lstatus->text().contains(QStringLiteral("PosNet Thermal HD<BR>3.01")), kWaitMs);
        // While connected, the button offers to disconnect, the port cannot be changed and the
        // daily report is available.
        QCOMPARE(window.GBpolacz->text(), QStringLiteral("Odłącz"));
        QVERIFY(!window.CBDrukFis_port->isEnabled());
        QVERIFY(window.BraportDobowy->isEnabled());
        window.resize(1000, 700);
        window.pages->setCurrentIndex(1);
        screenshot(window, QStringLiteral("TFustawienia-fiskalne"));

        // The clock change also asks the user to accept it on the printer.
        window.BraportDobowy->click();
        window.DraportOd->setDate(QDate(2026, 3, 1));
        window.DraportDo->setDate(QDate(2026, 3, 13));
        window.BraportOkresowy->click();
        window.BustawZegar->click();
        QCOMPARE(prompter.last().text, QStringLiteral("Zaakceptuj na drukarce zmianę czasu"));

        // Each expected entry is the rig's record line for one request built by the fiscal
        // protocol functions: the status request under FIXED, the others under OK, in the order of
        // the clicks.
        const QString status = test::recordLineOf(StatusRequest(kPosNet), QStringLiteral("FIXED"));
        const auto ok = [](const QByteArray& frame) {
            return test::recordLineOf(frame, QStringLiteral("OK"));
        };
        const QStringList expected{ok(ErrorModeCommand(1)),
                                   status,
                                   ok(VersionRequest()),
                                   ok(DailyReport(kPosNet)),
                                   status,
                                   ok(PeriodReport(QDate(2026, 3, 1), QDate(2026, 3, 13))),
                                   status,
                                   ok(SetClock(fixed.now()))};
        // The whole list is compared, so a missing, extra or reordered frame fails the test.
        QTRY_COMPARE_WITH_TIMEOUT(rig.recordedFrames(), expected, kWaitMs);
        // The daily report stored the settings with the printer connected.
        QVERIFY(ReadFiscalSettings(app().settings()).enabled);
        QCOMPARE(ReadFiscalSettings(app().settings()).port, rig.linkPort());

        // A second click disconnects: the status turns to NIE and the port is closed.
        window.GBpolacz->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.Lstatus->text().contains(QStringLiteral("NIE")), kWaitMs);
        QVERIFY(!fiscalLink().isPortOpen());
        window.reject();
    }

    // The simulator in silent mode never answers, so connecting ends with status NIE, the connect
    // caption, the report button disabled, no prompt, and the printer stored as off.
    void aSilentPrinterShowsNie() {
        std::unique_ptr<PrinterRig> rigOwner;
        KW_START_PRINTER_RIG(rigOwner, QStringLiteral("posnet.txt"),
                             {QStringLiteral("--mode"), QStringLiteral("silent")});
        PrinterRig& rig = *rigOwner;
        ScriptedPrompter prompter;
        TFustawienia window;
        window.open();
        window.CBDrukFis_nazwa->setCurrentText(kPosNet);
        window.CBDrukFis_port->setCurrentText(rig.linkPort());
        window.GBpolacz->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.GBpolacz->isEnabled(), kWaitMs);
        // One more second lets any late status update arrive before the label is checked.
        QTest::qWait(1000);
        QVERIFY(window.Lstatus->text().contains(QStringLiteral("NIE")));
        QCOMPARE(window.GBpolacz->text(), QStringLiteral("Podłącz"));
        QVERIFY(!window.BraportDobowy->isEnabled());
        QVERIFY(prompter.shown.isEmpty());
        window.reject();
        QVERIFY(!ReadFiscalSettings(app().settings()).enabled);
    }
};

QTEST_MAIN(TstCompanyWindows)
#include "tst_company_windows.moc"
