#include "printing/report/report.h"

#include "printing/report/text_document.h"

#include <algorithm>
#include <limits>
#include <set>
#include <utility>

namespace kw::report {

namespace {

constexpr double kEpsilonMm = 0.01;

// The row being laid out: its record and its index from 0.
struct RowContext {
    const RowRecord* record = nullptr;
    int index = -1;
};

// Where an object ends up inside its band.
struct ObjectPlacement {
    const ReportObject* object = nullptr;
    bool visible = false;
    double height = 0; // 0 when hidden
    double shift = 0;
    RichText text;
    bool deferred = false; // the text waits for the page count
    QrMatrix qr;           // a QR code object's modules; null when there is nothing to draw
};

bool isAbove(const ReportObject& a, const ReportObject& b) {
    const QRectF& ra = a.rectMm;
    const QRectF& rb = b.rectMm;
    const bool overlapsHorizontally =
        ra.left() < rb.right() - kEpsilonMm && rb.left() < ra.right() - kEpsilonMm;
    return overlapsHorizontally && ra.bottom() <= rb.top() + kEpsilonMm && &a != &b;
}

// A picture without an image and a QR code without data are left off the page.
bool nothingToDraw(const ObjectPlacement& p) {
    switch (p.object->kind) {
    case ObjectKind::Picture:
        return p.object->picture.isNull();
    case ObjectKind::QrCode:
        return p.qr.isNull();
    default:
        return false;
    }
}

bool mentionsPageCount(const ReportObject& object) {
    return !object.literal &&
           object.text.contains(QLatin1String("TotalPages#"), Qt::CaseInsensitive);
}

} // namespace

namespace detail {

// Lays a template out on pages: the report title, the page header on every page,
// the master data band once per row, the footer after the rows, the summary at the
// end and the page footer at the bottom of every page.
class LayoutEngine {
public:
    LayoutEngine(const ReportTemplate& tmpl, const QHash<QString, QString>& variables,
                 const RowRecords& rows)
        : tmpl_(tmpl)
        , variables_(variables)
        , rows_(rows) {}

    LaidOutReport run() {
        while (!step(std::numeric_limits<int>::max())) {
        }
        return std::move(result_);
    }

    // Lays out at most `rowBudget` more rows (the bands before the rows with the first
    // step, those after them with the last); true when the report is complete.
    bool step(int rowBudget) {
        if (!started_) {
            started_ = true;
            result_.page = tmpl_.page;
            footerReserve_ = pageFooterHeight();
            checkPageFrame();
            startPage(false);
            placeBands(BandKind::ReportTitle, nullptr);
            placeBands(BandKind::PageHeader, nullptr);
            contentOnPage_ = false;
            dataBands_ = visibleBands(BandKind::MasterData);
        }
        // Without a data band the rows print nothing.
        if (dataBands_.empty())
            nextRow_ = static_cast<int>(rows_.size());
        for (; rowBudget > 0 && nextRow_ < rows_.size(); --rowBudget, ++nextRow_) {
            const RowContext row{&rows_.at(nextRow_), nextRow_};
            for (const Band* band : dataBands_)
                placeBand(*band, &row);
        }
        if (nextRow_ < rows_.size() || moreRowsComing_) {
            resolveDeferredTexts();
            return false;
        }
        if (!finished_) {
            finished_ = true;
            placeBands(BandKind::Footer, nullptr);
            placeBands(BandKind::Summary, nullptr);
            finishPage();
            resolveDeferredTexts();
        }
        return true;
    }

    // While more rows are coming the report is not finished even when every row
    // handed in so far is laid out.
    void setMoreRowsComing(bool more) { moreRowsComing_ = more; }
    // Complete pages are kept packed (see Page).
    void setPackPages(bool pack) { packPages_ = pack; }

