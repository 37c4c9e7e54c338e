/*
 * Runs the dialog that switches the program between the database file and a PostgreSQL server and
 * edits the server and TLS settings. The widgets only carry values. fields() gathers them into a
 * WizardFields, showFields writes one back, and ConnectionWizard (logic_) does the connecting and
 * saving. showWizard reloads the widgets from the process-wide server settings on every opening.
 * openedFromCompanyData_ is set by the caller before an opening, is passed to the connect, and is
 * cleared in done.
 */
#include "register/tfkreatorpolaczenia.h"

#include "core/prompter.h"
#include "db/server_tls.h"
#include "register/window_band.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kw {

TFkreatorPolaczenia::TFkreatorPolaczenia(Database& db, std::function<void()> reloadMainWindow,
                                         QWidget* parent)
    : QDialog(parent)
    , logic_(app(), db, std::move(reloadMainWindow)) {
    setObjectName(QStringLiteral("TFkreatorPolaczenia"));
    setWindowTitle(QStringLiteral("Kreator połączenia programu z bazą sieciową"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(buildTitleBand());

    auto* body = new QVBoxLayout();
    body->setContentsMargins(12, 8, 12, 12);
    auto* heading = new QLabel(
        QStringLiteral("<b>Podłączenie programu do bazy sieciowej PostgreSQL</b>"), this);
    body->addWidget(heading);

    auto* modeRow = new QHBoxLayout();
    // Checked means server mode; its state is read by fields() as serverMode.
    CBMSSQL = new QCheckBox(this);
    CBMSSQL->setObjectName(QStringLiteral("CBMSSQL"));
    auto* modeText = new QLabel(
        QStringLiteral("<B>Włącz wersje sieciową </B>(po włączeniu program będzie się łączył z "
                       "bazą sieciową PostgreSQL)"),
        this);
    modeText->setWordWrap(true);
    // The buddy lets the long label's mnemonic and clicks reach the check box beside it.
    modeText->setBuddy(CBMSSQL);
    modeRow->addWidget(CBMSSQL, 0, Qt::AlignTop);
    modeRow->addWidget(modeText, 1);
    body->addLayout(modeRow);
    body->addWidget(buildServerGroup());
    body->addWidget(buildEncryptionGroup());
    body->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("Zapisz"), this);
    save->setObjectName(QStringLiteral("BZapisz"));
    save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel->setObjectName(QStringLiteral("BAnuluj"));
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    body->addLayout(buttons);
    layout->addLayout(body, 1);

    connect(save, &QPushButton::clicked, this, &TFkreatorPolaczenia::saveSettings);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 560);
}

QWidget* TFkreatorPolaczenia::buildTitleBand() {
    auto* finish = new QPushButton(QStringLiteral("Zakończ"), this);
    finish->setObjectName(QStringLiteral("BZakoncz"));
    // Unlike the archive window, the title band's button rejects, so closing this way counts as
    // cancelling.
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);
    return TitleBand(QStringLiteral("Kreator połączenia programu z bazą sieciową"),
                     QStringLiteral("Tu można ustawić w jaki sposób program ma łączyć sie z bazą"),
                     finish, this);
}

