#pragma once

#include "mail/document_mail.h"
#include "mail/mail_settings.h"
#include "mail/mail_task.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kw {

// The window that sends one stored document by e-mail: recipients, copy, subject and
// body filled from the templates, the document's PDF attached. "Wyślij" sends on a
// worker thread with a progress bar ("Anuluj" stops it); a failure is told in Polish and
// everything typed stays; every attempt is recorded.
class TFemail : public QDialog {
    Q_OBJECT
public:
    TFemail(DocumentMailDraft draft, MailSettings settings, QWidget* parent = nullptr);

    // Prepares the draft of a stored document and shows the window. False (after a
    // message) when the settings are incomplete or the document cannot be printed;
    // otherwise whether the message was sent.
    static bool SendDocument(QWidget* parent, qint64 documentId);
    // After a save: when e-mail is set up and the document's client has an address,
    // asks whether to send it and then shows the window.
    static void OfferDocument(QWidget* parent, qint64 documentId);

    // The draft as the user left the fields.
    DocumentMailDraft typedDraft() const;
    bool isSending() const { return task_.isRunning(); }

    // Starts sending what is typed; false (after a message) when it cannot start.
    bool send();

Q_SIGNALS:
    // The attempt ended (after the record was stored).
    void sendingFinished(bool accepted);

protected:
    void reject() override;

private:
    void finished(const SmtpResult& result);
    void setSending(bool sending);

    DocumentMailDraft draft_;
    MailSettings settings_;
    MailTask task_;
    QLineEdit* Edo;
    QLineEdit* EdoWiadomosci;
    QLineEdit* Etemat;
    QPlainTextEdit* Mtresc;
    QLabel* Lzalacznik;
    QLineEdit* Ehaslo;
    QCheckBox* CBzapamietaj;
    QProgressBar* PBpostep;
    QPushButton* Bwyslij;
    QPushButton* btAnuluj;
};

} // namespace kw
