/*
 * Implements the import dialog for clients and goods. Each time the dialog is shown it starts
 * empty on the link page. Choosing a file loads it into the model, fills every field's list with
 * the file's headers, and switches to the grid. startImport converts each list's current item into
 * a column number, checks the mandatory fields and that the file has records, then runs RunImport
 * synchronously. During the run, showProgress repaints at most every 100 ms and processes events,
 * so the Przerwij button or closing the window can set the cancel flag the callback returns.
 * setImporting locks and unlocks the controls around the run.
 */
#include "catalogues/import_window.h"

#include "catalogues/import_reader.h"
#include "catalogues/import_table_model.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfklienci_import.h"
#include "catalogues/tftowar_import.h"
#include "catalogues/tftowary.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "ui/form_fields.h"
#include "ui/keyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kw {

namespace {
const QString kCaption = QStringLiteral("UWAGA");
// How often the window repaints and takes clicks during an import.
constexpr qint64 kProgressIntervalMs = 100;

// Keeps the busy cursor for a scope.
class BusyCursor {
public:
    // The constructor and destructor pair the override, so the cursor is restored even when the
    // scope is left by an exception.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

ImportWindow::ImportWindow(ImportKind kind, QWidget* parent)
    : QDialog(parent)
    , kind_(kind)
    , model_(new ImportTableModel(this))
    , grid_(new QTableView)
    , gridArea_(new QStackedWidget)
    , progressLabel_(new QLabel)
    , Eplik(new QLineEdit)
    , progressBar_(new QProgressBar)
    , Bprzerwij(new QPushButton(QStringLiteral("Przerwij import")))
    , Bimportuj(new QPushButton(QStringLiteral("Importuj")))
    , Banuluj(new QPushButton(QStringLiteral("Anuluj")))
    , Bwybierz(new QPushButton(QStringLiteral("Wybierz"))) {
    setWindowTitle(ImportTitle(kind));
    setModal(true);
    GuardUnsavedChanges(this);
    resize(980, 640);

    auto* heading = new QLabel(
        QStringLiteral("<b>%1</b><br>%2")
            .arg(ImportTitle(kind).toHtmlEscaped(), ImportSubtitle(kind).toHtmlEscaped()));
    auto* finish = new QPushButton(QStringLiteral("Zakończ"));
    connect(finish, &QPushButton::clicked, this, &ImportWindow::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(finish);

    auto* note = new QLabel(ImportNote(kind));
    note->setTextFormat(Qt::RichText);
    note->setWordWrap(true);

    Eplik->setObjectName(QStringLiteral("Eplik"));
    Eplik->setReadOnly(true);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Plik z danymi:")));
    fileRow->addWidget(Eplik, 1);
    fileRow->addWidget(Bwybierz);
    connect(Bwybierz, &QPushButton::clicked, this, &ImportWindow::chooseFile);

    grid_->setObjectName(QStringLiteral("SGdane"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(false);
    // Every row gets the same height, the font height plus 6 pixels, so the view does not measure
    // rows of a large file.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto* link = new QLabel(QStringLiteral("<a href=\"PLIK\">Wybierz plik XLS lub CSV</a>"));
    link->setAlignment(Qt::AlignCenter);
    link->setFrameShape(QFrame::StyledPanel);
    connect(link, &QLabel::linkActivated, this, [this] { chooseFile(); });
    // Page 0 is the link and page 1 the grid; reset and loadFile switch between them by these
    // indexes.
    gridArea_->addWidget(link);
    gridArea_->addWidget(grid_);

    progressLabel_->setTextFormat(Qt::RichText);
    progressLabel_->hide();
    auto* left = new QVBoxLayout;
    left->addWidget(progressLabel_);
    left->addWidget(gridArea_, 1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addWidget(buildMapping());

    progressBar_->hide();
    Bprzerwij->hide();
    // The click only sets the flag; the running import sees it at its next progress callback.
    connect(Bprzerwij, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
    connect(Bimportuj, &QPushButton::clicked, this, &ImportWindow::startImport);
    connect(Banuluj, &QPushButton::clicked, this, &ImportWindow::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progressBar_, 1);
    bottom->addWidget(Bprzerwij);
    bottom->addStretch();
    bottom->addWidget(Bimportuj);
    bottom->addWidget(Banuluj);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addLayout(fileRow);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
}

QWidget* ImportWindow::buildMapping() {
    mappingPanel_ = new QWidget;
    mappingPanel_->setFixedWidth(300);
    auto* column = new QVBoxLayout(mappingPanel_);
    column->setContentsMargins(0, 0, 0, 0);
    QGroupBox* group = nullptr;
    QFormLayout* form = nullptr;
    for (const ImportField& field : ImportFields(kind_)) {
        // A new group box starts whenever the group caption changes, so fields of one group must
        // be adjacent in ImportFields.
        if (!group || group->title() != field.group) {
            group = new QGroupBox(field.group);
            form = new QFormLayout(group);
            column->addWidget(group);
        }
        auto* list = new QComboBox;
        // The suffix is the field's index, the same index mappingList and the mapping vector use.
        list->setObjectName(QStringLiteral("CBpole%1").arg(lists_.size()));
        if (field.mandatory)
            PaintMandatory(list);
        form->addRow(field.caption, list);
        lists_.append(list);
    }
    column->addStretch();
    return mappingPanel_;
}

void ImportWindow::showEvent(QShowEvent* event) {
    // The window is reused across openings, so each showing starts with no file and every list
    // unassigned.
    reset();
    QDialog::showEvent(event);
}

void ImportWindow::reset() {
    model_->setTable(ImportTable());
    Eplik->clear();
    gridArea_->setCurrentIndex(0);
    fillLists();
}

void ImportWindow::fillLists() {
    const QStringList items = model_->table().rowCount() > 0 ? ImportMappingItems(model_->table())
                                                             : QStringList{kNoColumnItem};
    for (QComboBox* list : lists_) {
        list->clear();
        list->addItems(items);
        // Item 0 is "-- Wybierz --", which startImport turns into -1 (no column).
        list->setCurrentIndex(0);
    }
}

void ImportWindow::chooseFile() {
    const QString path =
        prompter().openFileName(QStringLiteral("Wybierz plik z danymi"),
                                QFileInfo(Eplik->text()).absolutePath(), ImportFileFilter());
    if (!path.isEmpty())
        loadFile(path);
}

bool ImportWindow::loadFile(const QString& path) {
    try {
        // The lambda limits the busy cursor to the load itself, so the cursor is restored before
        // any error message appears.
        ImportTable table = [&path] {
            BusyCursor busy;
            return LoadImportFile(path);
        }();
        // The file field and model change only after a successful load; a failed load keeps the
        // previous file and lists.
        Eplik->setText(QDir::toNativeSeparators(path));
        model_->setTable(std::move(table));
    } catch (const ImportFileError& error) {
        ShowInfo(error.text(), kCaption);
        return false;
    }
    // Refilling the lists clears any assignments made for the previous file.
    fillLists();
    gridArea_->setCurrentIndex(1);
    return true;
}

void ImportWindow::startImport() {
    // processEvents inside showProgress can deliver events during an import; this keeps a second
    // import from starting inside the first.
    if (importing_)
        return;
    QVector<int> mapping;
    for (QComboBox* list : lists_)
        mapping.append(list->currentIndex() - 1);
    if (!ImportMandatoryMapped(kind_, mapping)) {
        ShowNoticeDialog(Notice::ImportMandatoryFields);
        return;
    }
    // Row 0 holds the headers, so fewer than two rows means there is no record.
    if (model_->table().rowCount() < 2) {
        ShowInfo(QStringLiteral("Plik nie zawiera wierszy z danymi do zaimportowania."), kCaption);
        return;
    }
    ImportOutcome outcome;
    setImporting(true);
    try {
        BusyCursor busy;
        outcome = RunImport(db(), kind_, model_->table(), mapping, [this](int record, int records) {
            return showProgress(record, records);
        });
    } catch (const DbError& error) {
        // Controls must be unlocked on this path too; otherwise importing_ would stay true and
        // reject could never close the window.
        setImporting(false);
        ShowDbFailure(error, DbTask::SaveData);
        return;
    }
    setImporting(false);
    // RunImport rolled everything back; the window stays open with the same file and mapping.
    if (outcome.cancelled) {
        ShowInfo(QStringLiteral("Import został przerwany, nic nie zostało zaimportowane."),
                 kCaption);
        return;
    }
    ShowInfo(ImportClosingMessage(outcome), kCaption);
    // Accepting makes exec return Accepted, which the register's import hook reports as true.
    accept();
}

void ImportWindow::setImporting(bool on) {
    importing_ = on;
    // Clearing the flag and timestamp on both entry and exit keeps a cancel or timing from one run
    // out of the next.
    cancelRequested_ = false;
    lastProgressMs_ = 0;
    progressLabel_->setVisible(on);
    progressBar_->setVisible(on);
    progressBar_->setValue(0);
    Bprzerwij->setVisible(on);
    Bimportuj->setEnabled(!on);
    Banuluj->setEnabled(!on);
    Bwybierz->setEnabled(!on);
    mappingPanel_->setEnabled(!on);
    gridArea_->setEnabled(!on);
}

bool ImportWindow::showProgress(int record, int records) {
    if (record == 1)
        progressTimer_.start();
    const qint64 now = progressTimer_.elapsed();
    // The display is updated on the first record, the last record and at most once per interval in
    // between, while the cancel flag is returned for every record.
    if (record == 1 || record == records || now - lastProgressMs_ >= kProgressIntervalMs) {
        lastProgressMs_ = now;
        progressLabel_->setText(ImportProgressText(record, records));
        progressBar_->setMaximum(records);
        progressBar_->setValue(record);
        // This lets the Przerwij click and close requests reach their handlers while the import
        // runs on this thread.
        QApplication::processEvents();
    }
    return !cancelRequested_;
}

void ImportWindow::reject() {
    // Closing the window during an import cancels the import; the window stays open.
    if (importing_) {
        // The Zakończ button, which setImporting leaves enabled, also lands here and only requests
        // the cancel.
        cancelRequested_ = true;
        return;
    }
    QDialog::reject();
}

void InstallImportWindows() {
    TFklienci::importHook() = [](QWidget* parent) {
        // One window per kind is kept; if it is destroyed (for example with its parent), QPointer
        // becomes null and the next use creates a new one.
        static QPointer<TFklienci_import> window;
        if (!window)
            window = new TFklienci_import(parent);
        // Returns true only when the import completed and the window closed with accept.
        return window->exec() == QDialog::Accepted;
    };
    TFtowary::importHook() = [](QWidget* parent) {
        static QPointer<TFtowar_import> window;
        if (!window)
            window = new TFtowar_import(parent);
        return window->exec() == QDialog::Accepted;
    };
}

} // namespace kw