QWidget* TFkreatorPolaczenia::buildServerGroup() {
    auto* group = new QGroupBox(QStringLiteral("Paramtery serwera SQL"), this);
    auto* form = new QFormLayout(group);
    ESQLhost = new QLineEdit(group);
    ESQLhost->setObjectName(QStringLiteral("ESQLhost"));
    // The host field may carry a port after a colon; the tooltip is the only place that tells the
    // user so.
    ESQLhost->setToolTip(QStringLiteral("Nazwa lub adres serwera; inny port niż 5432 po "
                                        "dwukropku, np. serwer:5433"));
    ESQLLogin = new QLineEdit(group);
    ESQLLogin->setObjectName(QStringLiteral("ESQLLogin"));
    ESQLhaslo = new QLineEdit(group);
    ESQLhaslo->setObjectName(QStringLiteral("ESQLhaslo"));
    // The password is typed hidden and limited to 30 characters.
    ESQLhaslo->setEchoMode(QLineEdit::Password);
    ESQLhaslo->setMaxLength(30);
    ESQLbaza = new QLineEdit(group);
    ESQLbaza->setObjectName(QStringLiteral("ESQLbaza"));
    CBzapamietaj = new QCheckBox(QStringLiteral("Zapamiętaj hasło na tym komputerze"), group);
    CBzapamietaj->setObjectName(QStringLiteral("CBzapamietaj"));
    CBzapamietaj->setToolTip(QStringLiteral(
        "Hasło zostanie zapisane w pliku haseł PostgreSQL dostępnym tylko dla Ciebie; "
        "bez zaznaczenia program zapyta o nie przy następnym uruchomieniu."));
    // Connecting is a separate action from saving; see connectToServer and saveSettings below.
    auto* connectButton = new QPushButton(QStringLiteral("Podłącz do bazy sieciowej"), group);
    connectButton->setObjectName(QStringLiteral("BPodlacz"));
    connect(connectButton, &QPushButton::clicked, this, &TFkreatorPolaczenia::connectToServer);
    form->addRow(QStringLiteral("Nazwa serwera:"), ESQLhost);
    form->addRow(QStringLiteral("Login:"), ESQLLogin);
    form->addRow(QStringLiteral("Hasło:"), ESQLhaslo);
    form->addRow(QString(), CBzapamietaj);
    form->addRow(QStringLiteral("Nazwa bazy:"), ESQLbaza);
    form->addRow(QString(), connectButton);
    return group;
}

QWidget* TFkreatorPolaczenia::buildEncryptionGroup() {
    auto* group = new QGroupBox(QStringLiteral("Szyfrowanie połączenia"), this);
    auto* form = new QFormLayout(group);
    CBszyfrowanie = new QComboBox(group);
    CBszyfrowanie->setObjectName(QStringLiteral("CBszyfrowanie"));
    // Each entry carries an sslmode value as item data. fields() stores that value rather than the
    // visible text, and showFields finds the entry by it.
    CBszyfrowanie->addItem(QStringLiteral("Szyfruj, gdy serwer na to pozwala (prefer)"),
                           kSslPrefer);
    CBszyfrowanie->addItem(QStringLiteral("Zawsze szyfruj (require)"), kSslRequire);
    CBszyfrowanie->addItem(QStringLiteral("Szyfruj i sprawdzaj certyfikat serwera (verify-full)"),
                           kSslVerifyFull);
    CBszyfrowanie->setToolTip(
        QStringLiteral("Przy sprawdzaniu certyfikatu program łączy się tylko z serwerem, którego "
                       "certyfikat podpisał wskazany urząd certyfikacji (CA), wystawionym na "
                       "nazwę wpisaną w polu \"Nazwa serwera\"."));
    EplikCA = new QLineEdit(group);
    EplikCA->setObjectName(QStringLiteral("EplikCA"));
    BplikCA = new QPushButton(QStringLiteral("Wybierz..."), group);
    BplikCA->setObjectName(QStringLiteral("BplikCA"));
    BplikCA->setAutoDefault(false);
    auto* caRow = new QHBoxLayout();
    caRow->addWidget(EplikCA, 1);
    caRow->addWidget(BplikCA);
    form->addRow(QStringLiteral("Tryb:"), CBszyfrowanie);
    form->addRow(QStringLiteral("Plik CA:"), caRow);
    // The CA row follows the mode on every index change. The direct call below sets its first
    // state before any change happens.
    connect(CBszyfrowanie, &QComboBox::currentIndexChanged, this,
            &TFkreatorPolaczenia::enableCaFile);
    connect(BplikCA, &QPushButton::clicked, this, &TFkreatorPolaczenia::chooseCaFile);
    enableCaFile();
    return group;
}

