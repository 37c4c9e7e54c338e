#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kw::test {

// A TCP proxy on 127.0.0.1 in front of the PostgreSQL test server that can break the
// line the way a network or a server does: every line at once, new connections
// refused, or a line cut right after a statement was passed on to the server (so the
// server runs it and its answer never comes back). It runs on its own thread, since
// the program under test waits for the server on the test's thread.
//
// The proxy turns down a client's request for an encrypted line itself, so the
// statements pass in clear and can be recognised.
class CuttingProxy {
public:
    CuttingProxy(const QString& serverHost, int serverPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    int port() const { return port_; }
    // Closes every open line; new ones are refused (closed at once) while `down`.
    void setDown(bool down);
    // The next client message that contains `statement` is passed on to the server and
    // then both ends of its line are closed before the answer comes back. With
    // `thenDown` the proxy refuses new lines from then on (setDown(false) lets them in).
    void cutAfter(const QByteArray& statement, bool thenDown = false);
    // True once a line was cut after the statement given to cutAfter.
    bool cut() const { return cut_; }

private:
    struct Line {
        int client = -1;
        int server = -1;
        bool greeted = false; // past the encryption requests
    };
    void run();
    void accept();
    void closeLine(Line& line);
    // Passes what arrived on `from` to `to`; false when the line is to be closed.
    bool pass(Line& line, bool fromClient);

    QString host_;
    int serverPort_ = 0;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> down_{false};
    std::atomic<bool> cut_{false};
    std::atomic<std::uint64_t> downAsked_{0};
    std::atomic<std::uint64_t> downDone_{0};
    std::mutex mutex_;
    QByteArray cutAfter_;
    bool downAfterCut_ = false;
    std::vector<Line> lines_;
    std::thread thread_;
};

} // namespace kw::test
