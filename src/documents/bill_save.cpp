#include "documents/bill_save.h"

#include "catalogues/dictionaries.h"
#include "company/company_settings.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/table_write.h"
#include "documents/bill_draft.h"
#include "documents/company_numbering.h"
#include "documents/fiscal_receipt.h"
#include "documents/numbering.h"
#include "fiscal/fiscal_settings.h"

#include <QSqlQuery>
#include <QUuid>
#include <QVariantList>

namespace kw {
namespace {

// The unique index that keeps two documents of a register and period from sharing a
// number (added by a schema upgrade step).
const QString kNumberIndex = QStringLiteral("ux_rachunki_numer");
// A serialization failure or deadlock on the server is retried this many times in all.
constexpr int kSaveAttempts = 3;

struct Tables {
    QString header;
    QString lines;
};

Tables tablesOf(BillSaveTarget target) {
    const QString suffix = target == BillSaveTarget::Preview ? QStringLiteral("_tmp") : QString();
    return {QStringLiteral("rachunki") + suffix, QStringLiteral("rachunki_pozycje") + suffix};
}

QString NewSaveKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The columns a new header row gets once: when it was added, its template and number.
ColumnValues newHeaderColumns(const Database& database, const BillDraft& draft,
                              const NumberingRules& rules, const QDateTime& now) {
    ColumnValues row;
    row.add(QStringLiteral("Data_add"), database.dialect().dateTimeValue(now));
    row.addText(QStringLiteral("Rej_uklad"), rules.templateForKind(draft.kind));
    row.addText(QStringLiteral("Rej"), draft.registerSymbol);
    row.add(QStringLiteral("Nr"), draft.number);
    row.addText(QStringLiteral("Rok"), NumberingYear(draft.issueDate));
    row.addText(QStringLiteral("mc"), draft.issueDate.toString(QStringLiteral("MM")));
    return row;
}

void addSeller(ColumnValues& row, const CompanySettings& seller) {
    AddParty(row, seller, kSellerPrefix, PartyEmail::Left);
    row.addText(QStringLiteral("firma_miejsceWystawienia"), seller.placeOfIssue);
}

// The columns every save writes.
ColumnValues headerColumns(const Database& database, const CompanySettings& seller,
                           const BillDraft& draft, qint64 paymentMethodId, const QDateTime& now) {
    const SqlDialect& dialect = database.dialect();
    ColumnValues row;
    row.add(QStringLiteral("Data_edit"), dialect.dateTimeValue(now));
    row.addText(QStringLiteral("TypDok"), draft.kind);
    addSeller(row, seller);
    row.add(QStringLiteral("ID_klienta"), draft.clientId);
    // A sales document names no buyer and no order: an edited one keeps what it holds.
    if (!draft.isSalesDocument()) {
        AddParty(row, draft.buyer, kBuyerPrefix, PartyEmail::Written);
        row.addText(QStringLiteral("nr_zamowienia"), draft.orderNumber);
    }
    row.add(QStringLiteral("data_wystawienia"), dialect.dateValue(draft.issueDate));
    row.add(QStringLiteral("data_sprzedazy"), dialect.dateValue(draft.saleDate));
    row.add(QStringLiteral("data_platnosci"), dialect.dateValue(draft.dueDate));
    row.add(QStringLiteral("dni"), draft.days);
    row.addText(QStringLiteral("uwagi"), draft.remarks);
    row.addText(QStringLiteral("notatka"), draft.note);
    row.add(QStringLiteral("ID_SpoPla"), paymentMethodId);
    row.addText(QStringLiteral("SpoPla_nazwa"), draft.paymentMethodName);
    if (draft.accountChosen) {
        row.addText(QStringLiteral("konBan_nazwa"), draft.bankAccountName);
        row.addText(QStringLiteral("konBan_nr"), draft.bankAccountNumber);
    }
    row.add(QStringLiteral("wartosc"), RoundToStep(2, draft.total));
    row.add(QStringLiteral("wplacono"), RoundToStep(2, draft.paid));
    return row;
}

ColumnValues lineColumns(const BillLine& line, qint64 documentId, const QVariant& now) {
    ColumnValues row;
    row.add(QStringLiteral("data_add"), now);
    row.add(QStringLiteral("data_edit"), now);
    row.addText(QStringLiteral("nazwa"), line.name);
    row.add(QStringLiteral("ilosc"), RoundToStep(3, line.quantity));
    row.add(QStringLiteral("cena"), RoundPrice(line.price));
    row.add(QStringLiteral("cena_przedrabatem"), RoundPrice(line.basePrice));
    row.add(QStringLiteral("rabat"), RoundToStep(2, line.discount));
    row.addText(QStringLiteral("PKWiU"), line.pkwiu);
    row.addText(QStringLiteral("nrKat"), line.catalogueNumber);
    row.add(QStringLiteral("ID_rachunki"), documentId);
    row.add(QStringLiteral("id_towaru"), line.goodsId);
    row.add(QStringLiteral("ID_JedMia"), line.unitId);
    row.addText(QStringLiteral("JedMia_nazwa"), line.unitName);
    return row;
}

// The lines that are stored: every line with a name, in order.
QVector<const BillLine*> storedLines(const BillDraft& draft) {
    QVector<const BillLine*> lines;
    for (const BillLine& line : draft.lines)
        if (!IsBlank(line.name))
            lines << &line;
    return lines;
}

void insertLines(Database& database, const QString& table, qint64 documentId,
                 const BillDraft& draft, const QDateTime& now) {
    const QVariant stamp = database.dialect().dateTimeValue(now);
    QVector<ColumnValues> rows;
    for (const BillLine* line : storedLines(draft))
        rows << lineColumns(*line, documentId, stamp);
    InsertRows(database, table, rows);
}

// A bill or pro-forma for a buyer typed by hand whose name no client has adds that
// client; the draft then names it. A buyer whose name a client has stays unlinked.
void addTypedBuyer(Database& database, BillDraft& draft) {
    if (draft.clientId != -1 || !draft.hasBuyerBlock() || IsBlank(draft.buyer.name))
        return;
    if (FindClientByName(database, draft.buyer.name))
        return;
    ColumnValues client;
    AddParty(client, draft.buyer, QString(), PartyEmail::Written);
    draft.clientId = InsertRow(database, QStringLiteral("klienci"), client);
}

// A bill issued from a pro-forma or a receipt writes its id and number on the source.
void linkSource(Database& database, const BillDraft& draft, const NumberingRules& rules) {
    QString prefix;
    qint64 sourceId = -1;
    if (draft.mode == BillEditorMode::BillFromProForma) {
        prefix = QStringLiteral("ProForma");
        sourceId = draft.proFormaSourceId;
    } else if (draft.mode == BillEditorMode::BillFromReceipt) {
        prefix = QStringLiteral("Paragon");
        sourceId = draft.receiptSourceId;
    }
    if (sourceId < 0)
        return;
    ColumnValues link;
    link.add(prefix + QStringLiteral("_IDRachunku"), draft.documentId);
    link.addText(prefix + QStringLiteral("_DoRaNr"), draft.linkNumberText(rules));
    UpdateRow(database, QStringLiteral("rachunki"), sourceId, link);
}

// The other workstations' lists see the change by these marks. Written inside the
// save's transaction: they change with the document (and the client it added), and
// commit with it.
void touchMarks(Database& database, bool clientAdded) {
    database.TouchRefreshMark(QStringLiteral("rachunki"));
    if (clientAdded)
        database.TouchRefreshMark(QStringLiteral("klienci"));
}

struct SaveInput {
    const CompanySettings& seller;
    NumberingRules rules;
    qint64 paymentMethodId = -1;
    QDateTime now;
    QString saveKey; // stored with the document: the save can be looked up by it
};

const QString kSaveKeyColumn = QStringLiteral("klucz_zapisu");

// Rewrites a stored document in place. False (nothing written) when its row is gone.
bool rewriteStored(Database& database, BillDraft& draft, const SaveInput& input) {
    Database::Transaction transaction(database);
    if (!database.scalar(QStringLiteral("SELECT ID FROM rachunki WHERE ID=?"), {draft.documentId})
             .isValid())
        return false;
    const qint64 clientBefore = draft.clientId;
    addTypedBuyer(database, draft);
    ColumnValues row =
        headerColumns(database, input.seller, draft, input.paymentMethodId, input.now);
    row.add(kSaveKeyColumn, input.saveKey);
    UpdateRow(database, QStringLiteral("rachunki"), draft.documentId, row);
    database.execute(QStringLiteral("DELETE FROM rachunki_pozycje WHERE ID_rachunki=?"),
                     {draft.documentId});
    insertLines(database, QStringLiteral("rachunki_pozycje"), draft.documentId, draft, input.now);
    linkSource(database, draft, input.rules);
    touchMarks(database, draft.clientId != clientBefore);
    transaction.commit();
    return true;
}

// Stores a new document numbered inside the allocator's transaction.
void storeNew(Database& database, BillDraft& draft, const SaveInput& input) {
    draft.documentId = -1;
    draft.registerSymbol = draft.registerSymbol.trimmed();
    DocumentNumberAllocator allocator(database);
    const qint64 clientBefore = draft.clientId;
    const auto insert = [&](int number) {
        draft.number = number;
        addTypedBuyer(database, draft);
        ColumnValues row = newHeaderColumns(database, draft, input.rules, input.now);
        const ColumnValues always =
            headerColumns(database, input.seller, draft, input.paymentMethodId, input.now);
        row.append(always);
        row.add(kSaveKeyColumn, input.saveKey);
        draft.documentId = InsertRow(database, QStringLiteral("rachunki"), row);
        insertLines(database, QStringLiteral("rachunki_pozycje"), draft.documentId, draft,
                    input.now);
        linkSource(database, draft, input.rules);
        touchMarks(database, draft.clientId != clientBefore);
    };
    allocator.allocate(draft.registerSymbol, NumberingYear(draft.issueDate),
                       input.rules.month(draft.issueDate), insert, draft.number);
}

bool isDuplicateNumber(const DbError& error) {
    return error.text().contains(kNumberIndex) ||
           error.text().contains(QLatin1String("UNIQUE constraint failed: rachunki.Rej"));
}

// Settles a save whose connection broke before its answer came: once the server has
// ended the old session, the save key tells whether the document was stored. True when
// it was: the draft then names the stored document, its number and its client. False
// when nothing was stored. Throws DbError (a lost connection) while the server cannot
// be reached; the draft keeps the key and the next save asks again.
bool settlePendingSave(Database& database, BillDraft& draft) {
    if (!database.settleLostSession(draft.pendingSaveSession))
        throw DbError(database.lastError(), QString(), DbFailureKind::ConnectionLost);
    QSqlQuery row = database.OpenQuery(
        QStringLiteral("SELECT ID, Nr, ID_klienta FROM rachunki WHERE klucz_zapisu=?"),
        {draft.pendingSaveKey});
    draft.pendingSaveKey.clear();
    if (!row.next())
        return false;
    draft.documentId = row.value(0).toLongLong();
    draft.number = int(ValueToInteger(row.value(1)));
    const qint64 clientId = ValueToInteger(row.value(2));
    const bool clientAdded = clientId != draft.clientId;
    draft.clientId = clientId;
    touchMarks(database, clientAdded);
    return true;
}

qint64 saveDocument(Database& database, const CompanySettings& company, BillDraft& draft) {
    // A save in doubt is settled first: a document it stored is rewritten with what
    // the window holds now, never stored again.
    if (!draft.pendingSaveKey.isEmpty())
        settlePendingSave(database, draft);
    const SaveInput input{company, CompanyNumberingRules(company),
                          DictionaryIdByName(database, draft.paymentMethodName), clock().now(),
                          NewSaveKey()};
    for (int attempt = 1;; ++attempt) {
        BillDraft saved = draft;
        try {
            if (saved.isNew() || !rewriteStored(database, saved, input))
                storeNew(database, saved, input);
        } catch (const DbError& error) {
            if (isDuplicateNumber(error))
                throw DbError::refusal(DuplicateNumberMessage());
            if (attempt < kSaveAttempts && error.isConcurrencyFailure())
                continue;
            if (error.isConnectionLost()) {
                if (database.commitInDoubt()) {
                    draft.pendingSaveKey = input.saveKey;
                    draft.pendingSaveSession = database.lostSession();
                    if (settlePendingSave(database, draft))
                        return draft.documentId;
                } else if (!database.settleLostSession(database.lostSession())) {
                    throw; // nothing was stored and the server is away
                }
                // Nothing was stored and the server answers again: the save runs anew.
                if (attempt < kSaveAttempts)
                    continue;
            }
            throw;
        }
        draft = saved;
        return draft.documentId;
    }
}

// On a server database every connection previews into its own temporary tables of the
// same names, which hide the shared ones for that connection only.
void preparePreviewTables(Database& database, const Tables& tables) {
    if (database.backend() == Backend::Postgres)
        for (const QString& table : {tables.header, tables.lines})
            database.execute(QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS %1 "
                                            "(LIKE %1 INCLUDING DEFAULTS INCLUDING IDENTITY)")
                                 .arg(table));
    database.execute(QStringLiteral("DELETE FROM ") + tables.header);
    database.execute(QStringLiteral("DELETE FROM ") + tables.lines);
}

qint64 savePreview(Database& database, const CompanySettings& company, const BillDraft& draft) {
    const Tables tables = tablesOf(BillSaveTarget::Preview);
    const QDateTime now = clock().now();
    Database::Transaction transaction(database);
    preparePreviewTables(database, tables);
    ColumnValues row = newHeaderColumns(database, draft, CompanyNumberingRules(company), now);
    const ColumnValues always = headerColumns(
        database, company, draft, DictionaryIdByName(database, draft.paymentMethodName), now);
    row.append(always);
    const qint64 id = InsertRow(database, tables.header, row);
    insertLines(database, tables.lines, id, draft, now);
    transaction.commit();
    return id;
}

// The checks of "Zapisz" before anything is asked or stored, in order; the first that
// fails tells the user.
bool passesChecks(const BillDraft& draft) {
    if (IsBlank(draft.registerSymbol)) {
        ShowInfoMessage(InfoMessage::RegisterMissing);
        return false;
    }
    const bool buyer = draft.hasBuyerBlock();
    if (buyer) {
        const std::pair<const QString*, InfoMessage> buyerFields[] = {
            {&draft.buyer.name, InfoMessage::NameMissing},
            {&draft.buyer.address, InfoMessage::AddressMissing},
            {&draft.buyer.postcode, InfoMessage::PostcodeMissing},
            {&draft.buyer.city, InfoMessage::CityMissing}};
        for (const auto& [field, message] : buyerFields)
            if (IsBlank(*field)) {
                ShowInfoMessage(message);
                return false;
            }
    }
    if (!draft.lines.isEmpty() && IsBlank(draft.lines.first().name)) {
        ShowInfoMessage(InfoMessage::FirstLineUnnamed);
        return false;
    }
    if (buyer && !IsBlank(draft.buyer.nip) && !IsValidNip(draft.buyer.nip) &&
        !AskQuestion(Question::SaveWithInvalidNip))
        return false;
    if (draft.lines.isEmpty()) {
        ShowNoticeDialog(Notice::DocumentWithoutLines);
        return false;
    }
    return true;
}

QVector<ReceiptItem> receiptItems(const BillDraft& draft) {
    QVector<ReceiptItem> items;
    for (const BillLine* line : storedLines(draft))
        items.append({line->name, line->price, line->quantity});
    return items;
}

} // namespace

