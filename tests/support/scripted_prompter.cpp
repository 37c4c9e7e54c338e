/*
 * Records each prompt the program raises as a Shown entry and answers it from the public queues
 * the test fills beforehand. The constructor installs the object through setPrompter, and the
 * destructor passes a null pointer to it, so only prompts raised during the object's lifetime land
 * here. Every method appends its record before it takes an answer, so a prompt whose queue is
 * empty still shows up in shown. An empty queue gives false, an empty path or nullopt, depending
 * on the method's return type.
 */
#include "support/scripted_prompter.h"

namespace kw::test {

ScriptedPrompter::ScriptedPrompter() {
    setPrompter(this);
}

ScriptedPrompter::~ScriptedPrompter() {
    setPrompter(nullptr);
}

void ScriptedPrompter::message(const QString& caption, const QString& text, MessageIcon) {
    shown.append({QStringLiteral("message"), caption, text, {}, {}, false});
}

void ScriptedPrompter::messageWithDetails(const QString& caption, const QString& text,
                                          const QString& details, MessageIcon) {
    // The kind stays "message", so a message with details differs from a plain one only by its
    // non-empty details field.
    shown.append({QStringLiteral("message"), caption, text, {}, {}, false, details});
}

bool ScriptedPrompter::yesNo(const QString& caption, const QString& text, MessageIcon,
                             bool defaultYes) {
    shown.append({QStringLiteral("yesNo"), caption, text, {}, {}, defaultYes});
    return nextAnswer();
}

std::optional<bool> ScriptedPrompter::yesNoCancel(const QString& caption, const QString& text,
                                                  MessageIcon) {
    // defaultYes is recorded as true for every three-way question; an empty choices queue answers
    // nullopt, which callers get as a cancel.
    shown.append({QStringLiteral("yesNoCancel"), caption, text, {}, {}, true});
    return choices.isEmpty() ? std::nullopt : choices.dequeue();
}

bool ScriptedPrompter::htmlDialog(const QString& html, const QString& mode, QSize size) {
    shown.append({QStringLiteral("html"), {}, html, mode, size, false});
    return nextAnswer();
}

QString ScriptedPrompter::openFileName(const QString& caption, const QString& dir,
                                       const QString& filter) {
    // The folder and the filter share the text field, joined by '|', e.g. "docs|Plik PDF (*.pdf)".
    shown.append({QStringLiteral("open"), caption, dir + QLatin1Char('|') + filter, {}, {}, false});
    return nextPath();
}

QString ScriptedPrompter::saveFileName(const QString& caption, const QString& proposedPath,
                                       const QString& filter) {
    shown.append(
        {QStringLiteral("save"), caption, proposedPath + QLatin1Char('|') + filter, {}, {}, false});
    return nextPath();
}

QString ScriptedPrompter::existingDirectory(const QString& caption, const QString& dir) {
    shown.append({QStringLiteral("dir"), caption, dir, {}, {}, false});
    return nextPath();
}

std::optional<QColor> ScriptedPrompter::chooseColor(const QColor& initial) {
    shown.append({QStringLiteral("color"), {}, initial.name(), {}, {}, false});
    if (colors.isEmpty())
        return std::nullopt;
    return colors.dequeue();
}

QString ScriptedPrompter::choosePrinter(const QStringList& printers, const QString& current) {
    // The current printer goes in caption and the offered list in text, e.g. printers A and B give
    // "A|B"; the answer comes from paths, as it does for the file dialogs.
    shown.append(
        {QStringLiteral("printer"), current, printers.join(QLatin1Char('|')), {}, {}, false});
    return nextPath();
}

std::optional<PageSetupChoice> ScriptedPrompter::pageSetup(const PageSetupChoice& current) {
    // The paper is recorded as width x height in millimetres, with a suffix only for landscape:
    // 210 by 297 in landscape gives "210x297 landscape", and in portrait just "210x297".
    shown.append({QStringLiteral("pageSetup"),
                  {},
                  QStringLiteral("%1x%2%3")
                      .arg(current.paperMm.width())
                      .arg(current.paperMm.height())
                      .arg(current.landscape ? QStringLiteral(" landscape") : QString()),
                  {},
                  {},
                  false});
    if (pageSetups.isEmpty())
        return std::nullopt;
    return pageSetups.dequeue();
}

std::optional<PrintDialogChoice> ScriptedPrompter::printDialog(const PrintDialogChoice& current) {
    // Records the preselected printer as caption and the copy count as text, e.g. 2 copies give
    // "2".
    shown.append({QStringLiteral("printDialog"),
                  current.printerName,
                  QString::number(current.copies),
                  {},
                  {},
                  false});
    if (printChoices.isEmpty())
        return std::nullopt;
    return printChoices.dequeue();
}

std::optional<QString> ScriptedPrompter::askPassword(const QString& caption, const QString& text) {
    shown.append({QStringLiteral("password"), caption, text, {}, {}, false});
    if (passwords.isEmpty())
        return std::nullopt;
    return passwords.dequeue();
}

} // namespace kw::test
