#pragma once

#include "company/company_settings.h"
#include "db/database.h"

#include <QDate>
#include <QStringList>
#include <QVariantMap>

namespace kw::report {
struct LaidOutReport;
}

namespace kw::test {

// Inserts a document into rachunki (or rachunki_tmp) with the given columns over a
// complete stored bill, and returns its id.
qint64 insertDocument(Database& db, const QVariantMap& columns = {}, const QString& suffix = {});
// Inserts an item line of a document; `columns` over a plain line of one piece.
qint64 insertLine(Database& db, qint64 documentId, const QVariantMap& columns = {},
                  const QString& suffix = {});

// Company settings as a fresh load with no stored record would give them.
CompanySettings defaultCompany();

// Names holding what a printout's data could take for its own structure: the tags of
// row records, tabs, line breaks, "|", ";" and bracketed expressions. Each must print
// exactly as stored.
QStringList separatorNames();
// A stored text as the laid-out page shows it: every line break as "\n".
QString asLaidOut(QString text);
// `text` without any blank, tab or line break, and the words between them (a PDF's
// text keeps the words; where a tab or a line break leaves them is the reader's guess).
QString withoutBlanks(QString text);
QStringList words(const QString& text);
// The text pdftotext reads from the pages written as a PDF at `pdfPath`.
QString pdfText(const report::LaidOutReport& pages, const QString& pdfPath);

} // namespace kw::test
