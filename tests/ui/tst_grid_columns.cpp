#include "ui/grid_columns.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace kw;

namespace {

// Texts of every width: Polish letters in both cases, digits, punctuation, pairs that
// fonts kern, line breaks, and random runs of them.
QStringList variedTexts() {
    QStringList texts = {QStringLiteral("AVATAR"),           QStringLiteral("Towar"),
                         QStringLiteral("LT-Wa f) r. P.J."), QStringLiteral("Żółć\ngęślą jaźń"),
                         QStringLiteral("1 234,56"),         QStringLiteral("\"Yo\" 'ff' fi fl"),
                         QStringLiteral("Ταχύ ώ"),           QStringLiteral("a\tb")};
    const QString characters = QStringLiteral(
        "aąbcćdeęfghijklłmnńoópqrsśtuvwxyzźżAĄBCĆDEĘFGHIJKLŁMNŃOÓPQRSŚTUVWXYZŹŻ0123456789"
        " .,-/()\"'&:;!?%+*_");
    QRandomGenerator random(7);
    for (int i = 0; i < 3000; ++i) {
        QString text;
        const int length = 1 + random.bounded(40);
        for (int c = 0; c < length; ++c)
            text += characters[random.bounded(characters.size())];
        texts << text;
    }
    return texts;
}

int widestLine(const QFont& font, const QStringList& texts) {
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& text : texts)
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

} // namespace

class TstGridColumns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The data width of a column is its widest text measured whole, although most texts
    // are left unmeasured, in any font.
    void contentWidthIsTheWidestText_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("grid's font") << QString() << 0 << false;
        QTest::newRow("bold 12 pt") << QString() << 12 << true;
        QTest::newRow("serif 9 pt") << QStringLiteral("Serif") << 9 << false;
        QTest::newRow("monospace 11 pt") << QStringLiteral("Monospace") << 11 << false;
    }
    void contentWidthIsTheWidestText() {
        QFETCH(QString, family);
        QFETCH(int, pointSize);
        QFETCH(bool, bold);
        QTableView view;
        QFont font = view.font();
        if (!family.isEmpty())
            font.setFamily(family);
        if (pointSize > 0)
            font.setPointSize(pointSize);
        font.setBold(bold);
        view.setFont(font);
        QStandardItemModel single(1, 1);
        single.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
        view.setModel(&single);
        const int padding = ContentWidth(&view, 0) - QFontMetrics(font).horizontalAdvance('x');

        QStringList texts = variedTexts();
        // Narrowest first: each text is as wide as the widest before it or a little
        // wider, so a text left unmeasured that should not be shows at once.
        std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
            return widestLine(font, {a}) < widestLine(font, {b});
        });
        QStandardItemModel model(int(texts.size()), 1);
        for (int row = 0; row < texts.size(); ++row)
            model.setItem(row, 0, new QStandardItem(texts[row]));
        view.setModel(&model);
        for (int rows = 1; rows <= texts.size(); rows += 97)
            QCOMPARE(ContentWidth(&view, 0, rows), widestLine(font, {texts[rows - 1]}) + padding);
    }
};

QTEST_MAIN(TstGridColumns)
#include "tst_grid_columns.moc"
