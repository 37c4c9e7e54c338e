#pragma once

#include "company/company_settings.h"
#include "db/database.h"
#include "support/test_env.h"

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

// What a printout test reads from: a fresh data folder with the SQLite database
// "baza.sqlite" open on its own connection and carrying the schema, the default company
// and prices to the grosz. The database is closed before the folder goes.
struct PrintTestData {
    explicit PrintTestData(const QString& connectionName);
    TempDataDir dir;
    Database db;
    CompanySettings company = defaultCompany();
};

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
// A text of exactly `length` characters a user might type into a name or a remark:
// first one word too long for any column, then numbered words ("Ø00001ą" ...), each
// holding the letter Ø once and nothing else of the printout holding it.
QString longTypedText(int length);
// The rows of a test of long texts: column "length", 3 000, 10 000 and 100 000 characters.
void addLongTextLengths();
// Empty when every character of `typed` but blanks is in `extracted`, in order, and
// `extracted` holds the letter Ø exactly as often as `typed`; otherwise what is wrong.
QString missingInOrder(const QString& extracted, const QString& typed);

// The longest values a layout must keep on one line: a NIP of the longest prefix and
// number, a bank account number in IBAN form, and amounts of 12 digits: totals, a
// line's price and value.
inline constexpr char kLongestNipPrefix[] = "XYZ";
inline constexpr char kLongestNip[] = "123-456-78-9012";
inline constexpr char kLongestAccount[] = "PL61 1090 1014 0000 0712 1981 2874";
inline constexpr double kLargestAmount = 999999999999.99;
inline constexpr double kLargestLineAmount = 999999999999.99;
// Every text of `pages` that holds one of `values` and takes more lines in its box
// than it would on a line without end, described for a failure message.
QStringList valuesBrokenOverLines(const report::LaidOutReport& pages, const QStringList& values);

// The text pdftotext reads from the pages written as a PDF at `pdfPath`.
QString pdfText(const report::LaidOutReport& pages, const QString& pdfPath);

} // namespace kw::test