    bool finished() const { return finished_; }
    int rowsDone() const { return nextRow_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Pages that will not change any more, except for their page count.
    int completePages() const { return finished_ ? result_.pageCount() : result_.pageCount() - 1; }
    const LaidOutReport& result() const { return result_; }
    LaidOutReport take() { return std::move(result_); }

private:
    struct RenderedBand {
        std::vector<PageItem> items;
        std::vector<const ReportObject*> deferred; // objects waiting for the page count
        double height = 0;
    };
    struct DeferredText {
        int page;
        size_t item;
        const ReportObject* object;
        int row;
    };

    QString resolve(const QString& name, int page, int totalPages, const RowContext* row) const {
        const QString key = name.toCaseFolded();
        if (key == QLatin1String("line#"))
            return row ? QString::number(row->index + 1) : QString();
        if (key == QLatin1String("page#"))
            return QString::number(page);
        if (key == QLatin1String("totalpages#")) {
            if (totalPages > 0)
                return QString::number(totalPages);
            // Measured with two digits; shown as an ellipsis while pages are still coming.
            return totalPages == 0 ? QStringLiteral("…") : QStringLiteral("99");
        }
        const auto variable = variables_.constFind(key);
        if (variable != variables_.constEnd())
            return *variable;
        if (row)
            return row->record->value(name);
        return {};
    }

    RichText objectText(const ReportObject& object, int page, int totalPages,
                        const RowContext* row) const {
        if (object.literal)
            return literalRichText(object.text, object.align);
        return buildRichText(object.text, object.markup, object.align, [&](const QString& name) {
            return resolve(name, page, totalPages, row);
        });
    }

    std::vector<ObjectPlacement> measure(const Band& band, int page, const RowContext* row) const {
        std::vector<ObjectPlacement> placements;
        placements.reserve(band.objects.size());
        for (const ReportObject& object : band.objects) {
            ObjectPlacement p;
            p.object = &object;
            p.visible = object.visible;
            p.height =
                object.visible ? object.heightOverrideMm.value_or(object.rectMm.height()) : 0.0;
            if (object.visible && object.kind == ObjectKind::Text) {
                p.text = objectText(object, page, -1, row);
                p.deferred = mentionsPageCount(object);
                if (object.canGrow && !p.text.plainText().isEmpty()) {
                    p.height = std::max(
                        p.height, detail::textHeightMm(p.text, object.font, object.rectMm.width()));
                }
            }
            if (object.visible && object.kind == ObjectKind::QrCode) {
                p.text = objectText(object, page, -1, row);
                p.qr = encodeQr(p.text.plainText().toUtf8()).value_or(QrMatrix());
            }
            placements.push_back(std::move(p));
        }
        return placements;
    }

    // Moves each object by the growth (or, for hidden objects, the shrinking) of the
    // objects directly above it, so that grown text pushes the rest down and hidden
    // objects give way.
    static void shiftObjects(std::vector<ObjectPlacement>& placements) {
        std::vector<size_t> order(placements.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return placements[a].object->rectMm.top() < placements[b].object->rectMm.top();
        });
        for (size_t bi : order) {
            const ReportObject& b = *placements[bi].object;
            std::vector<size_t> above;
            for (size_t ai = 0; ai < placements.size(); ++ai)
                if (isAbove(*placements[ai].object, b))
                    above.push_back(ai);
            bool anyDirect = false;
            double shift = 0;
            for (size_t ai : above) {
                const ReportObject& a = *placements[ai].object;
                const bool direct = std::none_of(above.begin(), above.end(), [&](size_t ci) {
                    return isAbove(a, *placements[ci].object);
                });
                if (!direct)
                    continue;
                const double growth =
                    placements[ai].shift + placements[ai].height - a.rectMm.height();
                shift = anyDirect ? std::max(shift, growth) : growth;
                anyDirect = true;
            }
            placements[bi].shift = shift;
        }
    }

