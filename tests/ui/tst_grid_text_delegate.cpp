/*
 * The test builds two table views that differ only in their item delegate and compares their
 * screenshots for each data row. The rows cover left, right and centred alignment, a foreground
 * and a background brush, a selected row, text too long for its column, two lines and empty text.
 * cellModel gives both views the same cells, and painted forces a paint before each grab. The
 * comparison runs twice, because the delegate's first paint differs in what it does from its later
 * ones.
 */
#include "ui/grid_text_delegate.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace kw;

// The delegate draws a grid's text cells exactly as the style draws them: a grid painted
// with it and one painted by the style give the same pixels, whatever the cell holds.
class TstGridTextDelegate : public QObject {
    Q_OBJECT
private:
    // Builds a 3-by-2 model owned by the view, so it goes away with it. Column 0 holds the text
    // under test in every row and column 1 a different text per row, and all six items share the
    // alignment and brushes; rows passing an empty QVariant get no brush, so the palette colours
    // apply.
    static QStandardItemModel* cellModel(const QString& text, Qt::Alignment alignment,
                                         const QVariant& background, const QVariant& foreground,
                                         QObject* parent) {
        auto* model = new QStandardItemModel(3, 2, parent);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 2; ++column) {
                auto* item =
                    new QStandardItem(column == 0 ? text : QStringLiteral("Łódź %1").arg(row));
                item->setTextAlignment(alignment);
                item->setData(background, Qt::BackgroundRole);
                item->setData(foreground, Qt::ForegroundRole);
                model->setItem(row, column, item);
            }
        }
        return model;
    }

    // repaint() paints the viewport at once instead of scheduling it, so the grab sees the current
    // cells; grab() takes the whole widget, headers and frame included.
    static QImage painted(QTableView& view) {
        view.viewport()->repaint();
        return view.grab().toImage();
    }

private Q_SLOTS:
    void drawsAsTheStyle_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QVariant>("background");
        QTest::addColumn<QVariant>("foreground");
        QTest::addColumn<bool>("selected");
        // Alignment goes through the data table as an int and is turned back into Qt::Alignment
        // when the model is built.
        const int left = Qt::AlignLeft | Qt::AlignVCenter;
        const int right = Qt::AlignRight | Qt::AlignVCenter;
        QTest::newRow("plain, left")
            << QStringLiteral("Żółw sp. z o.o.") << left << QVariant() << QVariant() << false;
        QTest::newRow("amount, right")
            << QStringLiteral("1 234,56") << right << QVariant() << QVariant() << false;
        QTest::newRow("centred link colour")
            << QStringLiteral("Pokaż") << int(Qt::AlignCenter) << QVariant()
            << QVariant(QBrush(QColor(0, 0, 255))) << false;
        QTest::newRow("tinted sort column")
            << QStringLiteral("5261040828") << left << QVariant(QBrush(QColor(255, 255, 128)))
            << QVariant() << false;
        QTest::newRow("selected row")
            << QStringLiteral("Ćma i syn") << left << QVariant() << QVariant() << true;
        QTest::newRow("too long: elided")
            << QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe „Źdźbło” spółka jawna") << left
            << QVariant() << QVariant() << false;
        QTest::newRow("two lines") << QStringLiteral("ul. Polna 1\n90-001 Łódź") << left
                                   << QVariant() << QVariant() << false;
        QTest::newRow("empty") << QString() << left << QVariant() << QVariant() << false;
    }
    void drawsAsTheStyle() {
        QFETCH(QString, text);
        QFETCH(int, alignment);
        QFETCH(QVariant, background);
        QFETCH(QVariant, foreground);
        QFETCH(bool, selected);
        QTableView styled;
        QTableView kept;
        // Both views get identical settings, so the delegate is the only difference between the
        // two images; with row selection, selecting row 1 highlights both of its cells.
        for (QTableView* view : {&styled, &kept}) {
            view->setModel(cellModel(text, Qt::Alignment(alignment), background, foreground, view));
            view->setSelectionBehavior(QAbstractItemView::SelectRows);
            view->verticalHeader()->hide();
            // At 150 pixels column 0 is narrower than the long company name, so that row tests
            // elision.
            view->setColumnWidth(0, 150);
            view->resize(400, 200);
            view->show();
            if (selected)
                view->selectRow(1);
        }
        kept.setItemDelegate(new GridTextDelegate(&kept));
        QVERIFY(QTest::qWaitForWindowExposed(&kept));
        // Twice: the first paint lays the texts out, the second draws the kept ones.
        for (int pass = 0; pass < 2; ++pass)
            QCOMPARE(painted(kept), painted(styled));
    }
};

QTEST_MAIN(TstGridTextDelegate)
#include "tst_grid_text_delegate.moc"
