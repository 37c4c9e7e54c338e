#include "ui/grid_columns.h"

#include "core/window_geometry.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <QTextDocumentFragment>
#include <algorithm>
#include <array>
#include <limits>
#include <map>

namespace kw {

namespace {

// Room around a cell's text: the style's focus frame and text margins on both sides.
int cellPadding(const QWidget* view) {
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 4;
}

QFont roleFont(const QVariant& value, const QFont& base) {
    if (value.canConvert<QFont>())
        return qvariant_cast<QFont>(value).resolve(base);
    return base;
}

// The text a cell shows: HTML and link cells by their visible text.
QString shownText(const QVariant& value) {
    QString text = value.toString();
    if (text.contains(QLatin1Char('<')) && text.contains(QLatin1Char('>')))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    return text;
}

// The widest of `parts` in `font`.
int widestPart(const QFont& font, const QStringList& parts) {
    int widest = 0;
    const QFontMetrics metrics(font);
    for (const QString& part : parts)
        widest = std::max(widest, metrics.horizontalAdvance(part));
    return widest;
}

int textWidth(const QFont& font, const QString& text) {
    return widestPart(font, text.split(QLatin1Char('\n')));
}

bool wrapsHeaders(const QHeaderView* header) {
    return header->defaultAlignment().testFlag(Qt::AlignmentFlag(Qt::TextWordWrap));
}

// The font a header section is drawn in: the model's, and bold where the header
// highlights the sections of the selected rows (every section of a row-selecting grid).
QFont headerFont(const QTableView* view, int column) {
    const QHeaderView* header = view->horizontalHeader();
    QFont font =
        roleFont(view->model()->headerData(column, Qt::Horizontal, Qt::FontRole), header->font());
    if (header->highlightSections())
        font.setBold(true);
    return font;
}

} // namespace

int HeaderWidth(const QTableView* view, int column) {
    const QAbstractItemModel* model = view->model();
    const QHeaderView* header = view->horizontalHeader();
    if (!model)
        return 0;
    const QFont font = headerFont(view, column);
    const QString text = shownText(model->headerData(column, Qt::Horizontal, Qt::DisplayRole));
    // A header that may wrap needs only its longest word on a line.
    const int textPart =
        wrapsHeaders(header)
            ? widestPart(font,
                         text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            : textWidth(font, text);
    const QStyle* style = header->style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int width = textPart + 2 * margin + cellPadding(view) / 2;
    if (header->isSortIndicatorShown() && header->sortIndicatorSection() == column)
        width += style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + margin;
    return width;
}

namespace {

// The shaped widths of texts measured before, by font (with the size it has on the
// screen), kept while the program runs: a header click measures rows of the same
// register again, and dates and amounts repeat. Read and written by the GUI thread only;
// emptied when it grows large.
using KnownWidths = QHash<QString, int>;
KnownWidths& knownWidths(const QFont& font, const QFontMetricsF& metrics) {
    static std::map<QString, KnownWidths> byFont; // its elements never move
    constexpr qsizetype kMostTexts = 200000;
    const QString key = font.key() + QLatin1Char('/') + QString::number(metrics.height()) +
                        QLatin1Char('/') + QString::number(metrics.averageCharWidth());
    KnownWidths& widths = byFont[key];
    if (widths.size() > kMostTexts)
        widths.clear();
    return widths;
}

// Texts in one font, measured for the widest of many. Shaping a text is slow; the sum of
// its characters' advances, with room for kerning and rounding, bounds its width from
// above at the cost of an addition per character (each character's advance is looked up
// once).
class FontTexts {
public:
    explicit FontTexts(const QFont& font)
        : font_(font)
        , metrics_(font)
        , characters_(font)
        , known_(&knownWidths(font, characters_)) {
        advances_.fill(-1);
    }

    const QFont& font() const { return font_; }

    // The width of the text's widest line, shaped.
    int width(const QString& text) const {
        if (const auto known = known_->constFind(text); known != known_->constEnd())
            return *known;
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics_.horizontalAdvance(line));
        known_->insert(text, widest);
        return widest;
    }

    // No less than width(text).
    qreal upperBound(const QString& text) {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\n')
                continue;
            // Tabs and other control characters, and scripts that join or combine,
            // are measured whole.
            if (u < 0x20 || u >= kKeptCharacters)
                return std::numeric_limits<qreal>::max();
            qreal& advance = advances_[u];
            if (advance < 0)
                advance = characters_.horizontalAdvance(c);
            sum += advance;
        }
        // Kerning may widen a pair a little; the measured width is rounded.
        return sum + 1 + 0.25 * text.size();
    }

private:
    // Characters of Latin script with the Polish letters: their advances are kept.
    static constexpr char16_t kKeptCharacters = 0x180;

    QFont font_;
    QFontMetrics metrics_;
    QFontMetricsF characters_;
    std::array<qreal, kKeptCharacters> advances_;
    KnownWidths* known_;
};

} // namespace

