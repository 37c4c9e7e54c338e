#pragma once

#include <QString>

// The save dialogs of every export: the filter in the dialog's own form, the extension
// added to a name typed without it, and the folder the last file of the same kind went
// to, remembered in the user's settings file.
namespace kw {

class IniFile;

// A kind of file the program saves.
struct SavedFileKind {
    QString key;         // names the remembered folder: "PDF", "HTML", "JPG", "XLSX", "RTF"
    QString description; // "Plik PDF"
    QString extension;   // the extension proposed and added, with its dot: ".PDF"
};

// "Plik PDF (*.pdf)". The dialog matches it without regard to letter case, so "A.PDF"
// and "a.pdf" both show.
QString SaveDialogFilter(const SavedFileKind& kind);

// `path` with the kind's extension added when its name does not already end with it
// (letter case aside); an empty path stays empty.
QString WithSavedFileExtension(const QString& path, const SavedFileKind& kind);

// The folder the last file of this kind was saved in; empty when none was, or when
// that folder is gone.
QString LastSaveFolder(const IniFile& settings, const SavedFileKind& kind);
void RememberSaveFolder(IniFile& settings, const SavedFileKind& kind, const QString& savedPath);

// Where the dialog opens: `fileName` in the last folder of this kind, else in the
// user's documents folder (or home folder).
QString ProposedSavePath(const IniFile& settings, const SavedFileKind& kind,
                         const QString& fileName);

// Asks through the prompter where to save a file of this kind, proposing `fileName`
// (without its extension). Returns the chosen path with its extension, and remembers
// its folder in the settings file `settings`; empty when the user cancelled.
QString AskSavePath(IniFile& settings, const SavedFileKind& kind, const QString& caption,
                    const QString& fileName);

} // namespace kw
