#include "catalogues/catalogue_search.h"
#include "catalogues/clients_register.h"
#include "catalogues/goods_register.h"

#include <QTest>

using namespace kw;
namespace C = ClientRegisterColumn;
namespace F = ClientSearchField;

namespace {
QVector<QVariant> client(const QString& name, const QString& nip, const QString& postcode,
                         const QString& city, const QString& address, qint64 id) {
    QVector<QVariant> row(C::Count, QString());
    row[C::Name] = name;
    row[C::Nip] = nip;
    row[C::Postcode] = postcode;
    row[C::City] = city;
    row[C::Address] = address;
    row[C::Id] = id;
    return row;
}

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

QList<qint64> visibleIds(const IncrementalSearch& search, int idColumn = C::Id) {
    QList<qint64> ids;
    for (int v = 0; v < search.visibleCount(); ++v)
        ids.append(search.cell(v, idColumn).toLongLong());
    std::sort(ids.begin(), ids.end());
    return ids;
}

IncrementalSearch clientRegister(bool prefix, bool filter) {
    IncrementalSearch search(ClientRegisterSearchBehaviour());
    search.setPrefixMode(prefix);
    search.setFilterMode(filter);
    search.setRows(clients());
    return search;
}

void type(IncrementalSearch& search, int field, const QString& text,
          SearchKey key = SearchKey::Other) {
    search.setText(field, text);
    search.keyReleased(field, key);
}
} // namespace

class TstClientsSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
        QCOMPARE(MatchesWildcard(FoldForSearch(text), FoldForSearch(pattern)), match);
    }

    void filterByName_data() {
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("two words") << false << "hurt bud" << QList<qint64>{1, 2};
        QTest::newRow("prefix hides inner word") << true << "bud" << QList<qint64>{3};
        QTest::newRow("contains") << false << "bud" << QList<qint64>{1, 2, 3};
        QTest::newRow("polish letters any case") << false << "żółw" << QList<qint64>{4};
        QTest::newRow("polish upper typed") << false << "ŁÓDŹ" << QList<qint64>{};
        QTest::newRow("apostrophe quote semicolon")
            << false << "o'brien \"ćma\";" << QList<qint64>{4};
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
        QTest::newRow("nip with dash") << int(F::Nip) << "526-" << QList<qint64>{1};
        QTest::newRow("nip digits") << int(F::Nip) << "526" << QList<qint64>{1, 2};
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

    void nameAfterNipClearsNipAndFiltersByName() {
        auto search = clientRegister(false, true);
        type(search, F::Nip, QStringLiteral("526-"));
        type(search, F::Name, QStringLiteral("bud"));
        QCOMPARE(search.text(F::Nip), QString());
        QCOMPARE(visibleIds(search), (QList<qint64>{1, 2, 3}));
        type(search, F::Name, QString());
        QCOMPARE(visibleIds(search), (QList<qint64>{1, 2, 3, 4}));
    }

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

    void switchingFilterModeNarrowsByLastSearchAndBack() {
        auto search = clientRegister(true, false);
        type(search, F::Address, QStringLiteral("ul. W"));
        QCOMPARE(search.visibleCount(), 4);
        search.setFilterMode(true);
        QCOMPARE(visibleIds(search), (QList<qint64>{2}));
        search.setFilterMode(false);
        QCOMPARE(search.visibleCount(), 4);
    }

    void reloadClearsFilterButKeepsText() {
        auto search = clientRegister(false, true);
        type(search, F::Name, QStringLiteral("budex"));
        QCOMPARE(search.visibleCount(), 1);
        search.setRows(clients());
        QCOMPARE(search.visibleCount(), 4);
        QCOMPARE(search.text(F::Name), QStringLiteral("budex"));
    }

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
        search.setPrefixMode(true);
        type(search, GoodsSearchField::NrKat, QStringLiteral("12"));
        QCOMPARE(search.cell(search.cursor(), G::Id).toLongLong(), 1);
        search.setFilterMode(true);
        search.setPrefixMode(false);
        type(search, GoodsSearchField::Name, QStringLiteral("ml 0,5"));
        QCOMPARE(visibleIds(search, G::Id), (QList<qint64>{2}));
    }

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

QTEST_GUILESS_MAIN(TstClientsSearch)
#include "tst_clients_search.moc"
