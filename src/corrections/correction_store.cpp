/*
 * Loads corrections from the database into a CorrectionDocument, saves them back, and checks
 * whether a bill may be corrected at all. LoadCorrection resets the document but keeps its id and
 * bill id. It reads the header from the correction itself (stored) or from the bill (new), then
 * the stored lines, then the bill's lines as source rows, and finally matches the stored lines to
 * those rows. SaveCorrection takes one of three paths: a preview that replaces the temporary
 * tables' contents, a new correction numbered through the allocator, or an existing one whose
 * header is updated and whose lines are deleted and reinserted. Refusals travel as SaveRefused
 * exceptions, so the save's scope is left before the message shows. A lost connection during a new
 * save is settled by looking for the correction afterwards.
 */
#include "corrections/correction_store.h"

#include "company/company_settings.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/party.h"
#include "db/sql_dialect.h"
#include "db/table_write.h"
#include "documents/company_numbering.h"

#include <QSqlQuery>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace kw {

namespace {

const QString kWarningCaption = QStringLiteral("UWAGA");

// A save that must not go on; the transaction is rolled back and `show` tells the user.
struct SaveRefused {
    // Called by SaveCorrection's catch, so the message appears only after unwinding has left the
    // saving code.
    std::function<void()> show;
};

std::optional<QSqlQuery> openDocument(Database& db, qint64 id) {
    QSqlQuery query = db.OpenQuery(QStringLiteral("SELECT * FROM rachunki WHERE ID=?"), {id});
    // Returns the query already positioned on the row; an id with no row gives nothing.
    if (!query.next())
        return std::nullopt;
    return query;
}

QString storedNumber(const QSqlQuery& header, const CompanySettings& company) {
    // Formats the number the way company settings print it. Nr is read as an integer and then
    // turned back into text.
    return FormatStoredDocumentNumber(
        company, ColumnText(header, "Rej"),
        QString::number(ValueToInteger(header.value(QStringLiteral("Nr")))),
        ColumnText(header, "mc"), ColumnText(header, "Rej_uklad"), ColumnText(header, "Rok"));
}

CorrectionBuyer readBuyer(const QSqlQuery& header) {
    CorrectionBuyer buyer;
    // Fills only the Party part of the buyer; the client id comes from its own column.
    static_cast<Party&>(buyer) = ReadParty(header, kBuyerPrefix);
    buyer.id = ValueToInteger(header.value(QStringLiteral("ID_klienta")));
    return buyer;
}

CorrectionLineState readState(const QSqlQuery& line, const char* name, const char* quantity,
                              const char* price, const char* pkwiu) {
    // The quantity and price are parsed but not rounded.
    return {ColumnText(line, name), ParseQuantity(line.value(QLatin1String(quantity))),
            ParseMoney(line.value(QLatin1String(price))), ColumnText(line, pkwiu)};
}

QSqlQuery openLines(Database& db, qint64 documentId) {
    return db.OpenQuery(
        QStringLiteral("SELECT * FROM rachunki_pozycje WHERE ID_rachunki=? ORDER BY ID"),
        {documentId});
}

// The header of the correction itself (stored corrections) or of the bill it corrects
// (new ones): buyer, days, bank and, for a stored one, its number, reason and dates.
void readOwnHeader(const QSqlQuery& header, const CompanySettings& company,
                   CorrectionDocument& doc) {
    // A new correction's header row is the bill's row, so only the buyer, days and bank are taken
    // from it. The number, reason, payment method and dates stay at their defaults.
    if (!doc.isNew()) {
        doc.correctedBillId = ValueToInteger(header.value(QStringLiteral("korekta_IDRachunku")));
        doc.registerSymbol = ColumnText(header, "Rej");
        doc.number = int(ValueToInteger(header.value(QStringLiteral("Nr"))));
        doc.storedNumber = storedNumber(header, company);
        doc.reason = ValueToText(header.value(QStringLiteral("korekta_przyczyna")));
        doc.paymentMethod = ColumnText(header, "SpoPla_nazwa");
        // A stored correction keeps its own dates when it is edited again.
        const QDate issued = ColumnDate(header, "data_wystawienia");
        // An empty stored issue date keeps the date LoadCorrection set before calling this.
        if (issued.isValid())
            doc.issueDate = issued;
    }
    doc.buyer = readBuyer(header);
    doc.days = int(ValueToInteger(header.value(QStringLiteral("dni"))));
    doc.storedBankName = ColumnText(header, "KonBan_nazwa");
    doc.storedBankNumber = ColumnText(header, "KonBan_nr");
    // The account chosen for saving starts as the stored one.
    doc.bankName = doc.storedBankName;
    doc.bankNumber = doc.storedBankNumber;
    if (!doc.isNew()) {
        const QDate due = ColumnDate(header, "data_platnosci");
        // With no stored payment date, the date is derived from the issue date plus the stored
        // days.
        doc.paymentDate = due.isValid() ? due : PaymentDateFor(doc.issueDate, doc.days);
    }
}

void readStoredLines(Database& db, CorrectionDocument& doc) {
    QSqlQuery lines = openLines(db, doc.id);
    while (lines.next()) {
        CorrectionLine line;
        line.goodsId = ValueToInteger(lines.value(QStringLiteral("ID_towaru")));
        line.unit = ColumnText(lines, "JedMia_nazwa");
        // sourceRow stays 0 here; matchSourceRows sets it later. The catalogue number is not
        // stored with the line and is taken from the bill's line on a match.
        line.after = readState(lines, "nazwa", "ilosc", "cena", "pkwiu");
        line.before =
            readState(lines, "Korekta_nazwa", "Korekta_ilosc", "Korekta_Cena", "Korekta_pkwiu");
        doc.lines.append(line);
    }
}

void readBillLines(Database& db, CorrectionDocument& doc) {
    // For stored corrections, correctedBillId comes from readOwnHeader, so this must run after it.
    QSqlQuery lines = openLines(db, doc.correctedBillId);
    while (lines.next()) {
        CorrectionSourceLine line;
        line.state = readState(lines, "nazwa", "ilosc", "cena", "pkwiu");
        line.goodsId = ValueToInteger(lines.value(QStringLiteral("ID_towaru")));
        line.unit = ColumnText(lines, "JedMia_nazwa");
        line.catalogueNumber = ColumnText(lines, "nrKat");
        doc.sourceLines.append(line);
    }
}

bool sameState(const CorrectionLineState& a, const CorrectionLineState& b) {
    // PKWiU is not compared. Names are compared trimmed because the stored names before the
    // correction are written trimmed.
    return a.name.trimmed() == b.name.trimmed() && a.quantity == b.quantity && a.price == b.price;
}

// Stored lines do not keep the bill row they correct: each takes the first bill line
// with the same goods and the same state before, so a line is not corrected twice.
void matchSourceRows(CorrectionDocument& doc) {
    for (CorrectionLine& line : doc.lines) {
        // The first bill row not yet taken wins. For example, with identical bill rows 2 and 3 and
        // two stored lines matching them, the first line gets row 2 and the second gets row 3,
        // because lineForSourceRow(2) is then already in use.
        for (int row = 1; row <= doc.sourceLines.size(); ++row) {
            const CorrectionSourceLine& source = doc.sourceLines[row - 1];
            if (source.goodsId == line.goodsId && sameState(source.state, line.before) &&
                doc.lineForSourceRow(row) < 0) {
                line.sourceRow = row;
                line.catalogueNumber = source.catalogueNumber;
                break;
            }
        }
    }
}

// ---- saving ----

QVariant dateValue(const Database& db, const QDate& day) {
    // An invalid date is written as a null value.
    return day.isValid() ? db.dialect().dateValue(day) : QVariant();
}

// The number columns, written once when the row is created.
ColumnValues numberColumns(const Database& db, const CorrectionDocument& doc, int number,
                           const NumberingRules& rules, const QDateTime& now) {
    // Only insertHeader uses these columns; saveExisting's update leaves them out, so a stored
    // number never changes.
    return {
        {QStringLiteral("Data_add"), db.dialect().dateTimeValue(now)},
        {QStringLiteral("Rej_uklad"), rules.templateForKind(doc.kind)},
        {QStringLiteral("Rej"), doc.registerSymbol},
        {QStringLiteral("Nr"), number},
        {QStringLiteral("Rok"), NumberingYear(doc.issueDate)},
        {QStringLiteral("mc"), doc.issueDate.toString(QStringLiteral("MM"))},
    };
}

ColumnValues headerColumns(const Database& db, const CorrectionDocument& doc,
                           const CompanySettings& company, const QDateTime& now) {
    // The sale date is written as the issue date, and wartosc takes the signed total from
    // CorrectionDocument::total.
    ColumnValues row{
        {QStringLiteral("TypDok"), doc.kind},
        {QStringLiteral("Data_edit"), db.dialect().dateTimeValue(now)},
        {QStringLiteral("firma_miejsceWystawienia"), company.placeOfIssue.trimmed()},
        {QStringLiteral("korekta_IDRachunku"), doc.correctedBillId},
        {QStringLiteral("korekta_DoRaNr"), doc.billNumber},
        {QStringLiteral("korekta_Razdnia"), dateValue(db, doc.billIssueDate)},
        {QStringLiteral("korekta_przyczyna"), doc.reason},
        {QStringLiteral("ID_klienta"), doc.buyer.id},
        {QStringLiteral("data_wystawienia"), dateValue(db, doc.issueDate)},
        {QStringLiteral("data_sprzedazy"), dateValue(db, doc.issueDate)},
        {QStringLiteral("data_platnosci"), dateValue(db, doc.paymentDate)},
        {QStringLiteral("dni"), doc.days},
        {QStringLiteral("SpoPla_nazwa"), doc.paymentMethod},
        {QStringLiteral("KonBan_nazwa"), doc.bankName},
        {QStringLiteral("KonBan_nr"), doc.bankNumber},
        {QStringLiteral("wartosc"), doc.total()},
    };
    // The seller comes from the company settings and the buyer from the document; the two
    // PartyEmail values select different e-mail handling.
    AddParty(row, company, kSellerPrefix, PartyEmail::Left);
    AddParty(row, doc.buyer, kBuyerPrefix, PartyEmail::Written);
    return row;
}

ColumnValues lineColumns(const Database& db, qint64 documentId, const CorrectionLine& line,
                         const QDateTime& now) {
    // The state after is rounded again when written. The name and PKWiU before are trimmed, and
    // nrKat is always written empty.
    return {
        {QStringLiteral("ID_rachunki"), documentId},
        {QStringLiteral("data_add"), db.dialect().dateTimeValue(now)},
        {QStringLiteral("nazwa"), line.after.name},
        {QStringLiteral("ilosc"), RoundedQuantity(line.after.quantity)},
        {QStringLiteral("cena"), RoundedPrice(line.after.price)},
        {QStringLiteral("pkwiu"), line.after.pkwiu},
        {QStringLiteral("Korekta_nazwa"), line.before.name.trimmed()},
        {QStringLiteral("Korekta_ilosc"), RoundedQuantity(line.before.quantity)},
        {QStringLiteral("Korekta_Cena"), RoundedPrice(line.before.price)},
        {QStringLiteral("Korekta_pkwiu"), line.before.pkwiu.trimmed()},
        {QStringLiteral("JedMia_nazwa"), line.unit},
        {QStringLiteral("ID_towaru"), line.goodsId},
        {QStringLiteral("nrKat"), QStringLiteral("")},
    };
}

qint64 insertHeader(Database& db, const QString& suffix, const CorrectionDocument& doc, int number,
                    const CompanySettings& company, const NumberingRules& rules,
                    const QDateTime& now) {
    ColumnValues values = numberColumns(db, doc, number, rules, now);
    const ColumnValues header = headerColumns(db, doc, company, now);
    values.append(header);
    return InsertRow(db, QStringLiteral("rachunki") + suffix, values);
}

void insertLines(Database& db, const QString& suffix, qint64 documentId,
                 const CorrectionDocument& doc, const QDateTime& now) {
    QVector<ColumnValues> rows;
    // Lines whose name after the correction is empty are not written.
    for (const CorrectionLine& line : doc.lines)
        if (!line.after.name.isEmpty())
            rows << lineColumns(db, documentId, line, now);
    InsertRows(db, QStringLiteral("rachunki_pozycje") + suffix, rows);
}

// A new correction is refused when its bill was deleted or corrected meanwhile (from
// another workstation); checked inside the saving transaction.
void checkBillStillCorrectable(Database& db, const CompanySettings& company,
                               const CorrectionDocument& doc) {
    const QVariant kind =
        db.scalar(QStringLiteral("SELECT TypDok FROM rachunki WHERE ID=?"), {doc.correctedBillId});
    // No row for the bill means it was deleted after the editor opened.
    if (!kind.isValid())
        throw SaveRefused{[] {
            ShowInfo(QStringLiteral("Korygowany rachunek został usunięty. Korekta nie została "
                                    "zapisana."),
                     kWarningCaption);
        }};
    // Any correction that already points at the bill refuses this one, because a bill keeps one
    // correction at most.
    if (const auto existing = FindCorrectionOfBill(db, company, doc.correctedBillId))
        throw SaveRefused{[existing] {
            ShowNoticeDialog(Notice::CorrectionExists, existing->number, existing->issueDate);
        }};
}

int saveNew(Database& db, CorrectionDocument& doc, const CompanySettings& company,
            const NumberingRules& rules, const QDateTime& now) {
    DocumentNumberAllocator allocator(db);
    // `id` is captured by reference, so the id of the row inserted in the callback reaches
    // doc.savedId. doc.number is passed as the number proposed to the allocator, and the returned
    // number is the one the callback wrote.
    qint64 id = -1;
    const int number = allocator.allocate(
        doc.registerSymbol, NumberingYear(doc.issueDate), rules.month(doc.issueDate),
        [&](int candidate) {
            // The bill check runs inside the same callback as the inserts, so it sees the database
            // state the inserts are made against.
            checkBillStillCorrectable(db, company, doc);
            id = insertHeader(db, QString(), doc, candidate, company, rules, now);
            insertLines(db, QString(), id, doc, now);
        },
        doc.number);
    doc.savedId = id;
    return number;
}

void saveExisting(Database& db, CorrectionDocument& doc, const CompanySettings& company,
                  const QDateTime& now) {
    Database::Transaction transaction(db);
    // Existence is checked inside the transaction, before the update.
    if (!db.scalar(QStringLiteral("SELECT ID FROM rachunki WHERE ID=?"), {doc.id}).isValid())
        throw SaveRefused{[] {
            ShowInfo(QStringLiteral("Rachunek korygujący został usunięty. Zmiany nie zostały "
                                    "zapisane."),
                     kWarningCaption);
        }};
    UpdateRow(db, QStringLiteral("rachunki"), doc.id, headerColumns(db, doc, company, now));
    // Lines are replaced wholesale: removed lines disappear, and the new rows follow the order of
    // doc.lines.
    db.execute(QStringLiteral("DELETE FROM rachunki_pozycje WHERE ID_rachunki=?"), {doc.id});
    insertLines(db, QString(), doc.id, doc, now);
    transaction.commit();
    doc.savedId = doc.id;
}

void savePreview(Database& db, CorrectionDocument& doc, const CompanySettings& company,
                 const NumberingRules& rules, const QDateTime& now) {
    const QString suffix = tableSuffix(DocumentTables::Temporary);
    Database::Transaction transaction(db);
    // The temporary tables are emptied on each preview, so they hold at most this one copy.
    db.execute(QStringLiteral("DELETE FROM rachunki") + suffix);
    db.execute(QStringLiteral("DELETE FROM rachunki_pozycje") + suffix);
    // A preview uses doc.number as it stands, without allocating a number.
    const qint64 id = insertHeader(db, suffix, doc, doc.number, company, rules, now);
    insertLines(db, suffix, id, doc, now);
    transaction.commit();
    // Only savedId points at the temporary row; doc.id is unchanged, so a later stored save still
    // takes the new or existing path as before.
    doc.savedId = id;
}

} // namespace