qint64 SaveBill(const DocumentContext& context, BillDraft& draft, BillSaveTarget target) {
    return target == BillSaveTarget::Preview
               ? savePreview(context.database, context.company, draft)
               : saveDocument(context.database, context.company, draft);
}

bool SubmitBill(const DocumentContext& context, BillDraft& draft, const BillSubmitHooks& hooks) {
    if (!passesChecks(draft))
        return false;
    bool printsReceipt = PrintsFiscalReceipt(context.fiscal, draft.kind, draft.isNew());
    if (printsReceipt && !ReadyForFiscalReceipt(context.fiscal, &printsReceipt))
        return false;
    std::optional<double> cash;
    if (AsksForTillCash(context.fiscal, draft.kind)) {
        cash = hooks.askTillCash ? hooks.askTillCash(RoundToStep(2, draft.total)) : std::nullopt;
        if (!cash)
            return false;
    }
    try {
        SaveBill(context, draft, BillSaveTarget::Document);
    } catch (const DbError& error) {
        ShowDbFailure(context.database, error,
                      draft.pendingSaveKey.isEmpty() ? DbTask::SaveDocument : DbTask::SaveUnknown);
        return false;
    }
    if (printsReceipt)
        PrintFiscalReceipt(context.fiscal, receiptItems(draft), *cash);
    if (draft.kind != doc::kReceipt && AskQuestion(Question::PrintSavedBill) && hooks.showPrint)
        hooks.showPrint(draft.documentId);
    if (draft.kind != doc::kReceipt && hooks.offerEmail)
        hooks.offerEmail(draft.documentId);
    return true;
}

QString DuplicateNumberMessage() {
    return QStringLiteral("Ten numer dokumentu został właśnie zapisany w tym rejestrze na innym "
                          "stanowisku. Dokument nie został zapisany - zapisz go ponownie, "
                          "otrzyma kolejny wolny numer.");
}

} // namespace kw
