/*
 * Runs the "Archiwizacja danych" dialog, which lists copies of the database file in an archive
 * folder and makes, restores or deletes them through Archive. showArchive calls prepare, which
 * resolves the folder and fills the grid, before exec. Every link, whether in the side panel or in
 * a row, ends in runAnchor. runAnchor performs the command on the grid's current row and then
 * rebuilds the list. The folder is kept in folder_ with a trailing '/', because file paths are
 * built by plain concatenation of folder_ and a file name.
 */
#include "register/tfarchiwum.h"

#include "company/company_settings.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "register/window_band.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace kw {
namespace {

// Caption for every message box of this dialog.
const QString kCaption = QStringLiteral("UWAGA");
// Settings section that holds both the last-copy time and the chosen archive folder.
const QString kSection = QStringLiteral("BACKUP");

// Rich-text label whose links can be activated by mouse or keyboard; the href of each link is the
// command name passed on through linkActivated.
QLabel* linkLabel(const QString& html, QWidget* parent) {
    auto* label = new QLabel(html, parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// Adds a trailing slash only when it is missing: "C:/kopie" becomes "C:/kopie/", and "C:/kopie/"
// stays as it is. folder_ + file then needs no separator.
QString withSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

TFarchiwum::TFarchiwum(Database& db, std::function<void()> afterRestore, QWidget* parent)
    : QDialog(parent)
    , db_(db)
    , afterRestore_(std::move(afterRestore)) {
    setObjectName(QStringLiteral("TFarchiwum"));
    setWindowTitle(QStringLiteral("Archiwizacja danych"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* finish = new QPushButton(QStringLiteral("Zakończ"), this);
    finish->setObjectName(QStringLiteral("BZakoncz"));
    // The only exit button accepts; the result of showArchive carries no meaning about what was
    // done inside.
    connect(finish, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(TitleBand(QStringLiteral("Archiwizacja danych"),
                                QStringLiteral("Tutaj możesz utworzyć archiwum lub przywrócić "
                                               "dane z archiwum wczesniej utworzonego"),
                                finish, this));

    auto* body = new QHBoxLayout();
    body->setContentsMargins(8, 8, 8, 8);
    body->addWidget(buildSidePanel());

    auto* main = new QVBoxLayout();
    main->addWidget(new QLabel(QStringLiteral("<b>Informacje o miejscu archiwum</b>"), this));
    auto* folderRow = new QHBoxLayout();
    folderRow->addWidget(new QLabel(QStringLiteral("Katalog archiwum"), this));
    EKatalog = new QLineEdit(this);
    EKatalog->setObjectName(QStringLiteral("EKatalog"));
    EKatalog->setReadOnly(true);
    folderRow->addWidget(EKatalog, 1);
    auto* browse = new QPushButton(QStringLiteral("Przeglądaj"), this);
    browse->setObjectName(QStringLiteral("BPrzegladaj"));
    connect(browse, &QPushButton::clicked, this, &TFarchiwum::chooseFolder);
    folderRow->addWidget(browse);
    main->addLayout(folderRow);

    // Four columns. ColFile is hidden and holds the file name that selectedFile reads, so the user
    // sees only the date, size and link cells.
    SGkopie = new QTableWidget(0, 4, this);
    SGkopie->setObjectName(QStringLiteral("SGkopie"));
    SGkopie->setHorizontalHeaderLabels({QStringLiteral("Data wykonania kopi"),
                                        QStringLiteral("Rozmiar"), QStringLiteral("Opcje"),
                                        QString()});
    SGkopie->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGkopie->setSelectionMode(QAbstractItemView::SingleSelection);
    SGkopie->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGkopie->verticalHeader()->hide();
    SGkopie->horizontalHeader()->setStretchLastSection(false);
    SGkopie->setColumnWidth(ColDate, 100);
    SGkopie->setColumnWidth(ColSize, 50);
    SGkopie->setColumnWidth(ColOptions, 150);
    // The file name must stay in the model even while hidden, because restore and delete find the
    // copy through it.
    SGkopie->setColumnHidden(ColFile, true);
    main->addWidget(SGkopie, 1);
    body->addLayout(main, 1);
    layout->addLayout(body, 1);
    resize(700, 460);
}

// Holds the create and load links; both go to runAnchor, where "WCZYTAJKOPIE" acts on the grid's
// current row.
QWidget* TFarchiwum::buildSidePanel() {
    auto* side = new QFrame(this);
    side->setFrameShape(QFrame::StyledPanel);
    side->setMaximumWidth(210);
    auto* layout = new QVBoxLayout(side);
    layout->addWidget(new QLabel(QStringLiteral("<b> Opcje podstawowe</b>"), side));
    auto* links = linkLabel(QStringLiteral("<b><a href=\"UTWORZKOPIE\">Utwórz kopię</a></b><br>"
                                           "<a href=\"WCZYTAJKOPIE\">Wczytaj kopię</a>"),
                            side);
    links->setObjectName(QStringLiteral("LOpcje"));
    connect(links, &QLabel::linkActivated, this, &TFarchiwum::runAnchor);
    layout->addWidget(links);
    auto* notice = new QLabel(
        QStringLiteral("<font color=\"#FF0000\"><b>UWAGA</b></font><br>Jeżeli chcą Państwo "
                       "przenieść program na inny komputer lub zrobić kopie przed reinstalacją "
                       "programu, zalecamy zamknąć program i zrobić ręcznie kopię całego "
                       "katalogu z programem."),
        side);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    layout->addStretch(1);
    return side;
}

// prepare must run before exec, so that every opening rereads the company's folder and lists the
// files present at that moment.
int TFarchiwum::showArchive() {
    prepare();
    return exec();
}

// An empty company setting falls back to the "archiwum/" subfolder of the data directory, created
// when absent. That fallback is not written back to the settings.
void TFarchiwum::prepare() {
    QString folder = companySettings().archiveFolder;
    if (folder.isEmpty()) {
        folder = app().dataDir() + QStringLiteral("archiwum/");
        QDir().mkpath(folder);
    }
    // setFolder must come before fillList, because the list reads folder_.
    setFolder(folder);
    fillList();
}

void TFarchiwum::setFolder(const QString& folder) {
    // folder_ keeps '/' separators for building paths, while the read-only edit shows the
    // platform's native separators.
    folder_ = withSlash(folder);
    EKatalog->setText(QDir::toNativeSeparators(folder_));
}

void TFarchiwum::fillList() {
    // Dropping all rows first also discards the previous rows' cell widgets before the new list is
    // built.
    SGkopie->setRowCount(0);
    const std::vector<Archive::CopyEntry> copies = Archive::listCopies(folder_);
    SGkopie->setRowCount(static_cast<int>(copies.size()));
    for (int row = 0; row < SGkopie->rowCount(); ++row) {
        const Archive::CopyEntry& copy = copies[row];
        SGkopie->setItem(row, ColDate, new QTableWidgetItem(copy.dateText));
        auto* size = new QTableWidgetItem(QString::number(copy.size));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        SGkopie->setItem(row, ColSize, size);
        SGkopie->setItem(row, ColFile, new QTableWidgetItem(copy.fileName));
        auto* options = linkLabel(
            QStringLiteral("<a href=\"WCZYTAJKOPIE\" style=\"color:#008000\">Przywróć kopię</a> "
                           "| <a href=\"USUN\" style=\"color:#FF0000\">Usuń kopię</a>"),
            SGkopie);
        options->setAlignment(Qt::AlignCenter);
        // The lambda captures the row index, so clicking a row's link makes that row current
        // before runAnchor reads selectedFile and selectedDateText.
        connect(options, &QLabel::linkActivated, this, [this, row](const QString& anchor) {
            SGkopie->selectRow(row);
            runAnchor(anchor);
        });
        SGkopie->setCellWidget(row, ColOptions, options);
    }
    // A freshly filled list starts on its first row, so a restore or delete always has a current
    // row when any copy exists.
    if (SGkopie->rowCount() > 0)
        SGkopie->selectRow(0);
    // The built-in widths grow when the system font needs more room for the texts.
    SGkopie->resizeColumnToContents(ColSize);
    // The size column fits its numbers but never drops below its designed 50 pixels.
    SGkopie->setColumnWidth(ColSize, std::max(SGkopie->columnWidth(ColSize), 50));
    // Every row's link label is the same, so the first row's size hint plus 12 pixels of padding
    // sizes the whole column, with 150 as the floor. An empty list keeps the earlier width.
    if (QWidget* options = SGkopie->rowCount() > 0 ? SGkopie->cellWidget(0, ColOptions) : nullptr)
        SGkopie->setColumnWidth(ColOptions, std::max(150, options->sizeHint().width() + 12));
    // The date column takes what is left, so it is fitted last, after the other widths are final.
    fitDateColumn();
}

bool TFarchiwum::MakeCopy(bool record) {
    // The time is read once, so the copy and the recorded "DataOstatniejKopi" carry the same
    // moment.
    const QDateTime now = clock().now();
    QString error;
    if (!Archive::makeCopy(db_, folder_, now, &error)) {
        prompter().message(kCaption, error, MessageIcon::Information);
        return false;
    }
    if (record)
        recordCopyTime(now);
    return true;
}

// Stored as text in "yyyy-MM-dd HH:mm:ss" form under "BACKUP"/"DataOstatniejKopi".
void TFarchiwum::recordCopyTime(const QDateTime& moment) {
    app().settings().writeString(kSection, QStringLiteral("DataOstatniejKopi"),
                                 moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// A wait cursor covers the whole command and is restored at the end on every path, because none of
// the branches returns early. An unknown anchor only refreshes the list.
void TFarchiwum::runAnchor(const QString& anchor) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (anchor == QLatin1String("UTWORZKOPIE")) {
        if (MakeCopy(true))
            ShowInfoMessage(InfoMessage::BackupCreated);
    } else if (anchor == QLatin1String("WCZYTAJKOPIE")) {
        restoreSelected();
    } else if (anchor == QLatin1String("USUN")) {
        deleteSelected();
    }
    // The list is rebuilt after every command, including failed ones, so it always shows the files
    // actually in the folder.
    fillList();
    QApplication::restoreOverrideCursor();
}

// The steps run in a fixed order. First comes the user's consent, then a check of the chosen copy,
// then a safety copy of the current state, and only after that the restore. Any failure stops the
// sequence before the working file is replaced.
void TFarchiwum::restoreSelected() {
    const QString file = selectedFile();
    if (file.isEmpty() || !AskQuestion(Question::RestoreBackup, selectedDateText()))
        return;
    const QString path = folder_ + file;
    // A copy that is not sound is refused before anything changes.
    QString error = Archive::verifyCopy(path);
    if (!error.isEmpty()) {
        prompter().message(kCaption, error, MessageIcon::Warning);
        return;
    }
    // The current state is archived first; without that safety copy nothing is replaced.
    // A working file SQLite cannot read is kept aside byte for byte instead.
    const QDateTime now = clock().now();
    const Archive::SafetyCopy safety = Archive::makeSafetyCopy(db_, folder_, now);
    if (!safety.made) {
        prompter().message(kCaption, safety.error, MessageIcon::Information);
        return;
    }
    // The last-copy time is recorded only when the safety copy was a normal archive copy, not the
    // raw copy of an unreadable file.
    if (safety.damagedCopy.isEmpty())
        recordCopyTime(now);
    if (!Archive::restoreCopy(db_, path, &error)) {
        prompter().message(kCaption, error, MessageIcon::Warning);
        return;
    }
    // The note about the raw copy appears only after the restore succeeded, so the user is told
    // where the old file went.
    if (!safety.damagedCopy.isEmpty())
        prompter().message(kCaption, Archive::damagedCopyMessage(safety.damagedCopy),
                           MessageIcon::Information);
    // The company id is set to -1 before the reload, so the reload does not keep a company chosen
    // from the replaced data.
    app().setCompanyId(-1);
    if (afterRestore_)
        afterRestore_();
}

// Nothing happens without a current row. The question quotes the row's date text with its padding
// trimmed.
void TFarchiwum::deleteSelected() {
    const QString file = selectedFile();
    if (file.isEmpty())
        return;
    if (!ConfirmWarning(QStringLiteral("Czy usunąć kopię wykonańa dnia: \"") +
                        selectedDateText().trimmed() + QStringLiteral("\" ?")))
        return;
    Archive::deleteCopy(folder_, file);
}

void TFarchiwum::chooseFolder() {
    // The dialog opens in the current folder. A cancelled dialog returns an empty string and
    // leaves everything unchanged.
    const QString chosen =
        prompter().existingDirectory(QStringLiteral("Katalog archiwum"), folder_);
    if (chosen.isEmpty())
        return;
    setFolder(chosen);
    // folder_ rather than `chosen` is stored, so the saved value already carries the trailing
    // slash.
    companySettings().archiveFolder = folder_;
    app().settings().writeString(kSection, QStringLiteral("Dir_archiwum"), folder_);
    fillList();
}

// With no current row, or a row without an item, the result is empty; restoreSelected and
// deleteSelected treat an empty result as nothing to do.
QString TFarchiwum::selectedFile() const {
    const int row = SGkopie->currentRow();
    const QTableWidgetItem* item = row >= 0 ? SGkopie->item(row, ColFile) : nullptr;
    return item ? item->text() : QString();
}

QString TFarchiwum::selectedDateText() const {
    const int row = SGkopie->currentRow();
    const QTableWidgetItem* item = row >= 0 ? SGkopie->item(row, ColDate) : nullptr;
    return item ? item->text() : QString();
}

// The date column takes the grid width minus the other two visible columns and a 20-pixel margin.
// For example, a 700-pixel grid with widths 50 and 150 gives 700 - 50 - 150 - 20 = 480; a narrow
// grid still gets 100.
void TFarchiwum::fitDateColumn() {
    const int width =
        SGkopie->width() - SGkopie->columnWidth(ColSize) - SGkopie->columnWidth(ColOptions) - 20;
    SGkopie->setColumnWidth(ColDate, std::max(width, 100));
}

void TFarchiwum::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so the grid has its new width when the column is fitted.
    QDialog::resizeEvent(event);
    fitDateColumn();
}

} // namespace kw
