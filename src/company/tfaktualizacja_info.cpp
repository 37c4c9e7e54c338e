/*
 * Builds the modal window that presents one offered version: the installed and offered version
 * numbers, the release notes in a read-only editor, and the automatic-check option. The caller
 * fills it with setInfo before exec() and reads the notes back with whatsNew. "Pobierz
 * aktualizacje" accepts the dialog, while "Anuluj" and "Zakończ" reject it, so the caller decides
 * from exec()'s result. The check box writes the option to the application settings on each click,
 * and showEvent reloads it from those settings, so the box matches any other place that changes
 * the option.
 */
#include "company/tfaktualizacja_info.h"

#include "company/update.h"
#include "core/app_context.h"
#include "core/version.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

// Both versions are HTML-escaped because the text goes into a rich-text label; a version
// containing "<" would otherwise be read as markup.
QString UpdateVersionsText(const QString& installed, const QString& available) {
    return QStringLiteral("Twoja wersja programu: <B>") + installed.toHtmlEscaped() +
           QStringLiteral("</B><BR>") + QStringLiteral("Wersja programu do pobrania: <B>") +
           available.toHtmlEscaped() + QStringLiteral("</B><BR>") +
           QStringLiteral("<BR><b>Zalecamy aktualizacje do najnowszej wersji.</B>");
}

TFaktualizacja_Info::TFaktualizacja_Info(QWidget* parent)
    : QDialog(parent)
    , caption_(new QLabel)
    , versions_(new QLabel)
    , Mnowosci(new QPlainTextEdit)
    , CBAuto_Aktualizacja(new QCheckBox(
          QStringLiteral("Automatycznie sprawdzaj czy jest nowsza wersja programu"))) {
    setObjectName(QStringLiteral("TFaktualizacja_Info"));
    setWindowTitle(QStringLiteral("Informacje o nowej wersji"));
    setModal(true);
    resize(560, 440);
    auto* heading =
        new QLabel(QStringLiteral("<b>Informacje o nowej wersji</b><br>Tutaj możesz "
                                  "dowiedzieć się, co nowego w nowszej wersji programu"));
    auto* finish = new QPushButton(QStringLiteral("Zakończ"));
    connect(finish, &QPushButton::clicked, this, &QDialog::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(finish);

    // Rich text, so the <B> and <BR> tags built by UpdateVersionsText are rendered rather than
    // shown literally.
    versions_->setTextFormat(Qt::RichText);
    Mnowosci->setObjectName(QStringLiteral("Mnowosci"));
    Mnowosci->setReadOnly(true);
    // Connected to clicked rather than toggled: clicked fires only on a user action, so the
    // setChecked in showEvent does not write the setting back.
    connect(CBAuto_Aktualizacja, &QCheckBox::clicked, this,
            [](bool on) { SetAutoUpdateCheck(app().settings(), on); });

    auto* download = new QPushButton(QStringLiteral("Pobierz aktualizacje"));
    download->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"));
    connect(download, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CBAuto_Aktualizacja, 1);
    buttons->addWidget(download);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(caption_);
    layout->addWidget(versions_);
    layout->addWidget(Mnowosci, 1);
    layout->addLayout(buttons);
}

void TFaktualizacja_Info::showEvent(QShowEvent* event) {
    // Read on every showing rather than once in the constructor, because the same window is reused
    // and the option may have changed in between.
    CBAuto_Aktualizacja->setChecked(AutoUpdateCheck(app().settings()));
    QDialog::showEvent(event);
}

void TFaktualizacja_Info::setInfo(const UpdateInfo& info) {
    // The installed version comes from ProgramVersionText at call time, and the offered one from
    // the update data.
    versions_->setText(UpdateVersionsText(ProgramVersionText(), info.version));
    caption_->setText(QStringLiteral("Informacje o wersji ") + info.version);
    Mnowosci->setPlainText(info.whatsNew);
}

// TFaktualizuj copies this text into its own download panel once the offer is accepted.
QString TFaktualizacja_Info::whatsNew() const {
    return Mnowosci->toPlainText();
}

} // namespace kw