std::optional<ExistingCorrection> FindCorrectionOfBill(Database& db, const CompanySettings& company,
                                                       qint64 billId, qint64 exceptId) {
    QSqlQuery query = db.OpenQuery(
        QStringLiteral("SELECT * FROM rachunki WHERE korekta_IDRachunku=? AND ID<>? ORDER BY ID "
                       "LIMIT 1"),
        {billId, exceptId});
    if (!query.next())
        return std::nullopt;
    return ExistingCorrection{
        ValueToInteger(query.value(QStringLiteral("ID"))), storedNumber(query, company),
        ColumnDate(query, "data_wystawienia").toString(QStringLiteral("dd.MM.yyyy"))};
}

bool MayStartCorrection(Database& db, const CompanySettings& company, qint64 documentId,
                        const QString& kind) {
    // The kind is checked twice: first as the caller listed it, then as stored, because the row
    // may have changed or been deleted since it was listed.
    if (kind != kCorrectableKind) {
        ShowNoticeDialog(Notice::CorrectionOfBillOnly);
        return false;
    }
    const QVariant storedKind =
        db.scalar(QStringLiteral("SELECT TypDok FROM rachunki WHERE ID=?"), {documentId});
    if (!storedKind.isValid()) {
        ShowInfo(QStringLiteral("Wskazany rachunek nie istnieje, mógł zostać usunięty."),
                 kWarningCaption);
        return false;
    }
    if (ValueToText(storedKind) != kCorrectableKind) {
        ShowNoticeDialog(Notice::CorrectionOfBillOnly);
        return false;
    }
    if (const auto existing = FindCorrectionOfBill(db, company, documentId)) {
        ShowNoticeDialog(Notice::CorrectionExists, existing->number, existing->issueDate);
        return false;
    }
    return true;
}

