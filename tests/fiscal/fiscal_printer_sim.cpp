// A fiscal printer simulator for tests and for trying the program without a printer.
// It opens one end of a pseudo-terminal pair (see socat), records every frame it
// receives with its checksum verified, and answers version and status requests of a
// PosNet or Innova Profit printer described by a fixture file.
//
//   fiscal_printer_sim --port PATH --fixture FILE [--record FILE]
//                      [--mode normal|split|together|garbage|silent|short] [--noise BYTES]
//
// Modes: normal answers at once; split writes each reply up to the ESC of its end and
// the rest when the next drawer command ("1$d") arrives; together holds replies until
// two are due and writes them at once; garbage sends noise (stray frame starts and
// ends, DC1) before each reply; silent never answers; short sends a short Innova status
// reply the first time. --noise sends that many pseudo-random bytes before the first
// reply. Prints "ready" on standard output once the port is open.

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QSerialPort>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {
const QByteArray kStart = QByteArrayLiteral("\x1bP");
const QByteArray kEnd = QByteArrayLiteral("\x1b\\");
const QByteArray kDrawer = QByteArrayLiteral("1$d");

struct Fixture {
    QString model;
    QByteArray name, version, serial;
    bool fiscal = false;
    QList<QByteArray> rates, totals;
};

Fixture readFixture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read fixture %s", qPrintable(path));
    QHash<QString, QByteArray> values;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        const qsizetype eq = line.indexOf('=');
        if (line.startsWith('#') || eq < 0)
            continue;
        values.insert(QString::fromUtf8(line.left(eq)), line.mid(eq + 1));
    }
    Fixture f;
    f.model = QString::fromUtf8(values.value(QStringLiteral("model")));
    f.name = values.value(QStringLiteral("name"));
    f.version = values.value(QStringLiteral("version"));
    f.serial = values.value(QStringLiteral("serial"));
    f.fiscal = values.value(QStringLiteral("fiscal")) == "1";
    f.rates = values.value(QStringLiteral("rates")).split(';');
    f.totals = values.value(QStringLiteral("totals")).split(';');
    return f;
}

// The checksum written independently of the program's own code: 0xFF XOR every byte.
QByteArray checksum(const QByteArray& text) {
    unsigned char sum = 0xFF;
    for (const char c : text)
        sum ^= static_cast<unsigned char>(c);
    return QByteArray::number(sum, 16).toUpper().rightJustified(2, '0');
}

QByteArray frame(const QByteArray& text) {
    return kStart + text + checksum(text) + kEnd;
}

QByteArray zeros(int count, char separator) {
    QList<QByteArray> list(count, QByteArrayLiteral("0"));
    return list.join(separator);
}

QByteArray versionReply(const Fixture& f) {
    return frame("1#R" + f.name + '/' + f.version + '/');
}

// PosNet: 9 leading pieces, the rates, the exempt rate, the totals, one more piece and
// the serial number (12 + 2 × rates pieces).
QByteArray posNetStatusReply(const Fixture& f) {
    const QByteArray text = "1#X0;" + QByteArray(f.fiscal ? "1" : "0") + ';' + zeros(7, ';') + '/' +
                            f.rates.join('/') + "/100/" + f.totals.join('/') + "/0/" + f.serial;
    return frame(text);
}

// Innova Profit: 26 pieces, rates at 9-15, totals at 17-23, the serial number at 25
// with the checksum right after it. Line breaks separate the groups.
QByteArray innovaStatusReply(const Fixture& f) {
    const QByteArray text = "2#X0;" + QByteArray(f.fiscal ? "1" : "0") + ';' + zeros(7, ';') +
                            "\r\n" + f.rates.join('/') + "/0\r\n" + f.totals.join('/') + "/0/" +
                            f.serial;
    return frame(text);
}

QByteArray shortInnovaStatusReply() {
    return frame("2#X0;1/23.00/");
}

QByteArray garbage() {
    return QByteArrayLiteral("junk\x1b\\more\x11junk\x1bP1#Xcut short\x11\x1b");
}

QByteArray noise(qint64 size) {
    QRandomGenerator random(20240601);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

QByteArray escaped(const QByteArray& bytes) {
    QByteArray out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && c != '\\')
            out.append(c);
        else
            out.append("\\x" + QByteArray::number(u, 16).toUpper().rightJustified(2, '0'));
    }
    return out;
}

