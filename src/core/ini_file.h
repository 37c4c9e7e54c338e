#pragma once

#include <QHash>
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
// Sections and keys are found through hash tables and kept in the file's order, so
// reading and writing take time in proportion to the file's size. A file larger than
// kMaxFileSize is refused: it reads as empty and nothing is written over it.
class IniFile {
public:
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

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

    // Whether the file was refused for its size at the last reading.
    bool refused() const { return refused_; }
    // The message for the user about the file at `path` when it is too large to be
    // read; empty when its size is within the limit (or it does not exist).
    static QString sizeProblem(const QString& path);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        QVector<Entry> entries;
        QHash<QString, qsizetype> keyIndex; // folded key -> position in entries
    };

    static QString folded(QStringView name) { return name.toString().toCaseFolded(); }
    const Section* findSection(const QString& name) const;
    static const Entry* findEntry(const Section& section, const QString& key);
    Section& sectionForWrite(const QString& name);
    static void setValue(Section& section, const QString& key, const QString& value);
    static void reindex(Section& section);
    void reindexSections();
    void parse(QStringView text);
    // Reads the file again, applies `change` and saves, all under the lock file.
    bool update(const std::function<void()>& change);
    bool save() const;

    QString path_;
    QVector<Section> sections_;
    QHash<QString, qsizetype> sectionIndex_; // folded name -> position in sections_
    bool refused_ = false;
};

} // namespace kw
