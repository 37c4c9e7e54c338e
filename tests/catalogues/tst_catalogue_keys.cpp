/*
 * Presses Return in a search field of each of the four catalogue windows and checks what follows.
 * init stores one client and one goods row, and the search texts in the data rows are taken from
 * their values. Each run opens the window that makeWindow builds, types the text, and then arms a
 * ModalWatcher just before the Return key. The test checks the titles of the modal windows that
 * opened, whether the window ended accepted and hidden, that the scripted prompter showed nothing,
 * and that the found row stays current.
 */
#include "catalogues/clients.h"
#include "catalogues/goods.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfklienciLista.h"
#include "catalogues/tftowary.h"
#include "catalogues/tftowary_lista.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kw;

namespace {
// The data columns hold these values as int and cast them back with Window(window), so the order
// of the enumerators is what the data rows refer to.
enum class Window { ClientRegister, ClientPicker, GoodsRegister, GoodsPicker };

// All four windows come back as CatalogueListWindow, so searchField, grid and result are called
// the same way on each; the trailing nullptr is reached only for a value outside the enum.
std::unique_ptr<CatalogueListWindow> makeWindow(Window kind) {
    switch (kind) {
    case Window::ClientRegister:
        return std::make_unique<TFklienci>();
    case Window::ClientPicker:
        return std::make_unique<TFklienciLista>();
    case Window::GoodsRegister:
        return std::make_unique<TFtowary>();
    case Window::GoodsPicker:
        return std::make_unique<TFtowary_Lista>();
    }
    return nullptr;
}

// Closes every modal window that opens over `owner` while armed and notes its title.
class ModalWatcher {
public:
    // The timer starts in the constructor, so the watcher is armed from the moment it exists; the
    // test builds it after the typing so only the Return key is watched.
    explicit ModalWatcher(QWidget* owner)
        : owner_(owner) {
        // A modal dialog runs its own event loop, and that loop still fires this timer, so polling
        // every 20 ms reaches a dialog that is blocking the key press.
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // The window under test is skipped even when it is the active modal widget. A modal
            // that is not a QDialog is not rejected, so its title would be added again on every
            // tick while it stays open.
            if (modal && modal != owner_) {
                opened << modal->windowTitle();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
            }
        });
        timer_.start();
    }
    QStringList opened;

private:
    QWidget* owner_;
    QTimer timer_;
};
} // namespace

class TstCatalogueKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::LocalTestDatabase> data_;

private Q_SLOTS:
    // Each data row gets a new database, so rows don't see each other's edits.
    void init() {
        data_ = std::make_unique<kw::test::LocalTestDatabase>();
        ClientData client;
        client.name = QStringLiteral("Hurtownia Budowlana");
        client.nip = QStringLiteral("526-000-12-46");
        client.address = QStringLiteral("ul. Prosta 1");
        client.city = QStringLiteral("Warszawa");
        client.postcode = QStringLiteral("00-001");
        // -1 is the id the editor logic holds for a client not yet stored.
        StoreClient(db(), -1, client);
        StoreGoods(db(), -1,
                   {QStringLiteral("Cegła pełna"), QStringLiteral("12"), QStringLiteral("23.61"),
                    1.5, -1});
    }
    void cleanup() { data_.reset(); }

    // Enter in a search field searches; only the client windows give it a meaning of
    // their own (the register edits the row found, the picker chooses it). It never
    // reaches the window's default button.
    void enterInSearchField_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("accepted");
        const QStringList none;
        const QStringList clientEditor{QStringLiteral("Dane klienta")};
        const QString name = QStringLiteral("hurt"), nip = QStringLiteral("526"),
                      address = QStringLiteral("prosta");
        const QString goods = QStringLiteral("ceg"), nrKat = QStringLiteral("12"),
                      pkwiu = QStringLiteral("23");
        const int cr = int(Window::ClientRegister), cp = int(Window::ClientPicker),
                  gr = int(Window::GoodsRegister), gp = int(Window::GoodsPicker);
        QTest::newRow("client register, name") << cr << 0 << name << clientEditor << false;
        QTest::newRow("client register, NIP") << cr << 1 << nip << clientEditor << false;
        QTest::newRow("client register, address") << cr << 2 << address << clientEditor << false;
        QTest::newRow("client picker, name") << cp << 0 << name << none << true;
        QTest::newRow("client picker, address") << cp << 2 << address << none << true;
        QTest::newRow("goods register, name") << gr << 0 << goods << none << false;
        QTest::newRow("goods register, catalogue number") << gr << 1 << nrKat << none << false;
        QTest::newRow("goods register, PKWiU") << gr << 2 << pkwiu << none << false;
        // Return is pressed with nothing typed; the current-row check at the end is skipped for
        // this row.
        QTest::newRow("goods register, empty name") << gr << 0 << QString() << none << false;
        QTest::newRow("goods picker, name") << gp << 0 << goods << none << false;
        QTest::newRow("goods picker, PKWiU") << gp << 2 << pkwiu << none << false;
    }
    void enterInSearchField() {
        QFETCH(int, window);
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(QStringList, opened);
        QFETCH(bool, accepted);
        // The prompter exists before the window, and prompter.shown must still be empty at the
        // end, so a search on Return must raise no message.
        kw::test::ScriptedPrompter prompter;
        auto w = makeWindow(Window(window));
        w->setWindowState(Qt::WindowNoState);
        w->show();
        QLineEdit* edit = w->searchField(field);
        edit->setFocus();
        QTest::keyClicks(edit, text);
        // Armed only after typing, so any modal opened while typing would not be recorded.
        ModalWatcher watcher(w.get());
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(watcher.opened, opened);
        // An accepted window must also be hidden, so these two checks must agree; only the client
        // picker rows expect both.
        QCOMPARE(w->isVisible(), !accepted);
        QCOMPARE(w->result() == QDialog::Accepted, accepted);
        QVERIFY(prompter.shown.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(w->grid()->currentIndex().row(), 0); // the row found stays current
    }
};

// QTEST_MAIN gives a QApplication, which the real windows, focus and key events need.
QTEST_MAIN(TstCatalogueKeys)
#include "tst_catalogue_keys.moc"
