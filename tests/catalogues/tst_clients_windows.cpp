/*
 * Qt Test cases for the client picker, the goods picker, the client editor and the client register
 * window. Each case runs against its own local test database, created in init and dropped in
 * cleanup. Rows are stored first through the catalogue functions, and then the widgets are driven
 * through their test-facing methods. ScriptedPrompter records every message the windows show and
 * hands out queued file paths in place of save dialogs.
 */
#include "catalogues/clients.h"
#include "catalogues/clients_register.h"
#include "catalogues/goods.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfklienciLista.h"
#include "catalogues/tfklientdodaj.h"
#include "catalogues/tftowary.h"
#include "catalogues/tftowary_lista.h"
#include "core/app_context.h"
#include "core/values.h"
#include "db/database.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace kw;
using kw::test::ScriptedPrompter;

namespace {
// Stores a new client (id -1 asks StoreClient for a new row) whose name and city vary while
// address and postcode stay fixed, and returns the new id for tests to compare against.
qint64 addClient(const QString& name, const QString& city) {
    ClientData d;
    d.name = name;
    d.address = QStringLiteral("ul. Prosta 1");
    d.city = city;
    d.postcode = QStringLiteral("00-001");
    return StoreClient(db(), -1, d);
}
} // namespace

// dir_ owns the per-test database and also gives paths inside its folder for exported files.
class TstClientsWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::LocalTestDatabase> dir_;

