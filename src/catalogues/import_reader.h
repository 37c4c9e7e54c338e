#pragma once

#include "catalogues/import_table.h"

#include <QString>
#include <memory>

// Loading a file of clients or goods made by another program into a table of texts.
namespace kw {

// One file format. read() throws ImportFileError with a message for the user.
class ImportReader {
public:
    virtual ~ImportReader() = default;
    virtual ImportTable read(const QString& path) const = 0;
};

// CSV text (any extension ".csv").
class CsvImportReader : public ImportReader {
public:
    ImportTable read(const QString& path) const override;
};

// The first worksheet of an Excel 97-2003 workbook (".xls").
class XlsImportReader : public ImportReader {
public:
    ImportTable read(const QString& path) const override;
};

// The first worksheet of an Excel workbook (".xlsx"), the format the program exports.
class XlsxImportReader : public ImportReader {
public:
    ImportTable read(const QString& path) const override;
};

// The reader for the file's extension (any letter case), or nothing.
std::unique_ptr<ImportReader> ImportReaderFor(const QString& path);

// Reads the file with the reader for its extension. Throws ImportFileError for another
// extension, a file that cannot be read and a file without any cell.
ImportTable LoadImportFile(const QString& path);

// The file dialog filter offering every format the import reads.
QString ImportFileFilter();

// A number cell of a workbook as text: whole numbers without decimals, others with a
// decimal comma and up to 15 significant digits.
QString ImportNumberText(double value);

// "Plik "name" ..." messages name the file without its folder.
QString ImportFileName(const QString& path);

} // namespace kw
