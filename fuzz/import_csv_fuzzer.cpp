// Feeds arbitrary bytes to the CSV reader of the import: it either gives a table or a
// message, never crashes or hangs, and no cell holds a NUL character or reaches past
// its row.

#include "catalogues/import_csv.h"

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
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ImportTable table = ReadCsv(bytes);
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