    static PageItem makeItem(const Band& band, const ObjectPlacement& p) {
        const ReportObject& object = *p.object;
        PageItem item;
        item.kind = object.kind;
        item.objectName = object.name;
        item.band = band.kind;
        item.rectMm = QRectF(object.rectMm.left(), object.rectMm.top() + p.shift,
                             object.rectMm.width(), p.height);
        item.font = object.font;
        item.color = object.color;
        item.frame = object.frame;
        item.text = p.text;
        item.picture = object.picture;
        item.fit = object.fit;
        item.lineMm = QLineF(item.rectMm.topLeft(), item.rectMm.bottomRight());
        item.lineWidthMm = object.lineWidthMm;
        item.qr = p.qr;
        return item;
    }

    RenderedBand render(const Band& band, int page, const RowContext* row) const {
        std::vector<ObjectPlacement> placements = measure(band, page, row);
        shiftObjects(placements);
        RenderedBand rendered;
        rendered.height = band.heightMm;
        for (const ObjectPlacement& p : placements) {
            if (!p.visible || nothingToDraw(p))
                continue;
            rendered.items.push_back(makeItem(band, p));
            rendered.deferred.push_back(p.deferred ? p.object : nullptr);
            if (band.canGrow)
                rendered.height = std::max(rendered.height, rendered.items.back().rectMm.bottom());
        }
        return rendered;
    }

    std::vector<const Band*> visibleBands(BandKind kind) const {
        std::vector<const Band*> bands;
        for (const Band& band : tmpl_.bands)
            if (band.kind == kind && band.visible)
                bands.push_back(&band);
        return bands;
    }

    double pageFooterHeight() const { return bandsHeight(BandKind::PageFooter); }

    double bandsHeight(BandKind kind) const {
        double height = 0;
        for (const Band* band : visibleBands(kind))
            height += render(*band, 1, nullptr).height;
        return height;
    }

    static QString mm(double value) { return QString::number(value, 'f', 1); }

    // The page header and footer must leave room for the rest; when they do not, every
    // band goes on a page of its own, and the template is reported.
    void checkPageFrame() {
        headerHeight_ = bandsHeight(BandKind::PageHeader);
        const double frame = headerHeight_ + footerReserve_;
        if (frame >= tmpl_.page.printableHeightMm() - kEpsilonMm)
            result_.problems << QStringLiteral("Szablon nie mieści się na stronie: nagłówek i "
                                               "stopka strony mają razem %1 mm, a strona bez "
                                               "marginesów %2 mm.")
                                    .arg(mm(frame), mm(tmpl_.page.printableHeightMm()));
    }

    // A band taller than an empty page (below its header) is cut off at the page's edge.
    void checkBandFits(const Band& band, double height) {
        const double room = contentLimit() - contentTop() - headerHeight_;
        if (height <= room + kEpsilonMm || reportedBands_.count(&band))
            return;
        reportedBands_.insert(&band);
        const QString name = band.name.isEmpty() ? bandKindName(band.kind) : band.name;
        result_.problems << QStringLiteral("Szablon nie mieści się na stronie: pasmo \"%1\" ma "
                                           "%2 mm, a na stronie jest miejsca na %3 mm.")
                                .arg(name, mm(height), mm(std::max(0.0, room)));
    }

    int pageNumber() const { return static_cast<int>(result_.pages.size()); }
    double contentTop() const { return tmpl_.page.topMm; }
    double contentLimit() const {
        return tmpl_.page.heightMm - tmpl_.page.bottomMm - footerReserve_;
    }

    // The page header is placed without a page break of its own: a header that does
    // not fit is cut off rather than starting page after page.
    void startPage(bool withHeader) {
        result_.pages.emplace_back();
        y_ = contentTop();
        contentOnPage_ = false;
        if (withHeader)
            placeBands(BandKind::PageHeader, nullptr);
        contentOnPage_ = false;
    }

