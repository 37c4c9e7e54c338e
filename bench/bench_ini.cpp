// Settings files of 1, 2, 4 and 8 MB made of many small sections (as a long-used
// ustawienia.ini grows): the time to open one and read the keys a start reads, and to
// write one key (the file read again and saved), against reading the file's bytes alone.
// The times grow in proportion to the size.
#include "bench_common.h"
#include "core/ini_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A file of about `bytes` bytes: sections of five keys each, the program's own sections
// at the end (the worst place for a search one by one).
QByteArray settingsText(qint64 bytes) {
    QByteArray text;
    for (int section = 0; text.size() < bytes; ++section) {
        text += "[okno_Fokno" + QByteArray::number(section) + "]\n";
        for (const char* key : {"Left", "Top", "Width", "Height", "Maximized"})
            text += QByteArray(key) + "=" + QByteArray::number(section % 1000) + "\n";
        text += "\n";
    }
    text += "[MSSQL]\nMSSQL=0\nMSSQL_host=localhost\n[Frachunek]\nVDDataSelect1_index=7\n";
    return text;
}

double readBytesMs(const QString& path, int runs) {
    return kw::bench::medianMs(runs, [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        if (text.isEmpty())
            std::abort();
    });
}

double openAndReadMs(const QString& path, int runs) {
    return kw::bench::medianMs(runs, [&] {
        const kw::IniFile ini(path);
        int found = 0;
        for (int i = 0; i < 50; ++i)
            found += ini.readBool(QStringLiteral("MSSQL"), QStringLiteral("MSSQL"), true) ? 0 : 1;
        found +=
            ini.readInteger(QStringLiteral("Frachunek"), QStringLiteral("VDDataSelect1_index"), 0);
        if (found != 57)
            std::abort();
    });
}

double writeOneKeyMs(const QString& path, int runs) {
    kw::IniFile ini(path);
    int value = 0;
    return kw::bench::medianMs(runs, [&] {
        ini.writeInteger(QStringLiteral("Frachunek"), QStringLiteral("Col1"), ++value);
    });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("KW_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("KW_BENCH_RUNS")
                         : 5;
    QTemporaryDir dir;
    double openOneMb = 0;
    for (const int megabytes : {1, 2, 4, 8}) {
        const QString path = dir.filePath(QStringLiteral("ustawienia_%1.ini").arg(megabytes));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(settingsText(qint64(megabytes) * 1024 * 1024));
        file.close();
        const double read = readBytesMs(path, runs);
        const double open = openAndReadMs(path, runs);
        const double write = writeOneKeyMs(path, runs);
        if (megabytes == 1)
            openOneMb = open;
        std::printf("settings file %d MB: reading the bytes %s ms, opening and reading the "
                    "start's keys %s ms, writing one key %s ms\n",
                    megabytes, kw::bench::fixed(read).constData(),
                    kw::bench::fixed(open).constData(), kw::bench::fixed(write).constData());
        const QByteArray name = "ini_open_" + QByteArray::number(megabytes) + "mb";
        kw::bench::printFigure(name.constData(), open, "ms", read);
        const QByteArray writeName = "ini_write_" + QByteArray::number(megabytes) + "mb";
        kw::bench::printFigure(writeName.constData(), write, "ms", read);
        if (megabytes == 8)
            kw::bench::printFigure("ini_open_8mb_per_1mb", open / openOneMb, "x", 8.0);
    }
    return 0;
}
