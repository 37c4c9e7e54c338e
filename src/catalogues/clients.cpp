#include "catalogues/clients.h"

#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"
#include "db/schema_tables.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <vector>

namespace kw {

namespace {

struct FieldColumn {
    ClientField field;
    const char* column;
    const char* caption;
    QString ClientData::*value;
};

// Where each field is stored and how the editor names it.
const std::vector<FieldColumn>& fieldColumns() {
    static const std::vector<FieldColumn> columns = {
        {ClientField::Name, "nazwa", "Nazwa:", &ClientData::name},
        {ClientField::NipPrefix, "nip-prefix", "Prefix", &ClientData::nipPrefix},
        {ClientField::Nip, "nip", "NIP", &ClientData::nip},
        {ClientField::Regon, "regon", "Regon:", &ClientData::regon},
        {ClientField::Address, "adres", "Adres:", &ClientData::address},
        {ClientField::City, "miasto", "Miasto:", &ClientData::city},
        {ClientField::Postcode, "kod", "Kod Pocz.:", &ClientData::postcode},
        {ClientField::ContactPerson, "imie_nazwisko",
         "Imię i Nazwisko:", &ClientData::contactPerson},
        {ClientField::Phone, "nrtel", "Nr Tel.:", &ClientData::phone},
        {ClientField::Fax, "nrfax", "Nr Fax:", &ClientData::fax},
        {ClientField::Mail, "mail", "E-mail:", &ClientData::mail},
        {ClientField::Note, "notatka", "Notatka / opis", &ClientData::note},
    };
    return columns;
}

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
    stored.remove(QChar(0)); // text is stored without NUL characters
    return stored.trimmed();
}

QString text(const QSqlQuery& q, const char* column) {
    return trim(q.value(q.record().indexOf(QLatin1String(column))).toString());
}

} // namespace

ClientData TrimmedClient(const ClientData& d) {
    return {trim(d.name),    trim(d.nipPrefix), trim(d.nip),      trim(d.regon),
            trim(d.address), trim(d.city),      trim(d.postcode), trim(d.contactPerson),
            trim(d.phone),   trim(d.fax),       trim(d.mail),     trim(d.note)};
}

int ClientFieldWidth(ClientField field) {
    const FieldColumn* f = findField(field);
    return f ? schema::textWidth(QStringLiteral("klienci"), QLatin1String(f->column)) : 0;
}

QString ClientFieldCaption(ClientField field) {
    const FieldColumn* f = findField(field);
    return f ? QString::fromUtf8(f->caption) : QString();
}

ClientField ClientFieldTooLong(const ClientData& data) {
    const ClientData trimmed = TrimmedClient(data);
    for (const FieldColumn& f : fieldColumns()) {
        const int width = ClientFieldWidth(f.field);
        if (width > 0 && (trimmed.*f.value).size() > width)
            return f.field;
    }
    return ClientField::None;
}

QString ClientTooLongText(ClientField field) {
    return QStringLiteral("Pole \"%1\" może mieć najwyżej %2 znaków.")
        .arg(ClientFieldCaption(field))
        .arg(ClientFieldWidth(field));
}

std::optional<ClientData> LoadClient(qint64 id) {
    QSqlQuery q = db().OpenQuery(QStringLiteral("SELECT * FROM klienci WHERE ID=?"), {id});
    if (!q.next())
        return std::nullopt;
    ClientData d;
    d.name = text(q, "nazwa");
    d.nipPrefix = text(q, "nip-prefix");
    d.nip = text(q, "nip");
    d.regon = text(q, "regon");
    d.address = text(q, "adres");
    d.postcode = text(q, "kod");
    d.city = text(q, "miasto");
    d.phone = text(q, "nrtel");
    d.fax = text(q, "nrfax");
    d.mail = text(q, "mail");
    d.note = text(q, "notatka");
    d.contactPerson = text(q, "imie_nazwisko");
    return d;
}

