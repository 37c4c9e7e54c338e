/*
 * Turns a GridExport into an RTF document and writes it to a file. GridToRtf first lets pageLayout
 * choose the orientation and the column right edges, then writes the page setup from pageSetup and
 * each row through rowText. rowText repeats rowDefinition before every row, because RTF describes
 * a table row by row. Cell texts pass through rtfText, and numeric values are made into text by
 * GridExportCellText first.
 */
#include "catalogues/export_rtf.h"

#include <QFile>
#include <QSaveFile>

namespace kw {

namespace {
// RTF measures in twips; a screen pixel at 96 dpi is 15 twips.
constexpr int kTwipsPerPixel = 15;

QByteArray rtfText(const QString& text) {
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\r') {
            continue;
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x20) {
            // \uN takes a signed 16-bit number; "?" is what readers without Unicode show.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

// The A4 page the table is laid out on: portrait when the columns fit its width,
// otherwise landscape, the columns narrowed in proportion when even that is too narrow.
struct PageLayout {
    bool landscape = false;
    QVector<int> rightEdges; // twips from the left margin, one per column
};

constexpr int kA4ShortTwips = 11906;
constexpr int kA4LongTwips = 16838;
constexpr int kMarginTwips = 850;

// Each column counts as at least 20 px, at 15 twips per pixel. For example, columns of 300, 200
// and 150 px give 9750 twips, which fits the portrait width of 11906 - 1700 = 10206, so the page
// is portrait with scale 1. Columns that total 20000 twips go landscape, where 15138 twips are
// available, and are scaled by 0.7569.
PageLayout pageLayout(const GridExport& grid) {
    QVector<int> widths;
    qint64 natural = 0;
    for (const auto& column : grid.columns) {
        widths.append(std::max(column.widthPx, 20) * kTwipsPerPixel);
        natural += widths.last();
    }
    PageLayout page;
    const int portraitWidth = kA4ShortTwips - 2 * kMarginTwips;
    const int landscapeWidth = kA4LongTwips - 2 * kMarginTwips;
    page.landscape = natural > portraitWidth;
    const int available = page.landscape ? landscapeWidth : portraitWidth;
    const double scale = natural > available ? double(available) / double(natural) : 1.0;
    // The edges are cumulative and each width is truncated, so the last edge never passes the
    // available width.
    int right = 0;
    for (int width : widths) {
        right += int(width * scale);
        page.rightEdges.append(right);
    }
    return page;
}

QByteArray pageSetup(const PageLayout& page) {
    const int width = page.landscape ? kA4LongTwips : kA4ShortTwips;
    const int height = page.landscape ? kA4ShortTwips : kA4LongTwips;
    const QByteArray margins = "\\margl" + QByteArray::number(kMarginTwips) + "\\margr" +
                               QByteArray::number(kMarginTwips) + "\\margt" +
                               QByteArray::number(kMarginTwips) + "\\margb" +
                               QByteArray::number(kMarginTwips);
    QByteArray out =
        "\\paperw" + QByteArray::number(width) + "\\paperh" + QByteArray::number(height) + margins;
    if (page.landscape)
        out += "\\landscape";
    // The paper size is given for the document and again, after \sectd, for its section; landscape
    // needs its flag in both places.
    out += "\n\\sectd";
    if (page.landscape)
        out += "\\lndscpsxn";
    return out + "\\pgwsxn" + QByteArray::number(width) + "\\pghsxn" + QByteArray::number(height) +
           "\n";
}

// \trgaph70 leaves 70 twips on each side of a cell's text. Every cell gets a single 10-twip border
// on all four sides and ends at its edge from PageLayout.
QByteArray rowDefinition(const PageLayout& page) {
    QByteArray out = "\\trowd\\trgaph70\\trleft0";
    for (int right : page.rightEdges) {
        out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
               "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
               QByteArray::number(right);
    }
    return out + '\n';
}

// Header cells are bold and always left-aligned; only body cells follow rightAligned. A row with
// fewer cells than columns gets empty cells for the rest.
QByteArray rowText(const GridExport& grid, const PageLayout& page, const QVector<QString>& cells,
                   bool header) {
    QByteArray out = rowDefinition(page);
    for (int c = 0; c < grid.columns.size(); ++c) {
        out += "\\pard\\intbl";
        out += (!header && grid.columns[c].rightAligned) ? "\\qr" : "\\ql";
        out += header ? "\\b " : " ";
        out += rtfText(c < cells.size() ? cells[c] : QString());
        out += header ? "\\b0\\cell\n" : "\\cell\n";
    }
    return out + "\\row\n";
}
} // namespace

QByteArray GridToRtf(const GridExport& grid) {
    const PageLayout page = pageLayout(grid);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\n";
    out += pageSetup(page);
    // \fs counts half-points, so the table is set in 9-point type.
    out += "\\f0\\fs18\n";
    QVector<QString> headers;
    for (const auto& column : grid.columns)
        headers.append(column.header);
    out += rowText(grid, page, headers, true);
    for (const auto& row : grid.rows) {
        QVector<QString> cells;
        for (int c = 0; c < grid.columns.size(); ++c)
            cells.append(GridExportCellText(grid.columns[c], c < row.size() ? row[c] : QVariant()));
        out += rowText(grid, page, cells, false);
    }
    // An empty paragraph after the last \row closes the table before the document ends.
    return out + "\\pard\\par\n}\n";
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so an earlier file
// stays whole when writing fails. A failed write also makes commit return false. An empty path is
// refused before anything is opened.
QString ExportGridToRtf(const GridExport& grid, const QString& path) {
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return ExportWriteErrorText(path);
    file.write(GridToRtf(grid));
    return file.commit() ? QString() : ExportWriteErrorText(path);
}

} // namespace kw
