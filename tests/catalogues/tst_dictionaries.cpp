/*
 * Tests for the lookups built on the slowniki table. They cover the item lists that fill combos
 * (units, payment methods, registers, clients, goods, bank accounts), the default-mark rules,
 * lookups by id and by name, saving and deleting entries, bank account checks, and the helpers
 * that fill a QComboBox. Every test starts with slowniki emptied. Rows are inserted by plain SQL
 * through add, so each test sets kinds, default flags and document kinds exactly. Data-driven
 * cases pair a _data slot with the test of the same name.
 */
#include "catalogues/dictionaries.h"
#include "catalogues/dictionaries_combo.h"
#include "db/database.h"
#include "support/local_test_database.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace kw;

namespace {
// Awkward names: quotes, a percent sign, an underscore and Polish letters.
const QString kOddName = QStringLiteral("O'Brien \"100%\"_żółć");

// The fields are in the order of brace initialisation: kind, name, isDefault, days, documentKind,
// accountNumber. An entry left at its defaults is a non-default entry with zero days, document
// kind "RA" and no account number.
struct Entry {
    QString kind;
    QString name;
    bool isDefault = false;
    int days = 0;
    QString documentKind = QStringLiteral("RA");
    QString accountNumber;
};

// A default is stored as -1 and any other entry as 0; the queries below treat any non-zero
// domyslny as a default. The new row id is returned.
qint64 add(const Entry& e) {
    return db().insert(
        QStringLiteral("INSERT INTO slowniki (typ, nazwa, domyslny, dni, TypDok, nrkonta) VALUES "
                       "(?, ?, ?, ?, ?, ?)"),
        {e.kind, e.name, e.isDefault ? -1 : 0, e.days, e.documentKind, e.accountNumber});
}

// Returns the item texts in list order, the fixed first items included.
QStringList texts(const ItemList& list) {
    QStringList result;
    for (const ListItem& item : list.items)
        result << item.text;
    return result;
}

// Returns an empty string when nothing is selected, which is what the "selects nothing" cases
// expect.
QString selectedText(const ItemList& list) {
    return list.current() ? list.current()->text : QString();
}

// The names of the entries of `kind` marked as default, by name.
QStringList defaults(const QString& kind) {
    // Sorted by name, so comparisons do not depend on insertion order.
    QSqlQuery query = db().OpenQuery(
        QStringLiteral("SELECT nazwa FROM slowniki WHERE typ=? AND domyslny<>0 ORDER BY nazwa"),
        {kind});
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    return names;
}
} // namespace

