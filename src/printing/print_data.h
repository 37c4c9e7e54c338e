#pragma once

#include "printing/report/row_record.h"

#include <QColor>
#include <QMap>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <optional>

namespace kw {

namespace report {
class Report;
}

class Database;
struct CompanySettings;

// Which pair of document tables a printout reads: the stored documents, or the copy an
// editor writes just before its "Podgląd wydruku".
enum class DocumentTables { Stored, Temporary };
// "" or "_tmp"; the only suffixes ever put into a table name.
QString tableSuffix(DocumentTables tables);

// Print kinds of the preview window.
inline constexpr char kPrintKindBill[] = "RACHUNEK";
inline constexpr char kPrintKindSalesDocument[] = "DOK_SPRZEDAZY";
inline constexpr char kPrintKindCorrection[] = "RACHUNEK_KOREKTA";

// Texts of the document-kind line.
inline constexpr char kKindOriginal[] = "Oryginał";
inline constexpr char kKindCopy[] = "Kopia";

// What the program sets on one named template object; an unset field leaves the
// template's own value.
struct ObjectSetting {
    std::optional<QString> text; // plain text: printed as typed, never read as markup
    std::optional<bool> visible;
    std::optional<double> heightMm;
    std::optional<QColor> fontColor;
    std::optional<QString> pictureFile; // empty: no picture
};

// Everything a document printout hands to its template: report variables, row records
// (one per line, each a list of named fields) and settings of named objects.
class PrintData {
public:
    QString printKind;      // kPrintKindBill, kPrintKindSalesDocument or kPrintKindCorrection
    QString documentType;   // TypDok of the document
    QString documentNumber; // the formatted number, used in print job names
    QString exportFileName; // the number with every "/" replaced by "_"
    report::RowRecords rows;
    bool anyDiscount = false;

    void setVariable(const QString& name, const QString& value);
    // The value of a variable, names compared without regard to letter case; empty when unset.
    QString variable(const QString& name) const;
    const QMap<QString, QString>& variables() const { return variables_; }

    void setText(const QString& object, const QString& text);
    void setVisible(const QString& object, bool visible);
    void setHeightMm(const QString& object, double heightMm);
    void setFontColor(const QString& object, const QColor& color);
    void setPicture(const QString& object, const QString& file);
    // The settings of an object (names without regard to letter case); nullptr when none.
    const ObjectSetting* object(const QString& name) const;
    // Keyed by the lower-case object name.
    const QMap<QString, ObjectSetting>& objects() const { return objects_; }

private:
    ObjectSetting& objectForWrite(const QString& name);

    QMap<QString, QString> variables_; // keyed by the lower-case name
    QMap<QString, QString> variableNames_;
    QMap<QString, ObjectSetting> objects_;
};

// The document's name and number ("Rachunek R/5/2012"), the title of its exported
// files; a statement's export name.
QString DocumentNameAndNumber(const PrintData& data);

// Height of one line of a text object, 20 units of 1/96 inch, in millimetres.
inline constexpr double kOneLineHeightMm = 20.0 * 25.4 / 96.0;

inline constexpr char kExemptNote[] =
    "Sprzedawca zwolniony podmiotowo z podatku VAT (podatku od towarów i usług)";
inline constexpr char kNotVatPayerNote[] = "Sprzedawca nie jest płatnikiem podatku VAT";

// The print data of a bill, pro-forma bill or receipt (also a sales document printed as a
// bill); nothing when the document is not there (deleted meanwhile). Throws DbError.
std::optional<PrintData> BuildBillPrintData(Database& db, qint64 documentId, DocumentTables tables,
                                            const CompanySettings& company);
// The print data of a sales document in its own layout; nothing when it is not there.
std::optional<PrintData> BuildSalesDocumentPrintData(Database& db, qint64 documentId,
                                                     DocumentTables tables,
                                                     const CompanySettings& company);

// The document title printed for a TypDok.
QString DocumentTitle(const QString& documentType, bool salesDocumentLayout);

// Header steps that bills and corrections share: the contact line, the place of issue,
// the document number (with the export file name) and the three dates;
void ApplyContactAndNumber(const QSqlQuery& header, const CompanySettings& company,
                           PrintData& data);
// the bank lines: the account's name and number, `lbank` shown when either is there.
void ApplyBankLines(const QSqlQuery& header, PrintData& data);
// The header row of a printed document; nothing when it is not there. Throws DbError.
std::optional<QSqlQuery> OpenPrintedHeader(Database& db, qint64 documentId, DocumentTables tables);

// Steps common to every document printout, after the data are filled:
// the footer band and its five lines,
void ApplyFooter(PrintData& data, const CompanySettings& company);
// the logo (logo.jpg of the data folder; without it the picture stays empty),
void ApplyLogo(PrintData& data, const QString& dataDir);
// and the colour of the document-kind line: red in colour printing, else black, for
// bills and corrections only.
void ApplyDocumentKindColour(PrintData& data, bool colourPrinting);

// Hands the data to a report: variables, row records and the settings of the named
// objects and bands the template has (the others are skipped).
void ApplyPrintData(const PrintData& data, report::Report& report);

} // namespace kw
