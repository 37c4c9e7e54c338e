// The register's grid model over a search, with a table view attached: a key changes
// the rows by removal and insertion (or one layout change), never by a reset, and the
// view keeps its current row, its columns and shows exactly the search's rows.
#include "catalogues/catalogue_list_window.h"
#include "catalogues/catalogue_search.h"
#include "catalogues/clients_register.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace kw;
namespace C = ClientRegisterColumn;
namespace F = ClientSearchField;

namespace {
// Names that start with their number, so a prefix narrows to one block of rows while
// the words, repeating every few rows, leave rows scattered through the grid.
QVector<QVector<QVariant>> clients() {
    const QStringList words = {QStringLiteral("Hurtownia"), QStringLiteral("Budowlana"),
                               QStringLiteral("Żółw"), QStringLiteral("Ćma"),
                               QStringLiteral("Zakład")};
    QVector<QVector<QVariant>> rows;
    for (int n = 0; n < 300; ++n) {
        QVector<QVariant> row(C::Count, QString());
        row[C::Name] = QStringLiteral("%1 %2 %3")
                           .arg(n, 3, 10, QLatin1Char('0'))
                           .arg(words[n % words.size()], words[(n / 7) % words.size()]);
        row[C::Nip] = QString::number(5260000000LL + n);
        row[C::Id] = qint64(n + 1);
        rows.append(row);
    }
    return rows;
}

QVector<CatalogueColumn> columns() {
    QVector<CatalogueColumn> list(C::Count);
    list[C::Name].header = QStringLiteral("Nazwa firmy");
    list[C::Nip].header = QStringLiteral("Nip firmy");
    return list;
}

qint64 idAt(const QAbstractItemModel& model, int row) {
    return row < 0 ? -1 : model.index(row, C::Id).data().toLongLong();
}
} // namespace

class TstCatalogueGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typingChangesRowsWithoutReset_data() {
        QTest::addColumn<bool>("prefix");
        QTest::addColumn<QStringList>("keys");
        const QStringList grow = {"h", "hu", "hur", "hurt", "hurt ", "hurt b", "hurt bu"};
        QStringList growAndShrink = grow;
        for (qsizetype k = grow.size() - 2; k >= 0; --k)
            growAndShrink.append(grow[k]);
        growAndShrink << QString() << QStringLiteral("ż") << QStringLiteral("żó") << QString();
        QTest::newRow("contains: scattered rows") << false << growAndShrink;
        QTest::newRow("prefix: blocks of rows")
            << true
            << QStringList{"1", "12", "123", "12", "1", QString(), "2", "29", "2", QString()};
    }
    void typingChangesRowsWithoutReset() {
        QFETCH(bool, prefix);
        QFETCH(QStringList, keys);
        IncrementalSearch search(ClientRegisterSearchBehaviour());
        search.setPrefixMode(prefix);
        search.setFilterMode(true);
        CatalogueGridModel model(&search, columns(), nullptr);
        QTableView view;
        view.setModel(&model);
        for (int c = C::Postcode; c < C::Count; ++c)
            view.setColumnHidden(c, c != C::Id);
        view.setColumnWidth(C::Nip, 123);
        view.resize(600, 400);
        view.show();
        search.setRows(clients());
        search.enterField(F::Name);
        model.refresh();

        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
        for (const QString& text : keys) {
            // The view's current row in the middle, as a click would put it.
            const int middle = model.rowCount() / 2;
            view.setCurrentIndex(model.index(middle, C::Name));
            search.setCursor(middle);
            const qint64 current = idAt(model, middle);

            search.setText(F::Name, text);
            search.keyReleased(F::Name, SearchKey::Other);
            model.refresh();
            QCoreApplication::processEvents();

            QCOMPARE(model.rowCount(), search.visibleCount());
            QCOMPARE(view.verticalHeader()->count(), search.visibleCount());
            bool stillShown = false;
            for (int row = 0; row < search.visibleCount(); ++row) {
                QCOMPARE(model.index(row, C::Name).data().toString(),
                         search.cellText(row, C::Name));
                stillShown = stillShown || idAt(model, row) == current;
            }
            // The view's current row and the search's cursor stay on the row typed from.
            if (stillShown) {
                QCOMPARE(idAt(model, view.currentIndex().row()), current);
                QCOMPARE(idAt(model, search.cursor()), current);
            }
            QVERIFY(view.isColumnHidden(C::Postcode));
            QVERIFY(!view.isColumnHidden(C::Id));
            QCOMPARE(view.columnWidth(C::Nip), 123);
        }
        QVERIFY(resets.isEmpty());
        // Both ways of changing the rows were taken: runs of rows, and one layout change
        // for rows scattered through the grid.
        QVERIFY(prefix ? !removals.isEmpty() : !layouts.isEmpty());
    }

    void loadingAndSortingReset() {
        IncrementalSearch search(ClientRegisterSearchBehaviour());
        CatalogueGridModel model(&search, columns(), nullptr);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        search.setRows(clients());
        model.refresh();
        QVERIFY(!resets.isEmpty());
        resets.clear();
        search.sortBy(C::Nip, Qt::DescendingOrder);
        model.refresh();
        QVERIFY(!resets.isEmpty());
        QCOMPARE(model.index(0, C::Nip).data().toString(), search.cellText(0, C::Nip));
    }
};

QTEST_MAIN(TstCatalogueGrid)
#include "tst_catalogue_grid.moc"