    void finishPage() {
        double y = tmpl_.page.heightMm - tmpl_.page.bottomMm - footerReserve_;
        for (const Band* band : visibleBands(BandKind::PageFooter)) {
            RenderedBand rendered = render(*band, pageNumber(), nullptr);
            append(rendered, y, nullptr);
            y += rendered.height;
        }
    }

    void append(RenderedBand& rendered, double y, const RowContext* row) {
        Page& page = result_.pages.back();
        for (size_t i = 0; i < rendered.items.size(); ++i) {
            PageItem& item = rendered.items[i];
            item.rectMm.translate(tmpl_.page.leftMm, y);
            item.lineMm.translate(tmpl_.page.leftMm, y);
            if (rendered.deferred[i])
                deferred_.push_back(
                    {pageNumber(), page.items.size(), rendered.deferred[i], row ? row->index : -1});
            page.items.push_back(std::move(item));
        }
    }

    double roomLeft() const { return contentLimit() - y_; }
    double roomOnEmptyPage() const { return contentLimit() - contentTop() - headerHeight_; }

    void placeRendered(RenderedBand& rendered, const RowContext* row) {
        append(rendered, y_, row);
        y_ += rendered.height;
        contentOnPage_ = true;
    }

    void breakPage() {
        finishPage();
        if (packPages_)
            result_.packPage(pageNumber() - 1);
        startPage(true);
    }

    // A band that fits on the rest of the page goes there; one that fits on an empty
    // page starts a new one; a taller one fills the rest of the page and continues on
    // the next pages, its texts cut between lines, so that nothing is lost or printed
    // over the page footer.
    void placeBand(const Band& band, const RowContext* row) {
        RenderedBand rendered = render(band, pageNumber(), row);
        // A page header never breaks the page: the new page would start with the same
        // headers and break again without end.
        if (band.kind == BandKind::PageHeader) {
            placeRendered(rendered, row);
            return;
        }
        checkBandFits(band, band.heightMm);
        if (rendered.height > roomLeft() + kEpsilonMm && contentOnPage_ &&
            rendered.height <= roomOnEmptyPage() + kEpsilonMm) {
            breakPage();
            rendered = render(band, pageNumber(), row);
        }
        while (rendered.height > roomLeft() + kEpsilonMm) {
            const double before = rendered.height;
            RenderedBand rest = splitBand(rendered, std::max(0.0, roomLeft()));
            if (rendered.items.empty() && contentOnPage_) {
                breakPage();
                rendered = std::move(rest);
                continue;
            }
            if (rendered.items.empty() && rest.height >= before - kEpsilonMm) {
                // Nothing of it fits even on an empty page (a picture or a line of text
                // taller than the page): it is placed whole and cut at the page's edge.
                rendered = std::move(rest);
                break;
            }
            placeRendered(rendered, row);
            breakPage();
            rendered = std::move(rest);
        }
        placeRendered(rendered, row);
    }

