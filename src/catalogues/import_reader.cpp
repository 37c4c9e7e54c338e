/*
 * Loads import files into tables of texts. CsvImportReader reads a file of at most kMaxCsvBytes
 * and hands its bytes to ReadCsv. ImportReaderFor picks a reader by the lowercased extension, and
 * LoadImportFile runs it and rejects a table with no rows or columns. Each failure throws
 * ImportFileError with a message naming the file without its folder.
 */
#include "catalogues/import_reader.h"

#include "catalogues/import_csv.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace kw {

QString ImportFileName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString ImportNumberText(double value) {
    // NaN and infinities give an empty text.
    if (!std::isfinite(value))
        return QString();
    // The 1e15 bound keeps the cast within qint64, e.g. 1234567.0 gives "1234567"; other values
    // use 15 significant digits, so 0.1 gives "0,1".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

ImportTable CsvImportReader::read(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportFileError(
            QStringLiteral("Nie można otworzyć pliku \"%1\".").arg(ImportFileName(path)));
    // The size is checked before reading, so a file over the limit is never loaded.
    if (file.size() > kMaxCsvBytes)
        throw ImportFileError(QStringLiteral("Plik \"%1\" jest zbyt duży, aby go zaimportować "
                                             "(największy obsługiwany plik CSV ma %2 MB).")
                                  .arg(ImportFileName(path))
                                  .arg(kMaxCsvBytes / (1024 * 1024)));
    const QByteArray bytes = file.read(kMaxCsvBytes + 1);
    // Read errors show only after the read, so they are checked here.
    if (file.error() != QFileDevice::NoError)
        throw ImportFileError(
            QStringLiteral("Nie można odczytać pliku \"%1\".").arg(ImportFileName(path)));
    return ReadCsv(bytes);
}

std::unique_ptr<ImportReader> ImportReaderFor(const QString& path) {
    // Lowercased so "DANE.CSV" matches; an unknown or missing extension yields nullptr.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return std::make_unique<CsvImportReader>();
    if (suffix == QLatin1String("xls"))
        return std::make_unique<XlsImportReader>();
    if (suffix == QLatin1String("xlsx"))
        return std::make_unique<XlsxImportReader>();
    return nullptr;
}

ImportTable LoadImportFile(const QString& path) {
    const auto reader = ImportReaderFor(path);
    if (!reader)
        throw ImportFileError(
            QStringLiteral("Nieobsługiwany rodzaj pliku. Wybierz plik XLS, XLSX lub CSV."));
    ImportTable table = reader->read(path);
    // A file that opens but yields no cell is reported as having no data.
    if (table.rowCount() == 0 || table.columnCount() == 0)
        throw ImportFileError(
            QStringLiteral("Plik \"%1\" nie zawiera danych.").arg(ImportFileName(path)));
    return table;
}

QString ImportFileFilter() {
    return QStringLiteral("Plik XLS, XLSX lub CSV (*.xls *.xlsx *.csv *.XLS *.XLSX *.CSV)");
}

} // namespace kw
