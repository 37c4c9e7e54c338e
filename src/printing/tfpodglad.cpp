#include "printing/tfpodglad.h"

#include "printing/tfszablon_edytor.h"

#include "company/company_settings.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/prompter.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "mail/tfemail.h"
#include "printing/export.h"
#include "printing/report/printer_output.h"
#include "printing/report/report_output.h"
#include "ui/busy_cursor.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kw {

namespace {

// A long layout runs in slices of this many row records, for at most this long between
// the window's events; its progress shows once it has taken half a second.
constexpr int kLayoutRowsPerStep = 200;
// The time is checked only between steps, so a slice can run over by up to one 200-row step.
constexpr qint64 kLayoutSliceMs = 40;
constexpr qint64 kProgressDelayMs = 500;

void showDatabaseError(const DbError& error) {
    // Every database failure here is reported as a failed read.
    ShowDbFailure(error, DbTask::Read);
}

} // namespace

// ---- PageView ----

PageView::PageView(QWidget* parent)
    : QWidget(parent) {
    // The page takes focus only when clicked. mousePressEvent also sets the focus itself.
    setFocusPolicy(Qt::ClickFocus);
    setBackgroundRole(QPalette::Dark);
}

// The report is not owned here, so the caller must keep it alive. This call always goes back to
// the first page, and it resizes the view to the report's paper.
void PageView::setPages(const report::LaidOutReport* pages) {
    pages_ = pages;
    page_ = 0;
    updateSize();
}

// Not clamped. An index out of range paints a blank white page, so callers go through
// TFPodglad::goToPage, which clamps.
void PageView::setPage(int index) {
    page_ = index;
    update();
}

void PageView::setZoom(int percent) {
    zoom_ = percent;
    updateSize();
}

// Example: at 96 dpi and 100 % zoom this gives 96 / 25.4 ≈ 3.78 px per mm, so a 210 mm wide page
// is about 794 px wide.
double PageView::pixelsPerMm() const {
    return logicalDpiX() / 25.4 * zoom_ / 100.0;
}

