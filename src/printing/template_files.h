#pragma once

#include <QString>
#include <QStringList>

// The bill template files of the templates folder ("wydruki/rachunki/" of the data
// folder): the built-in layouts installed there and new templates copied from them.
namespace kw {

// The file name under which the built-in bill layout is installed.
inline constexpr char kInstalledBillTemplate[] = "rachunek.kwr";

// Writes the built-in bill layout into the folder when no file of its name is there; an
// existing file is never overwritten. Returns the file names written.
QStringList InstallBuiltInTemplates(const QString& templatesDir);

// The path in the templates folder for a new template the user named (a bare name or a
// path chosen in a file dialog; only its file name counts, since the template list reads
// that folder alone), with ".kwr" added when missing. Empty, with a Polish `error`, when
// the name is empty or a template of that name exists already.
QString NewTemplatePath(const QString& templatesDir, const QString& chosen, QString* error);

// Creates `path` as a copy of the built-in bill layout; false with a Polish `error`.
bool CreateTemplateFromBuiltIn(const QString& path, QString* error);

} // namespace kw
