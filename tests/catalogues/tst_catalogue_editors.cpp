/*
 * Tests the catalogue editors and list windows on four points: how much text a field takes, the
 * NIP search filter, the price field's sign and decimals, and where focus goes after a refused
 * save. Each test row runs against a fresh local test database made in init and dropped in
 * cleanup. Data rows carry an Opener, a function that builds and shows its window and finds one
 * field by object name. The window's lifetime is then tied to the returned Opened.
 * ScriptedPrompter collects the messages the editors would show, so tests can count them instead
 * of blocking on a dialog.
 */
#include "catalogues/dictionaries.h"
#include "catalogues/goods.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfklientdodaj.h"
#include "catalogues/tfkonban_add.h"
#include "catalogues/tfslownikadd.h"
#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary.h"
#include "core/values.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <memory>

using namespace kw;

namespace {
// U+1F422, written as a surrogate pair (two UTF-16 units).
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x90\xA2");

// Any field that is not a QLineEdit is taken to be a QPlainTextEdit; clear() below makes the same
// assumption.
QString textOf(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return line->text();
    return static_cast<QPlainTextEdit*>(field)->toPlainText();
}

void clear(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->clear();
    else
        static_cast<QPlainTextEdit*>(field)->clear();
}

// Types `text` as one key press, as an input method or a paste would insert it.
void typeAtOnce(QWidget* field, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(field, &press);
}

// A shown editor and one of its fields.
struct Opened {
    // Owns the window. field points into it and is valid only while window lives, so an Opened
    // must be kept for as long as its field is used.
    std::unique_ptr<QWidget> window;
    QWidget* field = nullptr;
};

Opened clientEditor(const char* name) {
    // Each opener builds its window on the heap, sets its id to -1 before show(), and looks the
    // field up by object name. A missing name gives a null field, which the test checks.
    auto* editor = new TFklientDodaj;
    editor->setClientId(-1);
    editor->show();
    return {std::unique_ptr<QWidget>(editor), editor->findChild<QWidget*>(QLatin1String(name))};
}

Opened goodsEditor(const char* name) {
    auto* editor = new TFtowarDodaj;
    editor->setMode(QStringLiteral("KARTOTEKA"));
    editor->setGoodsId(-1);
    editor->show();
    return {std::unique_ptr<QWidget>(editor), editor->findChild<QWidget*>(QLatin1String(name))};
}

// The kind picks which dictionary the editor edits; the field is always its Enazwa.
Opened entryEditor(const QString& kind) {
    auto* editor = new TFslownikAdd;
    editor->setKind(kind);
    editor->setEntryId(-1);
    editor->show();
    return {std::unique_ptr<QWidget>(editor),
            editor->findChild<QLineEdit*>(QStringLiteral("Enazwa"))};
}

Opened accountEditor(const char* name) {
    auto* editor = new TFKonBan_Add;
    editor->setAccountId(-1);
    editor->show();
    return {std::unique_ptr<QWidget>(editor), editor->findChild<QLineEdit*>(QLatin1String(name))};
}

// The field number indexes the list window's search fields. Going by the rows below, for clients 0
// is name, 1 NIP and 2 address; for goods 1 is catalogue number and 2 PKWiU.
Opened searchField(bool clients, int field) {
    std::unique_ptr<CatalogueListWindow> window;
    if (clients)
        window = std::make_unique<TFklienci>();
    else
        window = std::make_unique<TFtowary>();
    window->setWindowState(Qt::WindowNoState);
    window->show();
    QWidget* edit = window->searchField(field);
    return {std::move(window), edit};
}

using Opener = std::function<Opened()>;
} // namespace

// Registers the std::function type with Qt's meta-type system so that it can be a QTest data
// column.
Q_DECLARE_METATYPE(Opener)

class TstCatalogueEditors : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::LocalTestDatabase> data_;

