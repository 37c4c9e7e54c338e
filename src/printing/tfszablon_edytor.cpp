/*
 * Builds the template editor: a monospace text pane beside a scrolling page preview, with buttons
 * to start a new template, save and close. Each text change restarts a 400 ms single-shot timer,
 * so refreshPreview parses the text and re-renders the held document only once typing pauses.
 * Resizes of the preview viewport refit the zoom to the page width. loadFile sets writable_ and
 * loadProblem_, which the status text and save both read. createNewTemplate and every closing of
 * the dialog pass through settleUnsavedChanges first.
 */
#include "printing/tfszablon_edytor.h"

#include "core/app_context.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "printing/report/kwr_format.h"
#include "printing/template_files.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kw {

namespace {

// The least zoom of the preview page, in per cent.
constexpr int kMinPreviewZoom = 25;

} // namespace

// document_ is held by reference, so the printout passed in must outlive this dialog.
TFSzablonEdytor::TFSzablonEdytor(QString path, const DocumentPrintout& document, QWidget* parent)
    : QDialog(parent)
    , document_(document) {
    Mtekst = new QPlainTextEdit;
    Mtekst->setLineWrapMode(QPlainTextEdit::NoWrap);
    Mtekst->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Lstatus = new QLabel;
    Lstatus->setWordWrap(true);
    Lstatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    preview_ = new PageView;
    previewArea_ = new QScrollArea;
    previewArea_->setWidget(preview_);
    previewArea_->setAlignment(Qt::AlignHCenter);
    previewArea_->setBackgroundRole(QPalette::Dark);
    // The viewport is watched rather than the scroll area so that eventFilter sees the size
    // actually left for the page.
    previewArea_->viewport()->installEventFilter(this);

    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(Mtekst, 1);
    leftLayout->addWidget(Lstatus);
    splitter_ = new QSplitter;
    splitter_->addWidget(left);
    splitter_->addWidget(previewArea_);
    // Neither pane can be dragged down to zero width.
    splitter_->setChildrenCollapsible(false);
    // The page preview gets as much room as the text: half of the window each.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);

    BTnowy = new QPushButton(QStringLiteral("Nowy szablon"));
    BTzapisz = new QPushButton(QStringLiteral("Zapisz"));
    auto* closeButton = new QPushButton(QStringLiteral("Zamknij"));
    BTzapisz->setToolTip(QStringLiteral("Zapisz szablon (Ctrl+S)"));
    connect(BTnowy, &QPushButton::clicked, this, &TFSzablonEdytor::createNewTemplate);
    connect(BTzapisz, &QPushButton::clicked, this, &TFSzablonEdytor::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BTnowy);
    buttons->addStretch(1);
    buttons->addWidget(BTzapisz);
    buttons->addWidget(closeButton);
    auto* ctrlS = new QShortcut(QKeySequence::Save, this);
    connect(ctrlS, &QShortcut::activated, this, &TFSzablonEdytor::save);

    SBstatus = new QStatusBar;
    SBstatus->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter_, 1);
    layout->addLayout(buttons);
    layout->addWidget(SBstatus);
    resize(1200, 800); // at most the screen: the window fitter shrinks it to fit
    splitter_->setSizes({width() / 2, width() / 2});

    // Each textChanged restarts the wait, so a burst of typing costs one render. For example, keys
    // at 0, 100 and 200 ms give a single refresh at about 600 ms.
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(400);
    connect(timer, &QTimer::timeout, this, &TFSzablonEdytor::refreshPreview);
    connect(Mtekst, &QPlainTextEdit::textChanged, timer, qOverload<>(&QTimer::start));
    // A save message holds only until the text changes again.
    connect(Mtekst, &QPlainTextEdit::modificationChanged, SBstatus, [this](bool modified) {
        if (modified)
            SBstatus->clearMessage();
    });
    // Runs last because it uses the text pane, save button, status label and preview created
    // above.
    loadFile(path);
}

