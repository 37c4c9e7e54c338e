// Feeds arbitrary bytes to the CSV reader of the import: it either gives a table or a
// message, never crashes or hangs, and no cell holds a NUL character or reaches past
// its row.

#include "catalogues/import_csv.h"
#include "import_table_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kw::fuzz::checkImportReader([&] { return kw::ReadCsv(bytes); });
    return 0;
}
