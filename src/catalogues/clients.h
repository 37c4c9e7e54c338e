#pragma once

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace kw {

// One client as the client editor shows and stores it (a row of `klienci`).
struct ClientData {
    QString name;
    QString nipPrefix;
    QString nip;
    QString regon;
    QString address;
    QString city;
    QString postcode;
    QString contactPerson;
    QString phone;
    QString fax;
    QString mail;
    QString note;
};

// Every value trimmed of leading and trailing blanks and line breaks.
ClientData TrimmedClient(const ClientData& data);
// Values longer than their columns of `klienci` cut to the column widths.
ClientData ClientFittedToColumns(const ClientData& data);

std::optional<ClientData> LoadClient(qint64 id);
// Writes the trimmed, fitted values: updates the row `id` when it exists, else appends
// a new one. Returns the row's ID. Throws DbError.
qint64 StoreClient(qint64 id, const ClientData& data);

// The first save check that fails, as its message number (4 name, 5 address,
// 6 postcode, 7 city), or 0 when all pass.
int ClientMissingFieldMessage(const ClientData& data);
// A NIP that is filled in but fails the check: the user is asked before saving.
bool ClientNipNeedsQuestion(const QString& nip);

// How the NIP field is drawn.
enum class NipMark { Mandatory, Invalid };
NipMark NipMarkWhileTyping(const QString& nip);
NipMark NipMarkOnLeaving(const QString& nip);

// The city for a postcode typed so far: empty below 6 characters, else from kody.ini.
QString CityForPostcode(const QString& postcode);

// What the client editor decides: loading a client and the save with its checks,
// the NIP question and the write.
class ClientEditorLogic {
public:
    qint64 id() const { return id_; }
    void setId(qint64 id) { id_ = id; }
    ClientData& data() { return data_; }
    const ClientData& data() const { return data_; }

    // Fills the data from the row `id`; without a row the id becomes -1 and the
    // data is empty.
    void load();
    // Checks, asks about an invalid NIP, writes and touches the "klienci" mark. True
    // when the client was saved; the id and data then hold what was stored.
    bool save();

private:
    qint64 id_ = -1;
    ClientData data_;
};

} // namespace kw