qint64 StoreClient(qint64 id, const ClientData& data) {
    const ClientData d = TrimmedClient(data);
    if (const ClientField tooLong = ClientFieldTooLong(d); tooLong != ClientField::None)
        throw DbError::refusal(ClientTooLongText(tooLong));
    const QVariantList values = {d.name, d.nipPrefix, d.nip, d.regon, d.address,       d.postcode,
                                 d.city, d.phone,     d.fax, d.mail,  d.contactPerson, d.note};
    Database& base = db();
    const QString prefix = base.dialect().quoteName(QStringLiteral("nip-prefix"));
    Database::Transaction transaction(base);
    const bool exists =
        id >= 0 && base.scalar(QStringLiteral("SELECT ID FROM klienci WHERE ID=?"), {id}).isValid();
    qint64 storedId = id;
    if (exists) {
        QVariantList params = values;
        params.append(id);
        const QString sql =
            QStringLiteral("UPDATE klienci SET nazwa=?, %1=?, nip=?, regon=?, adres=?, "
                           "kod=?, miasto=?, nrtel=?, nrfax=?, mail=?, imie_nazwisko=?, "
                           "notatka=? WHERE ID=?")
                .arg(prefix);
        if (!base.ExecuteSql(sql, params))
            throw base.lastFailure();
    } else {
        storedId =
            base.insert(QStringLiteral("INSERT INTO klienci (nazwa, %1, nip, regon, adres, kod, "
                                       "miasto, nrtel, nrfax, mail, imie_nazwisko, notatka) "
                                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?)")
                            .arg(prefix),
                        values);
    }
    transaction.commit();
    return storedId;
}

int ClientMissingFieldMessage(const ClientData& data) {
    if (trim(data.name).isEmpty())
        return 4;
    if (trim(data.address).isEmpty())
        return 5;
    if (trim(data.postcode).isEmpty())
        return 6;
    if (trim(data.city).isEmpty())
        return 7;
    return 0;
}

ClientField ClientFieldOfMessage(int message) {
    switch (message) {
    case 4:
        return ClientField::Name;
    case 5:
        return ClientField::Address;
    case 6:
        return ClientField::Postcode;
    case 7:
        return ClientField::City;
    default:
        return ClientField::None;
    }
}

bool ClientNipNeedsQuestion(const QString& nip) {
    return !trim(nip).isEmpty() && !IsValidNip(trim(nip));
}

NipMark NipMarkWhileTyping(const QString& nip) {
    if (StripDashesAndBlanks(nip).size() != 10)
        return NipMark::Mandatory;
    return IsValidNip(nip) ? NipMark::Mandatory : NipMark::Invalid;
}

NipMark NipMarkOnLeaving(const QString& nip) {
    if (nip.isEmpty())
        return NipMark::Mandatory;
    return IsValidNip(nip) ? NipMark::Mandatory : NipMark::Invalid;
}

QString CityForPostcode(const QString& postcode) {
    return postcode.size() < 6 ? QString() : PostcodeTown(postcode);
}

QString PostcodeCityHelp::cityAfterPostcode(const QString& postcode, const QString& city) {
    if (!city.isEmpty() && city != filled_)
        return city; // typed by the user
    filled_ = CityForPostcode(postcode);
    return filled_;
}

void InstallDefaultPostcodeFile(const QString& dataDir) {
    if (dataDir.isEmpty())
        return;
    const QString target = QDir(dataDir).filePath(QStringLiteral("kody.ini"));
    if (QFile::exists(target) || !QFile::copy(QStringLiteral(":/kwitolan/kody.ini"), target))
        return;
    // Files copied from the resources are read-only; the user may extend this one.
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
}

void ClientEditorLogic::load() {
    const auto found = id_ >= 0 ? LoadClient(id_) : std::nullopt;
    if (!found) {
        id_ = -1;
        data_ = {};
        return;
    }
    data_ = *found;
}

bool ClientEditorLogic::save() {
    refusedField_ = ClientField::None;
    if (const int message = ClientMissingFieldMessage(data_)) {
        refusedField_ = ClientFieldOfMessage(message);
        ShowInfoMessage(message);
        return false;
    }
    if (const ClientField tooLong = ClientFieldTooLong(data_); tooLong != ClientField::None) {
        refusedField_ = tooLong;
        ShowInfo(ClientTooLongText(tooLong), QStringLiteral("UWAGA"));
        return false;
    }
    if (ClientNipNeedsQuestion(data_.nip) && !AskQuestion(1, QString())) {
        refusedField_ = ClientField::Nip;
        return false;
    }
    id_ = StoreClient(id_, data_);
    data_ = TrimmedClient(data_);
    db().TouchRefreshMark(QStringLiteral("klienci"));
    return true;
}

} // namespace kw