class TstDictionaries : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // After the fresh database is made, slowniki is emptied, so each list holds only what the test
    // adds.
    void init() {
        data_ = std::make_unique<test::LocalTestDatabase>();
        QVERIFY(db().ExecuteSql(QStringLiteral("DELETE FROM slowniki")));
    }
    void cleanup() { data_.reset(); }

    void unitListSelectsByIdOrDefault_data() {
        // Names not found in ids are read as numbers, so "-2" gives id -2.
        QTest::addColumn<QString>("select"); // an entry name, "default", "none" or "-2"
        QTest::addColumn<QString>("expected");
        QTest::newRow("by id") << "kg"
                               << "kg";
        QTest::newRow("default with -1") << "default"
                                         << "szt";
        QTest::newRow("other negative id selects nothing") << "-2"
                                                           << "";
    }
    void unitListSelectsByIdOrDefault() {
        QFETCH(QString, select);
        QFETCH(QString, expected);
        QHash<QString, qint64> ids;
        ids[QStringLiteral("szt")] = add({dict::kUnits, QStringLiteral("szt"), true});
        ids[QStringLiteral("kg")] = add({dict::kUnits, QStringLiteral("kg")});
        add({dict::kPaymentMethods, QStringLiteral("gotówka"), true});
        // Tracing the cases: "kg" gives its stored id, "default" gives -1, and "-2" misses ids and
        // falls back to toLongLong, giving -2.
        const qint64 id =
            select == QStringLiteral("default") ? -1 : ids.value(select, select.toLongLong());
        const ItemList list = UnitItems(db(), id);
        // The payment method is left out because its kind differs; the units keep the order in
        // which they were added.
        QCOMPARE(texts(list), (QStringList{QStringLiteral("szt"), QStringLiteral("kg")}));
        QCOMPARE(selectedText(list), expected);
    }

    void twoDefaultsSelectTheLastOneAndNoDefaultSelectsNothing() {
        add({dict::kUnits, QStringLiteral("szt"), true});
        add({dict::kUnits, QStringLiteral("m2"), true});
        // With two defaults, the last one added (m2) is selected.
        QCOMPARE(selectedText(UnitItems(db(), -1)), QStringLiteral("m2"));
        QVERIFY(db().ExecuteSql(QStringLiteral("UPDATE slowniki SET domyslny=0")));
        // With no default left, -1 selects nothing in either list.
        QCOMPARE(UnitItems(db(), -1).selected, -1);
        QCOMPARE(PaymentMethodItems(db(), -1).selected, -1);
    }

    void kindIsComparedWithoutLetterCase() {
        // The kinds here differ in letter case from the constants used by the lookups below, yet
        // they are still found. Note that DictionaryIdByTypeAndName takes the name before the
        // kind.
        add({QStringLiteral("jedmia"), QStringLiteral("szt"), true});
        add({QStringLiteral("KONBAN"), QStringLiteral("PKO"), false, 0, QStringLiteral("RA"),
             QStringLiteral("12 3456")});
        QCOMPARE(texts(UnitItems(db(), -1)), QStringList{QStringLiteral("szt")});
        QCOMPARE(DictionaryIdByTypeAndName(db(), QStringLiteral("szt"), QStringLiteral("JEDMIA")) >
                     0,
                 true);
        QCOMPARE(CheckBankAccount(db(), -1, QStringLiteral("PKO"), QStringLiteral("1")),
                 BankAccountProblem::DuplicateName);
    }

    void paymentMethodsAreOrderedByDaysThenName() {
        add({dict::kPaymentMethods, QStringLiteral("przelew 14 dni"), false, 14});
        add({dict::kPaymentMethods, QStringLiteral("przelew"), false, 0});
        add({dict::kPaymentMethods, QStringLiteral("gotówka"), true, 0});
        add({dict::kPaymentMethods, QStringLiteral("przelew 7 dni"), false, 7});
        const ItemList list = PaymentMethodItems(db(), -1);
        // Sorting is by days first and then by name: gotówka and przelew both have 0 days,
        // followed by 7 and then 14 days. The default gotówka is current.
        QCOMPARE(texts(list),
                 (QStringList{QStringLiteral("gotówka"), QStringLiteral("przelew"),
                              QStringLiteral("przelew 7 dni"), QStringLiteral("przelew 14 dni")}));
        QCOMPARE(list.current()->days, 0);
        // Surrounding spaces are trimmed, and an unknown name gives 0 days.
        QCOMPARE(PaymentDaysByName(db(), QStringLiteral(" przelew 14 dni ")), 14);
        QCOMPARE(PaymentDaysByName(db(), QStringLiteral("nie ma")), 0);
    }

    void registerListFiltersByDocumentKindAndPutsAllFirst() {
        add({dict::kRegisters, QStringLiteral("RA"), true, 0, QStringLiteral("RA")});
        add({dict::kRegisters, QStringLiteral("RA2"), false, 0, QStringLiteral("RA")});
        add({dict::kRegisters, QStringLiteral("PRO"), true, 0, QStringLiteral("RAPRO")});

        const ItemList bills =
            DictionaryItems(db(), -1, dict::kRegisters, false, QStringLiteral(" RA "));
        QCOMPARE(texts(bills), (QStringList{QStringLiteral("RA"), QStringLiteral("RA2")}));
        QCOMPARE(selectedText(bills), QStringLiteral("RA"));

        const ItemList all = DictionaryItems(db(), -1, dict::kRegisters, true);
        // With the all flag set, the "all registers" item comes first and stays selected even
        // though two registers are defaults, and no document kind filter applies.
        QCOMPARE(texts(all), (QStringList{kAllRegistersItem, QStringLiteral("RA"),
                                          QStringLiteral("RA2"), QStringLiteral("PRO")}));
        QCOMPARE(all.selected, 0);
    }

    void clientAndGoodsListsStartWithTheirFixedItem() {
        db().insert(QStringLiteral("INSERT INTO klienci (nazwa) VALUES (?)"),
                    {QStringLiteral("Zenon  ")});
        const qint64 anna =
            db().insert(QStringLiteral("INSERT INTO klienci (nazwa) VALUES (?)"), {kOddName});
        ItemList clients = ClientItems(db(), anna);
        // Names are trimmed ("Zenon  " becomes "Zenon") and sorted, with the fixed choose item
        // first; the id selects the client.
        QCOMPARE(texts(clients),
                 (QStringList{kChooseClientItem, kOddName, QStringLiteral("Zenon")}));
        QCOMPARE(selectedText(clients), kOddName);
        // An id of -1 selects the fixed first item, not nothing.
        QCOMPARE(ClientItems(db(), -1).selected, 0);

        const ItemList goods = GoodsItems(db(), -1);
        // With no goods stored, only the fixed item is listed, and it is selected.
        QCOMPARE(texts(goods), QStringList{kChooseGoodsItem});
        QCOMPARE(goods.selected, 0);
    }

    void bankAccountList_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QString>("selectedNumber");
        const QStringList dictionary{kChooseAccountItem, QStringLiteral("ING"),
                                     QStringLiteral("PKO")};
        // An empty name and number select the default PKO, whose stored " 22 " comes back trimmed.
        QTest::newRow("no account given: the default") << ""
                                                       << "" << dictionary << "22";
        QTest::newRow("stored account found") << "ING"
                                              << "11" << dictionary << "11";
        // A stored name paired with a different number is not matched to the ING row; an extra ING
        // row carrying 99 is added and selected.
        QTest::newRow("same name, other number: kept as an extra row")
            << "ING"
            << "99" << (dictionary + QStringList{QStringLiteral("ING")}) << "99";
        QTest::newRow("deleted account: appended and selected")
            << "Bank Śląski"
            << "55 1000" << (dictionary + QStringList{QStringLiteral("Bank Śląski")}) << "55 1000";
        // A name without a number selects the choose item, whose account number is empty.
        QTest::newRow("only a name: Wybierz konto") << "Bank Śląski"
                                                    << "" << dictionary << "";
    }
    void bankAccountList() {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QStringList, expectedNames);
        QFETCH(QString, selectedNumber);
        add({dict::kBankAccounts, QStringLiteral("PKO"), true, 0, QString(),
             QStringLiteral(" 22 ")});
        add({dict::kBankAccounts, QStringLiteral("ING"), false, 0, QString(),
             QStringLiteral("11")});
        const ItemList list = BankAccountItems(db(), name, number);
        QCOMPARE(texts(list), expectedNames);
        // A current item exists in every case, so the dereference is valid.
        QVERIFY(list.current());
        QCOMPARE(list.current()->accountNumber, selectedNumber);
    }

    void bankAccountListWithoutDefaultKeepsWybierzKonto() {
        add({dict::kBankAccounts, QStringLiteral("PKO"), false, 0, QString(),
             QStringLiteral("22")});
        // Without a default, index 0, the choose item, is selected.
        QCOMPARE(BankAccountItems(db(), QString(), QString()).selected, 0);
    }

    void defaultMarkRules_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("defaultsAfter");
        // For these three kinds, clicking the default unmarks it and leaves none, while clicking
        // another row moves the mark to it.
        for (const QString& kind : {dict::kUnits, dict::kPaymentMethods, dict::kBankAccounts}) {
            QTest::addRow("%s: default row is unmarked", qPrintable(kind))
                << kind << "A" << QStringList();
            QTest::addRow("%s: other row becomes the only default", qPrintable(kind))
                << kind << "B" << QStringList{QStringLiteral("B")};
        }
        // For registers, clicking the default keeps it marked.
        QTest::newRow("RejDok: the default stays")
            << dict::kRegisters << "A" << QStringList{QStringLiteral("A")};
        QTest::newRow("RejDok: other row becomes the only default")
            << dict::kRegisters << "B" << QStringList{QStringLiteral("B")};
    }
    void defaultMarkRules() {
        QFETCH(QString, kind);
        QFETCH(QString, clicked);
        QFETCH(QStringList, defaultsAfter);
        QHash<QString, qint64> ids;
        ids[QStringLiteral("A")] = add({kind, QStringLiteral("A"), true});
        ids[QStringLiteral("B")] = add({kind, QStringLiteral("B"), false});
        // A default of another kind is added to show that the toggle leaves it untouched.
        const qint64 otherKind = add({kind == dict::kUnits ? dict::kPaymentMethods : dict::kUnits,
                                      QStringLiteral("inny"), true});
        ToggleDefaultMark(db(), kind, ids.value(clicked));
        QCOMPARE(defaults(kind), defaultsAfter);
        QCOMPARE(DictionaryNameById(db(), otherKind), QStringLiteral("inny"));
        QCOMPARE(defaults(kind == dict::kUnits ? dict::kPaymentMethods : dict::kUnits),
                 QStringList{QStringLiteral("inny")});
    }

    void settingADefaultBillRegisterClearsEveryRegisterDefault() {
        add({dict::kRegisters, QStringLiteral("RA"), true, 0, QStringLiteral("RA")});
        const qint64 second =
            add({dict::kRegisters, QStringLiteral("RB"), false, 0, QStringLiteral("RA")});
        for (const QString& kind : {QStringLiteral("KOR"), QStringLiteral("RAPRO"),
                                    QStringLiteral("DS"), QStringLiteral("PAR")})
            add({dict::kRegisters, kind, true, 0, kind});
        // Marking RB clears the defaults of registers of every document kind, KOR, RAPRO, DS and
        // PAR included, not just of RA registers.
        ToggleDefaultMark(db(), dict::kRegisters, second);
        QCOMPARE(defaults(dict::kRegisters), QStringList{QStringLiteral("RB")});
    }

    void windowRowsListBillRegistersOnlyByName() {
        add({dict::kRegisters, QStringLiteral("RB"), false, 0, QStringLiteral("RA")});
        add({dict::kRegisters, QStringLiteral("RA"), true, 0, QStringLiteral("RA")});
        add({dict::kRegisters, QStringLiteral("PRO"), true, 0, QStringLiteral("RAPRO")});
        // Only registers with document kind RA are listed, sorted by name, so RA comes before RB
        // even though it was added later.
        const QVector<DictionaryRow> rows = DictionaryRows(db(), dict::kRegisters);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).name, QStringLiteral("RA"));
        QVERIFY(rows.at(0).isDefault);
        QCOMPARE(rows.at(1).name, QStringLiteral("RB"));
        QCOMPARE(DictionaryViewFor(QStringLiteral("jedmia")).defaultMarkColumn, 1);
    }

    void lookupsTakeAwkwardNamesAsValues() {
        const qint64 unit = add({dict::kUnits, kOddName});
        const qint64 method =
            add({dict::kPaymentMethods, kOddName + QStringLiteral("x"), false, 30});
        add({dict::kUnits, QStringLiteral("O'Brien x100%x_żółć")}); // would match a LIKE pattern
        QCOMPARE(DictionaryNameById(db(), unit), kOddName);
        // DictionaryIdByName ignores the kind and trims leading spaces.
        QCOMPARE(DictionaryIdByName(db(), QStringLiteral("  ") + kOddName), unit);
        QCOMPARE(DictionaryIdByTypeAndName(db(), kOddName, dict::kUnits), unit);
        // The right name under the wrong kind gives -1.
        QCOMPARE(DictionaryIdByTypeAndName(db(), kOddName, dict::kPaymentMethods), qint64(-1));
        QCOMPARE(PaymentDaysByName(db(), kOddName + QStringLiteral("x")), 30);
        QCOMPARE(DictionaryIdByName(db(), kOddName + QStringLiteral("x")), method);
        // An unknown id gives an empty name, and an unknown name gives -1.
        QCOMPARE(DictionaryNameById(db(), 123456), QString());
        QCOMPARE(DictionaryIdByName(db(), QStringLiteral("nie ma")), qint64(-1));
    }

    void entryEditorSavesNewAndEditedEntries() {
        DictionaryEntry entry{-1, dict::kPaymentMethods, QStringLiteral("  przelew 30 dni  "), 30};
        // A -1 id inserts a row and the name is saved trimmed; TypDok reads back as "RA" even
        // though none was given.
        const qint64 id = SaveDictionaryEntry(db(), entry);
        auto loaded = LoadDictionaryEntry(db(), id);
        QVERIFY(loaded);
        QCOMPARE(loaded->name, QStringLiteral("przelew 30 dni"));
        QCOMPARE(loaded->days, 30);
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT TypDok FROM slowniki WHERE ID=?"), {id}).toString(),
            QStringLiteral("RA"));

        loaded->name = kOddName;
        loaded->days = 45;
        // Saving with an existing id updates that row and returns the same id.
        QCOMPARE(SaveDictionaryEntry(db(), *loaded), id);
        QCOMPARE(DictionaryNameById(db(), id), kOddName);
        QCOMPARE(PaymentDaysByName(db(), kOddName), 45);
        // An id with no row loads nothing.
        QVERIFY(!LoadDictionaryEntry(db(), id + 100));

        // An id with no row (an empty grid gives 0) saves a new entry.
        const qint64 fresh = SaveDictionaryEntry(db(), {0, dict::kUnits, QStringLiteral("op.")});
        QVERIFY(fresh != id && fresh > 0);
        DeleteDictionaryEntry(db(), fresh);
        QVERIFY(!LoadDictionaryEntry(db(), fresh));
    }

    // A new entry is the default only when its kind has none yet, so adding entries one
    // after another never leaves a kind with several defaults.
    void newEntryIsDefaultOnlyWhenItsKindHasNone_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind :
             {dict::kRegisters, dict::kUnits, dict::kPaymentMethods, dict::kBankAccounts})
            QTest::newRow(qPrintable(kind)) << kind;
    }
    void newEntryIsDefaultOnlyWhenItsKindHasNone() {
        QFETCH(QString, kind);
        // A default of another kind, and for registers one of another document kind,
        // does not count.
        add({kind == dict::kUnits ? dict::kPaymentMethods : dict::kUnits, QStringLiteral("inny"),
             true});
        add({dict::kRegisters, QStringLiteral("PRO"), true, 0, QStringLiteral("RAPRO")});
        // Bank accounts go through SaveBankAccount with a fixed number, and other kinds through
        // SaveDictionaryEntry with 7 days.
        const auto save = [&kind](const QString& name) {
            return kind == dict::kBankAccounts
                       ? SaveBankAccount(db(), -1, name, QStringLiteral("11 2222"))
                       : SaveDictionaryEntry(db(), {-1, kind, name, 7});
        };
        save(QStringLiteral("A"));
        save(QStringLiteral("B"));
        // For registers, PRO (RAPRO) is also a default, so the filter keeps only A and B. The
        // outcome is that A, saved first, became the default and B did not.
        QCOMPARE(defaults(kind).filter(QRegularExpression(QStringLiteral("^[AB]$"))),
                 QStringList{QStringLiteral("A")});
        // A kind left without a default gets the next new entry as its default.
        QVERIFY(
            db().ExecuteSql(QStringLiteral("UPDATE slowniki SET domyslny=0 WHERE typ=?"), {kind}));
        save(QStringLiteral("C"));
        save(QStringLiteral("D"));
        QCOMPARE(defaults(kind), QStringList{QStringLiteral("C")});
    }

    void bankAccountChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("sameRow");
        QTest::addColumn<BankAccountProblem>("problem");
        QTest::newRow("empty name") << "  "
                                    << "11" << false << BankAccountProblem::MissingName;
        QTest::newRow("empty number") << "mBank"
                                      << " " << false << BankAccountProblem::MissingNumber;
        // The spaces around " PKO " are trimmed, so it clashes with the stored PKO.
        QTest::newRow("name of another account")
            << " PKO "
            << "33" << false << BankAccountProblem::DuplicateName;
        QTest::newRow("own name when editing") << "PKO"
                                               << "33" << true << BankAccountProblem::None;
        QTest::newRow("new name") << kOddName << "33" << false << BankAccountProblem::None;
    }
    void bankAccountChecks() {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(bool, sameRow);
        QFETCH(BankAccountProblem, problem);
        const qint64 pko = add({dict::kBankAccounts, QStringLiteral("PKO"), false, 0, QString(),
                                QStringLiteral("22")});
        // pko's id means the check is for that row itself, so its own name passes; -1 checks a new
        // account.
        QCOMPARE(CheckBankAccount(db(), sameRow ? pko : -1, name, number), problem);
    }

    void bankAccountSaveWritesTrimmedTexts() {
        const qint64 id =
            SaveBankAccount(db(), -1, QStringLiteral(" Bank Śląski "), QStringLiteral(" 55 1000 "));
        const ItemList list =
            BankAccountItems(db(), QStringLiteral("Bank Śląski"), QStringLiteral("55 1000"));
        QCOMPARE(list.current()->id, id);
        // Saving with an existing id updates the row in place.
        QCOMPARE(SaveBankAccount(db(), id, QStringLiteral("ING"), QStringLiteral("1")), id);
        // The kind is given in mixed case and still matches.
        QCOMPARE(DictionaryIdByTypeAndName(db(), QStringLiteral("ING"), QStringLiteral("KOnBan")),
                 id);
    }

    void comboHelpersFillTheListAndTheDaysField() {
        add({dict::kPaymentMethods, QStringLiteral("gotówka"), false, 0});
        const qint64 transfer =
            add({dict::kPaymentMethods, QStringLiteral("przelew 14 dni"), false, 14});
        QComboBox combo;
        QLineEdit days;
        // The combo selects the entry by id, and the days field gets that entry's days.
        FillPaymentMethodCombo(&combo, transfer, &days);
        QCOMPARE(combo.currentText(), QStringLiteral("przelew 14 dni"));
        QCOMPARE(CurrentItemId(&combo), transfer);
        QCOMPARE(days.text(), QStringLiteral("14"));

        add({dict::kBankAccounts, QStringLiteral("PKO"), true, 0, QString(), QStringLiteral("22")});
        // Empty name and number select the default account, and its number can be read back from
        // the combo.
        FillBankAccountCombo(&combo, QString(), QString());
        QCOMPARE(combo.currentText(), QStringLiteral("PKO"));
        QCOMPARE(CurrentAccountNumber(&combo), QStringLiteral("22"));
        // An account with no row is added to the combo and selected, carrying the given number but
        // id -1.
        FillBankAccountCombo(&combo, QStringLiteral("Stary bank"), QStringLiteral("77"));
        QCOMPARE(combo.currentText(), QStringLiteral("Stary bank"));
        QCOMPARE(CurrentAccountNumber(&combo), QStringLiteral("77"));
        QCOMPARE(CurrentItemId(&combo), qint64(-1));
    }

private:
    // Owns the per-test database; init replaces it and cleanup drops it.
    std::unique_ptr<test::LocalTestDatabase> data_;
};

// Generates main, which runs every private slot, with the _data slots feeding their tests.
QTEST_MAIN(TstDictionaries)
#include "tst_dictionaries.moc"
