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

QByteArray rowDefinition(const GridExport& grid) {
    QByteArray out = "\\trowd\\trgaph70\\trleft0";
    int right = 0;
    for (const auto& column : grid.columns) {
        right += std::max(column.widthPx, 20) * kTwipsPerPixel;
        out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
               "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
               QByteArray::number(right);
    }
    return out + '\n';
}

QByteArray rowText(const GridExport& grid, const QVector<QString>& cells, bool header) {
    QByteArray out = rowDefinition(grid);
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
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\uc1\n"
                     "{\\fonttbl{\\f0\\fswiss\\fcharset238 Arial;}}\n"
                     "\\paperw11906\\paperh16838\\margl850\\margr850\\margt850\\margb850\n"
                     "\\f0\\fs18\n";
    QVector<QString> headers;
    for (const auto& column : grid.columns)
        headers.append(column.header);
    out += rowText(grid, headers, true);
    for (const auto& row : grid.rows) {
        QVector<QString> cells;
        for (int c = 0; c < grid.columns.size(); ++c)
            cells.append(GridExportCellText(grid.columns[c], c < row.size() ? row[c] : QVariant()));
        out += rowText(grid, cells, false);
    }
    return out + "\\pard\\par\n}\n";
}

QString ExportGridToRtf(const GridExport& grid, const QString& path) {
    QSaveFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly))
        return ExportWriteErrorText(path);
    file.write(GridToRtf(grid));
    return file.commit() ? QString() : ExportWriteErrorText(path);
}

} // namespace kw
