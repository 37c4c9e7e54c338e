#pragma once

#include "core/message_catalogue.h"
#include "db/party.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace kw {

class Database;

// One client as the client editor shows and stores it (a row of `klienci`): the party a
// bill names, and the client's other contact fields.
struct ClientData : Party {
    QString contactPerson;
    QString phone;
    QString fax;
    QString note;
};

// The fields of the client editor, each stored in one column of `klienci`.
enum class ClientField {
    None,
    Name,
    NipPrefix,
    Nip,
    Regon,
    Address,
    City,
    Postcode,
    ContactPerson,
    Phone,
    Fax,
    Mail,
    Note
};

// The most characters a field takes: the width of its column and of the document
// column it is copied into when a bill is issued (0: no limit).
int ClientFieldWidth(ClientField field);
// The field's caption in the editor, as messages name it.
QString ClientFieldCaption(ClientField field);

// Every value trimmed of leading and trailing blanks and line breaks, without NUL
// characters: as it is stored.
ClientData TrimmedClient(const ClientData& data);
// The first field whose trimmed value is longer than the field takes, or None.
ClientField ClientFieldTooLong(const ClientData& data);

std::optional<ClientData> LoadClient(Database& database, qint64 id);
// Writes the trimmed values: updates the row `id` when it exists, else appends a new
// one. Returns the row's ID. Throws DbError, also for a value longer than its column
// (check ClientFieldTooLong first), so nothing is ever cut.
qint64 StoreClient(Database& database, qint64 id, const ClientData& data);

// The first save check that fails, as its message (name, address, postcode, city), or
// nothing when all pass.
std::optional<InfoMessage> ClientMissingFieldMessage(const ClientData& data);
// The field a message of ClientMissingFieldMessage names.
ClientField ClientFieldOfMessage(InfoMessage message);
// The message for the value of `field` in `data` being longer than the field takes.
QString ClientTooLongText(ClientField field, const ClientData& data);
// A NIP that is filled in but fails the check: the user is asked before saving.
bool ClientNipNeedsQuestion(const QString& nip);

// How the NIP field is drawn.
enum class NipMark { Mandatory, Invalid };
NipMark NipMarkWhileTyping(const QString& nip);
NipMark NipMarkOnLeaving(const QString& nip);

// The city for a postcode typed so far: empty below 6 characters, else from kody.ini
// of the data folder `dataDir`.
QString CityForPostcode(const QString& dataDir, const QString& postcode);

// The postcode -> city help of the client editor. It fills the city only while the city
// is empty or still holds what the help itself put there, so a city the user typed is
// never overwritten.
class PostcodeCityHelp {
public:
    // The city to show after the postcode changed, the city field holding `city`.
    QString cityAfterPostcode(const QString& dataDir, const QString& postcode, const QString& city);
    // A new client or another one loaded: nothing in the city comes from the help.
    void reset() { filled_.clear(); }

private:
    QString filled_;
};

// Puts the program's kody.ini (the documented format, without entries the program may
// not ship) into the data folder when the folder has none, so the help has its file.
void InstallDefaultPostcodeFile(const QString& dataDir);

// What the client editor decides: loading a client and the save with its checks,
// the NIP question and the write.
class ClientEditorLogic {
public:
    explicit ClientEditorLogic(Database& database)
        : database_(database) {}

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
    // The field the last refused save named (the NIP when the user did not confirm an
    // invalid one); None after a save.
    ClientField refusedField() const { return refusedField_; }

private:
    Database& database_;
    qint64 id_ = -1;
    ClientData data_;
    ClientField refusedField_ = ClientField::None;
};

} // namespace kw
