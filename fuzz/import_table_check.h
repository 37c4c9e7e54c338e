#pragma once

// What every import reader must give for any input: a table whose rows each have at
// least one cell and no more than the widest row, no cell with a NUL character and
// nothing past a row's end; or a message for the user.

#include "catalogues/import_table.h"

#include <cstdlib>

namespace kw::fuzz {

inline void check(bool condition) {
    if (!condition)
        std::abort();
}

// Runs `read` (which returns an ImportTable) and checks its outcome.
template <typename Read> void checkImportReader(Read read) {
    try {
        const ImportTable table = read();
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
}

} // namespace kw::fuzz
