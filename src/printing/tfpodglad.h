#pragma once

#include "printing/print_data_printout.h"
#include "printing/statements.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>

class QComboBox;
class QProgressBar;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSlider;
class QToolButton;
class QGroupBox;
class QGridLayout;

namespace kw {

namespace report {
class PrintSink;
}

// Paints one laid-out page at a zoom; a click gives it the keyboard focus.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void setPages(const report::LaidOutReport* pages);
    void setPage(int index);
    void setZoom(int percent);
    int page() const { return page_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double pixelsPerMm() const;
    void updateSize();

    const report::LaidOutReport* pages_ = nullptr;
    int page_ = 0;
    int zoom_ = 100;
};

// The print preview: shows a document's pages and prints, marks and exports them.
// Created once and shown again for every printout.
class TFPodglad : public QDialog {
    Q_OBJECT
public:
    // `sink` receives the print jobs (not owned); nullptr prints on the system printers.
    explicit TFPodglad(report::PrintSink* sink = nullptr, QWidget* parent = nullptr);
    ~TFPodglad() override;

    // Render the document and show the window modally. With `showWindow` off the counts
    // are printed at once without showing anything; with the window already open the
    // document is only rendered into it. A document that is not there shows nothing.
    void ShowBillPrint(qint64 documentId, DocumentTables tables, const PrintCounts& counts = {},
                       bool showWindow = true);
    void ShowSalesDocumentPrint(qint64 documentId, DocumentTables tables,
                                const PrintCounts& counts = {}, bool showWindow = true);

    // The same for a printout whose data another subsystem reads (a correction):
    // `load` fills the printout and says whether the document was there.
    void ShowPrint(const std::function<bool(DocumentPrintout&)>& load,
                   const PrintCounts& counts = {}, bool showWindow = true);
    // The statements: render and show the window modally. The goods sales report with
    // `showWindow` off prints one original at once instead.
    void ShowSalesRegister(const SalesRegisterQuery& query);
    void ShowGoodsSalesReport(const GoodsSalesQuery& query, bool showWindow = true);
    void ShowClientBillsList(const QVector<ClientDocumentRow>& rows, const QString& clientName);

    // Reads the document and renders it, without showing the window. False when the
    // document is not there.
    bool prepareBillPrint(qint64 documentId, DocumentTables tables);
    bool prepareSalesDocumentPrint(qint64 documentId, DocumentTables tables);
    // Reads a statement and renders it, without showing the window. False when the
    // database failed (the error shown).
    bool prepareStatement(const std::function<PrintData()>& build, report::ReportTemplate tmpl);
    // The sales register, its rows read while it is laid out.
    bool prepareSalesRegister(const SalesRegisterQuery& query);

    // Prints the counts on the chosen printer without a dialog.
    void printCounts(const PrintCounts& counts);
    // The print button of the sales register: the pages once, as one job.
    void printStatement();

    DocumentPrintout& printout() { return printout_; }
    const QString& printerName() const { return printerName_; }

    // The controls, for the wiring's tests.
    QComboBox* documentKindList() const { return CBrodzaj; }
    QComboBox* templateList() const { return CBszablon; }
    QPushButton* editButton() const { return BTedytuj; }
    QRadioButton* colourButton() const { return RBkolor; }
    QRadioButton* blackAndWhiteButton() const { return RBczarnoBialy; }
    QLabel* pageLabel() const { return Lstrona; }
    QToolButton* previousPageButton() const { return BTpoprzednia; }
    QToolButton* nextPageButton() const { return BTnastepna; }
    QSlider* zoomSlider() const { return TBzoom; }
    QLabel* zoomLabel() const { return Lzoom; }
    QMenu* printMenu() const { return PMDrukuj; }
    QMenu* optionsMenu() const { return PMopcje; }
    QPushButton* printButton() const { return BTdrukuj; }
    QPushButton* exportButton(int index) const; // 0 PDF, 1 HTML, 2 JPG
    PageView* pageView() const { return pageView_; }

