/*
 * Handles client editing over the klienci table. A single table of field, column and member
 * pointer drives trimming, width checks, too-long messages and the stored row, so every field is
 * treated alike and in the same order. LoadClient reads a row into ClientData, and StoreClient
 * checks a client and writes it inside a transaction. ClientEditorLogic::save runs the
 * missing-field, length and NIP checks in that order before storing and touching the table's
 * refresh mark. Smaller helpers give the NIP field's mark, the postcode-to-city help and the
 * install of a default kody.ini.
 */
#include "catalogues/clients.h"

#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/schema_tables.h"
#include "db/table_write.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <vector>

namespace kw {

namespace {

const QString kClientTable = QStringLiteral("klienci");

struct FieldColumn {
    ClientField field;
    const char* column;
    // Pointer to the ClientData member, or inherited Party member, holding the field's value, used
    // as d.*value.
    QString ClientData::*value;
};

// Where each field is stored.
const std::vector<FieldColumn>& fieldColumns() {
    // The order here is the order ClientFieldTooLong checks fields in, so it decides which field a
    // refused save names, and also the order of columns in the stored row.
    static const std::vector<FieldColumn> columns = {
        {ClientField::Name, "nazwa", &ClientData::name},
        {ClientField::NipPrefix, "nip-prefix", &ClientData::nipPrefix},
        {ClientField::Nip, "nip", &ClientData::nip},
        {ClientField::Regon, "regon", &ClientData::regon},
        {ClientField::Address, "adres", &ClientData::address},
        {ClientField::City, "miasto", &ClientData::city},
        {ClientField::Postcode, "kod", &ClientData::postcode},
        {ClientField::ContactPerson, "imie_nazwisko", &ClientData::contactPerson},
        {ClientField::Phone, "nrtel", &ClientData::phone},
        {ClientField::Fax, "nrfax", &ClientData::fax},
        {ClientField::Mail, "mail", &ClientData::email},
        {ClientField::Note, "notatka", &ClientData::note},
    };
    return columns;
}

// Linear search over the entries; ClientField::None has no entry and gives nullptr, and callers
// then return 0 or an empty string.
const FieldColumn* findField(ClientField field) {
    for (const FieldColumn& f : fieldColumns())
        if (f.field == field)
            return &f;
    return nullptr;
}

// Trims blanks and line breaks at both ends (QString::trimmed also drops tabs and
// other white space, which is what a user means by an empty field).
QString trim(const QString& text) {
    QString stored = text;
    // NUL characters go before trimming, so "\0 Kowalski \0" ends as "Kowalski".
    stored.remove(QChar(0)); // text is stored without NUL characters
    return stored.trimmed();
}

} // namespace

ClientData TrimmedClient(const ClientData& d) {
    ClientData trimmed;
    for (const FieldColumn& f : fieldColumns())
        trimmed.*f.value = trim(d.*f.value);
    return trimmed;
}

int ClientFieldWidth(ClientField field) {
    const FieldColumn* f = findField(field);
    return f ? schema::inputWidth(kClientTable, QLatin1String(f->column)) : 0;
}

QString ClientFieldCaption(ClientField field) {
    const FieldColumn* f = findField(field);
    return f ? FieldLabelOf(kClientTable, QLatin1String(f->column)).caption : QString();
}

ClientField ClientFieldTooLong(const ClientData& data) {
    const ClientData trimmed = TrimmedClient(data);
    for (const FieldColumn& f : fieldColumns()) {
        // A width of 0 (no limit, or no entry) never counts as too long; the length is taken with
        // CharacterCount, not QString::size.
        const int width = ClientFieldWidth(f.field);
        if (width > 0 && CharacterCount(trimmed.*f.value) > width)
            return f.field;
    }
    return ClientField::None;
}

QString ClientTooLongText(ClientField field, const ClientData& data) {
    const FieldColumn* f = findField(field);
    if (!f)
        return QString();
    // The message quotes the trimmed value, the same one ClientFieldTooLong measured.
    return TextTooLongMessage(FieldLabelOf(kClientTable, QLatin1String(f->column)),
                              ClientFieldWidth(field), TrimmedClient(data).*f->value);
}

std::optional<ClientData> LoadClient(Database& database, qint64 id) {
    QSqlQuery q = database.OpenQuery(QStringLiteral("SELECT * FROM klienci WHERE ID=?"), {id});
    if (!q.next())
        return std::nullopt;
    ClientData d;
    // The Party part comes from ReadParty; only the four members ClientData adds are read here.
    static_cast<Party&>(d) = ReadParty(q);
    d.contactPerson = ColumnText(q, QStringLiteral("imie_nazwisko"));
    d.phone = ColumnText(q, QStringLiteral("nrtel"));
    d.fax = ColumnText(q, QStringLiteral("nrfax"));
    d.note = ColumnText(q, QStringLiteral("notatka"));
    // Returned trimmed, so a loaded client compares equal to what a save of it would store.
    return TrimmedClient(d);
}

qint64 StoreClient(Database& database, qint64 id, const ClientData& data) {
    const ClientData d = TrimmedClient(data);
    // The length check runs again here, so a caller that skipped it gets a refusal instead of a
    // cut value.
    if (const ClientField tooLong = ClientFieldTooLong(d); tooLong != ClientField::None)
        throw DbError::refusal(ClientTooLongText(tooLong, d));
    ColumnValues row;
    for (const FieldColumn& f : fieldColumns())
        row.add(QLatin1String(f.column), d.*f.value);
    // The existence test and the write share one transaction; if UpdateRow or InsertRow throws,
    // commit is skipped.
    Database::Transaction transaction(database);
    // A negative id skips the lookup and always inserts; an id whose row is gone is also inserted,
    // under the new ID InsertRow returns.
    const bool exists =
        id >= 0 &&
        database.scalar(QStringLiteral("SELECT ID FROM klienci WHERE ID=?"), {id}).isValid();
    qint64 storedId = id;
    if (exists)
        UpdateRow(database, kClientTable, id, row);
    else
        storedId = InsertRow(database, kClientTable, row);
    transaction.commit();
    return storedId;
}

std::optional<InfoMessage> ClientMissingFieldMessage(const ClientData& data) {
    // Checks run in a fixed order and only the first failure is returned; a value of blanks alone
    // counts as missing.
    if (trim(data.name).isEmpty())
        return InfoMessage::NameMissing;
    if (trim(data.address).isEmpty())
        return InfoMessage::AddressMissing;
    if (trim(data.postcode).isEmpty())
        return InfoMessage::PostcodeMissing;
    if (trim(data.city).isEmpty())
        return InfoMessage::CityMissing;
    return std::nullopt;
}

ClientField ClientFieldOfMessage(InfoMessage message) {
    switch (message) {
    case InfoMessage::NameMissing:
        return ClientField::Name;
    case InfoMessage::AddressMissing:
        return ClientField::Address;
    case InfoMessage::PostcodeMissing:
        return ClientField::Postcode;
    case InfoMessage::CityMissing:
        return ClientField::City;
    default:
        return ClientField::None;
    }
}

bool ClientNipNeedsQuestion(const QString& nip) {
    // An empty or blank NIP needs no question; the check gets the trimmed text.
    return !trim(nip).isEmpty() && !IsValidNip(trim(nip));
}

NipMark NipMarkWhileTyping(const QString& nip) {
    // Any length other than 10 after removing dashes and blanks stays Mandatory, so the mark does
    // not turn invalid while the number is still being typed: "123-456-78" has 8 characters left
    // and stays Mandatory.
    if (StripDashesAndBlanks(nip).size() != 10)
        return NipMark::Mandatory;
    return IsValidNip(nip) ? NipMark::Mandatory : NipMark::Invalid;
}

NipMark NipMarkOnLeaving(const QString& nip) {
    // On leaving, any non-empty text that fails IsValidNip is marked Invalid, whatever its length.
    if (nip.isEmpty())
        return NipMark::Mandatory;
    return IsValidNip(nip) ? NipMark::Mandatory : NipMark::Invalid;
}

QString CityForPostcode(const QString& dataDir, const QString& postcode) {
    // "00-95" (5 characters) gives an empty city; "00-950" is looked up.
    return postcode.size() < 6 ? QString() : PostcodeTown(dataDir, postcode);
}

QString PostcodeCityHelp::cityAfterPostcode(const QString& dataDir, const QString& postcode,
                                            const QString& city) {
    // A non-empty city that differs from what the help last filled was typed by the user and is
    // kept.
    if (!city.isEmpty() && city != filled_)
        return city; // typed by the user
    // The lookup result is remembered as the help's own; an empty result makes an empty city count
    // as not typed, so the next postcode change fills it again.
    filled_ = CityForPostcode(dataDir, postcode);
    return filled_;
}

void InstallDefaultPostcodeFile(const QString& dataDir) {
    if (dataDir.isEmpty())
        return;
    const QString target = QDir(dataDir).filePath(QStringLiteral("kody.ini"));
    // An existing file is never replaced, and a failed copy leaves nothing to adjust.
    if (QFile::exists(target) || !QFile::copy(QStringLiteral(":/kwitolan/kody.ini"), target))
        return;
    // Files copied from the resources are read-only; the user may extend this one.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
}

void ClientEditorLogic::load() {
    // An id below 0 is a new client and is not looked up.
    const auto found = id_ >= 0 ? LoadClient(database_, id_) : std::nullopt;
    if (!found) {
        id_ = -1;
        data_ = {};
        return;
    }
    data_ = *found;
}

bool ClientEditorLogic::save() {
    // Cleared first, so it stays None after a save that succeeds.
    refusedField_ = ClientField::None;
    if (const auto message = ClientMissingFieldMessage(data_)) {
        refusedField_ = ClientFieldOfMessage(*message);
        ShowInfoMessage(*message);
        return false;
    }
    if (const ClientField tooLong = ClientFieldTooLong(data_); tooLong != ClientField::None) {
        refusedField_ = tooLong;
        ShowInfo(ClientTooLongText(tooLong, data_), QStringLiteral("UWAGA"));
        return false;
    }
    // Asked only after the other checks pass; declining names the NIP field as refused.
    if (ClientNipNeedsQuestion(data_.nip) &&
        !AskQuestion(Question::SaveWithInvalidNip, QString())) {
        refusedField_ = ClientField::Nip;
        return false;
    }
    id_ = StoreClient(database_, id_, data_);
    // The editor's data becomes its trimmed form, so it shows what was stored.
    data_ = TrimmedClient(data_);
    database_.TouchRefreshMark(QStringLiteral("klienci"));
    return true;
}

} // namespace kw
