/*
 * Tests the goods catalogue's logic through GoodsEditorLogic, without widgets, against a local
 * test database. A test picks a mode and fills or presets the fields. prepare then reads the
 * workstation settings and loads or defaults the fields. setWritesCatalogue stores the choice of
 * whether the catalogue is written, pickEntry loads a stored good, and save checks the fields
 * before it may write to towary. Refusals show one message through the scripted prompter and name
 * the refused field. Further tests cover the price input pattern, field widths, deletion with
 * document items present, and the register and picker rows and price texts.
 */
#include "catalogues/goods.h"
#include "catalogues/goods_register.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"

#include <QRegularExpression>
#include <QTest>

using namespace kw;
using kw::test::ScriptedPrompter;

namespace {
qint64 goodsCount() {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM towary")).toLongLong();
}

// The id of a unit entry, found in slowniki by its name.
qint64 unitId(const QString& name) {
    return db()
        .scalar(QStringLiteral("SELECT ID FROM slowniki WHERE typ='JedMia' AND nazwa=?"), {name})
        .toLongLong();
}

// Every entry gets the same catalogue number and PKWiU. Only the name, price and unit vary.
qint64 storeEntry(const QString& name, double price, const QString& unit) {
    return StoreGoods(db(), -1,
                      {name, QStringLiteral("K-1"), QStringLiteral("10.1"), price, unitId(unit)});
}
} // namespace