    // Moves to a page (0-based) and updates the label and buttons.
    void goToPage(int index);

    // The progress of a long layout, shown once it has taken half a second; "Przerwij"
    // stops it (the pages laid out so far stay shown).
    QProgressBar* progressBar() const { return PBpostep; }
    QPushButton* stopButton() const { return BTprzerwij; }
    // Lays out the rest of the pages with the progress shown; false when stopped.
    bool completeLayout();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    QWidget* buildKindPanel();
    QWidget* buildColourPanel();
    QWidget* buildPrintPanel();
    QWidget* buildPagePanel();
    QWidget* buildExportPanel();
    void chooseStartupPrinter();

    void layOutFor(const QString& printKind);
    // Runs a load of the printout and renders what it read; false when the document is
    // not there or the database failed (the error shown).
    bool renderLoaded(const std::function<bool()>& load);
    void showPrepared(const PrintCounts& counts, bool showWindow);
    // Lays the pages out when they are not up to date and shows the first page at once;
    // a long statement goes on being laid out while its first pages are shown.
    void render();
    void continueLayout();
    void scheduleLayout();
    // One step of the layout; a database failure while reading rows is shown and stops
    // the layout, the pages so far staying shown. False then.
    bool layoutStep(int rows);
    void showProgress(double fraction);
    void hideProgress();
    void updatePageControls();
    // Runs a print with the hourglass, shows the pages as printed and reports a failure.
    void runPrint(
        const std::function<bool(QString* error, const report::PageProgress& progress)>& print);

    // Work the user waits for (a layout completed, a print, an export), for as long as
    // it lives: see the constructor.
    class Work {
    public:
        explicit Work(TFPodglad& window);
        ~Work();
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        // Shows the progress (0 to 1) and handles the events; false once stopped.
        bool goOn(double fraction);
        // The same told by pages; lives as long as this Work.
        report::PageProgress pages();

    private:
        TFPodglad& window_;
    };

    void fillTemplateList();
    void onTemplateChosen(int index);
    void onEditTemplate();
    void onDocumentKindChosen(int index);
    void onColourChosen(bool colour);
    void onZoomMoved(int value);
    void onChoosePrinter();
    void onPageSetup();
    void onExport(int format);

    report::PrintSink* sink_;
    std::unique_ptr<report::PrintSink> ownSink_;
    DocumentPrintout printout_;
    QString printerName_;
    bool fillingTemplates_ = false;
    bool layoutScheduled_ = false;
    bool stopRequested_ = false;
    bool working_ = false;
    bool layoutFailed_ = false;
    QElapsedTimer workTimer_;

    QGroupBox* ProdzajDok = nullptr;
    QComboBox* CBrodzaj = nullptr;
    QGroupBox* Pkolor = nullptr;
    QGridLayout* colourLayout_ = nullptr;
    QRadioButton* RBkolor = nullptr;
    QRadioButton* RBczarnoBialy = nullptr;
    QLabel* Lszablon = nullptr;
    QComboBox* CBszablon = nullptr;
    QPushButton* BTedytuj = nullptr;
    QPushButton* BTdrukuj = nullptr;
    QPushButton* BTopcje = nullptr;
    QMenu* PMDrukuj = nullptr;
    QMenu* PMopcje = nullptr;
    QToolButton* BTpoprzednia = nullptr;
    QToolButton* BTnastepna = nullptr;
    QLabel* Lstrona = nullptr;
    QSlider* TBzoom = nullptr;
    QLabel* Lzoom = nullptr;
    QPushButton* BTpdf = nullptr;
    QPushButton* BTemail = nullptr;
    QPushButton* BThtml = nullptr;
    QPushButton* BTjpg = nullptr;
    QWidget* controls_ = nullptr;
    QWidget* progressPanel_ = nullptr;
    QProgressBar* PBpostep = nullptr;
    QPushButton* BTprzerwij = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* pageView_ = nullptr;
};

} // namespace kw
