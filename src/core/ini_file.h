#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace kw {

// A Windows-style INI file: sections and keys compared without regard to case,
// values kept verbatim (no quoting or list syntax), Booleans written as "1"/"0".
// Every write goes to disk at once; a file that does not exist reads as empty and
// is created on the first write. Text is UTF-8.
// Several windows and processes write the same file: each write reads the file again
// under a lock file, changes its keys and saves, so keys written by others stay.
class IniFile {
public:
    // One key and its value, for writing several keys of a section at once.
    struct KeyValue {
        QString key;
        QString value;
    };
    static QString boolText(bool value) {
        return value ? QStringLiteral("1") : QStringLiteral("0");
    }

    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Each returns false when the file could not be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    // Writes several keys of one section together: the file is read, changed and saved
    // once (a window's column widths or geometry, a settings page), never half of them.
    bool writeValues(const QString& section, const QVector<KeyValue>& values);
    bool eraseSection(const QString& section);
    bool eraseKey(const QString& section, const QString& key);

    // Re-reads the file from disk (another part of the program may have written it).
    void reload();

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
    };

    const Section* findSection(const QString& name) const;
    Section& sectionForWrite(const QString& name);
    static void setValue(Section& section, const QString& key, const QString& value);
    void parse(const QString& text);
    // Reads the file again, applies `change` and saves, all under the lock file.
    bool update(const std::function<void()>& change);
    bool save() const;

    QString path_;
    QVector<Section> sections_;
};

} // namespace kw