void LoadCorrection(Database& db, const CompanySettings& company, CorrectionDocument& doc,
                    const QDate& today) {
    // Only the id and the bill id survive the reset. Everything else returns to its defaults, with
    // both dates set to today.
    const qint64 id = doc.id;
    const qint64 billId = doc.correctedBillId;
    doc = CorrectionDocument();
    doc.id = id;
    doc.correctedBillId = billId;
    doc.issueDate = today;
    doc.paymentDate = today;

    // A missing header row leaves the reset defaults in place.
    if (const auto header = openDocument(db, doc.isNew() ? billId : id)) {
        doc.kind = doc.isNew() ? kCorrectionKind : ColumnText(*header, "TypDok");
        // An empty stored type falls back to the correction kind.
        if (doc.kind.isEmpty())
            doc.kind = kCorrectionKind;
        readOwnHeader(*header, company, doc);
    }
    if (!doc.isNew())
        readStoredLines(db, doc);
    // When the bill cannot be opened, billFound stays false and there are no source rows, so every
    // stored line keeps source row 0.
    if (const auto bill = openDocument(db, doc.correctedBillId)) {
        doc.billFound = true;
        doc.billNumber = storedNumber(*bill, company);
        doc.billIssueDate = ColumnDate(*bill, "data_wystawienia");
        readBillLines(db, doc);
    }
    matchSourceRows(doc);
    if (doc.isNew())
        doc.paymentDate = PaymentDateFor(doc.issueDate, doc.days);
}