void TFkreatorPolaczenia::enableCaFile() {
    // Only the verify-full entry enables the CA path and its button; the other modes leave them
    // greyed but keep their text.
    const bool verified = CBszyfrowanie->currentData().toString() == kSslVerifyFull;
    EplikCA->setEnabled(verified);
    BplikCA->setEnabled(verified);
}

void TFkreatorPolaczenia::chooseCaFile() {
    // The file dialog starts in the folder of the path already typed; with an empty field
    // QFileInfo gives ".".
    const QString chosen = prompter().openFileName(
        QStringLiteral("Plik urzędu certyfikacji (CA)"), QFileInfo(EplikCA->text()).path(),
        QStringLiteral("Certyfikaty (*.crt *.pem *.cer);;Wszystkie pliki (*)"));
    // A cancelled dialog returns an empty string and keeps the old path.
    if (!chosen.isEmpty())
        EplikCA->setText(QDir::toNativeSeparators(chosen));
}

int TFkreatorPolaczenia::showWizard() {
    // Each opening starts from the stored settings, so edits left in the fields by an earlier
    // cancelled opening are dropped.
    showFields(ConnectionWizard::currentFields(app().server()));
    return exec();
}

// Text fields are trimmed except the password, whose spaces count. The CA path is turned back into
// '/' separators so the stored value does not depend on the platform.
WizardFields TFkreatorPolaczenia::fields() const {
    WizardFields f;
    f.serverMode = CBMSSQL->isChecked();
    f.host = ESQLhost->text().trimmed();
    f.login = ESQLLogin->text().trimmed();
    f.password = ESQLhaslo->text();
    f.database = ESQLbaza->text().trimmed();
    f.rememberPassword = CBzapamietaj->isChecked();
    f.sslMode = CBszyfrowanie->currentData().toString();
    f.sslRootCert = QDir::fromNativeSeparators(EplikCA->text().trimmed());
    return f;
}

void TFkreatorPolaczenia::showFields(const WizardFields& f) {
    CBMSSQL->setChecked(f.serverMode);
    ESQLhost->setText(f.host);
    ESQLLogin->setText(f.login);
    ESQLhaslo->setText(f.password);
    ESQLbaza->setText(f.database);
    CBzapamietaj->setChecked(f.rememberPassword);
    // An sslmode with no matching entry makes findData return -1; std::max turns that into index
    // 0, the prefer entry.
    CBszyfrowanie->setCurrentIndex(std::max(0, CBszyfrowanie->findData(f.sslMode)));
    EplikCA->setText(QDir::toNativeSeparators(f.sslRootCert));
    // Called directly because setCurrentIndex emits no change when the index stays the same, and
    // the CA row must still match.
    enableCaFile();
}

void TFkreatorPolaczenia::connectToServer() {
    // The box is ticked before fields() runs, so the logic always receives serverMode true for a
    // connect attempt. It is unticked again when the attempt fails.
    CBMSSQL->setChecked(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The flag tells the logic that this opening came from the company data window.
    const bool connected = logic_.connectToServer(fields(), openedFromCompanyData_);
    QApplication::restoreOverrideCursor();
    // A successful connect closes the wizard as accepted; a failure leaves it open with the user's
    // input intact.
    if (connected) {
        accept();
        return;
    }
    CBMSSQL->setChecked(false);
}

void TFkreatorPolaczenia::saveSettings() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The save result decides whether the dialog closes; on failure it stays open for correction.
    const bool saved = logic_.save(fields());
    QApplication::restoreOverrideCursor();
    if (saved)
        accept();
}

// Every way of closing, whether accept, reject or the window's close, passes through done.
// Clearing the flag here means later openings from the menu never inherit it.
void TFkreatorPolaczenia::done(int result) {
    QDialog::done(result);
    openedFromCompanyData_ = false;
}

} // namespace kw