    // Cuts `rendered` at `room` from its top: what lies above stays, what lies below is
    // returned, moved up to the top of the returned band. A text across the cut keeps
    // the lines that fit and hands the rest on; a line across it is cut in two; a
    // picture across it moves on whole. Everything below a cut text moves down by as
    // much as that text's rest needs more than its old place.
    RenderedBand splitBand(RenderedBand& rendered, double room) const {
        RenderedBand head;
        RenderedBand tail;
        std::vector<size_t> movedWhole; // indexes into tail.items, shifted at the end
        double extra = 0;
        for (size_t i = 0; i < rendered.items.size(); ++i) {
            PageItem& item = rendered.items[i];
            const QRectF r = item.rectMm;
            if (r.bottom() <= room + kEpsilonMm) {
                head.items.push_back(std::move(item));
                head.deferred.push_back(rendered.deferred[i]);
                continue;
            }
            if (r.top() >= room - kEpsilonMm) {
                movedWhole.push_back(tail.items.size());
                tail.items.push_back(std::move(item));
                tail.deferred.push_back(rendered.deferred[i]);
                continue;
            }
            PageItem rest = item;
            rest.rectMm.moveTop(0);
            rest.lineMm.translate(0, -room);
            if (item.kind == ObjectKind::Text) {
                const detail::TextCut cut =
                    detail::cutText(item.text, item.font, r.width(), room - r.top());
                rest.rectMm.setHeight(r.bottom() - room);
                if (cut.complete) {
                    // Only the box runs on: its frame continues, its text stays here.
                    rest.text = RichText{};
                } else {
                    if (cut.headHeightMm > 0) {
                        auto [before, after] = splitRichText(item.text, cut.rest);
                        rest.text = std::move(after);
                        item.text = std::move(before);
                    }
                    const double need = detail::textHeightMm(rest.text, rest.font, r.width());
                    rest.rectMm.setHeight(std::max(need, r.bottom() - room));
                    extra = std::max(extra, rest.rectMm.height() - (r.bottom() - room));
                }
                if (cut.headHeightMm > 0) {
                    item.rectMm.setHeight(room - r.top());
                    head.items.push_back(std::move(item));
                    head.deferred.push_back(nullptr);
                }
            } else if (item.kind == ObjectKind::Line) {
                const QLineF& l = item.lineMm;
                const double t = (room - l.y1()) / (l.y2() - l.y1());
                const QPointF at = l.pointAt(t);
                item.lineMm.setP2(at);
                item.rectMm.setBottom(room);
                head.items.push_back(std::move(item));
                head.deferred.push_back(nullptr);
                rest.lineMm.setP1(QPointF(at.x(), 0));
                rest.rectMm.setHeight(r.bottom() - room);
            } else {
                extra = std::max(extra, room - r.top());
            }
            tail.items.push_back(std::move(rest));
            tail.deferred.push_back(nullptr);
        }
        for (size_t i : movedWhole) {
            tail.items[i].rectMm.translate(0, extra - room);
            tail.items[i].lineMm.translate(0, extra - room);
        }
        head.height = room;
        tail.height = std::max(0.0, rendered.height - room) + extra;
        rendered = std::move(head);
        return tail;
    }

    void placeBands(BandKind kind, const RowContext* row) {
        for (const Band* band : visibleBands(kind))
            placeBand(*band, row);
    }

    // Texts that wait for the page count: with the count when the report is complete,
    // with an ellipsis for those laid out since the last step while it is not.
    void resolveDeferredTexts() {
        const int total = finished_ ? result_.pageCount() : 0;
        for (size_t i = finished_ ? 0 : shownDeferred_; i < deferred_.size(); ++i) {
            const DeferredText& d = deferred_[i];
            RowContext row;
            if (d.row >= 0)
                row = RowContext{&rows_.at(d.row), d.row};
            result_.setItemText(d.page - 1, d.item,
                                objectText(*d.object, d.page, total, d.row >= 0 ? &row : nullptr));
        }
        shownDeferred_ = deferred_.size();
    }