private Q_SLOTS:
    // Runs before every test, so rows stored by one test never reach the next; price precision is
    // set before any window is built.
    void init() {
        dir_ = std::make_unique<kw::test::LocalTestDatabase>();
        SetPricePrecision(QStringLiteral("0,01"));
    }
    // Dropping the pointer removes the test database after each test.
    void cleanup() { dir_.reset(); }

    void clientPickerChoosesTheRowFound() {
        addClient(QStringLiteral("Hurtownia Budowlana"), QStringLiteral("Warszawa"));
        const qint64 lodz = addClient(QStringLiteral("Zakład Łódzki"), QStringLiteral("Łódź"));
        TFklienciLista picker;
        picker.show();
        // Before any filter, the count label shows the total of both clients in bold.
        QVERIFY(picker.countLabel()->text().contains(QStringLiteral("<B>2</B>")));
        // The typed text is upper case, yet it finds "Zakład Łódzki", so the name search ignores
        // letter case; the Warsaw client drops out.
        picker.typeInField(ClientSearchField::Name, QStringLiteral("ŁÓDZ"));
        QCOMPARE(picker.grid()->model()->rowCount(), 1);
        // choose() returns true and accepts the dialog only when a row is current.
        QVERIFY(picker.choose());
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QCOMPARE(picker.chosenId(), lodz);
    }

    void clientPickerOnEmptyListChoosesNothing() {
        TFklienciLista picker;
        picker.show();
        // With no rows, choose() fails, the dialog stays open and chosenId keeps -1.
        QVERIFY(!picker.choose());
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.chosenId(), qint64(-1));
    }

    void goodsPickerReturnsIdsInTickOrder() {
        const qint64 a = StoreGoods(db(), -1, {QStringLiteral("Alfa"), {}, {}, 1, -1});
        const qint64 b = StoreGoods(db(), -1, {QStringLiteral("Beta"), {}, {}, 2, -1});
        const qint64 c = StoreGoods(db(), -1, {QStringLiteral("Gamma"), {}, {}, 3, -1});
        TFtowary_Lista picker;
        picker.show();
        QCOMPARE(picker.grid()->model()->rowCount(), 3);
        picker.setRowTicked(2, true); // Gamma
        picker.setRowTicked(0, true); // Alfa
        picker.setRowTicked(1, true); // Beta
        // Ticks go Gamma, Alfa, Beta, which gives [c, a, b]; unticking Alfa gives [c, b] and
        // ticking it again appends it, giving [c, b, a]. The order follows the ticking, not the
        // rows.
        picker.setRowTicked(0, false);
        picker.setRowTicked(0, true);
        QCOMPARE(picker.chosenIds(), (QList<qint64>{c, b, a}));
        // A tick is also visible in the model's CheckStateRole on column 0.
        QCOMPARE(picker.grid()->model()->index(1, 0).data(Qt::CheckStateRole).toInt(),
                 int(Qt::Checked));
    }

    void clientEditorSavesAndShowsDocumentsTabEmptyForNewClient() {
        ScriptedPrompter prompter;
        TFklientDodaj editor;
        editor.setClientId(-1);
        editor.show();
        // Quotes and a semicolon in the name check that it is saved and read back as a plain
        // value.
        editor.Mnazwa->setPlainText(QStringLiteral("Nowy \"Klient\"; O'Hara"));
        editor.Eadres->setText(QStringLiteral("ul. Krótka 2"));
        editor.Ekod->setText(QStringLiteral("00-001"));
        editor.openTab(1);
        // The documents tab of an unsaved client opens with an empty table.
        QCOMPARE(editor.shownPanel(), 1);
        QCOMPARE(editor.SGrachunki->rowCount(), 0);
        // QTRY_COMPARE polls because the tab bar returns to the first tab only later, not during
        // openTab.
        QTRY_COMPARE(editor.tabBar()->currentIndex(), 0);
        // Saving without a city fails, and the reason reaches the prompter.
        QVERIFY(!editor.save()); // no city
        QCOMPARE(prompter.last().text, QStringLiteral("Podaj miasto"));
        editor.Emiasto->setText(QStringLiteral("Gdańsk"));
        QVERIFY(editor.save());
        QVERIFY(editor.clientId() >= 0);
        QCOMPARE(LoadClient(db(), editor.clientId())->name,
                 QStringLiteral("Nowy \"Klient\"; O'Hara"));
    }

    void registerExportsShownRows() {
        addClient(QStringLiteral("Żółw Sp. z o.o."), QStringLiteral("Łódź"));
        addClient(QStringLiteral("Inny"), QStringLiteral("Kraków"));
        ScriptedPrompter prompter;
        TFklienci window;
        window.show();
        // The lower-case filter still matches "Żółw Sp. z o.o.", so only that row is exported.
        window.typeInField(ClientSearchField::Name, QStringLiteral("żółw"));
        const QString path = dir_->file(QStringLiteral("kartoteka klientów.rtf"));
        // The queued path answers the save-file question that the export asks.
        prompter.paths.enqueue(path);
        QVERIFY(window.exportRtf());
        QVERIFY(prompter.last().text.contains(QStringLiteral("kartoteka klientów.rtf")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        QVERIFY(rtf.contains("\\u379?\\u243?\\u322?w Sp. z o.o."));
        QVERIFY(!rtf.contains("Inny"));

        // The folder "brak" is never created, so writing the xlsx fails and an error message is
        // shown.
        prompter.paths.enqueue(dir_->file(QStringLiteral("brak/plik.xlsx")));
        QVERIFY(!window.exportXlsx());
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Nie można zapisać pliku")));
    }

    // Typing keeps the client under the cursor while it stays in the list, and the grid
    // scrolls to it when rows come back above it.
    void registerKeepsCurrentClientWhileTyping() {
        // This makes 120 unique names, enough to make the grid scroll; for example, n=5 gives
        // "Budowlana Budowlana 5". Only names built with "Hurtownia" contain an "h".
        const QStringList words = {QStringLiteral("Hurtownia"), QStringLiteral("Budowlana"),
                                   QStringLiteral("Żółw"), QStringLiteral("Sklep")};
        for (int n = 0; n < 120; ++n)
            addClient(QStringLiteral("%1 %2 %3").arg(words[n % 4], words[(n / 4) % 4]).arg(n),
                      QStringLiteral("Łódź"));
        TFklienci window;
        // A fixed window size gives a known viewport for the visibility check at the end.
        window.setWindowState(Qt::WindowNoState);
        window.resize(900, 500);
        window.show();
        window.typeInField(ClientSearchField::Name, QStringLiteral("h"));
        window.moveCursor(5);
        const qint64 chosen = window.currentId();
        // "h" and "hu" match the same Hurtownia rows, so the current client is kept.
        window.typeInField(ClientSearchField::Name, QStringLiteral("hu"));
        QCOMPARE(window.currentId(), chosen);
        // Narrowed to rows it is not in: the first row; then widened, that row is kept.
        window.typeInField(ClientSearchField::Name, QStringLiteral("hurtownia ż"));
        const qint64 first = window.currentId();
        QVERIFY(first != chosen);
        window.typeInField(ClientSearchField::Name, QStringLiteral("h"));
        QCOMPARE(window.currentId(), first);
        QTableView* grid = window.grid();
        QVERIFY(grid->currentIndex().row() > 0);
        QCOMPARE(grid->currentIndex().row(), window.search().cursor());
        // The current row lies inside the viewport, so the grid scrolled to it after rows came
        // back above it.
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(grid->currentIndex())));
    }
};

// Generates main, which runs each private slot as a test, with init and cleanup around it.
QTEST_MAIN(TstClientsWindows)
#include "tst_clients_windows.moc"
