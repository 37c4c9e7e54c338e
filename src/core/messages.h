#pragma once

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

// Catalogue texts; a number not in the catalogue gives an empty text. Inserted texts
// are HTML-escaped, so a name typed by the user is shown as typed.
QString InfoMessageText(int number);
QString NoticeText(int number, const QString& a = QString(), const QString& b = QString());
QString QuestionText(int number, const QString& a = QString());
QSize QuestionDialogSize(int number);

// A system box with an information icon and an OK button.
void ShowInfo(const QString& text, const QString& caption);
// A Yes/No box captioned "UWAGA"; No is the default button. True for Yes.
bool ConfirmWarning(const QString& text);
// An entry of the plain catalogue in a system box captioned "UWAGA".
void ShowInfoMessage(int number);
// An entry of the informational catalogue in the message dialog, mode "info".
void ShowNoticeDialog(int number, const QString& a = QString(), const QString& b = QString());
// An entry of the question catalogue in the message dialog, mode "tak/nie"; true when
// the user confirmed with "TAK".
bool AskQuestion(int number, const QString& a = QString());

} // namespace kw
