#pragma once

#include "fiscal/printer_status.h"

#include <QByteArray>
#include <optional>

namespace kw {

// What the printer sent and the link has not handled yet. Bounded: noise can never
// make it grow past kCapacity, and a good reply that follows noise is still found.
class ReplyBuffer {
public:
    static constexpr qsizetype kCapacity = 4096;

    // Appends received bytes without their DC1 (XON) bytes.
    void append(const QByteArray& received);
    // Takes out the first complete reply frame and returns its text: from the "P" after
    // ESC up to, not including, the ESC "\" that ends it (so it still ends with the
    // checksum characters). Nothing when no complete frame is there yet.
    std::optional<QByteArray> takeReply();

    const QByteArray& bytes() const { return data_; }
    void clear() { data_.clear(); }

private:
    void keepWithinCapacity();
    QByteArray data_;
};

enum class ReplyOutcome {
    Ignored,        // not a reply the link uses (error replies included)
    Applied,        // the printer status was updated
    AskStatusAgain, // a short Innova Profit status reply: ask for the status again
};

// Applies one reply text (as ReplyBuffer::takeReply gives it) to the printer status.
ReplyOutcome ApplyReply(const QByteArray& reply, PrinterStatus& status);

} // namespace kw
