/*
 * Reads an INI text into an ordered list of sections, each an ordered list of key/value entries,
 * and writes the whole list back. Section and key lookups ignore case: sectionIndex_ maps folded
 * section names to positions in sections_, and a section gets a keyIndex of folded keys only once
 * it reaches kIndexFrom entries; smaller sections are scanned. Every write goes through update,
 * which takes a lock file, reloads from disk, applies the change and saves, so both hash tables
 * must be rebuilt whenever a removal shifts positions. A file over kMaxFileSize is refused: it
 * reads as empty and update saves nothing.
 */
#include "core/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

namespace kw {
namespace {

// Sections of fewer keys are searched one by one; from this many on a section has a hash
// table of its case-folded keys.
constexpr qsizetype kIndexFrom = 16;

// Appends an entry to `section`, keeping its hash table (made once it is large enough).
template <typename Section>
void addEntry(Section& section, const QString& key, const QString& value) {
    section.entries.push_back({key, value});
    // Once a table exists, the new key gets the last position. Reaching exactly kIndexFrom builds
    // it for every entry: adding the 16th key to 15 indexes all 16.
    if (!section.keyIndex.isEmpty())
        section.keyIndex.insert(key.toCaseFolded(), section.entries.size() - 1);
    else if (section.entries.size() == kIndexFrom)
        for (qsizetype i = 0; i < section.entries.size(); ++i)
            section.keyIndex.insert(section.entries[i].key.toCaseFolded(), i);
}

} // namespace

IniFile::IniFile(QString path)
    : path_(std::move(path)) {
    // Reads at once; a missing file simply leaves the object empty.
    reload();
}

void IniFile::reload() {
    // Cleared first, so a file that cannot be opened or is refused reads as empty and nothing from
    // an earlier read survives.
    sections_.clear();
    sectionIndex_.clear();
    refused_ = false;
    QFile file(path_);
    // A file that cannot be opened, such as one not yet created, is not refused, so the next write
    // creates it.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Checked before readAll so an oversized file is never loaded; refused_ then stops update from
    // saving over it.
    if (file.size() > kMaxFileSize) {
        refused_ = true;
        return;
    }
    parse(QString::fromUtf8(file.readAll()));
}

QString IniFile::sizeProblem(const QString& path) {
    const QFileInfo info(path);
    // Empty for a missing path, a directory or a file within the limit.
    if (!info.isFile() || info.size() <= kMaxFileSize)
        return {};
    // Megabytes with one decimal and a decimal comma: 17825792 bytes gives "17,0".
    const auto megabytes = [](qint64 bytes) {
        return QString::number(double(bytes) / (1024 * 1024), 'f', 1)
            .replace(QLatin1Char('.'), QLatin1Char(','));
    };
    // The path is shown with the platform's separators.
    return QStringLiteral("Plik ustawień \"") + QDir::toNativeSeparators(path) +
           QStringLiteral("\" jest za duży (") + megabytes(info.size()) +
           QStringLiteral(" MB, dopuszczalne najwyżej ") + megabytes(kMaxFileSize) +
           QStringLiteral(" MB). Program go nie wczytał i niczego w nim nie zapisze: działa na "
                          "ustawieniach domyślnych. Sprawdź ten plik albo przenieś go w inne "
                          "miejsce - program utworzy wtedy nowy.");
}

void IniFile::parse(QStringView text) {
    Section* current = nullptr;
    qsizetype start = 0;
    // The "<=" also handles a last line without a newline: for "a\nb", "a" is read, start becomes
    // 2, no newline follows, so "b" runs to the end and start becomes 4, ending the loop.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        // Trimming also drops the '\r' of CRLF line ends.
        const QStringView line = text.sliced(start, end - start).trimmed();
        start = end + 1;
        // Blank and ';' lines are not stored, so the next save writes the file without them.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A repeated header, in any case, reopens the earlier section instead of adding a
            // second one.
            current = &sectionForWrite(line.sliced(1, line.size() - 2).trimmed().toString());
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before the first header, lines without '=', and lines starting with '=' (an empty
        // key) are dropped.
        if (current == nullptr || eq <= 0)
            continue;
        // A key that comes again takes its last value, in its first place.
        const QString key = line.left(eq).trimmed().toString();
        // The value keeps any spaces after '=': "k = v" gives key "k" and value " v".
        const QString value = line.sliced(eq + 1).toString();
        // findEntry returns a const pointer; the entry itself belongs to the non-const current
        // section.
        if (Entry* found = const_cast<Entry*>(findEntry(*current, key)))
            found->value = value;
        else
            addEntry(*current, key, value);
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    const auto found = sectionIndex_.constFind(folded(name));
    return found == sectionIndex_.cend() ? nullptr : &sections_[*found];
}

// The pointer points into section.entries and is valid only until those entries change.
const IniFile::Entry* IniFile::findEntry(const Section& section, const QString& key) {
    if (section.keyIndex.isEmpty()) {
        for (const Entry& e : section.entries)
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return &e;
        return nullptr;
    }
    const auto found = section.keyIndex.constFind(folded(key));
    return found == section.keyIndex.cend() ? nullptr : &section.entries[*found];
}

// A new section keeps the spelling it was first given and goes at the end.
IniFile::Section& IniFile::sectionForWrite(const QString& name) {
    const QString foldedName = folded(name);
    const auto found = sectionIndex_.constFind(foldedName);
    if (found != sectionIndex_.cend())
        return sections_[*found];
    sectionIndex_.insert(foldedName, sections_.size());
    sections_.push_back({name, {}, {}});
    return sections_.back();
}

// Needed after a removal, because later entries move down one place. A section that drops below
// kIndexFrom goes back to scanning.
void IniFile::reindex(Section& section) {
    section.keyIndex.clear();
    if (section.entries.size() < kIndexFrom)
        return;
    for (qsizetype i = 0; i < section.entries.size(); ++i)
        section.keyIndex.insert(folded(section.entries[i].key), i);
}

void IniFile::reindexSections() {
    sectionIndex_.clear();
    for (qsizetype i = 0; i < sections_.size(); ++i)
        sectionIndex_.insert(folded(sections_[i].name), i);
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    return s != nullptr && findEntry(*s, key) != nullptr;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    const Entry* e = s == nullptr ? nullptr : findEntry(*s, key);
    return e == nullptr ? def : e->value;
}

// Decimal is tried first, then a "0x" prefix as hexadecimal: "0x1F" gives 31. A missing key or
// text that is not a number gives def.
int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    int value = text.toInt(&ok);
    if (!ok && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    return ok ? value : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    // Any non-zero integer is true; text that is not a number gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section& s : sections_)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            names << e.key;
    return names;
}

bool IniFile::update(const std::function<void()>& change) {
    if (path_.isEmpty()) { // an in-memory file (no path) only changes in memory
        change();
        return false;
    }
    QLockFile lock(path_ + QStringLiteral(".lock"));
    // A lock older than 10 s is treated as stale and can be taken over. tryLock waits up to 5 s;
    // without the lock the write goes ahead anyway.
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(5000);
    // Another window or process may have written since this object last read the file.
    reload();
    // A file refused for its size is left exactly as it is.
    bool saved = false;
    // When refused, the change is not applied either, and false is returned.
    if (!refused_) {
        change();
        saved = save();
    }
    if (locked)
        lock.unlock();
    return saved;
}

void IniFile::setValue(Section& section, const QString& key, const QString& value) {
    // A value is one line in the file: line breaks would split it.
    QString clean = value;
    // parse splits on '\n' and trims '\r', so either character would cut the value or start a
    // false line.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (Entry* found = const_cast<Entry*>(findEntry(section, key)))
        found->value = clean;
    else
        addEntry(section, key, clean);
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return writeValues(section, {{key, value}});
}

bool IniFile::writeValues(const QString& section, const QVector<KeyValue>& values) {
    // The section is looked up inside the change, after update has reloaded, so it points at the
    // fresh data. It is created even when values is empty.
    return update([&] {
        Section& s = sectionForWrite(section);
        for (const KeyValue& v : values)
            setValue(s, v.key, v.value);
    });
}

bool IniFile::writeInteger(const QString& section, const QString& key, int value) {
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString& section, const QString& key, bool value) {
    return writeString(section, key, boolText(value));
}

bool IniFile::eraseSection(const QString& section) {
    return update([&] {
        const qsizetype before = sections_.size();
        // Folded comparison removes every section matching the name in any case; the index is
        // rebuilt only when one was actually removed.
        sections_.removeIf([&](const Section& s) { return folded(s.name) == folded(section); });
        if (sections_.size() != before)
            reindexSections();
    });
}

bool IniFile::eraseKey(const QString& section, const QString& key) {
    return update([&] {
        const auto found = sectionIndex_.constFind(folded(section));
        if (found == sectionIndex_.cend())
            return;
        Section& s = sections_[*found];
        if (const Entry* entry = findEntry(s, key)) {
            // The position comes from the pointer's distance from the first entry.
            s.entries.removeAt(entry - s.entries.constData());
            reindex(s);
        }
    });
}

bool IniFile::save() const {
    // QSaveFile writes a temporary file and replaces the target only at commit, so a failed write
    // leaves the old file intact.
    QSaveFile file(path_);
    // Text mode writes '\n' as CRLF on Windows.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QString text;
    for (const Section& s : sections_) {
        // Each section is written in its stored order, followed by a blank line. A section with no
        // keys is still written as a header.
        text += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const Entry& e : s.entries)
            text += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    file.write(text.toUtf8());
    return file.commit();
}

} // namespace kw
