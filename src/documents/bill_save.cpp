#include "documents/bill_save.h"

#include "catalogues/dictionaries.h"
#include "company/company_settings.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/schema_tables.h"
#include "documents/bill_draft.h"
#include "documents/company_numbering.h"
#include "documents/fiscal_receipt.h"
#include "documents/numbering.h"
#include "fiscal/fiscal_settings.h"

#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

namespace kw {
namespace {

// The unique index that keeps two documents of a register and period from sharing a
// number (added by a schema upgrade step).
const QString kNumberIndex = QStringLiteral("ux_rachunki_numer");
// A serialization failure or deadlock on the server is retried this many times in all.
constexpr int kSaveAttempts = 3;
// Lines are inserted this many to a statement.
constexpr int kLinesPerStatement = 50;

struct Tables {
    QString header;
    QString lines;
};

Tables tablesOf(BillSaveTarget target) {
    const QString suffix = target == BillSaveTarget::Preview ? QStringLiteral("_tmp") : QString();
    return {QStringLiteral("rachunki") + suffix, QStringLiteral("rachunki_pozycje") + suffix};
}

// Column names with their values, written as one INSERT or UPDATE.
struct ColumnValues {
    QStringList columns;
    QVariantList values;

    void add(const QString& column, const QVariant& value) {
        columns << column;
        values << value;
    }
    void add(const QString& column, const QString& text) { add(column, QVariant(text.trimmed())); }
};

QString quotedColumns(const SqlDialect& dialect, const QStringList& columns) {
    QStringList quoted;
    for (const QString& column : columns)
        quoted << dialect.quoteName(column);
    return quoted.join(QLatin1Char(','));
}

// "(?,?,...)" for `count` values.
QString placeholders(qsizetype count) {
    QStringList marks;
    marks.fill(QStringLiteral("?"), count);
    return QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Refuses a text longer than its column holds before anything is written, so the
// database never cuts it or fails on it halfway.
void checkWidths(const QString& table, const QStringList& columns, const QVariantList& values) {
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (values[i].typeId() != QMetaType::QString)
            continue;
        const QString text = values[i].toString();
        const int width = schema::textWidth(table, columns[i]);
        if (width > 0 && text.size() > width)
            throw DbError::refusal(
                QStringLiteral("Tekst \"%1\" jest za długi: w polu %2 mieści się "
                               "najwyżej %3 znaków.")
                    .arg(text, columns[i])
                    .arg(width));
    }
}

QString NewSaveKey() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

qint64 insertRow(Database& database, const QString& table, const ColumnValues& row) {
    checkWidths(table, row.columns, row.values);
    return database.insert(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                               .arg(table, quotedColumns(database.dialect(), row.columns),
                                    placeholders(row.columns.size())),
                           row.values);
}

void execute(Database& database, const QString& sql, const QVariantList& params = {}) {
    if (!database.ExecuteSql(sql, params))
        throw database.lastFailure();
}

void updateRow(Database& database, const QString& table, qint64 id, const ColumnValues& row) {
    checkWidths(table, row.columns, row.values);
    QStringList assignments;
    for (const QString& column : row.columns)
        assignments << database.dialect().quoteName(column) + QStringLiteral("=?");
    execute(database,
            QStringLiteral("UPDATE %1 SET %2 WHERE ID=?")
                .arg(table, assignments.join(QLatin1Char(','))),
            row.values + QVariantList{id});
}

// The columns a new header row gets once: when it was added, its template and number.
ColumnValues newHeaderColumns(const Database& database, const BillDraft& draft,
                              const NumberingRules& rules, const QDateTime& now) {
    ColumnValues row;
    row.add(QStringLiteral("Data_add"), database.dialect().dateTimeValue(now));
    row.add(QStringLiteral("Rej_uklad"), rules.templateForKind(draft.kind));
    row.add(QStringLiteral("Rej"), draft.registerSymbol);
    row.add(QStringLiteral("Nr"), draft.number);
    row.add(QStringLiteral("Rok"), NumberingYear(draft.issueDate));
    row.add(QStringLiteral("mc"), draft.issueDate.toString(QStringLiteral("MM")));
    return row;
}

void addSeller(ColumnValues& row) {
    const CompanySettings& seller = companySettings();
    row.add(QStringLiteral("firma_nazwa"), seller.name);
    row.add(QStringLiteral("firma_nip-prefix"), seller.nipPrefix);
    row.add(QStringLiteral("firma_nip"), seller.nip);
    row.add(QStringLiteral("firma_regon"), seller.regon);
    row.add(QStringLiteral("firma_adres"), seller.address);
    row.add(QStringLiteral("firma_kod"), seller.postcode);
    row.add(QStringLiteral("firma_miasto"), seller.city);
    row.add(QStringLiteral("firma_miejsceWystawienia"), seller.placeOfIssue);
}

// The buyer's fields under the column names `prefix` + "nazwa", "nip-prefix", ...: the
// document's klient_* columns, or a client row's own.
void addBuyer(ColumnValues& row, const BillBuyer& buyer, const QString& prefix) {
    row.add(prefix + QStringLiteral("nazwa"), buyer.name);
    row.add(prefix + QStringLiteral("nip-prefix"), buyer.nipPrefix);
    row.add(prefix + QStringLiteral("nip"), buyer.nip);
    row.add(prefix + QStringLiteral("regon"), buyer.regon);
    row.add(prefix + QStringLiteral("adres"), buyer.address);
    row.add(prefix + QStringLiteral("kod"), buyer.postcode);
    row.add(prefix + QStringLiteral("miasto"), buyer.city);
}

// The columns every save writes.
ColumnValues headerColumns(const Database& database, const BillDraft& draft, qint64 paymentMethodId,
                           const QDateTime& now) {
    const SqlDialect& dialect = database.dialect();
    ColumnValues row;
    row.add(QStringLiteral("Data_edit"), dialect.dateTimeValue(now));
    row.add(QStringLiteral("TypDok"), draft.kind);
    addSeller(row);
    row.add(QStringLiteral("ID_klienta"), draft.clientId);
    // A sales document names no buyer and no order: an edited one keeps what it holds.
    if (!draft.isSalesDocument()) {
        addBuyer(row, draft.buyer, QStringLiteral("klient_"));
        row.add(QStringLiteral("nr_zamowienia"), draft.orderNumber);
    }
    row.add(QStringLiteral("data_wystawienia"), dialect.dateValue(draft.issueDate));
    row.add(QStringLiteral("data_sprzedazy"), dialect.dateValue(draft.saleDate));
    row.add(QStringLiteral("data_platnosci"), dialect.dateValue(draft.dueDate));
    row.add(QStringLiteral("dni"), draft.days);
    row.add(QStringLiteral("uwagi"), draft.remarks);
    row.add(QStringLiteral("notatka"), draft.note);
    row.add(QStringLiteral("ID_SpoPla"), paymentMethodId);
    row.add(QStringLiteral("SpoPla_nazwa"), draft.paymentMethodName);
    if (draft.accountChosen) {
        row.add(QStringLiteral("konBan_nazwa"), draft.bankAccountName);
        row.add(QStringLiteral("konBan_nr"), draft.bankAccountNumber);
    }
    row.add(QStringLiteral("wartosc"), RoundToStep(2, draft.total));
    row.add(QStringLiteral("wplacono"), RoundToStep(2, draft.paid));
    return row;
}

const QStringList kLineColumns{
    QStringLiteral("data_add"),    QStringLiteral("data_edit"), QStringLiteral("nazwa"),
    QStringLiteral("ilosc"),       QStringLiteral("cena"),      QStringLiteral("cena_przedrabatem"),
    QStringLiteral("rabat"),       QStringLiteral("PKWiU"),     QStringLiteral("nrKat"),
    QStringLiteral("ID_rachunki"), QStringLiteral("id_towaru"), QStringLiteral("ID_JedMia"),
    QStringLiteral("JedMia_nazwa")};

QVariantList lineValues(const BillLine& line, qint64 documentId, const QVariant& now) {
    return {now,
            now,
            line.name.trimmed(),
            RoundToStep(3, line.quantity),
            RoundPrice(line.price),
            RoundPrice(line.basePrice),
            RoundToStep(2, line.discount),
            line.pkwiu.trimmed(),
            line.catalogueNumber.trimmed(),
            documentId,
            line.goodsId,
            line.unitId,
            line.unitName.trimmed()};
}

// The lines that are stored: every line with a name, in order.
QVector<const BillLine*> storedLines(const BillDraft& draft) {
    QVector<const BillLine*> lines;
    for (const BillLine& line : draft.lines)
        if (!IsBlank(line.name))
            lines << &line;
    return lines;
}

// Inserts the lines several to a statement: one round trip per chunk, not per line.
void insertLines(Database& database, const QString& table, qint64 documentId,
                 const BillDraft& draft, const QDateTime& now) {
    const QVector<const BillLine*> lines = storedLines(draft);
    const QVariant stamp = database.dialect().dateTimeValue(now);
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                             .arg(table, quotedColumns(database.dialect(), kLineColumns));
    const QString oneRow = placeholders(kLineColumns.size());
    for (qsizetype first = 0; first < lines.size(); first += kLinesPerStatement) {
        const qsizetype count = std::min<qsizetype>(kLinesPerStatement, lines.size() - first);
        QStringList rows;
        QVariantList values;
        for (qsizetype i = first; i < first + count; ++i) {
            const QVariantList line = lineValues(*lines[i], documentId, stamp);
            checkWidths(table, kLineColumns, line);
            rows << oneRow;
            values += line;
        }
        execute(database, head + rows.join(QLatin1Char(',')), values);
    }
}

// A bill or pro-forma for a buyer typed by hand whose name no client has adds that
// client; the draft then names it. A buyer whose name a client has stays unlinked.
void addTypedBuyer(Database& database, BillDraft& draft) {
    if (draft.clientId != -1 || !draft.hasBuyerBlock() || IsBlank(draft.buyer.name))
        return;
    if (FindClientByName(database, draft.buyer.name))
        return;
    ColumnValues client;
    addBuyer(client, draft.buyer, QString());
    draft.clientId = insertRow(database, QStringLiteral("klienci"), client);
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
    execute(
        database,
        QStringLiteral("UPDATE rachunki SET %1_IDRachunku=?, %1_DoRaNr=? WHERE ID=?").arg(prefix),
        {draft.documentId, draft.linkNumberText(rules), sourceId});
}

struct SaveInput {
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
    addTypedBuyer(database, draft);
    ColumnValues row = headerColumns(database, draft, input.paymentMethodId, input.now);
    row.add(kSaveKeyColumn, input.saveKey);
    updateRow(database, QStringLiteral("rachunki"), draft.documentId, row);
    execute(database, QStringLiteral("DELETE FROM rachunki_pozycje WHERE ID_rachunki=?"),
            {draft.documentId});
    insertLines(database, QStringLiteral("rachunki_pozycje"), draft.documentId, draft, input.now);
    linkSource(database, draft, input.rules);
    transaction.commit();
    return true;
}

// Stores a new document numbered inside the allocator's transaction.
void storeNew(Database& database, BillDraft& draft, const SaveInput& input) {
    draft.documentId = -1;
    draft.registerSymbol = draft.registerSymbol.trimmed();
    DocumentNumberAllocator allocator(database);
    const auto insert = [&](int number) {
        draft.number = number;
        addTypedBuyer(database, draft);
        ColumnValues row = newHeaderColumns(database, draft, input.rules, input.now);
        const ColumnValues always =
            headerColumns(database, draft, input.paymentMethodId, input.now);
        row.columns += always.columns;
        row.values += always.values;
        row.add(kSaveKeyColumn, input.saveKey);
        draft.documentId = insertRow(database, QStringLiteral("rachunki"), row);
        insertLines(database, QStringLiteral("rachunki_pozycje"), draft.documentId, draft,
                    input.now);
        linkSource(database, draft, input.rules);
    };
    allocator.allocate(draft.registerSymbol, NumberingYear(draft.issueDate),
                       input.rules.month(draft.issueDate), insert, draft.number);
}

bool isDuplicateNumber(const DbError& error) {
    return error.text().contains(kNumberIndex) ||
           error.text().contains(QLatin1String("UNIQUE constraint failed: rachunki.Rej"));
}

void touchMarks(Database& database, bool clientAdded) {
    database.TouchRefreshMark(QStringLiteral("rachunki"));
    if (clientAdded)
        database.TouchRefreshMark(QStringLiteral("klienci"));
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

qint64 saveDocument(Database& database, BillDraft& draft) {
    // A save in doubt is settled first: a document it stored is rewritten with what
    // the window holds now, never stored again.
    if (!draft.pendingSaveKey.isEmpty())
        settlePendingSave(database, draft);
    const SaveInput input{CompanyNumberingRules(), DictionaryIdByName(draft.paymentMethodName),
                          clock().now(), NewSaveKey()};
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
        const bool clientAdded = saved.clientId != draft.clientId;
        draft = saved;
        touchMarks(database, clientAdded);
        return draft.documentId;
    }
}

// On a server database every connection previews into its own temporary tables of the
// same names, which hide the shared ones for that connection only.
void preparePreviewTables(Database& database, const Tables& tables) {
    if (database.backend() == Backend::Postgres)
        for (const QString& table : {tables.header, tables.lines})
            execute(database, QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS %1 "
                                             "(LIKE %1 INCLUDING DEFAULTS INCLUDING IDENTITY)")
                                  .arg(table));
    execute(database, QStringLiteral("DELETE FROM ") + tables.header);
    execute(database, QStringLiteral("DELETE FROM ") + tables.lines);
}

qint64 savePreview(Database& database, const BillDraft& draft) {
    const Tables tables = tablesOf(BillSaveTarget::Preview);
    const QDateTime now = clock().now();
    Database::Transaction transaction(database);
    preparePreviewTables(database, tables);
    ColumnValues row = newHeaderColumns(database, draft, CompanyNumberingRules(), now);
    const ColumnValues always =
        headerColumns(database, draft, DictionaryIdByName(draft.paymentMethodName), now);
    row.columns += always.columns;
    row.values += always.values;
    const qint64 id = insertRow(database, tables.header, row);
    insertLines(database, tables.lines, id, draft, now);
    transaction.commit();
    return id;
}

// The checks of "Zapisz" before anything is asked or stored, in order; the first that
// fails tells the user.
bool passesChecks(const BillDraft& draft) {
    if (IsBlank(draft.registerSymbol)) {
        ShowInfoMessage(40);
        return false;
    }
    const bool buyer = draft.hasBuyerBlock();
    if (buyer) {
        const std::pair<const QString*, int> buyerFields[] = {{&draft.buyer.name, 4},
                                                              {&draft.buyer.address, 5},
                                                              {&draft.buyer.postcode, 6},
                                                              {&draft.buyer.city, 7}};
        for (const auto& [field, message] : buyerFields)
            if (IsBlank(*field)) {
                ShowInfoMessage(message);
                return false;
            }
    }
    if (!draft.lines.isEmpty() && IsBlank(draft.lines.first().name)) {
        ShowInfoMessage(8);
        return false;
    }
    if (buyer && !IsBlank(draft.buyer.nip) && !IsValidNip(draft.buyer.nip) && !AskQuestion(1))
        return false;
    if (draft.lines.isEmpty()) {
        ShowNoticeDialog(61);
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

qint64 SaveBill(Database& database, BillDraft& draft, BillSaveTarget target) {
    return target == BillSaveTarget::Preview ? savePreview(database, draft)
                                             : saveDocument(database, draft);
}

bool SubmitBill(Database& database, BillDraft& draft, const BillSubmitHooks& hooks) {
    if (!passesChecks(draft))
        return false;
    bool printsReceipt = PrintsFiscalReceipt(fiscalSettings(), draft.kind, draft.isNew());
    if (printsReceipt && !ReadyForFiscalReceipt(&printsReceipt))
        return false;
    std::optional<double> cash;
    if (AsksForTillCash(fiscalSettings(), draft.kind)) {
        cash = hooks.askTillCash ? hooks.askTillCash(RoundToStep(2, draft.total)) : std::nullopt;
        if (!cash)
            return false;
    }
    try {
        SaveBill(database, draft, BillSaveTarget::Document);
    } catch (const DbError& error) {
        ShowDbFailure(error,
                      draft.pendingSaveKey.isEmpty() ? DbTask::SaveDocument : DbTask::SaveUnknown);
        return false;
    }
    if (printsReceipt)
        PrintFiscalReceipt(receiptItems(draft), *cash);
    if (draft.kind != doc::kReceipt && AskQuestion(2) && hooks.showPrint)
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