void PageView::updateSize() {
    // With no report, a default-constructed PageSetup gives the size.
    const report::PageSetup page = pages_ ? pages_->page : report::PageSetup{};
    setFixedSize(qRound(page.widthMm * pixelsPerMm()), qRound(page.heightMm * pixelsPerMm()));
    update();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Shown while no report is set, or while the page asked for is not laid out.
    if (!pages_ || page_ < 0 || page_ >= pages_->pageCount()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    report::paintPage(painter, *pages_, page_, pixelsPerMm());
}

void PageView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

// ---- TFPodglad ----

TFPodglad::TFPodglad(report::PrintSink* sink, QWidget* parent)
    : QDialog(parent)
    , sink_(sink) {
    // Without a sink, the dialog makes its own PrinterOutput. ownSink_ owns it and frees it with
    // the dialog, and sink_ points to whichever sink is in use.
    if (!sink_) {
        ownSink_ = std::make_unique<report::PrinterOutput>();
        sink_ = ownSink_.get();
    }
    setWindowTitle(QStringLiteral("Podgląd wydruku"));
    buildControls();
    // Needs sink_ to be set already, because it asks the sink for its printer names.
    chooseStartupPrinter();
}

TFPodglad::~TFPodglad() = default;

void TFPodglad::buildControls() {
    // Two rows of controls, so that the window fits a small screen whole: the choices
    // of what is printed with the close button, then printing, pages and files.
    auto* choices = new QHBoxLayout;
    choices->addWidget(buildKindPanel());
    choices->addWidget(buildColourPanel());
    choices->addStretch(1);
    auto* closeButton = new QPushButton(QStringLiteral("Koniec"));
    closeButton->setAutoDefault(false);
    // reject() goes through done(), which keeps the window open while work is running.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    choices->addWidget(closeButton, 0, Qt::AlignTop);
    // Printing and pages, then files; on a narrow screen the files stand under them.
    auto* printAndPages = new QHBoxLayout;
    printAndPages->addWidget(buildPrintPanel());
    printAndPages->addWidget(buildPagePanel());
    printAndPages->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->addLayout(printAndPages);
    actions->addWidget(buildExportPanel());
    actions->addStretch(1);
    AllowStacking(actions);
    controls_ = new QWidget;
    auto* top = new QVBoxLayout(controls_);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(choices);
    top->addLayout(actions);

    pageView_ = new PageView;
    // The view keeps a pointer into printout_. After every relayout, and in done(), the view is
    // pointed at it again.
    pageView_->setPages(&printout_.pages());
    scroll_ = new QScrollArea;
    scroll_->setWidget(pageView_);
    scroll_->setAlignment(Qt::AlignHCenter);
    scroll_->setBackgroundRole(QPalette::Dark);

    PBpostep = new QProgressBar;
    PBpostep->setRange(0, 100);
    BTprzerwij = new QPushButton(QStringLiteral("Przerwij"));
    // Only sets a flag. Work::goOn and continueLayout check it at their next step, so the stop
    // waits for the current step to finish.
    connect(BTprzerwij, &QPushButton::clicked, this, [this] { stopRequested_ = true; });
    progressPanel_ = new QWidget;
    auto* progressLayout = new QHBoxLayout(progressPanel_);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->addWidget(PBpostep, 1);
    progressLayout->addWidget(BTprzerwij);
    progressPanel_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(controls_);
    layout->addWidget(progressPanel_);
    layout->addWidget(scroll_, 1);

    auto* ctrlP = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    // Ctrl+P prints kCtrlPCounts at once, without the print menu.
    connect(ctrlP, &QShortcut::activated, this, [this] { printCounts(kCtrlPCounts); });
}

QWidget* TFPodglad::buildKindPanel() {
    ProdzajDok = new QGroupBox(QStringLiteral("Rodzaj dokumentu"));
    CBrodzaj = new QComboBox;
    CBrodzaj->addItems(DocumentKindEntries());
    // activated is emitted only for a choice the user makes. That is why showEvent sets the kind
    // text itself after setCurrentIndex.
    connect(CBrodzaj, &QComboBox::activated, this, &TFPodglad::onDocumentKindChosen);
    auto* layout = new QVBoxLayout(ProdzajDok);
    layout->addWidget(CBrodzaj);
    return ProdzajDok;
}

QWidget* TFPodglad::buildColourPanel() {
    Pkolor = new QGroupBox;
    RBkolor = new QRadioButton(QStringLiteral("Wydruk w kolorze"));
    RBczarnoBialy = new QRadioButton(QStringLiteral("Wydruk czarno-biały"));
    Lszablon = new QLabel(QStringLiteral("Szablon"));
    CBszablon = new QComboBox;
    // As wide as its longest entry, the template files being listed after it is shown.
    CBszablon->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    BTedytuj = new QPushButton(QStringLiteral("Edytuj"));
    connect(RBkolor, &QRadioButton::clicked, this, [this] { onColourChosen(true); });
    connect(RBczarnoBialy, &QRadioButton::clicked, this, [this] { onColourChosen(false); });
    // currentIndexChanged is also emitted when the program fills the list. onTemplateChosen
    // ignores those changes through fillingTemplates_.
    connect(CBszablon, &QComboBox::currentIndexChanged, this, &TFPodglad::onTemplateChosen);
    connect(BTedytuj, &QPushButton::clicked, this, &TFPodglad::onEditTemplate);
    colourLayout_ = new QGridLayout(Pkolor);
    colourLayout_->addWidget(RBkolor, 0, 0);
    colourLayout_->addWidget(RBczarnoBialy, 0, 1);
    colourLayout_->addWidget(Lszablon, 1, 0);
    colourLayout_->addWidget(CBszablon, 1, 1);
    colourLayout_->addWidget(BTedytuj, 1, 2);
    return Pkolor;
}

QWidget* TFPodglad::buildPrintPanel() {
    auto* panel = new QWidget;
    // Push buttons draw the arrow of their menu beside the caption, at every scale.
    BTdrukuj = new QPushButton(QStringLiteral("Drukuj"));
    connect(BTdrukuj, &QPushButton::clicked, this, [this] {
        // Prints directly only when no menu is attached. layOutFor removes the menu for
        // statements.
        if (!BTdrukuj->menu())
            printStatement();
    });
    PMDrukuj = new QMenu(this);
    for (const PrintMenuEntry& entry : PrintMenuEntries()) {
        // The counts are copied, so each action keeps the counts of its own menu entry.
        const PrintCounts counts = entry.counts;
        PMDrukuj->addAction(entry.caption, this, [this, counts] { printCounts(counts); });
    }
    BTopcje = new QPushButton(QStringLiteral("Opcje"));
    PMopcje = new QMenu(this);
    PMopcje->addAction(QStringLiteral("Ustawienia wydruku"), this, &TFPodglad::onPageSetup);
    PMopcje->addAction(QStringLiteral("Ustawienia drukarki"), this, &TFPodglad::onChoosePrinter);
    BTopcje->setMenu(PMopcje);
    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(BTdrukuj);
    layout->addWidget(BTopcje);
    return panel;
}

QWidget* TFPodglad::buildPagePanel() {
    auto* panel = new QWidget;
    BTpoprzednia = new QToolButton;
    BTpoprzednia->setArrowType(Qt::LeftArrow);
    BTnastepna = new QToolButton;
    BTnastepna->setArrowType(Qt::RightArrow);
    Lstrona = new QLabel;
    connect(BTpoprzednia, &QToolButton::clicked, this, [this] { goToPage(pageView_->page() - 1); });
    connect(BTnastepna, &QToolButton::clicked, this, [this] { goToPage(pageView_->page() + 1); });
    TBzoom = new QSlider(Qt::Horizontal);
    TBzoom->setRange(kMinZoom, kMaxZoom);
    TBzoom->setMinimumWidth(120);
    Lzoom = new QLabel;
    connect(TBzoom, &QSlider::valueChanged, this, &TFPodglad::onZoomMoved);
    // The zoom is stored only when a mouse drag ends, not at every value. A change by keyboard or
    // wheel is shown but not stored.
    connect(TBzoom, &QSlider::sliderReleased, this,
            [this] { StoreZoom(app().settings(), TBzoom->value()); });
    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(BTpoprzednia);
    layout->addWidget(Lstrona);
    layout->addWidget(BTnastepna);
    layout->addWidget(TBzoom);
    layout->addWidget(Lzoom);
    return panel;
}

QWidget* TFPodglad::buildExportPanel() {
    auto* panel = new QGroupBox(QStringLiteral("Zapis do pliku"));
    BTpdf = new QPushButton(QStringLiteral("PDF"));
    BThtml = new QPushButton(QStringLiteral("HTML"));
    BTjpg = new QPushButton(QStringLiteral("JPG"));
    // The format travels as an int and onExport casts it back.
    connect(BTpdf, &QPushButton::clicked, this, [this] { onExport(int(ExportFormat::Pdf)); });
    connect(BThtml, &QPushButton::clicked, this, [this] { onExport(int(ExportFormat::Html)); });
    connect(BTjpg, &QPushButton::clicked, this, [this] { onExport(int(ExportFormat::Jpeg)); });
    auto* layout = new QHBoxLayout(panel);
    layout->addWidget(BTpdf);
    layout->addWidget(BThtml);
    layout->addWidget(BTjpg);
    BTemail = new QPushButton(QStringLiteral("Wyślij e-mailem"));
    BTemail->setObjectName(QStringLiteral("BTemail"));
    connect(BTemail, &QPushButton::clicked, this,
            [this] { TFemail::SendDocument(this, printout_.documentId()); });
    layout->addWidget(BTemail);
    return panel;
}

QPushButton* TFPodglad::exportButton(int index) const {
    // The index must be 0, 1 or 2, in this order (PDF, HTML, JPG). There is no range check.
    const QPushButton* buttons[] = {BTpdf, BThtml, BTjpg};
    return const_cast<QPushButton*>(buttons[index]);
}

void TFPodglad::chooseStartupPrinter() {
    const QString stored = StoredPrinterName(app().settings());
    // With no stored name, printerName_ stays empty.
    if (stored.trimmed().isEmpty())
        return;
    printerName_ = MatchPrinter(sink_->printerNames(), stored);
}

// ---- showing a document ----

void TFPodglad::ShowBillPrint(qint64 documentId, DocumentTables tables, const PrintCounts& counts,
                              bool showWindow) {
    // The window is shown, or printing starts, only after a successful load.
    if (prepareBillPrint(documentId, tables))
        showPrepared(counts, showWindow);
}

void TFPodglad::ShowSalesDocumentPrint(qint64 documentId, DocumentTables tables,
                                       const PrintCounts& counts, bool showWindow) {
    if (prepareSalesDocumentPrint(documentId, tables))
        showPrepared(counts, showWindow);
}

void TFPodglad::ShowPrint(const std::function<bool(DocumentPrintout&)>& load,
                          const PrintCounts& counts, bool showWindow) {
    // load fills this dialog's printout_.
    if (renderLoaded([&] { return load(printout_); }))
        showPrepared(counts, showWindow);
}

bool TFPodglad::prepareBillPrint(qint64 documentId, DocumentTables tables) {
    return renderLoaded(
        [&] { return printout_.loadBill(db(), documentId, tables, companySettings()); });
}

bool TFPodglad::prepareSalesDocumentPrint(qint64 documentId, DocumentTables tables) {
    return renderLoaded(
        [&] { return printout_.loadSalesDocument(db(), documentId, tables, companySettings()); });
}

void TFPodglad::ShowSalesRegister(const SalesRegisterQuery& query) {
    if (prepareSalesRegister(query))
        showPrepared({}, true);
}

// The register's rows are read while its pages are laid out: the first page shows at
// once however long the period.
bool TFPodglad::prepareSalesRegister(const SalesRegisterQuery& query) {
    // This loader always reports success. Errors while reading the rows come later, as a DbError
    // thrown during layout, and layoutStep catches them.
    return renderLoaded([&] {
        printout_.loadStreamed(SalesRegisterHead(query, companySettings()),
                               std::make_unique<SalesRegisterRows>(db(), query),
                               BuiltInSalesRegisterTemplate());
        return true;
    });
}

void TFPodglad::ShowGoodsSalesReport(const GoodsSalesQuery& query, bool showWindow) {
    BusyCursor wait;
    if (prepareStatement([&] { return BuildGoodsSalesData(db(), query, companySettings()); },
                         BuiltInGoodsSalesTemplate()))
        showPrepared(PrintCounts{1, 0, 0}, showWindow);
}

void TFPodglad::ShowClientBillsList(const QVector<ClientDocumentRow>& rows,
                                    const QString& clientName) {
    // Empty counts, because the window is always shown here.
    if (prepareStatement([&] { return BuildClientBillsData(rows, clientName); },
                         BuiltInClientBillsTemplate()))
        showPrepared({}, true);
}

bool TFPodglad::prepareStatement(const std::function<PrintData()>& build,
                                 report::ReportTemplate tmpl) {
    // build() runs inside renderLoaded, so a DbError thrown while building the data is caught
    // there.
    return renderLoaded([&] {
        printout_.loadPrepared(build(), std::move(tmpl));
        return true;
    });
}

bool TFPodglad::renderLoaded(const std::function<bool()>& load) {
    try {
        // A loader returning false stops here without a message.
        if (!load())
            return false;
    } catch (const DbError& error) {
        showDatabaseError(error);
        return false;
    }
    // The controls are set for this print kind first. The stored page setup for this layout must
    // be in place before render(), which lays out the pages with it.
    layOutFor(printout_.printKind());
    if (const auto page = StoredPageSetup(app().settings(), printout_.layoutKey()))
        printout_.setPageSetup(*page);
    render();
    const QStringList& problems = printout_.pages().problems;
    // Layout problems are shown as a warning, but the printout is still shown.
    if (!problems.isEmpty())
        prompter().message(QStringLiteral("UWAGA"), problems.join(QLatin1Char('\n')),
                           MessageIcon::Warning);
    return true;
}

void TFPodglad::showPrepared(const PrintCounts& counts, bool showWindow) {
    // Without a window, printing starts at once with these counts.
    if (!showWindow) {
        printCounts(counts);
        return;
    }
    // Returns when the dialog is already open, so a reload from inside it (a template change, say)
    // doesn't run exec() a second time.
    if (isVisible())
        return;
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TFPodglad::layOutFor(const QString& printKind) {
    const bool bill = printKind == QLatin1String(kPrintKindBill);
    const bool statement = printKind == QLatin1String(kPrintKindStatement);
    ProdzajDok->setVisible(!statement);
    Pkolor->setVisible(!statement);
    Lszablon->setVisible(bill);
    CBszablon->setVisible(bill);
    BTedytuj->setVisible(bill);
    // The list places "Wydruk czarno-biały" below "Wydruk w kolorze", documents beside it.
    colourLayout_->addWidget(RBczarnoBialy, printKind == QLatin1String(kPrintKindList) ? 1 : 0,
                             printKind == QLatin1String(kPrintKindList) ? 0 : 1);
    // The sales register's button prints at once; the others open the print menu.
    BTdrukuj->setMenu(statement ? nullptr : PMDrukuj);
    // A preview-only printout disables printing and file export. The e-mail button is handled on
    // its own below.
    const bool enabled = !printout_.previewOnly(db());
    for (QWidget* w : std::initializer_list<QWidget*>{BTdrukuj, BTopcje, BTpdf, BThtml, BTjpg})
        w->setEnabled(enabled);
    // Only a stored document can be sent: an editor's preview shows one not saved yet.
    BTemail->setVisible(!statement && printKind != QLatin1String(kPrintKindList) &&
                        printout_.tables() == DocumentTables::Stored && printout_.documentId() > 0);
}

void TFPodglad::render() {
    // For a layout that is still running, this resets the stop and failure flags and restarts
    // workTimer_, so the progress appears only after half a second of layout.
    printout_.startRender();
    if (printout_.rendering()) {
        workTimer_.start();
        stopRequested_ = false;
        layoutFailed_ = false;
    }
    // Lays out in the foreground until the first page is complete, the layout ends or a step
    // fails. The user sees page one before the window handles events again.
    while (printout_.rendering() && printout_.completePages() < 1 &&
           layoutStep(kLayoutRowsPerStep)) {
    }
    pageView_->setPages(&printout_.pages());
    // goToPage clamps the index, so page 0 is shown even before any page is complete.
    goToPage(0);
    // The first page is shown from its top left corner, whatever was scrolled before.
    scroll_->verticalScrollBar()->setValue(0);
    scroll_->horizontalScrollBar()->setValue(0);
    if (printout_.rendering() && !layoutFailed_)
        scheduleLayout();
    else
        hideProgress();
}

bool TFPodglad::layoutStep(int rows) {
    // A DbError sets layoutFailed_. Scheduled slices then stop, and completeLayout refuses, until
    // the next render() resets the flag.
    try {
        printout_.continueRender(rows);
        return true;
    } catch (const DbError& error) {
        layoutFailed_ = true;
        hideProgress();
        showDatabaseError(error);
        return false;
    }
}

void TFPodglad::scheduleLayout() {
    // At most one slice is queued at a time.
    if (layoutScheduled_)
        return;
    layoutScheduled_ = true;
    // A zero-delay timer runs once the window's pending events are handled, which keeps the window
    // responsive.
    QTimer::singleShot(0, this, &TFPodglad::continueLayout);
}

// One slice of a long layout between the window's events.
void TFPodglad::continueLayout() {
    // Cleared first, so that the scheduleLayout below can queue the next slice.
    layoutScheduled_ = false;
    if (!printout_.rendering() || layoutFailed_)
        return;
    // After "Przerwij" the layout stays unfinished and rendering() stays true. A later print or
    // export resumes it through completeLayout.
    if (stopRequested_) {
        hideProgress();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    // Steps of 200 rows repeat until 40 ms have passed, the layout ends or a step fails.
    while (printout_.rendering() && slice.elapsed() < kLayoutSliceMs &&
           layoutStep(kLayoutRowsPerStep)) {
    }
    pageView_->setPages(&printout_.pages());
    goToPage(pageView_->page());
    if (printout_.rendering() && !layoutFailed_) {
        showProgress(printout_.renderProgress());
        scheduleLayout();
    } else {
        hideProgress();
    }
}

// Returns true when the layout is already complete. Otherwise it finishes the layout under Work,
// and returns false on a failed step or a stop request.
bool TFPodglad::completeLayout() {
    if (layoutFailed_)
        return false;
    if (!printout_.rendering())
        return true;
    Work work(*this);
    while (printout_.rendering()) {
        if (!layoutStep(kLayoutRowsPerStep))
            return false;
        // goOn handles events, so "Przerwij" or closing the window during this loop can set
        // stopRequested_.
        if (!work.goOn(printout_.renderProgress()))
            return false;
    }
    pageView_->setPages(&printout_.pages());
    goToPage(pageView_->page());
    return true;
}

// Work the user waits for: the window's controls are off (but "Przerwij"), the
// progress shows after half a second, and the events keep being handled.
TFPodglad::Work::Work(TFPodglad& window)
    : window_(window) {
    window_.working_ = true;
    window_.stopRequested_ = false;
    // Timed from its first step: a file dialog before it is no work.
    window_.workTimer_.invalidate();
    // The progress panel is not part of controls_, so "Przerwij" stays enabled.
    window_.controls_->setEnabled(false);
}

// Runs on every exit from the Work's scope, including early returns. It restores the controls and
// hides the progress.
TFPodglad::Work::~Work() {
    window_.working_ = false;
    window_.controls_->setEnabled(true);
    window_.hideProgress();
}

bool TFPodglad::Work::goOn(double fraction) {
    // The timer starts at the first step, so the half-second delay counts from there.
    if (!window_.workTimer_.isValid())
        window_.workTimer_.start();
    window_.showProgress(fraction);
    QCoreApplication::processEvents();
    return !window_.stopRequested_;
}

report::PageProgress TFPodglad::Work::pages() {
    // Turns pages done out of a total into a fraction. For example, 3 of 12 gives 0.25, and a
    // count of 0 gives 1.0 with no division. The lambda captures this Work, so it must not be used
    // after the Work is destroyed.
    return [this](int done, int count) { return goOn(count > 0 ? double(done) / count : 1.0); };
}

void TFPodglad::showProgress(double fraction) {
    // With no timer running, the progress shows at once. Otherwise it waits until 500 ms have
    // passed; 0.256 is then shown as 26.
    if (workTimer_.isValid() && workTimer_.elapsed() < kProgressDelayMs)
        return;
    PBpostep->setValue(qRound(fraction * 100));
    progressPanel_->show();
}

void TFPodglad::hideProgress() {
    progressPanel_->hide();
}

void TFPodglad::goToPage(int index) {
    const int count = printout_.completePages();
    // Example: with 5 complete pages, index 7 becomes 4. With none, every index becomes 0.
    pageView_->setPage(std::clamp(index, 0, std::max(0, count - 1)));
    updatePageControls();
}

void TFPodglad::updatePageControls() {
    // Counted from 1 for the label and the buttons.
    const int page = pageView_->page() + 1;
    const int count = printout_.completePages();
    // While pages are still coming the count is followed by an ellipsis.
    Lstrona->setText(PageLabelText(page, count) +
                     (printout_.rendering() ? QStringLiteral(" …") : QString()));
    const PageButtons buttons = PageButtonsFor(page, count);
    BTpoprzednia->setEnabled(buttons.previous);
    BTnastepna->setEnabled(buttons.next);
}

void TFPodglad::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each time the window is shown, the document kind goes back to the first entry, the template
    // list is rebuilt, colour and zoom are read from the settings, and the pages are rendered
    // again.
    CBrodzaj->setCurrentIndex(0);
    printout_.setKindText(DocumentKindText(0, clock().today()));
    fillTemplateList();
    const bool colour = StoredColourPrinting(app().settings());
    (colour ? RBkolor : RBczarnoBialy)->setChecked(true);
    const int zoom = StoredZoom(app().settings());
    TBzoom->setValue(zoom);
    // Called directly, because setValue emits no valueChanged when the value doesn't change.
    onZoomMoved(zoom);
    render();
}

void TFPodglad::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
}

void TFPodglad::done(int result) {
    // Closing while work goes on stops the work; the window stays until it has stopped.
    if (working_) {
        stopRequested_ = true;
        return;
    }
    // Drops the loaded document and its pages, and points the view at the new, empty pages.
    printout_ = DocumentPrintout();
    pageView_->setPages(&printout_.pages());
    QDialog::done(result);
}

// ---- choices ----

void TFPodglad::fillTemplateList() {
    // Stops onTemplateChosen from reacting to clear(), addItems() and setCurrentIndex().
    fillingTemplates_ = true;
    CBszablon->clear();
    const QStringList entries = TemplateListEntries(app().templatesDir());
    CBszablon->addItems(entries);
    CBszablon->setCurrentIndex(SelectedTemplateEntry(entries, companySettings().billTemplate));
    fillingTemplates_ = false;
}

void TFPodglad::onTemplateChosen(int index) {
    // The index is -1 while the list is empty.
    if (fillingTemplates_ || index < 0)
        return;
    // The choice is written to the settings (WYDRUK / def_szablon_Rachunek) and also to
    // companySettings, which the bill reload below reads.
    const QString setting = TemplateSettingForEntry(index, CBszablon->itemText(index));
    app().settings().writeString(QStringLiteral("WYDRUK"), QStringLiteral("def_szablon_Rachunek"),
                                 setting);
    companySettings().billTemplate = setting;
    // Loads the bill again with the new template, then applies again the kind chosen in CBrodzaj.
    if (prepareBillPrint(printout_.documentId(), printout_.tables()))
        printout_.setKindText(DocumentKindText(CBrodzaj->currentIndex(), clock().today()));
    render();
    pageView_->setFocus();
}

void TFPodglad::onEditTemplate() {
    const int index = CBszablon->currentIndex();
    // Index 0 is the built-in layout, which can't be edited, and -1 means nothing is chosen.
    if (index <= 0) {
        prompter().message(QStringLiteral("UWAGA"),
                           QStringLiteral("Nie można edytować podstawowego wydruku, wybierz inny."),
                           MessageIcon::Information);
        return;
    }
    const QString file = BillTemplateFile(
        TemplateSettingForEntry(index, CBszablon->itemText(index)), app().templatesDir());
    if (!file.isEmpty()) {
        TFSzablonEdytor editor(file, printout_, this);
        editor.exec();
        // The template the editor ended on (a new one after "Nowy szablon") is chosen.
        companySettings().billTemplate = QFileInfo(editor.path()).fileName();
    }
    // The editor may have created a file, so the list is rebuilt and the choice is applied by
    // hand: fillingTemplates_ blocked the signal while the list was filled.
    fillTemplateList();
    onTemplateChosen(CBszablon->currentIndex());
}

void TFPodglad::onDocumentKindChosen(int index) {
    printout_.setKindText(DocumentKindText(index, clock().today()));
    render();
    pageView_->setFocus();
}

void TFPodglad::onColourChosen(bool colour) {
    // The colour is kept in three places: the settings, companySettings and the printout. The
    // pages are then rendered again.
    StoreColourPrinting(app().settings(), colour);
    companySettings().colourPrinting = colour;
    printout_.setColourPrinting(colour);
    render();
}

void TFPodglad::onZoomMoved(int value) {
    pageView_->setZoom(value);
    Lzoom->setText(ZoomLabelText(value));
}

// The system's print dialog: the printer chosen there is kept, and the document is
// printed at once with the copies and the two-sided printing chosen.
void TFPodglad::onChoosePrinter() {
    QStringList printers;
    {
        BusyCursor wait;
        printers = sink_->printerNames();
    }
    if (printers.isEmpty()) {
        prompter().message(QStringLiteral("UWAGA"), QString::fromUtf8(kNoPrinterMessage),
                           MessageIcon::Warning);
        return;
    }
    PrintDialogChoice current;
    // The dialog starts on the printer chosen before, or on the sink's default printer when none
    // was chosen.
    current.printerName = printerName_.isEmpty() ? sink_->defaultPrinterName() : printerName_;
    const std::optional<PrintDialogChoice> chosen = prompter().printDialog(current);
    if (!chosen)
        return;
    // An empty name from the dialog keeps the previous choice.
    if (!chosen->printerName.isEmpty()) {
        printerName_ = chosen->printerName;
        StorePrinterName(app().settings(), printerName_);
    }
    report::PrintJob job;
    job.printerName = printerName_;
    job.jobName = printout_.data().documentNumber.isEmpty()
                      ? QString::fromLatin1(kStatementJobName)
                      : QStringLiteral("Drukowanie dokumentu: ") + printout_.data().documentNumber;
    // At least one copy is printed, even if the dialog reports 0.
    job.copies = std::max(1, chosen->copies);
    job.duplex = chosen->duplex == PrintDialogChoice::Duplex::LongSide ? report::Duplex::LongSide
                 : chosen->duplex == PrintDialogChoice::Duplex::ShortSide
                     ? report::Duplex::ShortSide
                     : report::Duplex::None;
    // job is captured by reference. This works because runPrint calls the lambda before it
    // returns.
    runPrint([&](QString* error, const report::PageProgress& progress) {
        job.progress = progress;
        return printout_.printOnce(*sink_, job, error);
    });
}

// The page setup dialog: paper, orientation and margins of this layout, kept for it and
// used at once.
void TFPodglad::onPageSetup() {
    // Nothing to set up before a document is loaded.
    if (!printout_.isLoaded())
        return;
    const std::optional<PageSetupChoice> chosen =
        prompter().pageSetup(PageSetupChoiceOf(printout_.currentTemplate().page));
    if (!chosen)
        return;
    const report::PageSetup page = PageSetupOf(*chosen);
    StorePageSetup(app().settings(), printout_.layoutKey(), page);
    printout_.setPageSetup(page);
    render();
}

void TFPodglad::printCounts(const PrintCounts& counts) {
    runPrint([&](QString* error, const report::PageProgress& progress) {
        return printout_.printCounts(*sink_, printerName_, counts, clock().today(), error,
                                     progress);
    });
}

void TFPodglad::printStatement() {
    runPrint([&](QString* error, const report::PageProgress& progress) {
        report::PrintJob job{printerName_, QString::fromLatin1(kStatementJobName)};
        job.progress = progress;
        return printout_.printOnce(*sink_, job, error);
    });
}

void TFPodglad::runPrint(
    const std::function<bool(QString* error, const report::PageProgress& progress)>& print) {
    // Refuses while other work is running, before a document is loaded, or when the rest of the
    // layout fails or is stopped, so only a complete layout is printed.
    if (working_ || !printout_.isLoaded() || !completeLayout())
        return;
    // With no printer at all, the user is offered a PDF file instead.
    if (sink_->printerNames().isEmpty()) {
        if (prompter().yesNo(QStringLiteral("UWAGA"), QString::fromUtf8(kNoPrinterQuestion),
                             MessageIcon::Warning, true))
            onExport(int(ExportFormat::Pdf));
        return;
    }
    QString error;
    bool ok = true;
    {
        BusyCursor wait;
        Work work(*this);
        // The progress callback refers to this Work, so it is used only inside this block.
        ok = print(&error, work.pages());
        pageView_->setPages(&printout_.pages());
        // After printing, the view is pointed at the pages again and shows the first page.
        goToPage(0);
    }
    // A job cancelled with "Przerwij" failed without a message.
    if (!ok && !error.isEmpty())
        prompter().message(QStringLiteral("UWAGA"), error, MessageIcon::Warning);
}

void TFPodglad::onExport(int format) {
    // Like printing, export needs the complete layout. Work shows the progress and lets "Przerwij"
    // stop it.
    if (working_ || !completeLayout())
        return;
    Work work(*this);
    exportPages(ExportFormat(format), printout_.pages(), printout_.data().exportFileName, nullptr,
                DocumentNameAndNumber(printout_.data()), work.pages());
}

} // namespace kw