int ContentWidth(const QTableView* view, int column, int rowLimit) {
    const QAbstractItemModel* model = view->model();
    if (!model)
        return 0;
    const int rows = std::min(model->rowCount(), rowLimit);
    // Cells of one grid use a font or two: each font's metrics are made once.
    std::vector<FontTexts> fonts{FontTexts(view->font())};
    struct Candidate {
        qreal bound;
        size_t font;
        QString text;
    };
    std::vector<Candidate> candidates;
    candidates.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, column);
        QString text = shownText(index.data(Qt::DisplayRole));
        if (text.isEmpty())
            continue;
        size_t font = 0;
        const QVariant fontValue = index.data(Qt::FontRole);
        if (fontValue.isValid()) {
            const QFont cellFont = roleFont(fontValue, view->font());
            while (font < fonts.size() && !(fonts[font].font() == cellFont))
                ++font;
            if (font == fonts.size())
                fonts.emplace_back(cellFont);
        }
        candidates.push_back({fonts[font].upperBound(text), font, std::move(text)});
    }
    // The texts that could be the widest, widest bound first: shaping stops at the first
    // text that cannot be wider than one already measured.
    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.bound > b.bound; });
    int widest = 0;
    QSet<std::pair<size_t, QString>> measured; // each text of a font once
    for (size_t i = 0; i < candidates.size() && candidates[i].bound > widest; ++i) {
        const Candidate& candidate = candidates[i];
        const auto key = std::make_pair(candidate.font, candidate.text);
        if (measured.contains(key))
            continue;
        measured.insert(key);
        widest = std::max(widest, fonts[candidate.font].width(candidate.text));
    }
    return widest > 0 ? widest + cellPadding(view) : 0;
}

int NeededColumnWidth(const QTableView* view, int column) {
    return std::max(HeaderWidth(view, column), ContentWidth(view, column));
}

void WidenWindowToShowColumns(QTableView* view) {
    int needed = 2 * view->frameWidth();
    for (int column = 0; column < view->horizontalHeader()->count(); ++column) {
        if (!view->isColumnHidden(column))
            needed += view->columnWidth(column);
    }
    if (view->verticalHeader()->isVisible())
        needed += view->verticalHeader()->width();
    needed += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    const int missing = needed - view->width();
    QWidget* window = view->window();
    const QScreen* screen = window->screen();
    if (missing <= 0 || !screen)
        return;
    QRect wanted = window->geometry();
    wanted.setWidth(wanted.width() + missing);
    window->setGeometry(FitRectInside(wanted, screen->availableGeometry()));
}

GridColumnFitter::GridColumnFitter(QTableView* view)
    : QObject(view)
    , view_(view)
    , header_(view->horizontalHeader()) {
    QHeaderView* header = view->horizontalHeader();
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        if (dragging_ && !fitting_)
            userSized_.insert(column);
    });
    // The arrow and the bold header of the sort column change the headers alone: their
    // data is measured again only when the rows change.
    connect(header, &QHeaderView::sortIndicatorChanged, this, &GridColumnFitter::fitHeaders);
    if (QAbstractItemModel* model = view->model()) {
        connect(model, &QAbstractItemModel::modelReset, this, &GridColumnFitter::fitColumns);
        const auto rowsChanged = [this] {
            if (fitOnRowChanges_)
                fitColumns();
        };
        connect(model, &QAbstractItemModel::layoutChanged, this, rowsChanged);
        connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
        connect(model, &QAbstractItemModel::headerDataChanged, this, &GridColumnFitter::fitHeaders);
    }
}

void GridColumnFitter::setWrapHeaders(bool wrap) {
    QHeaderView* header = view_->horizontalHeader();
    Qt::Alignment alignment = header->defaultAlignment();
    alignment.setFlag(Qt::AlignmentFlag(Qt::TextWordWrap), wrap);
    header->setDefaultAlignment(alignment);
    // Room for two lines of bold text.
    QFont bold = header->font();
    bold.setBold(true);
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    header->setMinimumHeight(wrap ? 2 * QFontMetrics(bold).height() + 2 * margin : 0);
    fitColumns();
}

void GridColumnFitter::fitColumns() {
    fit(NeededColumnWidth);
}

void GridColumnFitter::fitHeaders() {
    fit(HeaderWidth);
}

void GridColumnFitter::fit(int (*needed)(const QTableView*, int)) {
    // A grid being destroyed loses its header before its own model says it is empty.
    if (!header_ || fitting_)
        return;
    const QAbstractItemModel* model = view_->model();
    if (!model)
        return;
    fitting_ = true;
    bool changed = false;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (view_->isColumnHidden(column) || left_.contains(column) || userSized_.contains(column))
            continue;
        const int width = needed(view_, column);
        if (width > view_->columnWidth(column)) {
            view_->setColumnWidth(column, width);
            changed = true;
        }
    }
    fitting_ = false;
    if (changed)
        Q_EMIT columnsFitted();
}

bool GridColumnFitter::eventFilter(QObject* watched, QEvent* event) {
    // Widths changed between a press and a release on the header are the user's drags.
    if (event->type() == QEvent::MouseButtonPress)
        dragging_ = true;
    else if (event->type() == QEvent::MouseButtonRelease)
        dragging_ = false;
    return QObject::eventFilter(watched, event);
}

} // namespace kw
