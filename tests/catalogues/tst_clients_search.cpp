/*
 * Exercises IncrementalSearch with the client and goods register behaviours on in-memory rows,
 * with no database. It covers wildcard matching on folded text, filter mode that hides rows
 * against find mode that only moves the cursor, prefix against contains matching, field switching,
 * sorting, reloading and the cursor's place. Rows are QVector<QVariant> indexed by the register
 * column constants, and type() sets a field's text and then sends the key release that makes the
 * search act. For a reference, generated rows are checked against scan(), a plain
 * regular-expression pass over every row. The file also checks that DiffVisibleRows gives a
 * minimal list of runs and that GoodsPickerChoice keeps the order of ticks.
 */
#include "catalogues/catalogue_search.h"
#include "catalogues/clients_register.h"
#include "catalogues/goods_register.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <optional>

using namespace kw;
namespace C = ClientRegisterColumn;
namespace F = ClientSearchField;

namespace {
QVector<QVariant> client(const QString& name, const QString& nip, const QString& postcode,
                         const QString& city, const QString& address, qint64 id) {
    // Every column starts as an empty string, so columns this helper does not set still hold text.
    // The id goes in as a qint64.
    QVector<QVariant> row(C::Count, QString());
    row[C::Name] = name;
    row[C::Nip] = nip;
    row[C::Postcode] = postcode;
    row[C::City] = city;
    row[C::Address] = address;
    row[C::Id] = id;
    return row;
}

// Ids 1 and 2 both have names starting with Hurt and share the NIP digits, one typed with dashes
// and one without. Ids 1 to 3 contain "bud". Id 4 has no NIP and carries capital Polish letters,
// quotes, an apostrophe and a semicolon.
QVector<QVector<QVariant>> clients() {
    return {client(QStringLiteral("Hurtownia Budowlana"), QStringLiteral("526-104-08-28"),
                   QStringLiteral("00-950"), QStringLiteral("Warszawa"),
                   QStringLiteral("ul. Prosta 1"), 1),
            client(QStringLiteral("Hurtex Budmat"), QStringLiteral("5261040828"),
                   QStringLiteral("30-001"), QStringLiteral("Kraków"),
                   QStringLiteral("ul. Warszawska 5"), 2),
            client(QStringLiteral("Budex"), QStringLiteral("7010000000"), QStringLiteral("90-001"),
                   QStringLiteral("Łódź"), QStringLiteral("ul. Piotrkowska 3"), 3),
            client(QStringLiteral("ZAKŁAD ŻÓŁW O'Brien \"Ćma\"; s.c."), QString(),
                   QStringLiteral("80-001"), QStringLiteral("Gdańsk"),
                   QStringLiteral("ul. Długa 7"), 4)};
}

// The ids are sorted, so the check ignores the order in which the search shows its rows.
QList<qint64> visibleIds(const IncrementalSearch& search, int idColumn = C::Id) {
    QList<qint64> ids;
    for (int v = 0; v < search.visibleCount(); ++v)
        ids.append(search.cell(v, idColumn).toLongLong());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The modes are set before setRows, so the loaded rows are shown under them from the start.
IncrementalSearch clientRegister(bool prefix, bool filter) {
    IncrementalSearch search(ClientRegisterSearchBehaviour());
    search.setPrefixMode(prefix);
    search.setFilterMode(filter);
    search.setRows(clients());
    return search;
}

// setText alone does not search. keyReleased makes the search act on the field's text, and key
// chooses the Enter or Down behaviour instead of a plain key.
void type(IncrementalSearch& search, int field, const QString& text,
          SearchKey key = SearchKey::Other) {
    search.setText(field, text);
    search.keyReleased(field, key);
}

// A few hundred names of words in both cases, with Polish and other accented letters.
QVector<QVector<QVariant>> generatedClients() {
    const QStringList words = {
        QStringLiteral("Hurtownia"), QStringLiteral("BUDOWLANA"), QStringLiteral("ąbc"),
        QStringLiteral("ĄKWA"),      QStringLiteral("żółw"),      QStringLiteral("ŻUBR"),
        QStringLiteral("Łódź"),      QStringLiteral("ćma"),       QStringLiteral("Café"),
        QStringLiteral("o'Brien"),   QStringLiteral("Zakład"),    QStringLiteral("x-1")};
    // The fixed seed makes the same 400 rows on every run, so a failure can be repeated. Each name
    // has 1 to 3 words, because bounded(3) gives 0 to 2.
    QRandomGenerator random(7);
    QVector<QVector<QVariant>> rows;
    for (int n = 0; n < 400; ++n) {
        QStringList name;
        for (int w = 0, count = 1 + random.bounded(3); w < count; ++w)
            name.append(words[random.bounded(words.size())]);
        // The ids run from 1 to 400 and the NIPs from 5260000000 to 5260000399, so no two rows are
        // alike apart from their names.
        rows.append(client(name.join(u' '), QString::number(5260000000LL + n), QString(), QString(),
                           QString(), n + 1));
    }
    return rows;
}

// The rows a pattern lets through, by a plain scan of every row in `sorted` order with
// a regular expression that ignores letter case.
QList<int> scan(const IncrementalSearch& search, const QList<int>& sorted, int column,
                const QString& pattern) {
    // Each piece between stars is escaped so that quotes, dots and hyphens match only themselves.
    // The pieces are then joined with .* and anchored at both ends, so *hurt*bud* becomes
    // .*hurt.*bud.* over the whole text.
    QStringList pieces;
    for (const QString& piece : pattern.split(u'*'))
        pieces.append(QRegularExpression::escape(piece));
    // Case folding uses Unicode properties, so Ą matches ą. The dot also matches newlines, so a
    // star can span one.
    const QRegularExpression expression(
        QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption |
            QRegularExpression::DotMatchesEverythingOption);
    QList<int> rows;
    for (int index : sorted)
        if (expression.match(search.loadedRow(index)[column].toString()).hasMatch())
            rows.append(index);
    return rows;
}

// loadedIndex turns a shown position into the row's index in the loaded list, the same kind of
// value scan returns, so the two lists compare directly.
QList<int> shownRows(const IncrementalSearch& search) {
    QList<int> rows;
    for (int v = 0; v < search.visibleCount(); ++v)
        rows.append(search.loadedIndex(v));
    return rows;
}
} // namespace

class TstClientsSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Patterns are anchored at both ends. A star matches any run of characters, including an empty
    // one, and without a leading star the text must begin with the pattern; "too short" fails
    // because both a's need separate characters.
    void wildcard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("words apart") << "hurtownia budowlana"
                                     << "*hurt*bud*" << true;
        QTest::newRow("order matters") << "budowlana hurtownia"
                                       << "*hurt*bud*" << false;
        QTest::newRow("prefix") << "budex"
                                << "bud*" << true;
        QTest::newRow("prefix not inside") << "hurtownia budowlana"
                                           << "bud*" << false;
        QTest::newRow("empty star") << ""
                                    << "**" << true;
        QTest::newRow("exact") << "abc"
                               << "abc" << true;
        QTest::newRow("suffix anchored") << "abcab"
                                         << "*ab" << true;
        QTest::newRow("overlap") << "aXa"
                                 << "a*a" << true;
        QTest::newRow("too short") << "a"
                                   << "a*a" << false;
    }
    void wildcard() {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        // Both the text and the pattern are folded before matching, as the search does with its
        // own rows.
        QCOMPARE(MatchesWildcard(FoldForSearch(text), FoldForSearch(pattern)), match);
    }

    void filterByName_data() {
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        // In contains mode, two words must appear in that order. Hurtownia Budowlana and Hurtex
        // Budmat both do, while Budex has no "hurt".
        QTest::newRow("two words") << false << "hurt bud" << QList<qint64>{1, 2};
        QTest::newRow("prefix hides inner word") << true << "bud" << QList<qint64>{3};
        QTest::newRow("contains") << false << "bud" << QList<qint64>{1, 2, 3};
        QTest::newRow("polish letters any case") << false << "żółw" << QList<qint64>{4};
        // No client name holds Łódź, which is a city, so the name field finds nothing here.
        QTest::newRow("polish upper typed") << false << "ŁÓDŹ" << QList<qint64>{};
        QTest::newRow("apostrophe quote semicolon")
            << false << "o'brien \"ćma\";" << QList<qint64>{4};
        // Blanks around the text are trimmed first, so in prefix mode "  hurtex " still matches
        // the start of id 2's name.
        QTest::newRow("blank surround trimmed") << true << "  hurtex " << QList<qint64>{2};
        QTest::newRow("empty shows all") << false << "" << QList<qint64>{1, 2, 3, 4};
    }
    void filterByName() {
        QFETCH(bool, prefix);
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, ids);
        auto search = clientRegister(prefix, true);
        type(search, F::Name, typed);
        QCOMPARE(visibleIds(search), ids);
    }

    void filterByNipAndAddress_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        // The NIP is matched as stored, dashes included: "526-" finds only id 1, while plain "526"
        // also finds id 2's NIP, which has no dashes.
        QTest::newRow("nip with dash") << int(F::Nip) << "526-" << QList<qint64>{1};
        QTest::newRow("nip digits") << int(F::Nip) << "526" << QList<qint64>{1, 2};
        // The address field matches the street, the city and the postcode. "Warsz" finds Warszawa
        // as id 1's city and as a street name in id 2, and "90-0" finds id 3 by its postcode.
        QTest::newRow("address city or street")
            << int(F::Address) << "Warsz" << QList<qint64>{1, 2};
        QTest::newRow("address postcode") << int(F::Address) << "90-0" << QList<qint64>{3};
        QTest::newRow("address polish city") << int(F::Address) << "łÓdŹ" << QList<qint64>{3};
    }
    void filterByNipAndAddress() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, ids);
        auto search = clientRegister(false, true);
        type(search, field, typed);
        QCOMPARE(visibleIds(search), ids);
    }

    // Typing into the name field clears the NIP text, so only the name applies: "bud" shows ids 1
    // to 3, and clearing it shows all four.
    void nameAfterNipClearsNipAndFiltersByName() {
        auto search = clientRegister(false, true);
        type(search, F::Nip, QStringLiteral("526-"));
        type(search, F::Name, QStringLiteral("bud"));
        QCOMPARE(search.text(F::Nip), QString());
        QCOMPARE(visibleIds(search), (QList<qint64>{1, 2, 3}));
        type(search, F::Name, QString());
        QCOMPARE(visibleIds(search), (QList<qint64>{1, 2, 3, 4}));
    }

    // Each key typed and then taken back, from the first key after the load: the rows
    // shown equal a scan of every row, and the cursor stays on its row while it is shown.
    void typingMatchesScan_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("prefix");
        QTest::newRow("one letter") << QStringLiteral("a") << false;
        QTest::newRow("Polish small ą") << QStringLiteral("ą") << false;
        QTest::newRow("Polish capital Ą") << QStringLiteral("Ą") << false;
        QTest::newRow("Polish ż then more") << QStringLiteral("żół") << false;
        QTest::newRow("Polish capital Ż") << QStringLiteral("ŻU") << false;
        QTest::newRow("mixed case, two words") << QStringLiteral("hUrT bUd") << false;
        QTest::newRow("wildcard") << QStringLiteral("a*b") << false;
        QTest::newRow("wildcard alone") << QStringLiteral("*") << false;
        QTest::newRow("accented letter sharing a bit") << QStringLiteral("é") << false;
        QTest::newRow("apostrophe and hyphen") << QStringLiteral("o'b x-") << false;
        QTest::newRow("no match") << QStringLiteral("qxz") << false;
        QTest::newRow("prefix") << QStringLiteral("hu") << true;
        QTest::newRow("prefix, Polish capital") << QStringLiteral("ŻÓ") << true;
        QTest::newRow("prefix, two words") << QStringLiteral("ćma ą") << true;
    }
    void typingMatchesScan() {
        QFETCH(QString, typed);
        QFETCH(bool, prefix);
        IncrementalSearch search(ClientRegisterSearchBehaviour());
        search.setPrefixMode(prefix);
        search.setFilterMode(true);
        search.setRows(generatedClients());
        search.enterField(F::Name);
        // The order right after enterField becomes the reference order. This holds because
        // entering a field sorts by it, as shown further down for the NIP.
        const QList<int> sorted = shownRows(search);
        QStringList keys;
        // The text grows one character at a time and then shrinks back to empty. For "hu", the
        // texts are h, hu, h and an empty string.
        for (int length = 1; length <= typed.size(); ++length)
            keys.append(typed.left(length));
        for (int length = int(typed.size()) - 1; length >= 0; --length)
            keys.append(typed.left(length));
        for (const QString& text : keys) {
            // The cursor on a row in the middle: it stays there if the row stays shown.
            search.setCursor(search.visibleCount() / 2);
            const int before = search.visibleCount() > 0 ? search.loadedIndex(search.cursor()) : -1;
            type(search, F::Name, text);
            // The expected rows come from the same pattern, matched by QRegularExpression against
            // every row. That is independent of how the search narrows or widens from its last
            // result.
            const QList<int> expected =
                scan(search, sorted, C::Name, BuildSearchPattern(text, prefix, true, true));
            QCOMPARE(shownRows(search), expected);
            // The cursor is -1 when nothing is shown, stays on its row if that row is still shown,
            // and otherwise moves to the first row.
            if (expected.isEmpty())
                QCOMPARE(search.cursor(), -1);
            else if (expected.contains(before))
                QCOMPARE(search.loadedIndex(search.cursor()), before);
            else
                QCOMPARE(search.cursor(), 0);
        }
    }

    void sortingKeepsFoldedTextsWithTheirRows() {
        IncrementalSearch search(ClientRegisterSearchBehaviour());
        search.setFilterMode(true);
        search.setRows(generatedClients());
        type(search, F::Name, QStringLiteral("żółw"));
        // After these two sorts, the expected order is plain loaded-index order, so sortBy
        // reorders the loaded rows themselves. Typing the same text again must still match the
        // scan, which needs each row's folded name to move with the row.
        search.sortBy(C::Name, Qt::DescendingOrder);
        search.sortBy(C::Nip, Qt::AscendingOrder);
        QList<int> sorted;
        for (int index = 0; index < search.loadedCount(); ++index)
            sorted.append(index);
        type(search, F::Name, QStringLiteral("żółw"));
        QCOMPARE(shownRows(search),
                 scan(search, sorted, C::Name, BuildSearchPattern("żółw", false, true, true)));
    }

    void diffOfVisibleRows_data() {
        // Each row gives the loaded indices shown before and after. The test replays the runs that
        // DiffVisibleRows returns and compares the result.
        QTest::addColumn<QVector<int>>("before");
        QTest::addColumn<QVector<int>>("after");
        QTest::newRow("narrowed at both ends") << QVector<int>{1, 2, 3, 4, 5} << QVector<int>{3, 4};
        QTest::newRow("widened in the middle") << QVector<int>{1, 9} << QVector<int>{1, 4, 5, 9};
        QTest::newRow("both") << QVector<int>{1, 2, 7, 8} << QVector<int>{0, 2, 3, 8, 10};
        QTest::newRow("all gone") << QVector<int>{1, 2} << QVector<int>{};
        QTest::newRow("from none") << QVector<int>{} << QVector<int>{4, 6};
        QTest::newRow("same") << QVector<int>{4, 6} << QVector<int>{4, 6};
    }
    // Removing the runs from `before` bottom up and inserting them top down gives `after`.
    void diffOfVisibleRows() {
        QFETCH(QVector<int>, before);
        QFETCH(QVector<int>, after);
        // 100 is the most runs allowed. The check at the end requires a limit one lower to give no
        // result, so the returned list uses the fewest runs. For example, {1,2,3,4,5} to {3,4}
        // takes two removed runs, positions 0 to 1 and position 4.
        const std::optional<VisibleRowChanges> changes = DiffVisibleRows(before, after, 100);
        QVERIFY(changes);
        QVector<int> rows = before;
        // Removed runs hold positions in before and are applied from last to first, so earlier
        // positions stay valid.
        for (auto run = changes->removed.crbegin(); run != changes->removed.crend(); ++run)
            rows.remove(run->first, run->second - run->first + 1);
        // Inserted runs hold positions in after and are applied from first to last, so each value
        // lands where after has it.
        for (const auto& [first, last] : changes->inserted)
            for (int row = first; row <= last; ++row)
                rows.insert(row, after[row]);
        QCOMPARE(rows, after);
        const int runs = int(changes->removed.size() + changes->inserted.size());
        if (runs > 0)
            QVERIFY(!DiffVisibleRows(before, after, runs - 1));
    }

    // Find mode keeps all four rows shown and moves the cursor to the first match in name order.
    // Enter with the same text moves on to the next match and stays put when there is none.
    // Clearing the text puts the cursor on row 0, and Down moves it one row.
    void findModeMovesCursorAndEnterGoesToNextMatch() {
        auto search = clientRegister(false, false);
        search.sortBy(C::Name, Qt::AscendingOrder);
        type(search, F::Name, QStringLiteral("HURT"));
        QCOMPARE(search.visibleCount(), 4);
        QCOMPARE(search.cell(search.cursor(), C::Id).toLongLong(), 2); // Hurtex before Hurtownia
        type(search, F::Name, QStringLiteral("HURT"), SearchKey::Enter);
        QCOMPARE(search.cell(search.cursor(), C::Id).toLongLong(), 1);
        type(search, F::Name, QStringLiteral("HURT"), SearchKey::Enter);
        QCOMPARE(search.cell(search.cursor(), C::Id).toLongLong(), 1); // no further match
        type(search, F::Name, QString());
        QCOMPARE(search.cursor(), 0);
        type(search, F::Name, QString(), SearchKey::Down);
        QCOMPARE(search.cursor(), 1);
    }

    // In prefix find mode, "ul. W" leaves all four rows shown. Turning filter mode on applies that
    // last text and keeps only id 2 (ul. Warszawska 5), and turning it off shows all four again.
    void switchingFilterModeNarrowsByLastSearchAndBack() {
        auto search = clientRegister(true, false);
        type(search, F::Address, QStringLiteral("ul. W"));
        QCOMPARE(search.visibleCount(), 4);
        search.setFilterMode(true);
        QCOMPARE(visibleIds(search), (QList<qint64>{2}));
        search.setFilterMode(false);
        QCOMPARE(search.visibleCount(), 4);
    }

    // setRows drops the filter, so all rows show again, while the typed text stays in its field.
    void reloadClearsFilterButKeepsText() {
        auto search = clientRegister(false, true);
        type(search, F::Name, QStringLiteral("budex"));
        QCOMPARE(search.visibleCount(), 1);
        search.setRows(clients());
        QCOMPARE(search.visibleCount(), 4);
        QCOMPARE(search.text(F::Name), QStringLiteral("budex"));
    }

    // Entering the NIP field clears the name text and sorts by NIP, which puts id 4's empty NIP
    // first. initials lists the distinct upper-case first letters of the names, and a lower-case h
    // still finds a Hurt row.
    void enteringFieldClearsOthersAndSorts() {
        auto search = clientRegister(false, false);
        search.setText(F::Name, QStringLiteral("x"));
        search.enterField(F::Nip);
        QCOMPARE(search.text(F::Name), QString());
        QCOMPARE(search.sortColumn(), int(C::Nip));
        QCOMPARE(search.cellText(0, C::Nip), QString()); // the empty NIP first
        QCOMPARE(search.initials(C::Name), (QStringList{"B", "H", "Z"}));
        QCOMPARE(search.cell(search.firstRowWithInitial(C::Name, QStringLiteral("h")), C::Name)
                     .toString()
                     .left(4),
                 QStringLiteral("Hurt"));
    }

    void goodsNameWordsAndCatalogueNumberContains() {
        namespace G = GoodsRegisterColumn;
        // Each goods row fills only the id, name, catalogue number and a price, and the other
        // columns stay empty strings.
        auto row = [](qint64 id, const QString& name, const QString& nrKat) {
            QVector<QVariant> r(G::Count, QString());
            r[G::Id] = id;
            r[G::Name] = name;
            r[G::NrKat] = nrKat;
            r[G::Price] = 1.0;
            return r;
        };
        IncrementalSearch search(GoodsRegisterSearchBehaviour());
        search.setRows({row(1, QStringLiteral("Woda 0,5 l 500 ml"), QStringLiteral("A-112")),
                        row(2, QStringLiteral("Sok ml 0,5"), QStringLiteral("312")),
                        row(3, QStringLiteral("Mleko 1 l"), QStringLiteral("999"))});
        // In prefix find mode the catalogue number is still matched inside the value. "12" puts
        // the cursor on id 1, whose number A-112 holds it.
        search.setPrefixMode(true);
        type(search, GoodsSearchField::NrKat, QStringLiteral("12"));
        QCOMPARE(search.cell(search.cursor(), G::Id).toLongLong(), 1);
        search.setFilterMode(true);
        search.setPrefixMode(false);
        // In filter contains mode, the name words must come in order, so "ml 0,5" keeps only "Sok
        // ml 0,5". In id 1's name, "0,5" comes before "ml".
        type(search, GoodsSearchField::Name, QStringLiteral("ml 0,5"));
        QCOMPARE(visibleIds(search, G::Id), (QList<qint64>{2}));
    }

    // ids() lists each ticked id once, in the order it was last ticked on. Here 5 is unticked and
    // ticked again after 2, so it comes second, and the repeated tick does not add it twice.
    void pickerChoiceKeepsTickOrder() {
        GoodsPickerChoice choice;
        choice.setTicked(5, true);
        choice.setTicked(2, true);
        choice.setTicked(5, false);
        choice.setTicked(5, true);
        choice.setTicked(5, true);
        QCOMPARE(choice.ids(), (QList<qint64>{2, 5}));
        choice.clear();
        QVERIFY(choice.ids().isEmpty());
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TstClientsSearch)
#include "tst_clients_search.moc"
