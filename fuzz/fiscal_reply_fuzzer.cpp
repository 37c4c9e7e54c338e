// Feeds arbitrary printer output, cut into chunks, through the receive buffer and the
// reply parser, then checks that the buffer stayed bounded and that a good reply sent
// after the noise is still found and applied.

#include "fiscal/fiscal_reply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kw;

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}

void drain(ReplyBuffer& buffer, PrinterStatus& status, QByteArray* last = nullptr) {
    while (const auto reply = buffer.takeReply()) {
        ApplyReply(*reply, status);
        if (last)
            *last = *reply;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte chooses how the rest is cut into receive events.
    const qsizetype chunk = 1 + data[0] % 97;
    const QByteArray input(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    ReplyBuffer buffer;
    PrinterStatus status;
    for (qsizetype at = 0; at < input.size(); at += chunk) {
        buffer.append(input.mid(at, chunk));
        check(buffer.bytes().size() <= ReplyBuffer::kCapacity);
        drain(buffer, status);
    }

    const QByteArray good = QByteArrayLiteral("P1#Rfuzz/9.9/00");
    buffer.append("\x1b" + good + "\x1b\\");
    QByteArray last;
    drain(buffer, status, &last);
    check(last == good);
    check(status.connected && status.printerName == QLatin1String("fuzz"));
    return 0;
}
