/*
 * Stores and reads back the e-mail sendings of documents in `wysylki_email`. RecordSending writes
 * the time as text in kTimeFormat and SendingsOf parses it with the same format. SentDocuments and
 * LastSentExpression take MAX of that text, which gives the latest time only because the format
 * sorts as text in time order. Accepted is stored as -1 or 0, and readers treat any nonzero value
 * as accepted.
 */
#include "db/send_log.h"

#include "core/values.h"
#include "db/database.h"
#include "db/schema_tables.h"

#include <QPainter>
#include <QSqlQuery>

namespace kw {

namespace {

// Fixed-width and zero-padded from year down to second, so comparing the text compares the times;
// ORDER BY data and MAX(data) rely on this.
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Cuts the text to the width the table layout declares for this `wysylki_email` column, so the
// insert is not refused for a long address list or reason.
QString fitted(const QString& column, const QString& text) {
    return CutToWidth(text, schema::textWidth(kSendLogTable, column));
}

} // namespace

QString SendingTimeText(const QDateTime& time) {
    return time.toString(kTimeFormat);
}

void RecordSending(Database& db, const Sending& sending) {
    // ExecuteSql reports failure by returning false, so the error is turned into a DbError here.
    if (!db.ExecuteSql(QStringLiteral("INSERT INTO wysylki_email (ID_rachunki,adresy,data,"
                                      "wyslano,wynik) VALUES (?,?,?,?,?)"),
                       {sending.documentId, fitted(QStringLiteral("adresy"), sending.addresses),
                        SendingTimeText(sending.time), sending.accepted ? -1 : 0,
                        fitted(QStringLiteral("wynik"), sending.result)}))
        throw DbError(db.lastError());
}

QVector<Sending> SendingsOf(Database& db, qint64 documentId) {
    QSqlQuery query = db.OpenQuery(QStringLiteral("SELECT * FROM wysylki_email WHERE "
                                                  "ID_rachunki=? ORDER BY data DESC, ID DESC"),
                                   {documentId});
    QVector<Sending> sendings;
    // Sendings stored within the same second keep insertion order reversed through `ID DESC`.
    while (query.next()) {
        Sending s;
        s.documentId = documentId;
        s.addresses = ValueToText(query.value(QStringLiteral("adresy")));
        // Text that does not match kTimeFormat gives an invalid QDateTime rather than an error.
        s.time =
            QDateTime::fromString(ValueToText(query.value(QStringLiteral("data"))), kTimeFormat);
        s.accepted = ValueToInteger(query.value(QStringLiteral("wyslano"))) != 0;
        s.result = ValueToText(query.value(QStringLiteral("wynik")));
        sendings.append(s);
    }
    return sendings;
}

QHash<qint64, QString> SentDocuments(Database& db) {
    QSqlQuery query =
        db.OpenQuery(QStringLiteral("SELECT ID_rachunki, MAX(data) FROM wysylki_email "
                                    "WHERE wyslano<>0 GROUP BY ID_rachunki"));
    QHash<qint64, QString> sent;
    while (query.next())
        sent.insert(ValueToInteger(query.value(0)), ValueToText(query.value(1)));
    return sent;
}

QPixmap SentMarkPixmap() {
    // Drawn once, on the first call; later calls return copies of the same pixmap.
    static const QPixmap envelope = [] {
        QPixmap pixmap(14, 10);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 90, 170), 1.2));
        painter.setBrush(QColor(225, 238, 252));
        painter.drawRect(QRectF(0.6, 0.6, 12.8, 8.8));
        painter.drawPolyline(QPolygonF{{0.6, 0.6}, {7.0, 5.6}, {13.4, 0.6}});
        return pixmap;
    }();
    return envelope;
}

QString SentMarkToolTip(const QString& lastSent) {
    return QStringLiteral("Wysłano e-mailem: ") + lastSent;
}

QString LastSentExpression(const QString& documentAlias) {
    // A correlated subquery: `documentAlias` is pasted into the SQL as it stands.
    return QStringLiteral("(SELECT MAX(w.data) FROM wysylki_email w WHERE w.ID_rachunki=%1.ID "
                          "AND w.wyslano<>0)")
        .arg(documentAlias);
}

} // namespace kw
