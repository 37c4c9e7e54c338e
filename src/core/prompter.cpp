#include "core/prompter.h"

namespace kw {
namespace {
// Answers every question with "no"/cancel and shows nothing: used before the window
// layer has installed its prompter (and by command-line tools).
class SilentPrompter : public Prompter {
public:
    void message(const QString&, const QString&, MessageIcon) override {}
    bool yesNo(const QString&, const QString&, MessageIcon, bool) override { return false; }
    bool htmlDialog(const QString&, const QString&, QSize) override { return false; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString existingDirectory(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
    QString choosePrinter(const QStringList&, const QString&) override { return {}; }
};
SilentPrompter silentPrompter;
Prompter* installedPrompter = &silentPrompter;
} // namespace

Prompter& prompter() {
    return *installedPrompter;
}

void setPrompter(Prompter* p) {
    installedPrompter = p != nullptr ? p : &silentPrompter;
}

} // namespace kw