QString CorrectionNumberText(const QString& registerSymbol, int number, const QDate& issueDate,
                             const NumberingRules& rules) {
    // The month comes from the numbering rules, and the fourth part is passed empty.
    return FormatDocumentNumber(registerSymbol, QString::number(number), rules.month(issueDate),
                                QString(), NumberingYear(issueDate), rules.numberTemplate);
}

CorrectionNumberProposal ProposeCorrectionNumber(Database& db, const QString& registerSymbol,
                                                 const QDate& issueDate,
                                                 const NumberingRules& rules) {
    // This is only a proposal; for a new save, the number actually used is the one saveNew's
    // allocator returns.
    const int number = NextDocumentNumber(db, registerSymbol, issueDate, rules);
    return {number, CorrectionNumberText(registerSymbol, number, issueDate, rules)};
}

namespace {
// A new correction whose COMMIT answer was lost: a bill has one correction at most, so
// once the server has ended the old session, a correction of the bill is the one this
// save stored; the document then names it. Nothing while the server cannot be reached
// (the next save finds the correction and refuses a second one).
std::optional<bool> settleCorrectionInDoubt(Database& db, const CompanySettings& company,
                                            CorrectionDocument& doc) {
    try {
        // Nothing is returned while the end of the old session cannot be confirmed.
        if (!db.settleLostSession(db.lostSession()))
            return std::nullopt;
        const std::optional<ExistingCorrection> stored =
            FindCorrectionOfBill(db, company, doc.correctedBillId);
        // No correction of the bill means the commit did not happen, so the save counts as failed.
        if (!stored)
            return false;
        // Both ids point at the found row, so the document now behaves as a stored correction.
        doc.id = doc.savedId = stored->id;
        // Nr is read separately because ExistingCorrection carries only the formatted number.
        doc.number = int(ValueToInteger(
            db.scalar(QStringLiteral("SELECT Nr FROM rachunki WHERE ID=?"), {stored->id})));
        doc.storedNumber = stored->number;
        return true;
    } catch (const DbError&) {
        return std::nullopt;
    }
}
} // namespace

