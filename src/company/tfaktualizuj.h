#pragma once

#include "company/update.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QWidget;

namespace kw {

class TFaktualizacja_Info;

// "Aktualizacja programu": checks the stable or the test channel, shows what is new,
// downloads with progress and installs the verified new version.
class TFaktualizuj : public QDialog {
    Q_OBJECT
public:
    // `programFile`: the running executable (replaced by an update where it may be).
    explicit TFaktualizuj(const QString& programFile, QWidget* parent = nullptr);

    // Starts a check of the channel; `userStarted` decides whether failures and "no newer
    // version" are told.
    void CheckForUpdate(UpdateChannel channel, bool userStarted);
    // The check at start-up: the stable channel, silent, only when the option is on;
    // once per run.
    void startupCheck();

    Updater& updater() { return updater_; }
    TFaktualizacja_Info* infoWindow() const { return info_; }
    QProgressBar* progressBar() const { return progress_; }
    QWidget* downloadPanel() const { return downloadPanel_; }
    // What ends the program after its executable was replaced (tests replace it).
    std::function<void(const QString& programFile)>& restartHook() { return restart_; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void setVersionLine();
    void offerNewVersion(const UpdateInfo& info);

    Updater updater_;
    TFaktualizacja_Info* info_;
    QLabel* versionLine_;
    QCheckBox* CBAuto_Aktualizacja;
    QWidget* downloadPanel_;
    QPlainTextEdit* Mnowosci;
    QProgressBar* progress_;
    bool userStarted_ = false;
    bool startupChecked_ = false;
    std::function<void(const QString&)> restart_;
};

} // namespace kw
