/*
 * Drives the program update: the user picks the stable or the test channel, an Updater checks it,
 * and its signals become notices, the offer window, progress and the final install. CheckForUpdate
 * records who started the check and calls updater_.check. On newVersion, offerNewVersion runs the
 * TFaktualizacja_Info window modally and, if it is accepted, shows the download panel and calls
 * updater_.download, whose progress feeds the bar. A finished download either reports where the
 * verified package lies (packageReady) or runs restart_ (programReplaced). done stores the
 * auto-check option and cancels the updater whenever the window closes.
 */
#include "company/tfaktualizuj.h"

#include "company/tfaktualizacja_info.h"
#include "core/app_context.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "core/version.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {
const QString kCaption = QStringLiteral("UWAGA");

// Builds one channel's box: the wrapped description takes the spare width, and the button keeps to
// the right, pinned to the top so a long text does not move it down.
QGroupBox* channelGroup(const QString& title, const QString& text, QPushButton* button) {
    auto* group = new QGroupBox(title);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    auto* row = new QHBoxLayout(group);
    row->addWidget(label, 1);
    row->addWidget(button, 0, Qt::AlignTop);
    return group;
}
} // namespace

// The updater gets a function that returns app().settings() when it is called, so it reads the
// settings current at check time rather than those at construction.
TFaktualizuj::TFaktualizuj(const QString& programFile, QWidget* parent)
    : QDialog(parent)
    , updater_(programFile, []() -> const IniFile& { return app().settings(); })
    , info_(new TFaktualizacja_Info(this))
    , versionLine_(new QLabel)
    , CBAuto_Aktualizacja(
          new QCheckBox(QStringLiteral("Automatycznie sprawdzaj czy jest nowsza wersja programu")))
    , downloadPanel_(new QWidget)
    , Mnowosci(new QPlainTextEdit)
    , progress_(new QProgressBar) {
    setObjectName(QStringLiteral("TFaktualizuj"));
    setWindowTitle(QStringLiteral("Aktualizacja programu"));
    setModal(true);
    resize(620, 520);
    // The default restart: tell the user, close all windows, start the replaced executable and
    // leave the event loop with code 0. restartHook lets this be swapped out.
    restart_ = [](const QString& program) {
        prompter().message(
            QString(), QStringLiteral("Program zostanie zamknięty w celu dokończenia aktualizacji"),
            MessageIcon::Information);
        // Closing the windows stores what they keep (the register's column widths).
        QApplication::closeAllWindows();
        // Started detached so the new process is independent of this one, which exits on the next
        // line.
        QProcess::startDetached(program, {});
        QApplication::exit(0);
    };

    auto* heading = new QLabel(QStringLiteral("<b>Aktualizacja programu</b><br>Tutaj możesz pobrać "
                                              "najnowszą wersje programu"));
    auto* finish = new QPushButton(QStringLiteral("Zakończ"));
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(finish);

    auto* general = new QGroupBox(QStringLiteral("Informacje ogólne"));
    auto* generalLayout = new QVBoxLayout(general);
    versionLine_->setTextFormat(Qt::RichText);
    generalLayout->addWidget(versionLine_);
    generalLayout->addWidget(CBAuto_Aktualizacja);
    connect(CBAuto_Aktualizacja, &QCheckBox::clicked, this,
            [](bool on) { SetAutoUpdateCheck(app().settings(), on); });

    auto* stable = new QPushButton(QStringLiteral("Aktualizuj"));
    stable->setObjectName(QStringLiteral("BaktualizujStabilna"));
    auto* test = new QPushButton(QStringLiteral("Aktualizuj"));
    test->setObjectName(QStringLiteral("BaktualizujTestowa"));
    // A button press is a user-started check, so every outcome, including "no newer version", is
    // reported. The version line is redrawn afterwards.
    connect(stable, &QPushButton::clicked, this, [this] {
        CheckForUpdate(UpdateChannel::Stable, true);
        setVersionLine();
    });
    connect(test, &QPushButton::clicked, this, [this] {
        CheckForUpdate(UpdateChannel::Test, true);
        setVersionLine();
    });

    // The panel holds the waiting text and the release notes. showEvent hides it and
    // offerNewVersion shows it only once a download is accepted.
    auto* panelLayout = new QVBoxLayout(downloadPanel_);
    auto* wait = new QLabel(QStringLiteral(
        "Trwa pobieranie najnowszej wersji programu, może to potrwać klika minut. Prosimy nie "
        "zamykać tego okna aż do ukończenia pobierania."));
    wait->setWordWrap(true);
    Mnowosci->setReadOnly(true);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(wait);
    panelLayout->addWidget(Mnowosci, 1);

    auto* ok = new QPushButton(QStringLiteral("OK"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress_, 1);
    bottom->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(general);
    layout->addWidget(channelGroup(
        QStringLiteral("Aktualizacja programu do wersji stabilnej"),
        QStringLiteral("<B>Wersja stabilna</B> - jest to wersja, która nie powinna stwarzać "
                       "problemów w pracy programu. Jest zalecane aktualizowanie programu do "
                       "wersji stabilnej."),
        stable));
    layout->addWidget(channelGroup(
        QStringLiteral("Aktualizacja programu do wersji testowej"),
        QStringLiteral("<B>Wersja testowa</B> – jest to wersja z nowymi modułami w fazie "
                       "testowania. Używanie tej wersji nie powinno sprawić większych problemów "
                       "w pracy codziennej. "),
        test));
    // While the download panel is hidden the spare height stays below the groups.
    layout->addStretch(1);
    layout->addWidget(downloadPanel_, 100);
    layout->addLayout(bottom);

    // Only a user-started check reports an unreachable server, a failed check or being up to date;
    // the silent start-up check ends quietly in these cases.
    connect(&updater_, &Updater::unreachable, this, [this] {
        if (userStarted_)
            ShowNoticeDialog(Notice::VersionCheckFailed);
    });
    connect(&updater_, &Updater::checkFailed, this, [this](const QString& message) {
        if (userStarted_)
            ShowInfo(message, kCaption);
    });
    connect(&updater_, &Updater::upToDate, this, [this] {
        if (userStarted_)
            ShowNoticeDialog(Notice::VersionIsNewest);
    });
    // A newer version is offered whoever started the check, so the start-up check also reaches
    // offerNewVersion.
    connect(&updater_, &Updater::newVersion, this, &TFaktualizuj::offerNewVersion);
    connect(&updater_, &Updater::progress, progress_, &QProgressBar::setValue);
    // Interruptions and refusals are shown regardless of userStarted_, because they can only
    // follow a download the user accepted.
    connect(&updater_, &Updater::interrupted, this, [] {
        ShowInfo(QStringLiteral("Połączenie przerwane, spróbuj ponownie aktualizować program"),
                 kCaption);
    });
    connect(&updater_, &Updater::refused, this,
            [](const QString& message) { ShowInfo(message, kCaption); });
    // The package is not installed here: the user gets its native path and an apt command that
    // quotes that path.
    connect(&updater_, &Updater::packageReady, this, [](const QString& path) {
        const QString native = QDir::toNativeSeparators(path);
        ShowInfo(
            QStringLiteral("Nowa wersja programu została pobrana i sprawdzona. Plik leży w:\n") +
                native +
                QStringLiteral("\n\nZainstaluj go menedżerem pakietów systemu, np. "
                               "poleceniem:\nsudo apt install \"") +
                native + QLatin1Char('"'),
            kCaption);
    });
    // restart_ is looked up when the signal arrives, so a hook replaced after construction is the
    // one that runs.
    connect(&updater_, &Updater::programReplaced, this,
            [this](const QString& program) { restart_(program); });
}

void TFaktualizuj::setVersionLine() {
    versionLine_->setText(QStringLiteral("Twoja wersja programu to: <B>v.") + ProgramVersionText() +
                          QStringLiteral("</B>"));
}

// Progress and panel are reset only when the updater is idle, so reopening the window during a
// download keeps the bar and the notes.
void TFaktualizuj::showEvent(QShowEvent* event) {
    setVersionLine();
    if (!updater_.running()) {
        progress_->setValue(0);
        downloadPanel_->hide();
    }
    CBAuto_Aktualizacja->setChecked(AutoUpdateCheck(app().settings()));
    QDialog::showEvent(event);
}

// Both accept and reject end here: the option is stored from the check box, and any running check
// or download is cancelled before the dialog closes.
void TFaktualizuj::done(int result) {
    SetAutoUpdateCheck(app().settings(), CBAuto_Aktualizacja->isChecked());
    updater_.cancel();
    QDialog::done(result);
}

// userStarted_ is set before check() so the signal handlers read the right value even if the
// updater answers during the call.
void TFaktualizuj::CheckForUpdate(UpdateChannel channel, bool userStarted) {
    userStarted_ = userStarted;
    // Progress is cleared before each check so a new download starts from 0.
    progress_->setValue(0);
    updater_.check(channel);
}

// startupChecked_ makes repeated calls do nothing after the first, whether or not the option was
// on then.
void TFaktualizuj::startupCheck() {
    if (startupChecked_)
        return;
    startupChecked_ = true;
    if (AutoUpdateCheck(app().settings()))
        CheckForUpdate(UpdateChannel::Stable, false);
}

// info_ runs modally. Any result other than Accepted hides the panel and cancels the updater, so
// nothing is downloaded.
void TFaktualizuj::offerNewVersion(const UpdateInfo& info) {
    info_->setInfo(info);
    if (info_->exec() != QDialog::Accepted) {
        downloadPanel_->hide();
        updater_.cancel();
        return;
    }
    if (!isVisible())
        open(); // the start-up case: the update window shows the download
    // The notes are copied from the offer window before the panel is shown, so they are in place
    // when the download starts.
    Mnowosci->setPlainText(info_->whatsNew());
    downloadPanel_->show();
    updater_.download();
}

} // namespace kw
