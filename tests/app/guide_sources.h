#pragma once

// Which program sources a picture of the guide shows, and their fingerprint. The picture
// maker writes the fingerprint into each picture it makes; the guide's test compares it
// with the sources as they are now, so a window changed without its picture remade is
// found, and a remade picture that looks the same still counts as remade.
#include "ui/user_guide.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace kw::guide {

// The PNG text key the fingerprint is kept under.
inline const QString kSourcesKey = QStringLiteral("Kwitolan-window-sources");

// The window section a picture shows: the one named like it, or whose name with a dash
// begins it ("ustawienia-drukarki" shows the settings window); empty for none.
inline QString WindowAnchorOfPicture(const QString& picture) {
    const QString name = QFileInfo(picture).completeBaseName();
    QString best;
    for (const GuideSection& section : GuideSections()) {
        const QString anchor = QString::fromLatin1(section.anchor);
        if ((name == anchor || name.startsWith(anchor + QLatin1Char('-'))) &&
            anchor.size() > best.size())
            best = anchor;
    }
    return best;
}

// The source files (under `programSources`) of the window classes that open `anchor`:
// the header that declares each class and the .cpp file of the same name, in path order.
inline QStringList WindowSources(const QString& programSources, const QString& anchor) {
    QStringList classes;
    for (const GuideSection& section : GuideSections()) {
        if (QString::fromLatin1(section.anchor) == anchor)
            classes << QString::fromLatin1(section.windowClass).remove(QStringLiteral("kw::"));
    }
    QStringList files;
    QDirIterator headers(programSources, {QStringLiteral("*.h")}, QDir::Files,
                         QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        const QString header = headers.next();
        QFile file(header);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString& name : classes) {
            const QRegularExpression declared(
                QStringLiteral(R"(class\s+%1\s*(final\s*)?:)").arg(name));
            if (!text.contains(declared))
                continue;
            files << header;
            const QString source = header.chopped(2) + QStringLiteral(".cpp");
            if (QFileInfo::exists(source))
                files << source;
        }
    }
    files.sort();
    return files;
}

// SHA-256 over the files' names and contents, in the order given.
inline QString SourcesFingerprint(const QStringList& files) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& path : files) {
        QFile file(path);
        hash.addData(QFileInfo(path).fileName().toUtf8());
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace kw::guide