void TFSzablonEdytor::loadFile(const QString& path) {
    path_ = path;
    setWindowTitle(QStringLiteral("Edycja szablonu: ") + QFileInfo(path_).fileName());
    // Reset before reading, so state from a previously opened file (after "Nowy szablon") does not
    // carry over to this one.
    writable_ = false;
    loadProblem_.clear();
    QString text;
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        loadProblem_ = QStringLiteral("Nie można odczytać pliku szablonu \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path_), file.errorString());
    } else {
        // Reading one byte past the limit tells an oversized file apart from one exactly at the
        // limit without reading it all. If the limit is N, N bytes read are accepted and N+1 bytes
        // are refused. The message then comes from parseTemplate on the bytes read.
        const QByteArray bytes = file.read(report::kMaxTemplateBytes + 1);
        if (bytes.size() > report::kMaxTemplateBytes) {
            loadProblem_ = QStringLiteral("Szablon \"%1\" nie daje się wczytać. ")
                               .arg(QDir::toNativeSeparators(path_)) +
                           report::parseTemplate(bytes).error;
        } else {
            // The decoded text is shown even when decoding reported an error; only an error-free
            // decode makes the file writable.
            const report::TemplateText decoded = report::decodeTemplate(bytes);
            text = decoded.text;
            if (!decoded.error.isEmpty())
                loadProblem_ =
                    QStringLiteral("Szablon \"%1\": ").arg(QDir::toNativeSeparators(path_)) +
                    decoded.error;
            else
                writable_ = true;
        }
    }
    {
        // Blocking signals keeps the debounce timer from starting and the modification handler
        // from firing on this load; refreshPreview is called directly below instead.
        const QSignalBlocker quiet(Mtekst);
        Mtekst->setPlainText(text);
    }
    // What was not read whole is shown as it came and cannot be changed or saved.
    Mtekst->setReadOnly(!writable_);
    BTzapisz->setEnabled(writable_);
    // Marks the loaded text as unchanged, so settleUnsavedChanges does not ask about it.
    Mtekst->document()->setModified(false);
    refreshPreview();
    if (!loadProblem_.isEmpty())
        prompter().message(QStringLiteral("UWAGA"),
                           loadProblem_ +
                               QStringLiteral("\nSzablon jest pokazany tylko do odczytu i nie "
                                              "zostanie zapisany."),
                           MessageIcon::Warning);
}

// valid_ needs three things: no load problem, a parsed template, and a well-formed result. Without
// a template, pages_ and the preview keep the previous rendering and only the status text changes.
// Status lines come in this order: load problem, then parse warnings, then render problems.
void TFSzablonEdytor::refreshPreview() {
    const report::TemplateLoadResult loaded = report::parseTemplateText(Mtekst->toPlainText());
    QStringList status;
    if (!loadProblem_.isEmpty())
        status << loadProblem_;
    valid_ = loadProblem_.isEmpty() && loaded.tmpl.has_value() && loaded.wellFormed;
    if (!loaded.tmpl) {
        Lstatus->setText((status << loaded.error).join(QLatin1Char('\n')));
        return;
    }
    pages_ = document_.renderWith(*loaded.tmpl);
    Lstatus->setText((status + loaded.warnings + pages_.problems).join(QLatin1Char('\n')));
    // The view keeps a pointer to the pages_ member, which lives as long as this dialog.
    preview_->setPages(&pages_);
    fitPreviewToWidth();
}

// Converts the page width from millimetres to pixels at the preview's logical DPI (25.4 mm per
// inch). The zoom is the percentage that fits that width into the viewport, held between 25 and
// 100. For example, 210 mm at 96 DPI is about 793.7 px; 600 px available gives 75, 1000 px gives
// 126 and is cut to 100, and 150 px gives 18 and is raised to 25.
void TFSzablonEdytor::fitPreviewToWidth() {
    const report::PageSetup& page = pages_.page;
    const int available = previewArea_->viewport()->width() - 2 * previewArea_->frameWidth();
    const double pageWidthPx = page.widthMm * preview_->logicalDpiX() / 25.4;
    // Skipped while the viewport has no width yet or no page size is known.
    if (available <= 0 || pageWidthPx <= 0)
        return;
    const int zoom = std::clamp(int(available * 100.0 / pageWidthPx), kMinPreviewZoom, 100);
    preview_->setZoom(zoom);
}

bool TFSzablonEdytor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == previewArea_->viewport() && event->type() == QEvent::Resize)
        fitPreviewToWidth();
    // The resize is only observed; every event still goes on to the base class.
    return QDialog::eventFilter(watched, event);
}

