/*
 * A dialog in which the user reviews and sends one document's e-mail. The constructor fills the
 * fields from the DocumentMailDraft and the stored password. send builds an SmtpJob from what is
 * typed and hands it to the MailTask, whose progress and finished signals drive the progress bar
 * and finished. finished records the attempt, keeps or forgets the password, and either closes the
 * dialog after an accepted send or leaves it open with everything typed intact. While a task runs,
 * the fields are disabled and reject turns into a request to stop.
 */
#include "mail/tfemail.h"

#include "company/company_settings.h"
#include "core/app_context.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "db/database.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {

const QString kCaption = QStringLiteral("Wyślij e-mailem");

// Divides by 1024 and rounds to whole kilobytes in the C locale: 153600 bytes gives "150 KB", and
// 1500 bytes (1.46) gives "1 KB".
QString sizeText(qint64 bytes) {
    return QLocale::c().toString(static_cast<double>(bytes) / 1024.0, 'f', 0) +
           QStringLiteral(" KB");
}

} // namespace

// The password field starts with whatever MailPassword::find returns for these settings, and the
// checkbox shows whether that password is remembered.
TFemail::TFemail(DocumentMailDraft draft, MailSettings settings, QWidget* parent)
    : QDialog(parent)
    , draft_(std::move(draft))
    , settings_(std::move(settings)) {
    setWindowTitle(kCaption + QStringLiteral(": ") + draft_.documentNumber);
    Edo = new QLineEdit(draft_.to);
    Edo->setObjectName(QStringLiteral("Edo"));
    Edo->setPlaceholderText(QStringLiteral("adres@example.com; drugi@example.com"));
    EdoWiadomosci = new QLineEdit(draft_.cc);
    EdoWiadomosci->setObjectName(QStringLiteral("EdoWiadomosci"));
    Etemat = new QLineEdit(draft_.subject);
    Etemat->setObjectName(QStringLiteral("Etemat"));
    Mtresc = new QPlainTextEdit(draft_.body);
    Mtresc->setObjectName(QStringLiteral("Mtresc"));
    // Tab moves focus out of the body instead of inserting a tab, so the keyboard can move through
    // the whole form.
    Mtresc->setTabChangesFocus(true);
    Lzalacznik = new QLabel(draft_.fileName + QStringLiteral(" (") + sizeText(draft_.pdf.size()) +
                            QLatin1Char(')'));
    Ehaslo = new QLineEdit(MailPassword::find(settings_));
    Ehaslo->setObjectName(QStringLiteral("Ehaslo"));
    Ehaslo->setEchoMode(QLineEdit::Password);
    CBzapamietaj = new QCheckBox(
        QStringLiteral("Zapamiętaj hasło na tym komputerze (w pliku dostępnym tylko dla Ciebie)"));
    CBzapamietaj->setChecked(MailPassword::remembers(settings_));
    // The bar works in percent; the progress handler below converts bytes into 0–100.
    PBpostep = new QProgressBar;
    PBpostep->setRange(0, 100);
    PBpostep->setVisible(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Do:"), Edo);
    form->addRow(QStringLiteral("D&W (kopia):"), EdoWiadomosci);
    form->addRow(QStringLiteral("&Temat:"), Etemat);
    form->addRow(QStringLiteral("Tr&eść:"), Mtresc);
    form->addRow(QStringLiteral("Załącznik:"), Lzalacznik);
    // The password row and the remember checkbox appear only when the server has a login, which
    // matches SendSmtp authenticating only with a non-empty login.
    const bool needsPassword = !settings_.login.isEmpty();
    if (needsPassword) {
        form->addRow(QStringLiteral("&Hasło (%1):").arg(settings_.login), Ehaslo);
        form->addRow(QString(), CBzapamietaj);
    }
    // Without a login these widgets are never placed in the form, so they are explicitly kept
    // hidden.
    Ehaslo->setVisible(needsPassword);
    CBzapamietaj->setVisible(needsPassword);

    auto* buttons = new QDialogButtonBox;
    Bwyslij = buttons->addButton(QStringLiteral("&Wyślij"), QDialogButtonBox::AcceptRole);
    Bwyslij->setObjectName(QStringLiteral("Bwyslij"));
    Bwyslij->setDefault(true);
    btAnuluj = buttons->addButton(QStringLiteral("&Anuluj"), QDialogButtonBox::RejectRole);
    btAnuluj->setObjectName(QStringLiteral("btAnuluj"));
    // Wyślij is connected by hand rather than through the button box's accepted signal, so
    // clicking it never closes the dialog; only an accepted send reaches accept().
    connect(Bwyslij, &QPushButton::clicked, this, &TFemail::send);
    connect(btAnuluj, &QPushButton::clicked, this, &TFemail::reject);
    // Converts bytes to percent, e.g. 51200 of 204800 bytes gives 25; a zero total shows 0 instead
    // of dividing by zero.
    connect(&task_, &MailTask::progress, this, [this](qint64 sent, qint64 total) {
        PBpostep->setValue(total > 0 ? static_cast<int>(sent * 100 / total) : 0);
    });
    connect(&task_, &MailTask::finished, this, &TFemail::finished);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(PBpostep);
    layout->addWidget(buttons);
    resize(620, 480);
}

// Starts from the original draft so the PDF, file name and number are kept, then overwrites only
// the four editable fields.
DocumentMailDraft TFemail::typedDraft() const {
    DocumentMailDraft draft = draft_;
    draft.to = Edo->text();
    draft.cc = EdoWiadomosci->text();
    draft.subject = Etemat->text();
    draft.body = Mtresc->toPlainText();
    return draft;
}

// A second start while a task runs is refused. ComposeDocumentMail either returns a job or fills
// error, which is shown while the dialog stays as it is.
bool TFemail::send() {
    if (task_.isRunning())
        return false;
    QString error;
    const std::optional<SmtpJob> job =
        ComposeDocumentMail(typedDraft(), settings_, Ehaslo->text(), &error);
    if (!job) {
        ShowInfo(error, kCaption);
        return false;
    }
    // The fields are locked before the task starts, so nothing can be edited while a message built
    // from them is being sent.
    setSending(true);
    task_.start(*job);
    return true;
}

// The attempt is recorded before anything else, since sendingFinished promises that the record
// exists. A database error is only reported and does not stop the password handling or the result
// message.
void TFemail::finished(const SmtpResult& result) {
    setSending(false);
    try {
        RecordDocumentSending(db(), typedDraft(), result);
    } catch (const DbError& error) {
        ShowInfo(QStringLiteral("Nie udało się zapisać informacji o wysłaniu: ") + error.text(),
                 kCaption);
    }
    // The password is handled only after an accepted send with a login, so a refused password is
    // never kept. It is held for this run; when checked it is also stored (a storage error is
    // shown), and when unchecked any stored copy is removed.
    if (result.accepted() && !settings_.login.isEmpty()) {
        MailPassword::setForRun(settings_, Ehaslo->text());
        QString error;
        if (CBzapamietaj->isChecked() && !MailPassword::remember(settings_, Ehaslo->text(), &error))
            ShowInfo(error, kCaption);
        if (!CBzapamietaj->isChecked())
            MailPassword::forget(settings_);
    }
    // Emitted before the success message and before accept(), so listeners learn the result while
    // the dialog still exists.
    Q_EMIT sendingFinished(result.accepted());
    if (result.accepted()) {
        ShowInfo(QStringLiteral("Wiadomość została wysłana."), kCaption);
        accept();
        return;
    }
    // A user-requested stop needs no message. Other failures show the Polish text plus libcurl's
    // detail, and the dialog stays open for another try.
    if (result.failure != SmtpFailure::Cancelled)
        ShowInfo(result.detail.isEmpty()
                     ? result.message
                     : result.message + QStringLiteral("\n\nSzczegóły: ") + result.detail,
                 kCaption);
}

// The password widgets are toggled too, even when hidden. The bar is reset to 0 on both entry and
// exit so that each attempt starts from an empty bar.
void TFemail::setSending(bool sending) {
    for (QWidget* field : std::initializer_list<QWidget*>{Edo, EdoWiadomosci, Etemat, Mtresc,
                                                          Ehaslo, CBzapamietaj, Bwyslij})
        field->setEnabled(!sending);
    PBpostep->setValue(0);
    PBpostep->setVisible(sending);
    btAnuluj->setText(sending ? QStringLiteral("&Przerwij") : QStringLiteral("&Anuluj"));
}

// While a task runs, Escape, closing the window or Przerwij only ask the task to stop and return
// without closing here.
void TFemail::reject() {
    if (task_.isRunning()) {
        task_.cancel(); // the window closes only after the worker has stopped
        return;
    }
    QDialog::reject();
}

// Stays silent on every early exit: incomplete settings, a database error, no client address, or
// the user answering no, which is also the prompt's default.
void TFemail::OfferDocument(QWidget* parent, qint64 documentId) {
    const MailSettings settings = ReadMailSettings(app().settings());
    if (!MailSettingsProblem(settings).isEmpty())
        return;
    QString address;
    try {
        address = DocumentClientAddress(db(), documentId);
    } catch (const DbError&) {
        return;
    }
    if (address.isEmpty() ||
        !prompter().yesNo(
            kCaption, QStringLiteral("Czy wysłać dokument e-mailem do klienta (%1)?").arg(address),
            MessageIcon::Question, false))
        return;
    SendDocument(parent, documentId);
}

// Settings are read again on each call, so changes made since the last send are used. The dialog
// lives on the stack and runs modally.
bool TFemail::SendDocument(QWidget* parent, qint64 documentId) {
    const MailSettings settings = ReadMailSettings(app().settings());
    const QString problem = MailSettingsProblem(settings);
    if (!problem.isEmpty()) {
        ShowInfo(problem, kCaption);
        return false;
    }
    std::optional<DocumentMailDraft> draft;
    QString error;
    try {
        // A null draft with an error text and a thrown DbError both end in the same message and a
        // false result.
        draft = PrepareDocumentMail(db(), documentId, companySettings(), settings, &error);
    } catch (const DbError& failure) {
        error = failure.text();
    }
    if (!draft) {
        ShowInfo(error, kCaption);
        return false;
    }
    TFemail window(std::move(*draft), settings, parent);
    return window.exec() == QDialog::Accepted;
}

} // namespace kw