    const ReportTemplate& tmpl_;
    const QHash<QString, QString>& variables_;
    const RowRecords& rows_;
    LaidOutReport result_;
    std::vector<DeferredText> deferred_;
    double footerReserve_ = 0;
    double headerHeight_ = 0;
    std::set<const Band*> reportedBands_;
    double y_ = 0;
    bool contentOnPage_ = false;
    bool started_ = false;
    bool finished_ = false;
    bool moreRowsComing_ = false;
    bool packPages_ = false;
    int nextRow_ = 0;
    size_t shownDeferred_ = 0;
    std::vector<const Band*> dataBands_;
};

} // namespace detail

Report::Report(ReportTemplate tmpl)
    : tmpl_(std::move(tmpl)) {}

void Report::setVariable(const QString& name, const QString& value) {
    variables_.insert(name.toCaseFolded(), value);
}

QString Report::variable(const QString& name) const {
    return variables_.value(name.toCaseFolded());
}

bool Report::hasVariable(const QString& name) const {
    return variables_.contains(name.toCaseFolded());
}

void Report::clearVariables() {
    variables_.clear();
}

void Report::setRows(RowRecords records) {
    rows_ = std::move(records);
}

void Report::addRow(RowRecord record) {
    rows_.append(std::move(record));
}

bool Report::hasObject(const QString& name) const {
    return tmpl_.findObject(name) || tmpl_.findBand(name);
}

bool Report::setObjectText(const QString& name, const QString& text) {
    ReportObject* object = tmpl_.findObject(name);
    if (!object)
        return false;
    object->text = text;
    object->literal = true;
    return true;
}

bool Report::setObjectSource(const QString& name, const QString& source) {
    ReportObject* object = tmpl_.findObject(name);
    if (!object)
        return false;
    object->text = source;
    object->literal = false;
    return true;
}

bool Report::setObjectVisible(const QString& name, bool visible) {
    if (ReportObject* object = tmpl_.findObject(name)) {
        object->visible = visible;
        return true;
    }
    if (Band* band = tmpl_.findBand(name)) {
        band->visible = visible;
        return true;
    }
    return false;
}

bool Report::setObjectHeight(const QString& name, double heightMm) {
    if (ReportObject* object = tmpl_.findObject(name)) {
        object->heightOverrideMm = std::max(0.0, heightMm);
        return true;
    }
    if (Band* band = tmpl_.findBand(name)) {
        band->heightMm = std::max(0.0, heightMm);
        return true;
    }
    return false;
}

bool Report::setObjectFontColor(const QString& name, const QColor& color) {
    ReportObject* object = tmpl_.findObject(name);
    if (!object)
        return false;
    object->color = color;
    return true;
}

bool Report::setObjectPicture(const QString& name, const QImage& picture) {
    ReportObject* object = tmpl_.findObject(name);
    if (!object)
        return false;
    object->picture = picture;
    return true;
}

LaidOutReport Report::layout() const {
    return detail::LayoutEngine(tmpl_, variables_, rows_).run();
}

LayoutRun::LayoutRun(Report report)
    : report_(std::make_unique<Report>(std::move(report)))
    , engine_(std::make_unique<detail::LayoutEngine>(report_->tmpl_, report_->variables_,
                                                     report_->rows_)) {}

LayoutRun::~LayoutRun() = default;

bool LayoutRun::step(int rows) {
    return engine_->step(std::max(1, rows));
}

bool LayoutRun::finished() const {
    return engine_->finished();
}

double LayoutRun::progress() const {
    const int count = engine_->rowCount();
    return engine_->finished() ? 1.0 : count > 0 ? double(engine_->rowsDone()) / count : 0.0;
}

int LayoutRun::completePages() const {
    return engine_->completePages();
}

void LayoutRun::appendRows(const RowRecords& rows) {
    report_->rows_.append(rows);
}

void LayoutRun::setMoreRowsComing(bool more) {
    engine_->setMoreRowsComing(more);
}

void LayoutRun::setVariable(const QString& name, const QString& value) {
    report_->setVariable(name, value);
}

void LayoutRun::setPackPages(bool pack) {
    engine_->setPackPages(pack);
}

const RowRecords& LayoutRun::rows() const {
    return report_->rows_;
}

int LayoutRun::rowsDone() const {
    return engine_->rowsDone();
}

const LaidOutReport& LayoutRun::pages() const {
    return engine_->result();
}

LaidOutReport LayoutRun::take() {
    return engine_->take();
}

QString LaidOutReport::pageText(int pageIndex) const {
    QStringList texts;
    if (pageIndex < 0 || pageIndex >= pageCount())
        return {};
    for (const PageItem& item : pageItems(pageIndex))
        if (item.kind == ObjectKind::Text && !item.text.paragraphs.empty())
            texts << item.plainText();
    return texts.join(QLatin1Char('\n'));
}

} // namespace kw::report
