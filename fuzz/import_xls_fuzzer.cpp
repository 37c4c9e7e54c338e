// Feeds arbitrary bytes to the .xls reader of the import (compound file and BIFF8
// records): it either gives a table or a message, never crashes, hangs or reads past
// its input, and no cell holds a NUL character or reaches past its row.

#include "catalogues/import_xls.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kw;

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ImportTable table = ReadXlsWorkbook(bytes, QStringLiteral("fuzz.xls"));
        for (int r = 0; r < table.rowCount(); ++r) {
            const int cells = table.cellCount(r);
            check(cells >= 1 && cells <= table.columnCount());
            for (int c = 0; c < cells; ++c)
                check(!table.cell(r, c).contains(QChar(u'\0')));
            check(table.cell(r, cells).isEmpty());
        }
    } catch (const ImportFileError& error) {
        check(!error.text().isEmpty());
    }
    return 0;
}
