#include "catalogues/clients.h"

#include "core/messages.h"
#include "core/values.h"
#include "db/database.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kw {

namespace {

// Widths of the text columns of `klienci`; `notatka` is a memo without a limit.
constexpr int kNameWidth = 255;
constexpr int kNipPrefixWidth = 3;
constexpr int kNipWidth = 15;
constexpr int kRegonWidth = 15;
constexpr int kAddressWidth = 255;
constexpr int kPostcodeWidth = 6;
constexpr int kCityWidth = 150;
constexpr int kContactWidth = 255;
constexpr int kPhoneWidth = 20;
constexpr int kFaxWidth = 20;
constexpr int kMailWidth = 100;

// Trims blanks and line breaks at both ends (QString::trimmed also drops tabs and
// other white space, which is what a user means by an empty field).
QString trim(const QString& text) {
    return text.trimmed();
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

ClientData ClientFittedToColumns(const ClientData& d) {
    ClientData f = d;
    f.name = d.name.left(kNameWidth);
    f.nipPrefix = d.nipPrefix.left(kNipPrefixWidth);
    f.nip = d.nip.left(kNipWidth);
    f.regon = d.regon.left(kRegonWidth);
    f.address = d.address.left(kAddressWidth);
    f.postcode = d.postcode.left(kPostcodeWidth);
    f.city = d.city.left(kCityWidth);
    f.contactPerson = d.contactPerson.left(kContactWidth);
    f.phone = d.phone.left(kPhoneWidth);
    f.fax = d.fax.left(kFaxWidth);
    f.mail = d.mail.left(kMailWidth);
    return f;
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
    const ClientData d = ClientFittedToColumns(TrimmedClient(data));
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
            throw DbError(base.lastError());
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
    if (const int message = ClientMissingFieldMessage(data_)) {
        ShowInfoMessage(message);
        return false;
    }
    if (ClientNipNeedsQuestion(data_.nip) && !AskQuestion(1, QString()))
        return false;
    id_ = StoreClient(id_, data_);
    data_ = ClientFittedToColumns(TrimmedClient(data_));
    db().TouchRefreshMark(QStringLiteral("klienci"));
    return true;
}

} // namespace kw
