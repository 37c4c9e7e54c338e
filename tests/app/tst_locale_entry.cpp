// The same amounts, quantities, prices, discounts and payments typed under Polish,
// German (decimal comma, dot grouping), US English and C must be stored, shown, printed
// and sent to the fiscal printer alike. The program runs itself once per locale (the
// process locale is fixed when Qt starts), types everything in its windows and writes a
// report; the reports must be the same byte for byte.
#include "catalogues/export_xlsx.h"
#include "catalogues/import_reader.h"
#include "catalogues/import_records.h"
#include "catalogues/tftowardodaj.h"
#include "core/clock.h"
#include "core/values.h"
#include "db/database.h"
#include "documents/bill_items_model.h"
#include "documents/bill_save.h"
#include "documents/tfnowyrachunek.h"
#include "documents/tfparagon_kasa.h"
#include "documents/tfwplata.h"
#include "fiscal/fiscal_link.h"
#include "fiscal/fiscal_settings.h"
#include "print_fixture.h"
#include "printer_rig.h"
#include "printing/print_data_printout.h"
#include "support/local_test_database.h"
#include "support/recording_actions.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <clocale>

using namespace kw;

namespace {

const char* const kWorkerOption = "--type-under-this-locale";

// Source literals carry Polish letters as UTF-8, so they are read as UTF-8 explicitly rather than
// through the process locale, which differs from run to run.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// ---- the worker: types everything and writes what came of it ----

// Replaces the text of an edit field as typed keys, so the window reacts as to typing.
void retype(QLineEdit* edit, const QString& text) {
    // Selecting everything and pressing Backspace clears the field through a key event. Each
    // character then arrives as a key click, so validators and edit handlers see the text as the
    // user would type it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Looks up a descendant line field by its object name.
QLineEdit* field(QWidget* window, const char* name) {
    return window->findChild<QLineEdit*>(QLatin1String(name));
}

// Collects "key: value" lines in the order they are added. runUnder reads them back and the test
// compares them, so the order is part of the result.
class Report {
public:
    void add(const QString& key, const QVariant& value) {
        lines_ << key + QStringLiteral(": ") + written(value);
    }
    // Each row of `sql` as one line, its columns joined by " | ".
    void addRows(const QString& key, const QString& sql, const QVariantList& params = {}) {
        // Parameters bind to the query's "?" placeholders in order.
        QSqlQuery query = db().OpenQuery(sql, params);
        while (query.next()) {
            QStringList columns;
            for (int c = 0; c < query.record().count(); ++c)
                columns << written(query.value(c));
            add(key, columns.join(QStringLiteral(" | ")));
        }
    }
    void addLines(const QString& key, const QStringList& lines) {
        for (const QString& line : lines)
            add(key, line);
    }
    // Returns false if the file cannot be opened or written; typeEverything turns that into exit
    // code 1. The lines are joined with '\n' and end with one, in UTF-8.
    bool write(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) &&
               file.write((lines_.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) >= 0;
    }

private:
    // Stored numbers with every digit a double holds, written the same under any locale.
    static QString written(const QVariant& value) {
        // The 17 significant digits show the exact stored binary value, and the dot comes from
        // QString::number, not the locale. For example, 89.99 is written as 89.989999999999995.
        // Other types use QVariant::toString.
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 17);
        return value.toString();
    }
    QStringList lines_;
};

// A catalogue entry typed in the goods editor.
void typeGoodsEntry(const QString& name, const QString& price) {
    // The editor is shown before typing so it reacts as on screen. The price is typed as keys,
    // e.g. "89,99", which the reference run stores as 89.989999999999995.
    TFtowarDodaj goods;
    goods.setMode(QStringLiteral("KARTOTEKA"));
    goods.setGoodsId(-1);
    goods.show();
    goods.Mnazwa->setPlainText(name);
    retype(goods.Ecena, price);
    goods.save();
}

// Goods from a CSV file as a user's spreadsheet writes it under Polish settings, then
// the goods catalogue exported to .xlsx and that file imported again.
void importGoods(const QString& folder, Report& report) {
    const QString csv = folder + QStringLiteral("towary.csv");
    // The three prices use a decimal comma, a space as the thousands separator and a decimal dot,
    // and one name contains a comma. The reference expects all three imported, as 0.35, 1234.56
    // and 12.5.
    test::writeFile(csv, s("nazwa;jm;cena\n"
                           "Śruba M8;szt;0,35\n"
                           "Wiertarka;szt;1 234,56\n"
                           "Kabel 2,5 m;szt;12.5\n")
                             .toUtf8());
    const ImportTable table = LoadImportFile(csv);
    // The xlsx import below uses the same column mapping, so both outcomes are reported alike.
    const ImportOutcome fromCsv = RunImport(db(), ImportKind::Goods, table, {0, 1, -1, -1, -1, 2});
    report.add(
        QStringLiteral("import csv"),
        QStringLiteral("%1 imported, %2 skipped").arg(fromCsv.imported).arg(fromCsv.skipped));

    GridExport grid;
    grid.columns = {{QStringLiteral("nazwa")},
                    {QStringLiteral("jm")},
                    {QStringLiteral("cena"), 80, true, true, 2}};
    QSqlQuery goods = db().OpenQuery(QStringLiteral("SELECT nazwa, cena FROM towary ORDER BY ID"));
    // The price goes into the grid as the stored QVariant rather than as text, so the export
    // writes a number, not a locale-formatted string.
    while (goods.next())
        grid.rows.append({s("kopia ") + goods.value(0).toString(), s("szt"), goods.value(1)});
    const QString xlsx = folder + QStringLiteral("towary.xlsx");
    report.add(QStringLiteral("export xlsx"), ExportGridToXlsx(grid, xlsx));
    const ImportOutcome fromXlsx =
        RunImport(db(), ImportKind::Goods, LoadImportFile(xlsx), {0, 1, -1, -1, -1, 2});
    report.add(
        QStringLiteral("import xlsx"),
        QStringLiteral("%1 imported, %2 skipped").arg(fromXlsx.imported).arg(fromXlsx.skipped));
    // Ordered by ID so that every run lists the goods in the same order.
    report.addRows(QStringLiteral("goods stored"),
                   QStringLiteral("SELECT nazwa, cena FROM towary ORDER BY ID"));
}

void reportGrid(TFnowyRachunek& editor, Report& report) {
    const BillItemsModel* model = editor.itemsModel();
    // Rows are reported only while their state is "T"; the first row in another state ends the
    // listing.
    for (int row = 0; row < model->rowCount() && model->rowState(row) == QLatin1String("T");
         ++row) {
        QStringList cells;
        for (int column :
             {BillItemsModel::ColName, BillItemsModel::ColQuantity, BillItemsModel::ColPrice,
              BillItemsModel::ColDiscount, BillItemsModel::ColValue})
            cells << model->index(row, column).data().toString();
        report.add(QStringLiteral("grid shown"), cells.join(QStringLiteral(" | ")));
    }
    report.add(QStringLiteral("total shown"), editor.EDoZaplaty->text());
}

// Types a line into the item grid: picks `name`, then types the other cells given.
void typeLine(BillItemsModel* model, int row, const QString& name, const QString& quantity,
              const QString& price, const QString& discount) {
    // The name is set first, so the row takes the goods and their catalogue price. An empty price
    // or discount keeps what that pick put in. With the Kabel HDMI line, 89,99 less 10 % is 80,99,
    // and 1,5 × 80,99 = 121,485, which the reference shows as 121,49.
    model->setData(model->index(row, BillItemsModel::ColName), name, Qt::EditRole);
    if (!price.isEmpty())
        model->setData(model->index(row, BillItemsModel::ColPrice), price, Qt::EditRole);
    model->setData(model->index(row, BillItemsModel::ColQuantity), quantity, Qt::EditRole);
    if (!discount.isEmpty())
        model->setData(model->index(row, BillItemsModel::ColDiscount), discount, Qt::EditRole);
}

// The editors' actions with the cash window typed into.
class TypedCashActions : public test::RecordingActions {
public:
    explicit TypedCashActions(Report& report)
        : report_(report) {}
    // Opens the cash window with the amount due and types 250 as the sum paid. Due and change are
    // reported before confirming; for the receipt that is 250 − 229,00 = 21,00. The window's
    // cashPaid result goes back to the editor.
    std::optional<double> askTillCash(QWidget*, double total) override {
        TFparagon_kasa window;
        window.setAmountDue(total);
        window.show();
        retype(field(&window, "Ewplacono"), s("250"));
        report_.add(QStringLiteral("cash window due"), field(&window, "Edozaplaty")->text());
        report_.add(QStringLiteral("cash window change"), field(&window, "Ereszta")->text());
        window.confirm();
        return window.cashPaid();
    }

private:
    Report& report_;
};

// Types a bill whose four lines total 121,49 + 4,32 + 1 203,64 + 28,13 = 1 357,58.
qint64 typeBill(Report& report, DocumentActions& actions) {
    TFnowyRachunek editor(nullptr, actions);
    // The editor runs its dialogs through this hook. Only the goods editor is typed into and
    // saved; any other dialog returns false.
    editor.runDialog = [](QDialog& dialog) {
        auto* goods = qobject_cast<TFtowarDodaj*>(&dialog);
        if (!goods)
            return false;
        goods->show();
        goods->CBdopisz->setChecked(false);
        goods->Mnazwa->setPlainText(s("Usługa montażu"));
        retype(goods->Ecena, s("12,5"));
        // Quantity 2,25 at 12,5 gives 28,125, which the reference shows as 28,13.
        retype(goods->Eil, s("2,25"));
        return goods->save();
    };
    editor.show();
    editor.Mnazwa->insertPlainText(s("Pracownia \"Łąka\""));
    editor.Eadres->insert(s("ul. Żółta 1"));
    editor.Ekod->insert(s("90-001"));
    editor.Emiasto->insert(s("Łódź"));
    BillItemsModel* model = editor.itemsModel();
    typeLine(model, 0, s("Kabel HDMI"), s("1,5"), QString(), s("10"));
    // The typed price 0,355 is rounded to the 0,01 price precision, giving 0,36, so the line value
    // is 12 × 0,36 = 4,32.
    typeLine(model, 1, s("Śruba M8"), s("12"), s("0,355"), QString());
    // The price uses a space as the thousands separator. With a 2,5 % discount, 1 234,5 × 0,975 =
    // 1 203,6375, shown as 1 203,64.
    typeLine(model, 2, s("Wiertarka"), s("1"), s("1 234,5"), s("2,5"));
    editor.addItem(); // the goods editor's item, typed there
    // The reference stores this paid amount as 50.5.
    retype(editor.Ewplacono, s("50,5"));
    reportGrid(editor, report);
    report.add(QStringLiteral("paid shown"), editor.Ewplacono->text());
    editor.saveDocument();
    report.add(QStringLiteral("bill saved"), editor.result() == QDialog::Accepted);
    // The saved document's ID feeds the payment, the stored-row queries and the printout.
    return editor.draft().documentId;
}

void typePayment(qint64 id, Report& report) {
    TFwplata window;
    window.setPaymentDocumentId(id);
    window.show();
    // The remaining sum the reference expects is 1 357,58 − 1 100,01 = 257,57, and the stored paid
    // amount becomes 1100.01.
    retype(field(&window, "Ewplata"), s("1 100,01"));
    report.add(QStringLiteral("payment window remaining"), field(&window, "EDoZaplaty")->text());
    window.findChild<QPushButton*>(QStringLiteral("Bzapisz"))->click();
}

// A receipt typed in the editor and printed on the simulated fiscal printer.
void typeReceipt(Report& report, DocumentActions& actions) {
    // If the rig reports a problem, only that is written and the receipt is skipped. The receipt
    // lines the reference expects are then missing.
    test::PrinterRig rig(QStringLiteral("posnet.txt"));
    if (!rig.problem().isEmpty()) {
        report.add(QStringLiteral("printer rig"), rig.problem());
        return;
    }
    // Settings start from their defaults before the printer is enabled, and are reset again after
    // the link is closed so that later code sees the defaults.
    fiscalSettings() = FiscalSettings();
    fiscalSettings().enabled = true;
    fiscalSettings().model = kPosNet;
    fiscalSettings().port = rig.linkPort();
    {
        // The block ends before the wait below, so the editor is destroyed while the frames are
        // collected.
        TFnowyRachunek editor(nullptr, actions);
        editor.DocKind = QStringLiteral("PAR");
        editor.show();
        // 2,5 × 89,99 = 224,975, sent as 224.98. The next line: 12,5 less 3,5 % is 12,06, and
        // 0,333 × 12,06 = 4,016 (sent as 4.02). The receipt totals 229,00.
        typeLine(editor.itemsModel(), 0, s("Kabel HDMI"), s("2,5"), QString(), QString());
        typeLine(editor.itemsModel(), 1, s("Kabel 2,5 m"), s("0,333"), QString(), s("3,5"));
        reportGrid(editor, report);
        editor.saveDocument();
        report.add(QStringLiteral("receipt saved"), editor.result() == QDialog::Accepted);
    }
    // The frames go out without waiting for answers: wait until the receipt's end and
    // the status request after it have arrived and nothing more comes.
    QStringList frames;
    // Polls every 250 ms for at most 15 s. It stops once a frame containing "$e" has arrived and
    // two polls in a row see the same list; otherwise it keeps whatever arrived by the deadline.
    for (int waited = 0; waited < 15000; waited += 250) {
        QTest::qWait(250);
        const QStringList now = rig.recordedFrames();
        const bool ended = std::any_of(now.cbegin(), now.cend(), [](const QString& f) {
            return f.contains(QStringLiteral("$e"));
        });
        if (ended && now == frames)
            break;
        frames = now;
    }
    CloseFiscalLink();
    fiscalSettings() = FiscalSettings();
    report.addLines(QStringLiteral("receipt frame"), frames);
}

// Worker body. The goods are entered and imported first so the bill can pick them by name. The
// fixed clock makes the printout's issue date the same in every run. The first two report lines
// name the locale in force; everything after them must match across runs.
int typeEverything(const QString& reportPath) {
    test::LocalTestDatabase data;
    FixedClock clock(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    setClock(&clock);
    test::ScriptedPrompter prompter; // answers every question with No: nothing is printed
    // The precision is given as comma text under every locale.
    SetPricePrecision(QStringLiteral("0,01"));
    Report report;
    report.add(QStringLiteral("decimal point of the system locale"),
               QLocale::system().decimalPoint());
    report.add(QStringLiteral("numbers of the C library"),
               QString::fromLatin1(std::setlocale(LC_NUMERIC, nullptr)));
    const QString folder = data.file(QString());

    typeGoodsEntry(s("Kabel HDMI"), s("89,99"));
    importGoods(folder, report);
    TypedCashActions actions(report);
    const qint64 bill = typeBill(report, actions);
    report.addRows(QStringLiteral("bill stored paid"),
                   QStringLiteral("SELECT wplacono FROM rachunki WHERE ID=?"), {bill});
    typePayment(bill, report);
    report.addRows(QStringLiteral("bill stored"),
                   QStringLiteral("SELECT TypDok, wartosc, wplacono FROM rachunki WHERE ID=?"),
                   {bill});
    report.addRows(QStringLiteral("line stored"),
                   QStringLiteral("SELECT nazwa, ilosc, cena, cena_przedrabatem, rabat FROM "
                                  "rachunki_pozycje WHERE ID_rachunki=? ORDER BY ID"),
                   {bill});

    DocumentPrintout printout;
    // The printout is built from the stored tables, so it shows what was saved rather than what
    // the editor held.
    printout.loadBill(db(), bill, DocumentTables::Stored, test::defaultCompany());
    report.addLines(QStringLiteral("pdf"),
                    test::pdfText(printout.render(), folder + QStringLiteral("rachunek.pdf"))
                        .split(QLatin1Char('\n')));

    typeReceipt(report, actions);
    report.addRows(QStringLiteral("receipt stored"),
                   QStringLiteral("SELECT TypDok, wartosc, wplacono FROM rachunki WHERE "
                                  "TypDok='PAR'"));
    // The texts of the messages the prompter was shown, in order.
    report.addLines(QStringLiteral("message shown"), [&prompter] {
        QStringList texts;
        for (const auto& shown : prompter.shown)
            texts << shown.text;
        return texts;
    }());
    // The clock is unset before returning; the return value becomes the process exit code that
    // runUnder checks.
    setClock(nullptr);
    return report.write(reportPath) ? 0 : 1;
}

// ---- the test: the worker under each locale ----

struct Run {
    // Set only when the worker exits within the timeout with code 0.
    bool finished = false;
    QString errorOutput;
    QStringList report;
};

// Runs this same executable as a worker under `locale`. LANG and LC_ALL select the locale, and
// LANGUAGE is removed. The report is read even after a failure; if the file is missing, the report
// stays empty.
Run runUnder(const QString& locale, const QString& reportPath) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), locale);
    environment.insert(QStringLiteral("LC_ALL"), locale);
    environment.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(),
                  {QString::fromLatin1(kWorkerOption), reportPath});
    Run run;
    // The worker gets up to 180000 ms.
    run.finished = process.waitForFinished(180000) && process.exitCode() == 0;
    run.errorOutput = QString::fromLocal8Bit(process.readAllStandardError());
    QFile file(reportPath);
    if (file.open(QIODevice::ReadOnly))
        run.report = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return run;
}