bool TFSzablonEdytor::save() {
    if (!writable_) {
        prompter().message(QStringLiteral("UWAGA"),
                           loadProblem_ + QStringLiteral("\nSzablon nie zostanie zapisany, aby "
                                                         "nie zniszczyć pliku."),
                           MessageIcon::Warning);
        return false;
    }
    // Re-parses at once, so valid_ and the status text reflect the current text rather than the
    // last debounced refresh.
    refreshPreview();
    if (!valid_ &&
        !prompter().yesNo(QStringLiteral("UWAGA"),
                          QStringLiteral("Szablon zawiera błędy i nie da się z niego drukować:\n") +
                              Lstatus->text() + QStringLiteral("\n\nCzy mimo to go zapisać?"),
                          MessageIcon::Warning, false))
        return false;
    QString error;
    // encodeTemplate gives no bytes when the text cannot be written in its encoding, and the file
    // is then never opened.
    const std::optional<QByteArray> bytes = report::encodeTemplate(Mtekst->toPlainText(), &error);
    QSaveFile file(path_);
    // QSaveFile writes to a temporary file and replaces the template only on commit, so a failed
    // save leaves the old file in place.
    if (bytes && file.open(QIODevice::WriteOnly) && file.write(*bytes) >= 0 && file.commit()) {
        // This emits modificationChanged(false), which the handler ignores, so the message below
        // stays until the next edit.
        Mtekst->document()->setModified(false);
        SBstatus->showMessage(QStringLiteral("Zapisano szablon %1 (%2).")
                                  .arg(QFileInfo(path_).fileName(),
                                       clock().now().toString(QStringLiteral("HH:mm:ss"))));
        return true;
    }
    // An encoding failure supplies its own text; otherwise the file's error is reported.
    if (error.isEmpty())
        error = file.errorString();
    prompter().message(QStringLiteral("UWAGA"),
                       QStringLiteral("Nie można zapisać szablonu %1: %2")
                           .arg(QDir::toNativeSeparators(path_), error),
                       MessageIcon::Warning);
    return false;
}

bool TFSzablonEdytor::createNewTemplate() {
    if (!settleUnsavedChanges())
        return false;
    const QString templatesDir = app().templatesDir();
    const QString chosen = prompter().saveFileName(
        QStringLiteral("Nowy szablon"), QDir(templatesDir).filePath(QStringLiteral("nowy.kwr")),
        QStringLiteral("Szablon wydruku (*.kwr)"));
    // An empty name means the file dialog was cancelled.
    if (chosen.isEmpty())
        return false;
    QString error;
    const QString path = NewTemplatePath(templatesDir, chosen, &error);
    // NewTemplatePath returns an empty path when it rejects the chosen name; either step fills
    // error for the warning.
    if (path.isEmpty() || !CreateTemplateFromBuiltIn(path, &error)) {
        prompter().message(QStringLiteral("UWAGA"), error, MessageIcon::Warning);
        return false;
    }
    // Switches the editor to the new file, replacing path_ and the text.
    loadFile(path);
    SBstatus->showMessage(QStringLiteral("Utworzono szablon %1 jako kopię wydruku standardowego.")
                              .arg(QFileInfo(path).fileName()));
    return true;
}

bool TFSzablonEdytor::settleUnsavedChanges() {
    // A read-only file or unchanged text has nothing to save, so closing or switching files goes
    // ahead.
    if (!writable_ || !Mtekst->document()->isModified())
        return true;
    const std::optional<bool> answer =
        prompter().yesNoCancel(QStringLiteral("Edycja szablonu"),
                               QStringLiteral("Szablon %1 został zmieniony. Czy zapisać zmiany?")
                                   .arg(QFileInfo(path_).fileName()),
                               MessageIcon::Question);
    // No answer means Cancel: the caller stops.
    if (!answer)
        return false;
    // "No" discards the changes and goes on; "Yes" goes on only if save wrote the file. A failed
    // save, or a declined save of an invalid template, therefore keeps the editor open.
    return !*answer || save();
}

// accept and reject both end here, so the close button, Escape and the window's close all ask
// about unsaved changes; Cancel keeps the dialog open.
void TFSzablonEdytor::done(int result) {
    if (!settleUnsavedChanges())
        return;
    QDialog::done(result);
}

} // namespace kw
