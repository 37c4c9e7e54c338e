/*
 * Carries out the console prompter's answers. Each message, question or HTML dialog is printed as
 * one line on standard error, with the caption first when there is one. Questions return false
 * whatever their default, and dialogs return false after their HTML is printed as plain text.
 */
#include "app/console_prompter.h"

#include <QTextDocumentFragment>
#include <cstdio>

namespace kw {
namespace {

void printLine(const QString& caption, const QString& text) {
    const QString line = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace

void ConsolePrompter::message(const QString& caption, const QString& text, MessageIcon) {
    printLine(caption, text);
}

bool ConsolePrompter::yesNo(const QString& caption, const QString& text, MessageIcon, bool) {
    printLine(caption, text);
    return false;
}

bool ConsolePrompter::htmlDialog(const QString& html, const QString&, QSize) {
    printLine(QString(), QTextDocumentFragment::fromHtml(html).toPlainText());
    return false;
}

} // namespace kw