// The report's lines after the two that name the locale.
QStringList withoutLocaleLines(const QStringList& report) {
    // The first line holds the decimal point and the second the C library's numeric locale; both
    // depend on the locale by design.
    return report.mid(2);
}

} // namespace

class TstLocaleEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The C run is made once here and serves as the reference for every test that follows.
    void initTestCase() {
        KW_REQUIRE_TOOL("socat");
        KW_REQUIRE_TOOL("pdftotext");
        reference_ = runUnder(QStringLiteral("C"), dir_.filePath(QStringLiteral("C.txt")));
        QVERIFY2(reference_.finished, qPrintable(reference_.errorOutput));
    }

    // What the reference run under C stored, showed and sent: what was typed, exactly.
    void typedValuesAreKeptExactly_data() {
        QTest::addColumn<QString>("line");
        const char* const lines[] = {
            "import csv: 3 imported, 0 skipped",
            "export xlsx: ",
            "import xlsx: 4 imported, 0 skipped",
            "goods stored: Kabel HDMI | 89.989999999999995",
            "goods stored: Śruba M8 | 0.34999999999999998",
            "goods stored: Wiertarka | 1234.5599999999999",
            "goods stored: Kabel 2,5 m | 12.5",
            "goods stored: kopia Kabel HDMI | 89.989999999999995",
            "goods stored: kopia Wiertarka | 1234.5599999999999",
            "grid shown: Kabel HDMI | 1,5 | 80,99 | 10,00 | 121,49",
            "grid shown: Śruba M8 | 12 | 0,36 | 0,00 | 4,32",
            "grid shown: Wiertarka | 1 | 1 203,64 | 2,50 | 1 203,64",
            "grid shown: Usługa montażu | 2,25 | 12,50 | 0,00 | 28,13",
            "total shown: 1 357,58",
            "bill saved: true",
            "bill stored paid: 50.5",
            "payment window remaining: 257,57",
            "bill stored: RA | 1357.5799999999999 | 1100.01",
            "line stored: Kabel HDMI | 1.5 | 80.989999999999995 | 89.989999999999995 | 10",
            "line stored: Śruba M8 | 12 | 0.35999999999999999 | 0.35999999999999999 | 0",
            "line stored: Wiertarka | 1 | 1203.6400000000001 | 1234.5 | 2.5",
            "line stored: Usługa montażu | 2.25 | 12.5 | 12.5 | 0",
            "pdf: 1 203,64",
            "pdf: 1 234,50",
            "pdf: 1 357,58 PLN",
            "pdf: Słownie : jeden tysiąc trzysta pięćdziesiąt siedem zł i 58/100",
            "pdf: Data wystawienia: 20.05.2024",
            "grid shown: Kabel 2,5 m | 0,333 | 12,06 | 3,50 | 4,02",
            "cash window due: 229,00",
            "cash window change: 21,00",
            "receipt saved: true",
            "receipt frame: 1$lKabel HDMI\\x0D2.5\\x0DG/89.99/224.98/9A\tOK",
            "receipt frame: 2$lKabel 2,5 m\\x0D0.333\\x0DG/12.06/4.02/F4\tOK",
            "receipt frame: 1;0;0;0$e001\\x0D250.00/229.00/B6\tOK",
            "receipt stored: PAR | 229 | 229",
        };
        for (const char* line : lines)
            QTest::newRow(line) << s(line);
    }
    void typedValuesAreKeptExactly() {
        QFETCH(QString, line);
        // On a failure, the lines of the same kind that the run did write.
        const QString key = line.section(QStringLiteral(": "), 0, 0) + QStringLiteral(": ");
        // Each expected line only has to be present somewhere in the report; its position is not
        // checked.
        QVERIFY2(reference_.report.contains(line),
                 qPrintable(reference_.report.filter(key).join(QLatin1Char('\n'))));
    }

    void sameUnderEveryLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("decimalPoint"); // of the system locale: proof it was in force
        QTest::newRow("Polish") << "pl_PL.UTF-8"
                                << ",";
        QTest::newRow("German") << "de_DE.UTF-8"
                                << ",";
        QTest::newRow("US English") << "en_US.UTF-8"
                                    << ".";
    }
    void sameUnderEveryLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, decimalPoint);
        const Run run = runUnder(locale, dir_.filePath(locale + QStringLiteral(".txt")));
        QVERIFY2(run.finished, qPrintable(run.errorOutput));
        // The C library names the numeric locale it actually took. If that is not the requested
        // one, the locale is not installed, and the test is skipped unless a complete run is
        // demanded.
        if (run.report.value(1) != QStringLiteral("numbers of the C library: ") + locale) {
            const QString missing = locale + QStringLiteral(" is not installed (locale-gen)");
            if (test::completeTestRun())
                QFAIL(qPrintable(missing));
            QSKIP(qPrintable(missing));
        }
        QCOMPARE(run.report.value(0),
                 QStringLiteral("decimal point of the system locale: ") + decimalPoint);
        // Line by line first, for a readable difference; then the whole, byte for byte.
        const QStringList expected = withoutLocaleLines(reference_.report);
        const QStringList actual = withoutLocaleLines(run.report);
        // Comparing line by line up to the shorter length names the first differing line. The byte
        // comparison that follows also catches reports of different length.
        for (int i = 0; i < std::min(expected.size(), actual.size()); ++i)
            QCOMPARE(actual.at(i), expected.at(i));
        QCOMPARE(actual.join(QLatin1Char('\n')).toUtf8(),
                 expected.join(QLatin1Char('\n')).toUtf8());
    }

private:
    // Holds the reports of all runs, each named after its locale.
    QTemporaryDir dir_;
    Run reference_;
};

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // Worker mode needs exactly the option and a report path. The QApplication is created first in
    // both modes, so the locale from the environment is fixed before any typing.
    if (argc == 3 && qstrcmp(argv[1], kWorkerOption) == 0)
        return typeEverything(QString::fromLocal8Bit(argv[2]));
    TstLocaleEntry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locale_entry.moc"
