#include "fiscal/fiscal_reply.h"

#include "core/values.h"
#include "fiscal/code_page.h"

#include <QStringList>

namespace kw {
namespace {
constexpr char kEsc = '\x1b';
constexpr char kXon = '\x11';
const QByteArray kStart = QByteArrayLiteral("\x1bP");
const QByteArray kEnd = QByteArrayLiteral("\x1b\\");

const QByteArray kVersionReply = QByteArrayLiteral("P1#R");
const QByteArray kPosNetStatusReply = QByteArrayLiteral("P1#X");
const QByteArray kInnovaStatusReply = QByteArrayLiteral("P2#X");
constexpr int kInnovaStatusPieces = 26;

// The reply text after the first `marker`, cut into pieces at every separator byte
// and at line breaks; empty pieces are dropped.
QStringList piecesAfter(const QByteArray& reply, const QByteArray& marker, const char* separators) {
    const QByteArray rest = reply.mid(reply.indexOf(marker) + marker.size());
    const QByteArray breaks = QByteArray(separators) + "\r\n";
    QStringList pieces;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !breaks.contains(rest.at(i)))
            continue;
        if (i > from)
            pieces.append(FromWindows1250(rest.mid(from, i - from)));
        from = i + 1;
    }
    return pieces;
}

QString moneyText(const QString& piece) {
    return FormatMoney(piece, QStringLiteral("."));
}

QString fiscalStateOf(const QString& piece) {
    return ValueToInteger(piece) != 0 ? QStringLiteral("fiskalny") : QStringLiteral("niefiskalny");
}

// What every status reply sets before its pieces are read.
void resetForStatusReply(PrinterStatus& status) {
    status.connected = true;
    status.rates.fill(QStringLiteral("101"));
    status.totals.fill(QStringLiteral("0.00"));
    status.totals[3].clear();
}

void applyVersionReply(const QByteArray& reply, PrinterStatus& status) {
    status.connected = true;
    const QStringList pieces = piecesAfter(reply, kVersionReply, "/");
    if (pieces.size() > 0)
        status.printerName = pieces.at(0);
    if (pieces.size() > 1)
        status.firmwareVersion = pieces.at(1);
}

// PosNet: H rates from piece 9 on, their totals from piece H + 10 on, where the reply
// has 12 + 2H pieces; rate G is always the exempt rate 100.
void applyPosNetStatusReply(const QByteArray& reply, PrinterStatus& status) {
    resetForStatusReply(status);
    const QStringList pieces = piecesAfter(reply, kPosNetStatusReply, "/;");
    const int count = int(pieces.size());
    const int width = ((count - 12) % 256 + 256) % 256;
    const int rateCount = width / 2;
    const auto has = [count](int index) { return index < count; };
    if (has(1))
        status.fiscalState = fiscalStateOf(pieces.at(1));
    for (int i = 0; i < 6 && rateCount >= i + 1; ++i) {
        if (has(9 + i))
            status.rates[i] = moneyText(pieces.at(9 + i));
        if (has(rateCount + 10 + i))
            status.totals[i] = moneyText(pieces.at(rateCount + 10 + i));
    }
    status.rates[6] = QStringLiteral("100");
    if (has(2 * width))
        status.totals[6] = moneyText(pieces.at(2 * width));
    if (count > 0)
        status.serialNumber = pieces.last();
}

// Innova Profit: rates A-G at pieces 9-15, totals A-G at 17-23, the serial number at 25
// followed by the two checksum characters.
ReplyOutcome applyInnovaStatusReply(const QByteArray& reply, PrinterStatus& status) {
    resetForStatusReply(status);
    const QStringList pieces = piecesAfter(reply, kInnovaStatusReply, "/;");
    if (pieces.size() < kInnovaStatusPieces)
        return ReplyOutcome::AskStatusAgain;
    status.fiscalState = fiscalStateOf(pieces.at(1));
    for (int i = 0; i < PrinterStatus::kLetters; ++i) {
        status.rates[i] = moneyText(pieces.at(9 + i));
        status.totals[i] = moneyText(pieces.at(17 + i));
    }
    status.serialNumber = pieces.at(25).chopped(qMin<qsizetype>(2, pieces.at(25).size()));
    return ReplyOutcome::Applied;
}
} // namespace

void ReplyBuffer::append(const QByteArray& received) {
    QByteArray bytes = received;
    bytes.replace(kXon, QByteArray());
    data_.append(bytes);
    keepWithinCapacity();
}

// Drops the oldest bytes, starting the kept part at a frame start where there is one,
// so that the newest replies survive.
void ReplyBuffer::keepWithinCapacity() {
    if (data_.size() <= kCapacity)
        return;
    const qsizetype start = data_.indexOf(kStart, data_.size() - kCapacity);
    if (start >= 0)
        data_.remove(0, start);
    else if (data_.endsWith(kEsc))
        data_ = QByteArray(1, kEsc);
    else
        data_.clear();
}

std::optional<QByteArray> ReplyBuffer::takeReply() {
    qsizetype start = data_.indexOf(kStart);
    if (start < 0)
        return std::nullopt;
    const qsizetype end = data_.indexOf(kEnd, start + kStart.size());
    if (end < 0)
        return std::nullopt;
    // A frame start that another start follows before the end is an unfinished frame
    // (noise or a reply cut short): the reply is the last frame started before the end.
    start = data_.lastIndexOf(kStart, end - 1);
    const QByteArray reply = data_.mid(start + 1, end - start - 1);
    data_.remove(0, end + kEnd.size());
    if (!data_.contains(kStart) && !data_.contains(kEnd)) {
        // Keep a lone ESC at the end: it may begin the next frame.
        data_ = data_.endsWith(kEsc) ? QByteArray(1, kEsc) : QByteArray();
    }
    return reply;
}

ReplyOutcome ApplyReply(const QByteArray& reply, PrinterStatus& status) {
    ReplyOutcome outcome = ReplyOutcome::Ignored;
    if (reply.contains(kVersionReply)) {
        applyVersionReply(reply, status);
        outcome = ReplyOutcome::Applied;
    }
    if (reply.contains(kPosNetStatusReply)) {
        applyPosNetStatusReply(reply, status);
        outcome = ReplyOutcome::Applied;
    }
    if (reply.contains(kInnovaStatusReply))
        outcome = applyInnovaStatusReply(reply, status);
    return outcome;
}

} // namespace kw