class TstGoods : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::LocalTestDatabase> dir_;
    std::unique_ptr<IniFile> settings_; // the workstation's settings file of the test

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<kw::test::LocalTestDatabase>();
        settings_ = std::make_unique<IniFile>(dir_->file(QStringLiteral("kwitolan.ini")));
        // Two decimals. Tests that change the precision set it back, and init sets it again for
        // each test.
        SetPricePrecision(QStringLiteral("0,01"));
    }
    void cleanup() {
        settings_.reset();
        dir_.reset();
    }

    void catalogueModeWritesWhateverTheCheckBox() {
        ScriptedPrompter prompter;
        // The stored choice is false, yet catalogue mode still writes, which the test name states.
        settings_->writeBool(QStringLiteral("FtowarDodaj"), QStringLiteral("CBdopisz"), false);
        GoodsEditorLogic editor(db());
        editor.setMode(GoodsEditorModeFromText(QStringLiteral("KARTOTEKA")));
        editor.fields().goodsId = -1;
        editor.prepare(*settings_);
        QCOMPARE(editor.fields().goodsId, qint64(-1));
        QVERIFY(!editor.writesCatalogue());
        editor.fields().name = QStringLiteral("  Woda \"Żywiec\"; 0,5 l O'Neil ");
        editor.fields().price = QStringLiteral("2,555");
        editor.fields().unitName = QStringLiteral("kg");
        // "0" would be refused in the item modes, as the itemChecks cases show.
        editor.fields().quantity = QStringLiteral("0"); // not checked in this mode
        QVERIFY(editor.save());
        QVERIFY(prompter.shown.isEmpty());
        const auto stored = LoadGoods(db(), editor.fields().goodsId);
        QVERIFY(stored);
        QCOMPARE(stored->name, QStringLiteral("Woda \"Żywiec\"; 0,5 l O'Neil"));
        // At precision "0,01" the typed "2,555" is stored as 2.56, and the name loses its
        // surrounding blanks.
        QCOMPARE(stored->price, 2.56);
        QCOMPARE(stored->unitId, unitId(QStringLiteral("kg")));

        // Showing it again loads the entry.
        GoodsEditorLogic again(db());
        // A second editor given an existing id loads it in prepare. The price comes back as text
        // with a comma and two decimals.
        again.fields().goodsId = editor.fields().goodsId;
        again.prepare(*settings_);
        QCOMPARE(again.fields().name, stored->name);
        QCOMPARE(again.fields().price, QStringLiteral("2,56"));
        QCOMPARE(again.fields().unitId, stored->unitId);
    }

    void addItemWithoutTickWritesNothing() {
        ScriptedPrompter prompter;
        const qint64 water = storeEntry(QStringLiteral("Woda"), 1.5, QStringLiteral("szt"));
        GoodsEditorLogic editor(db());
        editor.setMode(GoodsEditorMode::AddItem);
        editor.prepare(*settings_);
        // In AddItem mode prepare defaults the quantity to 1 and the price to "0,00".
        QCOMPARE(editor.fields().quantity, QStringLiteral("1"));
        QCOMPARE(editor.fields().price, QStringLiteral("0,00"));
        editor.setWritesCatalogue(*settings_, false);
        editor.pickEntry(water);
        // Picking a stored entry shows the caption for saving changes.
        QVERIFY(editor.saveChangesCaptionShown());
        QCOMPARE(editor.fields().price, QStringLiteral("1,50"));
        editor.fields().price = QStringLiteral("9,99");
        editor.fields().quantity = QStringLiteral("2,5");
        QVERIFY(editor.save());
        QCOMPARE(editor.fields().goodsId, water);
        // With writing off, the picked entry keeps its stored price of 1.5 although the item's
        // price was changed, and no good is added.
        QCOMPARE(LoadGoods(db(), water)->price, 1.5);
        QCOMPARE(goodsCount(), 1);
        QCOMPARE(ParseQuantity(editor.fields().quantity), 2.5);
        // setWritesCatalogue saved false to the settings, so the default of true passed here is
        // not what comes back.
        QVERIFY(
            !settings_->readBool(QStringLiteral("FtowarDodaj"), QStringLiteral("CBdopisz"), true));
    }

    void pickedEntryChangesAndFirstItemAddsNew() {
        ScriptedPrompter prompter;
        const qint64 water = storeEntry(QStringLiteral("Woda"), 1.5, QStringLiteral("szt"));
        GoodsEditorLogic editor(db());
        editor.setMode(GoodsEditorMode::AddItem);
        editor.prepare(*settings_);
        editor.setWritesCatalogue(*settings_, true);
        editor.pickEntry(water);
        editor.fields().price = QStringLiteral("1,75");
        editor.fields().unitName = QStringLiteral("szt");
        QVERIFY(editor.save());
        // With writing on, saving a picked entry updates it in place, so the count stays at one.
        QCOMPARE(LoadGoods(db(), water)->price, 1.75);
        QCOMPARE(goodsCount(), 1);

        // Preparing again reuses the editor for a second item.
        editor.prepare(*settings_);
        editor.pickEntry(water);
        // Picking -1 drops the pick: the fields are cleared and the caption is gone, so the next
        // save adds a new good and leaves the picked one untouched.
        editor.pickEntry(-1);
        QVERIFY(!editor.saveChangesCaptionShown());
        QCOMPARE(editor.fields().name, QString());
        editor.fields().name = QStringLiteral("Sok");
        editor.fields().price = QStringLiteral("3");
        QVERIFY(editor.save());
        QVERIFY(editor.fields().goodsId != water);
        QCOMPARE(goodsCount(), 2);
        QCOMPARE(LoadGoods(db(), water)->name, QStringLiteral("Woda"));
        QCOMPARE(LoadGoods(db(), editor.fields().goodsId)->unitId, qint64(-1)); // empty unit list
    }

    void editItemKeepsCallerFields() {
        ScriptedPrompter prompter;
        GoodsEditorLogic editor(db());
        editor.setMode(GoodsEditorModeFromText(QStringLiteral("POZEDYTUJ")));
        GoodsItemFields item;
        item.name = QStringLiteral("Usługa");
        item.quantity = QStringLiteral("3");
        item.price = QStringLiteral("10,00");
        editor.fields() = item;
        // In edit-item mode prepare keeps the fields the caller set instead of loading or
        // defaulting them. With writing off, nothing is stored and the id stays -1.
        editor.prepare(*settings_);
        QCOMPARE(editor.fields().name, QStringLiteral("Usługa"));
        QCOMPARE(editor.fields().quantity, QStringLiteral("3"));
        editor.setWritesCatalogue(*settings_, false);
        QVERIFY(editor.save());
        QCOMPARE(goodsCount(), 0);
        QCOMPARE(editor.fields().goodsId, qint64(-1));
    }

    void itemChecks_data() {
        // message is 0 when save must succeed. Otherwise it is the key of the expected text in the
        // map at the end of itemChecks: 1 for the name, 3 for the quantity.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("message");
        QTest::newRow("empty name") << "POZDODAJ"
                                    << " \n"
                                    << "1" << 1;
        QTest::newRow("zero quantity") << "POZDODAJ"
                                       << "Woda"
                                       << "0" << 3;
        QTest::newRow("negative quantity") << "POZEDYTUJ"
                                           << "Woda"
                                           << "-2" << 3;
        QTest::newRow("text quantity") << "POZDODAJ"
                                       << "Woda"
                                       << "abc" << 3;
        QTest::newRow("catalogue ignores quantity") << "KARTOTEKA"
                                                    << "Woda"
                                                    << "0" << 0;
        QTest::newRow("catalogue empty name") << "KARTOTEKA"
                                              << ""
                                              << "1" << 1;
    }
    void itemChecks() {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        QFETCH(int, message);
        ScriptedPrompter prompter;
        GoodsEditorLogic editor(db());
        editor.setMode(GoodsEditorModeFromText(mode));
        editor.prepare(*settings_);
        editor.setWritesCatalogue(*settings_, false);
        editor.fields().name = name;
        editor.fields().quantity = quantity;
        // Save succeeds exactly when no message is expected, and a refusal shows exactly one
        // message.
        QCOMPARE(editor.save(), message == 0);
        if (message) {
            QCOMPARE(prompter.shown.size(), 1);
            const QMap<int, QString> texts{
                {1, QStringLiteral("Podaj nazwę towaru")},
                {3, QStringLiteral("Nie prawidłowa ilość, podaj liczbę wiekszą od zera")}};
            QCOMPARE(prompter.last().text, texts.value(message));
        }
    }

    // The price: a minus sign is kept, at most 12 digits before the decimal separator,
    // anything else is refused with a message naming the price.
    void priceRules_data() {
        // typable tells whether the anchored input pattern accepts the whole text. accepted and
        // stored are what save does with it. "0000000000001,5" is too long to type but is accepted
        // as 1.5, since leading zeros do not count. "1,255" has too many decimals to type but is
        // stored as 1.26. A lone "-" can be typed but is refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("typable"); // the field lets it be typed
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("stored");
        QTest::newRow("empty is zero") << "" << true << true << 0.0;
        QTest::newRow("negative") << "-12,50" << true << true << -12.5;
        QTest::newRow("point") << "7.25" << true << true << 7.25;
        QTest::newRow("blanks between thousands") << "1 234,5" << true << true << 1234.5;
        QTest::newRow("twelve digits") << "999 999 999 999,99" << true << true << 999999999999.99;
        QTest::newRow("leading zeros do not count") << "0000000000001,5" << false << true << 1.5;
        QTest::newRow("three decimals") << "1,255" << false << true << 1.26;
        QTest::newRow("thirteen digits") << "1234567890123" << false << false << 0.0;
        QTest::newRow("eighteen digits") << "123456789012345678" << false << false << 0.0;
        QTest::newRow("letters") << "12 zł" << false << false << 0.0;
        QTest::newRow("lone minus") << "-" << true << false << 0.0;
        QTest::newRow("two separators") << "1,2,3" << false << false << 0.0;
    }
    void priceRules() {
        QFETCH(QString, typed);
        QFETCH(bool, typable);
        QFETCH(bool, accepted);
        QFETCH(double, stored);
        ScriptedPrompter prompter;
        GoodsEditorLogic editor(db());
        editor.setMode(GoodsEditorMode::Catalogue);
        editor.prepare(*settings_);
        editor.fields().name = QStringLiteral("Woda");
        editor.fields().price = typed;
        // A refused price stores nothing and marks the price as the refused field, with a message
        // that mentions the price.
        QCOMPARE(editor.save(), accepted);
        if (accepted) {
            QCOMPARE(LoadGoods(db(), editor.fields().goodsId)->price, stored);
            QCOMPARE(editor.refusedField(), GoodsField::None);
        } else {
            QCOMPARE(goodsCount(), 0);
            QCOMPARE(editor.refusedField(), GoodsField::Price);
            QVERIFY(prompter.last().text.contains(QStringLiteral("cena"), Qt::CaseInsensitive));
        }
        // anchoredPattern makes the whole text match, not just a part of it.
        const QRegularExpression input(
            QRegularExpression::anchoredPattern(PriceInputPattern(PriceDecimals())));
        QCOMPARE(input.match(typed).hasMatch(), typable);
    }

    // The codes take what their columns hold and nothing is cut: a longer one is refused
    // with a message naming the field; the name (a memo) has no limit.
    void overlongCodesAreRefused_data() {
        // width is the expected GoodsFieldWidth of the code. The name's width of 0 means it has no
        // limit.
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("width");
        QTest::newRow("PKWiU") << int(GoodsField::Pkwiu) << 20;
        QTest::newRow("catalogue number") << int(GoodsField::NrKat) << 100;
    }
    void overlongCodesAreRefused() {
        QFETCH(int, field);
        QFETCH(int, width);
        const auto f = GoodsField(field);
        QCOMPARE(GoodsFieldWidth(f), width);
        QCOMPARE(GoodsFieldWidth(GoodsField::Name), 0);
        ScriptedPrompter prompter;
        GoodsEditorLogic editor(db());
        editor.setMode(GoodsEditorMode::Catalogue);
        editor.prepare(*settings_);
        // A 400-character name shows that the name is never limited.
        editor.fields().name = QString(400, QLatin1Char('n'));
        // A reference into the editor's fields, so the chop below shortens the same text the
        // editor saves.
        QString& code = f == GoodsField::Pkwiu ? editor.fields().pkwiu : editor.fields().nrKat;
        // One character over the width is refused with a message containing the width. Chopped
        // back to exactly the width, it is saved whole.
        code = QString(width + 1, QLatin1Char('k'));
        QVERIFY(!editor.save());
        QCOMPARE(editor.refusedField(), f);
        QVERIFY(prompter.last().text.contains(QString::number(width)));
        QCOMPARE(goodsCount(), 0);
        code.chop(1);
        QVERIFY(editor.save());
        const auto stored = LoadGoods(db(), editor.fields().goodsId);
        QCOMPARE(stored->name.size(), 400);
        QCOMPARE((f == GoodsField::Pkwiu ? stored->pkwiu : stored->nrKat).size(), width);
    }

    void deleteKeepsDocumentItems() {
        const qint64 water = storeEntry(QStringLiteral("Woda"), 1.5, QStringLiteral("szt"));
        QVERIFY(db().ExecuteSql(
            QStringLiteral("INSERT INTO rachunki_pozycje (id_towaru, nazwa, cena) VALUES (?,?,?)"),
            {water, QStringLiteral("Woda"), 1.5}));
        // Deleting a good leaves the document items that refer to it, with their own copy of the
        // name.
        QVERIFY(DeleteGoods(db(), water));
        QCOMPARE(goodsCount(), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT nazwa FROM rachunki_pozycje")).toString(),
                 QStringLiteral("Woda"));
    }

    void registerRowsAndPrices() {
        storeEntry(QStringLiteral("Woda"), 12.5, QStringLiteral("kg"));
        const auto rows = LoadGoodsRegisterRows(db());
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][GoodsRegisterColumn::Unit].toString(), QStringLiteral("kg"));
        SetPricePrecision(QStringLiteral("0,001"));
        // At three decimals the register shows "12,500" while the picker shows "12,5". At two
        // decimals the picker shows "1 234,50", with a blank between thousands.
        QCOMPARE(GoodsRegisterPriceText(12.5), QStringLiteral("12,500"));
        QCOMPARE(GoodsPickerPriceText(12.5), QStringLiteral("12,5"));
        SetPricePrecision(QStringLiteral("0,01"));
        QCOMPARE(GoodsPickerPriceText(1234.5), QStringLiteral("1 234,50"));
        QCOMPARE(LoadGoodsPickerRows(db()).size(), 1);
    }
};

// The goods logic is tested without widgets, so no GUI application is needed.
QTEST_GUILESS_MAIN(TstGoods)
#include "tst_goods.moc"
