/*
 * Loopback TCP proxy for tests that sits between a database client and the server and can break
 * the link on demand. A background thread in run polls the listener, a wake-up pipe and both
 * sockets of every line, forwarding each read with pass. cutAfter arms a one-shot cut: the next
 * client packet containing the statement is forwarded and then its line is closed. setDown refuses
 * new connections and, when turning down, has the thread close every line before it returns.
 * down_, stop_ and the down counters are shared with the thread, and cutAfter_ is guarded by
 * mutex_.
 */
#include "support/cutting_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtEndian>
#include <chrono>
#include <stdexcept>

namespace kw::test {
namespace {

// The first message of a client asking for an encrypted line: length 8 and one of
// these request codes.
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssEncRequest = 80877104;

// Loops because send may write only part of the buffer. MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE. Returns false on an error or a zero-byte write.
bool writeAll(int fd, const char* data, ssize_t size) {
    while (size > 0) {
        const ssize_t written = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// IPv4 dotted addresses only, which is why the constructor maps localhost to 127.0.0.1. Returns -1
// when the connection fails.
int connectTo(const QString& host, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    ::inet_pton(AF_INET, host.toLatin1().constData(), &address.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// The port left at zero lets the system pick a free port, which getsockname reads back into port_.
// The thread starts last, once the listener and the pipe exist.
CuttingProxy::CuttingProxy(const QString& serverHost, int serverPort)
    : host_(serverHost == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : serverHost)
    , serverPort_(serverPort) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe(wake_) != 0)
        throw std::runtime_error("the test proxy cannot listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

// The pipe write wakes poll at once instead of after its 100 ms timeout. The join comes before
// closing, so the thread no longer uses the descriptors.
CuttingProxy::~CuttingProxy() {
    stop_ = true;
    ::write(wake_[1], "x", 1);
    thread_.join();
    for (Line& line : lines_)
        closeLine(line);
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

// down_ alone only refuses new connections. Open lines are closed on the proxy thread, the only
// one that touches lines_, and the caller spins until downDone_ reaches its request.
void CuttingProxy::setDown(bool down) {
    down_ = down;
    if (!down)
        return;
    // Wait until the proxy's thread has closed every line.
    const std::uint64_t asked = ++downAsked_;
    ::write(wake_[1], "x", 1);
    while (downDone_ < asked)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// cut_ is reset so it shows whether this armed cut has fired.
void CuttingProxy::cutAfter(const QByteArray& statement, bool thenDown) {
    std::lock_guard lock(mutex_);
    cutAfter_ = statement;
    downAfterCut_ = thenDown;
    cut_ = false;
}

// Setting the descriptors to -1 makes a repeated close harmless and marks the line for the
// erase_if in run.
void CuttingProxy::closeLine(Line& line) {
    for (int* fd : {&line.client, &line.server})
        if (*fd >= 0) {
            ::shutdown(*fd, SHUT_RDWR);
            ::close(*fd);
            *fd = -1;
        }
}

// When down, or when the server cannot be reached, the client is accepted and then closed, so it
// sees the connection drop.
void CuttingProxy::accept() {
    const int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0)
        return;
    const int server = down_ ? -1 : connectTo(host_, serverPort_);
    if (server < 0) {
        ::close(client);
        return;
    }
    lines_.push_back({client, server, false});
}

// For the PostgreSQL protocol, an 8-byte encryption request gets the answer "N" and is not
// forwarded, so the client carries on in plain text. The line stays ungreeted until the next
// packet. The statement is looked for inside each single read.
bool CuttingProxy::pass(Line& line, bool fromClient) {
    char buffer[65536];
    const int from = fromClient ? line.client : line.server;
    const int to = fromClient ? line.server : line.client;
    const ssize_t size = ::recv(from, buffer, sizeof buffer, 0);
    if (size <= 0)
        return false;
    if (fromClient && !line.greeted) {
        if (size == 8 && qFromBigEndian<quint32>(buffer) == 8) {
            const quint32 code = qFromBigEndian<quint32>(buffer + 4);
            if (code == kSslRequest || code == kGssEncRequest)
                return writeAll(line.client, "N", 1);
        }
        line.greeted = true;
    }
    bool cutHere = false;
    if (fromClient) {
        std::lock_guard lock(mutex_);
        if (!cutAfter_.isEmpty() && QByteArray::fromRawData(buffer, size).contains(cutAfter_)) {
            cutAfter_.clear();
            cutHere = true;
            if (downAfterCut_)
                down_ = true;
        }
    }
    if (!writeAll(to, buffer, size))
        return false;
    // The statement has reached the server. Returning false makes run close the line, so the
    // client gets no reply.
    if (cutHere) {
        cut_ = true;
        return false;
    }
    return true;
}

// Each pass rebuilds the poll set: index 0 is the listener, 1 the pipe, then 2 + 2i and 3 + 2i for
// line i. The 100 ms timeout makes the loop recheck stop_.
void CuttingProxy::run() {
    while (!stop_) {
        if (downDone_ < downAsked_) {
            const std::uint64_t asked = downAsked_;
            for (Line& line : lines_)
                closeLine(line);
            lines_.clear();
            downDone_ = asked;
        }
        std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (const Line& line : lines_) {
            fds.push_back({line.client, POLLIN, 0});
            fds.push_back({line.server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 100) <= 0)
            continue;
        if (fds[1].revents != 0) {
            char drain[16];
            ::read(wake_[0], drain, sizeof drain);
        }
        // Lines first (accepting may grow the list the descriptors were taken from).
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            Line& line = lines_[i];
            for (const bool fromClient : {true, false}) {
                const short events = fds[2 + 2 * i + (fromClient ? 0 : 1)].revents;
                // A failed client-side pass closes the line, so its server-side event is skipped.
                if (line.client >= 0 && events != 0 && !pass(line, fromClient))
                    closeLine(line);
            }
        }
        // Erased only after the loop, so the indexes into fds stay aligned.
        std::erase_if(lines_, [](const Line& line) { return line.client < 0; });
        // Accepted last, so a new line never meets this pass's descriptor list.
        if (fds[0].revents & POLLIN)
            accept();
    }
}

} // namespace kw::test
