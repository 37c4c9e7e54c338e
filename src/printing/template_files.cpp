/*
 * Puts bill template files into the templates folder by copying the built-in layout out of the
 * program's Qt resources. This happens either once, as rachunek.kwr, when no such file exists yet,
 * or under a name the user chose and NewTemplatePath has checked. Both paths write through
 * writeResourceCopy.
 */
#include "printing/template_files.h"

#include "printing/print_data_preview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kw {

namespace {

// The ":/" prefix makes this a path in the Qt resource system, built into the executable.
const QString kBuiltInBillResource = QStringLiteral(":/templates/rachunek.kwr");

// Writes the resource to `path` as a new file of the user's (resources are read-only,
// a copy of one would be too).
bool writeResourceCopy(const QString& resource, const QString& path, QString* error) {
    QFile source(resource);
    // QSaveFile writes to a temporary file and replaces `path` only on commit(). If any step
    // fails, no half-written template is left at `path`.
    QSaveFile target(path);
    if (source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly) &&
        target.write(source.readAll()) >= 0 && target.commit())
        return true;
    if (error)
        *error = QStringLiteral("Nie można utworzyć pliku szablonu \"%1\": %2")
                     .arg(QDir::toNativeSeparators(path), target.errorString());
    return false;
}

} // namespace

QStringList InstallBuiltInTemplates(const QString& templatesDir) {
    const QString name = QString::fromLatin1(kInstalledBillTemplate);
    const QString path = QDir(templatesDir).filePath(name);
    // The result is empty in three cases: the file is already there, the folder can't be made, or
    // the copy fails. No error text is kept (nullptr).
    if (QFileInfo::exists(path) || !QDir().mkpath(templatesDir) ||
        !writeResourceCopy(kBuiltInBillResource, path, nullptr))
        return {};
    return {name};
}

QString NewTemplatePath(const QString& templatesDir, const QString& chosen, QString* error) {
    // Example: "  C:/x/Moj.KWR " keeps only "Moj.KWR", which is chopped to "Moj" and becomes
    // "Moj.kwr". The extension always ends up in small letters.
    QString name = QFileInfo(chosen.trimmed()).fileName().trimmed();
    const QString extension = QString::fromLatin1(kTemplateExtension);
    // The template list finds "*.kwr" only, written in small letters.
    if (name.endsWith(extension, Qt::CaseInsensitive))
        name.chop(extension.size());
    name += extension;
    // A blank name, or one that was only ".kwr", ends up as just the extension and is refused.
    if (name.size() <= extension.size()) {
        if (error)
            *error = QStringLiteral("Podaj nazwę nowego szablonu.");
        return {};
    }
    const QString path = QDir(templatesDir).filePath(name);
    if (QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("Szablon \"%1\" już istnieje. Podaj inną nazwę.").arg(name);
        return {};
    }
    return path;
}

bool CreateTemplateFromBuiltIn(const QString& path, QString* error) {
    return writeResourceCopy(kBuiltInBillResource, path, error);
}

} // namespace kw
