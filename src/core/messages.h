#pragma once

#include "core/message_catalogue.h"

#include <QSize>
#include <QString>

// The program's messages: two system boxes and three numbered catalogues of recurring
// texts. Everything is shown through kw::prompter().
namespace kw {

// The message dialog's usual size, and the larger one for the long warning (question 4).
inline constexpr QSize kMessageDialogSize{370, 230};
inline constexpr QSize kLargeMessageDialogSize{420, 300};

inline const QString kModeInfo = QStringLiteral("info");
inline const QString kModeYesNo = QStringLiteral("tak/nie");

// Catalogue texts; a value not in the catalogue gives an empty text. Inserted texts
// are HTML-escaped, so a name typed by the user is shown as typed.
QString InfoMessageText(InfoMessage message);
QString NoticeText(Notice notice, const QString& a = QString(), const QString& b = QString());
QString QuestionText(Question question, const QString& a = QString());
QSize QuestionDialogSize(Question question);

// A system box with an information icon and an OK button.
void ShowInfo(const QString& text, const QString& caption);
// A Yes/No box captioned "UWAGA"; No is the default button. True for Yes.
bool ConfirmWarning(const QString& text);
// An entry of the plain catalogue in a system box captioned "UWAGA".
void ShowInfoMessage(InfoMessage message);
// An entry of the informational catalogue in the message dialog, mode "info".
void ShowNoticeDialog(Notice notice, const QString& a = QString(), const QString& b = QString());
// An entry of the question catalogue in the message dialog, mode "tak/nie"; true when
// the user confirmed with "TAK".
bool AskQuestion(Question question, const QString& a = QString());

} // namespace kw