class Simulator : public QObject {
public:
    Simulator(const Fixture& fixture, const QString& mode, qint64 noiseBytes,
              const QString& recordPath)
        : fixture_(fixture)
        , mode_(mode)
        , noiseBytes_(noiseBytes)
        , record_(recordPath) {
        if (!recordPath.isEmpty() && !record_.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(recordPath));
        connect(&port_, &QSerialPort::readyRead, this, [this] { receive(); });
    }

    bool open(const QString& path) {
        port_.setPortName(path);
        return port_.open(QIODevice::ReadWrite);
    }

private:
    void receive() {
        input_.append(port_.readAll());
        for (;;) {
            const qsizetype start = input_.indexOf(kStart);
            const qsizetype end = start < 0 ? -1 : input_.indexOf(kEnd, start + 2);
            if (end < 0)
                return;
            const QByteArray body = input_.mid(start + 2, end - start - 2);
            input_.remove(0, end + 2);
            handleFrame(body);
        }
    }

    bool isFixedFrame(const QByteArray& body) const {
        return body == "23#s" || body == "0#s" || body == kDrawer;
    }

    void record(const QByteArray& body) {
        QByteArray verdict = "BAD";
        if (isFixedFrame(body))
            verdict = "FIXED";
        else if (body.size() >= 2 && checksum(body.chopped(2)) == body.right(2))
            verdict = "OK";
        record_.write(escaped(body) + '\t' + verdict + '\n');
        record_.flush();
    }

    void handleFrame(const QByteArray& body) {
        record(body);
        const bool posNet = fixture_.model == QLatin1String("posnet");
        if (body == kDrawer)
            writeSplitTail();
        else if (body == "#v" + checksum("#v"))
            answer(versionReply(fixture_));
        else if (posNet && body == "23#s")
            answer(posNetStatusReply(fixture_));
        else if (!posNet && body == "0#s")
            answer(innovaStatusReply());
    }

    QByteArray innovaStatusReply() {
        if (mode_ == QLatin1String("short") && shortRepliesSent_++ == 0)
            return shortInnovaStatusReply();
        return ::innovaStatusReply(fixture_);
    }

    void answer(const QByteArray& reply) {
        if (mode_ == QLatin1String("silent"))
            return;
        QByteArray out;
        if (noiseBytes_ > 0) {
            out += noise(noiseBytes_);
            noiseBytes_ = 0;
        }
        if (mode_ == QLatin1String("garbage"))
            out += garbage();
        if (mode_ == QLatin1String("split")) {
            queue_.append(out + reply);
            if (tail_.isEmpty())
                writeNextHead();
            return;
        }
        if (mode_ == QLatin1String("together")) {
            queue_.append(out + reply);
            if (queue_.size() == 2) {
                port_.write(queue_.join());
                queue_.clear();
            }
            return;
        }
        port_.write(out + reply);
    }

    // Split mode: the reply up to and including the ESC of its end now, the rest later.
    void writeNextHead() {
        if (queue_.isEmpty())
            return;
        const QByteArray reply = queue_.takeFirst();
        port_.write(reply.chopped(1));
        tail_ = reply.right(1);
    }

    void writeSplitTail() {
        if (tail_.isEmpty())
            return;
        port_.write(tail_);
        tail_.clear();
        writeNextHead();
    }

    Fixture fixture_;
    QString mode_;
    qint64 noiseBytes_ = 0;
    QFile record_;
    QSerialPort port_;
    QByteArray input_;
    QList<QByteArray> queue_;
    QByteArray tail_;
    int shortRepliesSent_ = 0;
};

QString option(const QStringList& args, const QString& name, const QString& def = {}) {
    const qsizetype i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : def;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString port = option(args, QStringLiteral("--port"));
    const QString fixturePath = option(args, QStringLiteral("--fixture"));
    if (port.isEmpty() || fixturePath.isEmpty()) {
        std::fprintf(stderr, "usage: fiscal_printer_sim --port PATH --fixture FILE [--record FILE] "
                             "[--mode MODE] [--noise BYTES]\n");
        return 2;
    }
    Simulator simulator(readFixture(fixturePath), option(args, QStringLiteral("--mode"), "normal"),
                        option(args, QStringLiteral("--noise"), "0").toLongLong(),
                        option(args, QStringLiteral("--record")));
    if (!simulator.open(port)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(port));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
