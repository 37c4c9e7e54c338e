#pragma once

#include <QString>

namespace kw {

class Database;
struct CompanySettings;

enum class StoredDocumentFormat { Pdf, Html };

// Writes a stored document of any kind to a PDF or HTML file
// through the template the preview would use (the chosen bill template or the built-in
// layout), printed as the original. False with a Polish message in `error` when the
// document is not there, is of a kind this export does not print, or the file cannot be
// written.
bool ExportStoredDocument(Database& db, qint64 documentId, const QString& path,
                          StoredDocumentFormat format, const CompanySettings& company,
                          QString* error);

} // namespace kw
