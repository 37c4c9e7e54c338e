#pragma once

#include "core/prompter.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace kw::test {

// One thing the program showed to the user.
struct Shown {
    QString kind; // "message", "yesNo", "html", "open", "save", "dir", "color", "printer",
                  // "password", "yesNoCancel", "pageSetup", "printDialog"
    QString caption;
    QString text;
    QString mode; // html dialog mode
    QSize size;   // html dialog size
    bool defaultYes = false;
    QString details; // the folded-away part of a message with details
};

// Records everything shown and answers from queues; an empty queue answers
// "no"/cancel. Installs itself for its lifetime.
class ScriptedPrompter : public Prompter {
public:
    ScriptedPrompter();
    ~ScriptedPrompter() override;

    QList<Shown> shown;
    QQueue<bool> answers;                // yesNo and htmlDialog
    QQueue<std::optional<bool>> choices; // yesNoCancel; an empty queue cancels
    QQueue<QString> paths;               // file and folder dialogs, printer choice
    QQueue<QColor> colors;
    QQueue<QString> passwords;              // password questions; an empty queue cancels
    QQueue<PageSetupChoice> pageSetups;     // page setup dialog; an empty queue cancels
    QQueue<PrintDialogChoice> printChoices; // print dialog; an empty queue cancels

    void clear() { shown.clear(); }
    const Shown& last() const { return shown.last(); }

    void message(const QString& caption, const QString& text, MessageIcon icon) override;
    void messageWithDetails(const QString& caption, const QString& text, const QString& details,
                            MessageIcon icon) override;
    bool yesNo(const QString& caption, const QString& text, MessageIcon icon,
               bool defaultYes) override;
    std::optional<bool> yesNoCancel(const QString& caption, const QString& text,
                                    MessageIcon icon) override;
    bool htmlDialog(const QString& html, const QString& mode, QSize size) override;
    QString openFileName(const QString& caption, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& proposedPath,
                         const QString& filter) override;
    QString existingDirectory(const QString& caption, const QString& dir) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    QString choosePrinter(const QStringList& printers, const QString& current) override;
    std::optional<PageSetupChoice> pageSetup(const PageSetupChoice& current) override;
    std::optional<PrintDialogChoice> printDialog(const PrintDialogChoice& current) override;
    std::optional<QString> askPassword(const QString& caption, const QString& text) override;

private:
    bool nextAnswer() { return answers.isEmpty() ? false : answers.dequeue(); }
    QString nextPath() { return paths.isEmpty() ? QString() : paths.dequeue(); }
};

} // namespace kw::test
