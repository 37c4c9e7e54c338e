#pragma once

#include <QDateTime>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QVector>

// The record of every e-mail sending of a document (table `wysylki_email`): which
// document, to which addresses, when, and whether the server accepted it.
namespace kw {

class Database;

inline const QString kSendLogTable = QStringLiteral("wysylki_email");

struct Sending {
    qint64 documentId = -1;
    QString addresses; // "a@b.pl; c@d.pl"
    QDateTime time;    // local time of the attempt
    bool accepted = false;
    QString result; // "Wysłano" or the Polish reason of the failure
};

// Stores one attempt; the texts are cut to their columns' widths. Throws DbError.
void RecordSending(Database& db, const Sending& sending);
// The attempts for a document, newest first. Throws DbError.
QVector<Sending> SendingsOf(Database& db, qint64 documentId);

// The documents sent at least once (accepted by the server), each with the time of its
// last sending as stored. Throws DbError.
QHash<qint64, QString> SentDocuments(Database& db);

// An SQL expression for a query over `rachunki` (under the alias `documentAlias`): the
// time of the document's last accepted sending as "yyyy-MM-dd HH:mm:ss", NULL when it was
// never sent.
QString LastSentExpression(const QString& documentAlias);

// The mark beside the number of a document sent by e-mail (a small envelope), and its
// tool tip for the time of the last sending.
QPixmap SentMarkPixmap();
QString SentMarkToolTip(const QString& lastSent);

// The stored form of the sending time.
QString SendingTimeText(const QDateTime& time);

} // namespace kw