private Q_SLOTS:
    // Runs before every test row: a fresh database, and price precision back at 0,01, since the
    // price rows change it.
    void init() {
        data_ = std::make_unique<kw::test::LocalTestDatabase>();
        SetPricePrecision(QStringLiteral("0,01"));
    }
    void cleanup() { data_.reset(); }

    // Every field takes what the narrowest column its value reaches holds and no more
    // (a client's REGON and city go onto bills, whose columns are narrower than the
    // client table's); an emoji that no longer fits is not split in half. 0: no limit.
    void fieldsTakeTheirColumnWidth_data() {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("typed"); // the character typed over and over
        const struct {
            const char* name;
            int width;
        } clientFields[] = {{"Mnazwa", 255}, {"Eprefix", 3},         {"Enip", 15},
                            {"Eregon", 10},  {"Eadres", 255},        {"Emiasto", 100},
                            {"Ekod", 6},     {"EimieNazwisko", 255}, {"EnrTel", 20},
                            {"EnrFax", 20},  {"Email", 100}};
        const QString x = QStringLiteral("x");
        // Each lambda captures the struct by value, so the field name is still there when the row
        // runs later.
        for (const auto& f : clientFields)
            QTest::addRow("client %s", f.name)
                << Opener([f] { return clientEditor(f.name); }) << f.width << x;
        QTest::newRow("goods Epkwiu") << Opener([] { return goodsEditor("Epkwiu"); }) << 20 << x;
        QTest::newRow("goods EnrKat") << Opener([] { return goodsEditor("EnrKat"); }) << 100 << x;
        QTest::newRow("register name")
            << Opener([] { return entryEditor(dict::kRegisters); }) << 10 << x;
        QTest::newRow("unit name") << Opener([] { return entryEditor(dict::kUnits); }) << 10 << x;
        QTest::newRow("payment method name")
            << Opener([] { return entryEditor(dict::kPaymentMethods); }) << 100 << x;
        QTest::newRow("bank name") << Opener([] { return accountEditor("Enazwa"); }) << 100 << x;
        QTest::newRow("account number") << Opener([] { return accountEditor("Enr"); }) << 100 << x;
        QTest::newRow("client search name")
            << Opener([] { return searchField(true, 0); }) << 255 << x;
        QTest::newRow("client search address")
            << Opener([] { return searchField(true, 2); }) << 255 << x;
        QTest::newRow("goods search catalogue number")
            << Opener([] { return searchField(false, 1); }) << 100 << x;
        QTest::newRow("goods search PKWiU")
            << Opener([] { return searchField(false, 2); }) << 20 << x;
    }
    void fieldsTakeTheirColumnWidth() {
        QFETCH(Opener, open);
        QFETCH(int, width);
        QFETCH(QString, typed);
        kw::test::ScriptedPrompter prompter;
        const Opened opened = open();
        QWidget* field = opened.field;
        QVERIFY(field);
        // For Eprefix, width 3: eight x's are typed and xxx remains.
        QTest::keyClicks(field, typed.repeated(width + 5));
        QCOMPARE(textOf(field), typed.repeated(width));

        // One place left: the emoji does not fit and no half of it stays.
        clear(field);
        QTest::keyClicks(field, typed.repeated(width - 1));
        // For width 3, xx plus the emoji's two UTF-16 units would make four, so the whole emoji is
        // refused. Below, x plus the emoji makes three and fits.
        typeAtOnce(field, kEmoji);
        QCOMPARE(textOf(field), typed.repeated(width - 1));

        // Two places left: it fits whole.
        clear(field);
        QTest::keyClicks(field, typed.repeated(width - 2));
        typeAtOnce(field, kEmoji);
        QCOMPARE(textOf(field), typed.repeated(width - 2) + kEmoji);
        // The limits refuse keys silently: no message goes through the prompter.
        QVERIFY(prompter.shown.isEmpty());
    }

    // The NIP search field takes digits, dashes and blanks, at most the column's width.
    void nipSearchTakesItsWidth() {
        const Opened opened = searchField(true, 1);
        QTest::keyClicks(opened.field, QStringLiteral("526-") + QString(20, QLatin1Char('1')));
        // 526- plus eleven ones is fifteen characters, the width of the client NIP field; the rest
        // is refused.
        QCOMPARE(textOf(opened.field), QStringLiteral("526-") + QString(11, QLatin1Char('1')));
    }

    // The price keeps a typed minus sign and takes no more decimals than the precision.
    void priceFieldFollowsSignAndPrecision_data() {
        QTest::addColumn<QString>("precision");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // At precision 0,01, -12,345 keeps two decimals and shows -12,34. The four-decimals row
        // shows that a dot is taken as the separator as well as a comma.
        QTest::newRow("minus kept") << "0,01"
                                    << "-12,345"
                                    << "-12,34";
        QTest::newRow("three decimals") << "0,001"
                                        << "1,23456"
                                        << "1,234";
        QTest::newRow("four decimals") << "0,0001"
                                       << "-0.123456"
                                       << "-0.1234";
        QTest::newRow("twelve digits at most") << "0,01"
                                               << "12345678901234"
                                               << "123456789012";
        QTest::newRow("letters refused") << "0,01"
                                         << "12zl"
                                         << "12";
    }
    void priceFieldFollowsSignAndPrecision() {
        QFETCH(QString, precision);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Set before the editor is built; init restores 0,01 for the next row.
        SetPricePrecision(precision);
        TFtowarDodaj editor;
        editor.setMode(QStringLiteral("KARTOTEKA"));
        editor.setGoodsId(-1);
        editor.show();
        // Cleared so that the field holds only the typed keys.
        editor.Ecena->clear();
        QTest::keyClicks(editor.Ecena, typed);
        QCOMPARE(editor.Ecena->text(), shown);
    }

    // After a refused save the focus goes to the field the message names.
    void refusedSaveFocusesTheField_data() {
        QTest::addColumn<bool>("client");
        QTest::addColumn<QString>("emptied");
        QTest::addColumn<QString>("focused");
        QTest::newRow("client name") << true << "Mnazwa"
                                     << "Mnazwa";
        QTest::newRow("client address") << true << "Eadres"
                                        << "Eadres";
        QTest::newRow("client postcode") << true << "Ekod"
                                         << "Ekod";
        QTest::newRow("client city") << true << "Emiasto"
                                     << "Emiasto";
        QTest::newRow("goods name") << false << "Mnazwa"
                                    << "Mnazwa";
        // The price row empties no field; instead the price is left empty when the goods editor is
        // filled in.
        QTest::newRow("goods price") << false << ""
                                     << "Ecena";
    }
    void refusedSaveFocusesTheField() {
        QFETCH(bool, client);
        QFETCH(QString, emptied);
        QFETCH(QString, focused);
        kw::test::ScriptedPrompter prompter;
        std::unique_ptr<QDialog> editor;
        if (client) {
            auto* e = new TFklientDodaj;
            e->setClientId(-1);
            e->show();
            // Filling every required client field means clearing one of them leaves exactly that
            // one missing.
            e->Mnazwa->setPlainText(QStringLiteral("Firma"));
            e->Eadres->setText(QStringLiteral("ul. Długa 1"));
            e->Ekod->setText(QStringLiteral("90-001"));
            e->Emiasto->setText(QStringLiteral("Łódź"));
            editor.reset(e);
        } else {
            auto* e = new TFtowarDodaj;
            e->setMode(QStringLiteral("KARTOTEKA"));
            e->setGoodsId(-1);
            e->show();
            e->Mnazwa->setPlainText(QStringLiteral("Cegła"));
            // Other goods rows get a price so that the emptied name is the only gap.
            e->Ecena->setText(emptied.isEmpty() ? QStringLiteral("1234567890123") : QString());
            editor.reset(e);
        }
        // Made active and waited for, because QApplication::focusWidget reports focus only in the
        // active window.
        QApplication::setActiveWindow(editor.get());
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        if (!emptied.isEmpty())
            clear(editor->findChild<QWidget*>(emptied));
        if (client)
            static_cast<TFklientDodaj*>(editor.get())->save();
        else
            static_cast<TFtowarDodaj*>(editor.get())->save();
        // One message, the editor still open, and focus on the field the message names.
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY(editor->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor->findChild<QWidget*>(focused));
    }
};

QTEST_MAIN(TstCatalogueEditors)
#include "tst_catalogue_editors.moc"
