/*
 * Builds and completes the paths for saving an exported file, one kind of file at a time.
 * AskSavePath proposes a name in the kind's remembered folder, asks the prompter, adds the
 * extension if it is missing, and then stores the chosen folder. All kinds share one settings
 * section, keyed by each kind's key.
 */
#include "core/save_dialog.h"

#include "core/ini_file.h"
#include "core/prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kw {

namespace {

const QString kFoldersSection = QStringLiteral("ZAPIS_DO_PLIKU");

QString defaultFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no documents folder exists.
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

QString SaveDialogFilter(const SavedFileKind& kind) {
    // Lowercases the extension, so ".PDF" gives "(*.pdf)".
    return kind.description + QStringLiteral(" (*") + kind.extension.toLower() + QLatin1Char(')');
}

QString WithSavedFileExtension(const QString& path, const SavedFileKind& kind) {
    // Ignores letter case, so "a.pdf" stays as it is while "a" becomes "a.PDF".
    if (path.isEmpty() || path.endsWith(kind.extension, Qt::CaseInsensitive))
        return path;
    return path + kind.extension;
}

QString LastSaveFolder(const IniFile& settings, const SavedFileKind& kind) {
    const QString folder = settings.readString(kFoldersSection, kind.key);
    // Returns empty for a folder that is no longer there, so ProposedSavePath uses the default
    // folder instead.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void RememberSaveFolder(IniFile& settings, const SavedFileKind& kind, const QString& savedPath) {
    // Stores only the folder, so "/x/y/a.PDF" stores "/x/y".
    settings.writeString(kFoldersSection, kind.key, QFileInfo(savedPath).absolutePath());
}

QString ProposedSavePath(const IniFile& settings, const SavedFileKind& kind,
                         const QString& fileName) {
    const QString last = LastSaveFolder(settings, kind);
    return QDir(last.isEmpty() ? defaultFolder() : last).filePath(fileName);
}

QString AskSavePath(IniFile& settings, const SavedFileKind& kind, const QString& caption,
                    const QString& fileName) {
    const QString chosen = prompter().saveFileName(
        caption, ProposedSavePath(settings, kind, fileName + kind.extension),
        SaveDialogFilter(kind));
    const QString path = WithSavedFileExtension(chosen, kind);
    // A cancelled dialog leaves the remembered folder unchanged.
    if (!path.isEmpty())
        RememberSaveFolder(settings, kind, path);
    return path;
}

} // namespace kw
