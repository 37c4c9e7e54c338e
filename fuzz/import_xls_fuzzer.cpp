// Feeds arbitrary bytes to the .xls reader of the import (compound file and BIFF8
// records): it either gives a table or a message, never crashes, hangs or reads past
// its input.

#include "catalogues/import_xls.h"
#include "import_table_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    kw::fuzz::checkImportReader(
        [&] { return kw::ReadXlsWorkbook(bytes, QStringLiteral("fuzz.xls")); });
    return 0;
}
