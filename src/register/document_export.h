#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace kw {

class Database;
struct CompanySettings;

enum class StoredDocumentFormat { Pdf, Html };

// A stored document rendered as the export writes it.
struct RenderedDocument {
    QString documentNumber; // as printed
    QString title;          // the printed title: "Rachunek", "Rachunek PRO-forma" ...
    QString exportName;     // the number with every "/" replaced by "_"
    QByteArray pdf;         // the bytes the PDF export writes
};

// Renders a stored document of any kind through the template the preview would use,
// printed as the original. Nothing, with a Polish `error`, when the document is not
// there or is of a kind this export does not print.
std::optional<RenderedDocument> RenderStoredDocumentPdf(Database& db, qint64 documentId,
                                                        const CompanySettings& company,
                                                        QString* error);

// Writes a stored document of any kind to a PDF or HTML file
// through the template the preview would use (the chosen bill template or the built-in
// layout), printed as the original. False with a Polish message in `error` when the
// document is not there, is of a kind this export does not print, or the file cannot be
// written.
bool ExportStoredDocument(Database& db, qint64 documentId, const QString& path,
                          StoredDocumentFormat format, const CompanySettings& company,
                          QString* error);

} // namespace kw
