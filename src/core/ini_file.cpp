#include "core/ini_file.h"

#include <QFile>
#include <QLockFile>
#include <QSaveFile>
#include <QTextStream>

namespace kw {

IniFile::IniFile(QString path)
    : path_(std::move(path)) {
    reload();
}

void IniFile::reload() {
    sections_.clear();
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    parse(QString::fromUtf8(file.readAll()));
}

void IniFile::parse(const QString& text) {
    Section* current = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = &sectionForWrite(line.mid(1, line.size() - 2).trimmed());
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (current == nullptr || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        bool replaced = false;
        for (Entry& e : current->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                e.value = value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.push_back({key, value});
    }
}

const IniFile::Section* IniFile::findSection(const QString& name) const {
    for (const Section& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

IniFile::Section& IniFile::sectionForWrite(const QString& name) {
    for (Section& s : sections_)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    sections_.push_back({name, {}});
    return sections_.back();
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const Section* s = findSection(section);
    if (s == nullptr)
        return false;
    for (const Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const Section* s = findSection(section);
    if (s == nullptr)
        return def;
    for (const Entry& e : s->entries)
        if (e.key.compare(key, Qt::CaseInsensitive) == 0)
            return e.value;
    return def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    int value = text.toInt(&ok);
    if (!ok && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    return ok ? value : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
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
    lock.setStaleLockTime(10000);
    const bool locked = lock.tryLock(5000);
    // Another window or process may have written since this object last read the file.
    reload();
    change();
    const bool saved = save();
    if (locked)
        lock.unlock();
    return saved;
}

void IniFile::setValue(Section& section, const QString& key, const QString& value) {
    // A value is one line in the file: line breaks would split it.
    QString clean = value;
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    for (Entry& e : section.entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = clean;
            return;
        }
    }
    section.entries.push_back({key, clean});
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    return writeValues(section, {{key, value}});
}

bool IniFile::writeValues(const QString& section, const QVector<KeyValue>& values) {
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
        sections_.removeIf(
            [&](const Section& s) { return s.name.compare(section, Qt::CaseInsensitive) == 0; });
    });
}

bool IniFile::eraseKey(const QString& section, const QString& key) {
    return update([&] {
        for (Section& s : sections_)
            if (s.name.compare(section, Qt::CaseInsensitive) == 0)
                s.entries.removeIf(
                    [&](const Entry& e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
    });
}

bool IniFile::save() const {
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const Section& s : sections_) {
        out << '[' << s.name << "]\n";
        for (const Entry& e : s.entries)
            out << e.key << '=' << e.value << '\n';
        out << '\n';
    }
    out.flush();
    return file.commit();
}

} // namespace kw
