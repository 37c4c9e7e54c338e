#pragma once

#include "core/prompter.h"

namespace kw {

// The prompter of a run without windows (command-line export): every message goes to
// standard error, every question is answered "no" and every dialog is cancelled.
class ConsolePrompter : public Prompter {
public:
    void message(const QString& caption, const QString& text, MessageIcon icon) override;
    bool yesNo(const QString& caption, const QString& text, MessageIcon icon,
               bool defaultYes) override;
    bool htmlDialog(const QString& html, const QString& mode, QSize size) override;
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
    QString choosePrinter(const QStringList&, const QString&) override { return {}; }
};

} // namespace kw