bool SaveCorrection(Database& db, CorrectionDocument& doc, DocumentTables tables,
                    const CompanySettings& company, const NumberingRules& rules,
                    const QDateTime& now) {
    // A new correction without a register symbol is refused before any path runs, the preview path
    // included.
    if (doc.isNew() && doc.registerSymbol.isEmpty()) {
        ShowInfoMessage(InfoMessage::RegisterMissing);
        return false;
    }
    try {
        if (tables == DocumentTables::Temporary) {
            savePreview(db, doc, company, rules, now);
        } else if (doc.isNew()) {
            doc.number = saveNew(db, doc, company, rules, now);
            // The id of the inserted row becomes the document's own id.
            doc.id = doc.savedId;
            // Built from the document's own values, from the same parts that storedNumber reads
            // back from the columns.
            doc.storedNumber = FormatStoredDocumentNumber(
                company, doc.registerSymbol, QString::number(doc.number),
                doc.issueDate.toString(QStringLiteral("MM")), rules.templateForKind(doc.kind),
                NumberingYear(doc.issueDate));
        } else {
            saveExisting(db, doc, company, now);
        }
    } catch (const SaveRefused& refused) {
        refused.show();
        return false;
    } catch (const DbError& error) {
        // Only a new save to the stored tables, broken by a lost connection while the database
        // reports its commit in doubt, is settled; every other error fails at once.
        const bool newInDoubt = tables == DocumentTables::Stored && doc.isNew() &&
                                error.isConnectionLost() && db.commitInDoubt();
        const std::optional<bool> stored =
            newInDoubt ? settleCorrectionInDoubt(db, company, doc) : std::optional<bool>(false);
        if (!stored || !*stored) {
            // SaveDocument is reported when the save is known to have failed, and SaveUnknown when
            // the outcome could not be settled.
            ShowDbFailure(db, error, stored ? DbTask::SaveDocument : DbTask::SaveUnknown);
            return false;
        }
    }
    // Also reached after an in-doubt save is settled as stored. Previews never touch the refresh
    // mark.
    if (tables == DocumentTables::Stored)
        db.TouchRefreshMark(QStringLiteral("rachunki"));
    return true;
}

} // namespace kw
