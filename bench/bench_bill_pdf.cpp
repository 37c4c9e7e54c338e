// Renders a 100-line bill to PDF with the report engine, and the same pages through
// headless Chromium printing the equivalent HTML page, and prints both times.
// Run by hand: build/bench/bench_bill_pdf [repetitions]; KW_BENCH_KEEP=/tmp/x also
// writes the pages to /tmp/x.pdf and /tmp/x.jpg for a look.
#include "bench_common.h"
#include "printing/report/kwr_format.h"
#include "printing/report/report.h"
#include "printing/report/report_output.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kw::report;

namespace {

// Each bracketed name in a text object is filled by a setVariable or addRow key below. [Page#],
// [TotalPages#] and [Line#] are set by neither. The column header band and the data band share the
// same left and width values for each column, so headers sit above their values. Both leave a gap
// between 115 and 133. The title, data and summary bands carry grow="1"; the page header, footer
// and page footer keep a fixed height.
const char* kBillTemplate = R"(<kwreport version="1" name="rachunek">
  <band kind="title" height="64" grow="1">
    <text left="92" top="2" width="98" height="5" bold="1" align="right">[TYPDOK] nr: [rejestr]</text>
    <text name="MRodzajDok" left="142" top="8" width="48" height="5" bold="1" align="right">[rodzaj]</text>
    <text left="100" top="15" width="90" height="5" align="right" markup="1">Miejscowość: <b>[miejsceWystawienia]</b></text>
    <text left="100" top="20" width="90" height="5" align="right" markup="1">Data wystawienia: <b>[data_wystawienia]</b></text>
    <text left="0" top="38" width="90" height="5" bold="1">Sprzedawca</text>
    <text left="100" top="38" width="90" height="5" bold="1">Nabywca</text>
    <text name="sprzedawca" left="0" top="44" width="90" height="5" bold="1" markup="1"/>
    <text name="klient" left="100" top="44" width="90" height="5" bold="1" markup="1"/>
  </band>
  <band kind="pageheader" height="12">
    <text left="132" top="0" width="58" height="5" align="right">Strona [Page#] z [TotalPages#]</text>
    <text left="0" top="5" width="6" height="5" align="right" frame="tb">Lp.</text>
    <text left="6" top="5" width="84" height="5" frame="tb">Nazwa towaru lub usługi</text>
    <text left="90" top="5" width="14" height="5" align="right" frame="tb">Ilość</text>
    <text left="104" top="5" width="11" height="5" align="right" frame="tb">J.m.</text>
    <text left="133" top="5" width="27" height="5" align="right" frame="tb">Cena jednostkowa</text>
    <text left="160" top="5" width="30" height="5" align="right" bold="1" frame="tb">Wartość</text>
  </band>
  <band kind="data" height="5" grow="1">
    <text left="0" top="0" width="6" height="5" align="right">[Line#]</text>
    <text left="6" top="0" width="84" height="5" markup="1">[nazwa][PKWIU][nrKat]</text>
    <text left="90" top="0" width="14" height="5" align="right">[ilosc]</text>
    <text left="104" top="0" width="11" height="5" align="right">[JedMia]</text>
    <text left="133" top="0" width="27" height="5" align="right">[cena]</text>
    <text left="160" top="0" width="30" height="5" align="right">[wartosc]</text>
  </band>
  <band kind="footer" height="5">
    <text left="147" top="0" width="13" height="5" bold="1" align="right">RAZEM </text>
    <text left="160" top="0" width="30" height="5" bold="1" align="right">[Suma]</text>
  </band>
  <band kind="summary" height="61" grow="1">
    <text left="1" top="3" width="30" height="5" align="right">Do zapłaty :</text>
    <text left="31" top="2" width="30" height="5">[suma] [wal]</text>
    <text left="1" top="9" width="30" height="5" align="right">Słownie :</text>
    <text left="31" top="9" width="159" height="5" bold="1">[slownie]</text>
    <text left="109" top="55" width="81" height="5" align="center">Pieczątka i podpis</text>
  </band>
  <band kind="pagefooter" name="stopka" height="18">
    <line left="0" top="0" width="190" height="0"/>
    <text left="0" top="1" width="190" height="4">[txt0]</text>
  </band>
</kwreport>)";

// The result of parseTemplate is dereferenced without a check, so the embedded template must
// always parse.
Report billReport(int lines) {
    Report report(*parseTemplate(kBillTemplate).tmpl);
    report.setVariable(QStringLiteral("TYPDOK"), QStringLiteral("Rachunek"));
    report.setVariable(QStringLiteral("rejestr"), QStringLiteral("R/5/2012"));
    report.setVariable(QStringLiteral("rodzaj"), QStringLiteral("Oryginał"));
    report.setVariable(QStringLiteral("miejsceWystawienia"), QStringLiteral("Łódź"));
    report.setVariable(QStringLiteral("data_wystawienia"), QStringLiteral("13.12.2026"));
    report.setVariable(QStringLiteral("suma"), QStringLiteral("5 050,00"));
    report.setVariable(QStringLiteral("wal"), QStringLiteral("zł"));
    report.setVariable(QStringLiteral("slownie"),
                       QStringLiteral("pięć tysięcy pięćdziesiąt zł 00/100"));
    report.setVariable(QStringLiteral("txt0"),
                       QStringLiteral("Firma Przykładowa, ul. Długa 1, 90-001 Łódź"));
    // These two objects have no text in the template, so their whole content comes from here, with
    // \r between the parts.
    report.setObjectText(
        QStringLiteral("sprzedawca"),
        QStringLiteral("Firma Przykładowa\rul. Długa 1\r90-001 Łódź\rNIP: 7251234567"));
    report.setObjectText(QStringLiteral("klient"),
                         QStringLiteral("Klient Sp. z o.o.\rul. Krótka 2\r00-001 Warszawa"));
    // Rows are numbered from 1, with quantity i at a unit price of 1,00, so each value is i,00.
    // For 100 lines the values add up to 1 + 2 + … + 100 = 5050, which matches the "suma" variable
    // set above. Any other count makes that figure disagree with the rows.
    for (int i = 1; i <= lines; ++i)
        report.addRow(
            {{QStringLiteral("nazwa"), QStringLiteral("Usługa serwisowa numer %1").arg(i)},
             {QStringLiteral("JedMia"), QStringLiteral("szt.")},
             {QStringLiteral("ilosc"), QString::number(i)},
             {QStringLiteral("pkwiu"), QString()},
             {QStringLiteral("cena"), QStringLiteral("1,00")},
             {QStringLiteral("wartosc"), QStringLiteral("%1,00").arg(i)},
             {QStringLiteral("nrKat"), QString()}});
    // Only layout and writing are timed in main; building and filling the report happens once,
    // here.
    return report;
}

// Takes a copy and returns the upper middle element for even sizes: ten times give the sixth
// smallest. The vector must not be empty; main guarantees at least one run for each call.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is constructed, so the benchmark runs without a display.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QGuiApplication app(argc, argv);
    // Defaults to 10 runs. A non-numeric, zero or negative argument gives atoi's value clamped to
    // 1.
    const int repetitions = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    // Every output file lives in this directory, which is removed when it goes out of scope at the
    // end of main.
    QTemporaryDir dir;
    const Report report = billReport(100);

    std::vector<double> engineMs;
    int pages = 0;
    for (int i = 0; i < repetitions; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Layout is inside the timed region, so each run lays the report out again and overwrites
        // engine.pdf.
        const LaidOutReport laidOut = report.layout();
        const WriteResult result =
            writePdf(laidOut, dir.filePath(QStringLiteral("engine.pdf")), PdfInfo());
        engineMs.push_back(timer.nsecsElapsed() / 1e6);
        // Pages come from the last run; every run lays out the same report.
        pages = laidOut.pageCount();
        // A failed write exits with 1 before the median is printed; the failing run's time has
        // already been recorded.
        if (!result.ok)
            return 1;
    }
    // The kept copies are written after timing, from fresh layouts. The variable's value is used
    // as a path prefix, and the write results are not checked.
    if (qEnvironmentVariableIsSet("KW_BENCH_KEEP")) {
        writeJpeg(report.layout(),
                  QString::fromLocal8Bit(qgetenv("KW_BENCH_KEEP")) + QStringLiteral(".jpg"), 100);
        writePdf(report.layout(),
                 QString::fromLocal8Bit(qgetenv("KW_BENCH_KEEP")) + QStringLiteral(".pdf"),
                 PdfInfo());
    }
    std::printf("engine   : 100-line bill, %d pages, layout + PDF: median %s ms (%d runs)\n", pages,
                kw::bench::fixed(median(engineMs)).constData(), repetitions);

    // The PATH is searched for "chromium" first, then "chromium-browser". When neither is found,
    // the engine figure has already been printed and the program exits with 0.
    QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium-browser"));
    if (chromium.isEmpty()) {
        std::printf("chromium : not installed (apt-get install chromium), skipped\n");
        return 0;
    }
    // The HTML is written once, from the same layout, before the Chromium timing starts, so its
    // generation is not counted.
    const QString html = dir.filePath(QStringLiteral("bill.html"));
    if (!writeHtml(report.layout(), html).ok)
        return 1;
    std::vector<double> chromiumMs;
    // At most five Chromium runs, and none is a warm-up. Each timed run includes starting the
    // browser process.
    const int chromiumRuns = std::min(repetitions, 5);
    for (int i = 0; i < chromiumRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(
            chromium,
            {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
             QStringLiteral("--no-sandbox"), QStringLiteral("--no-pdf-header-footer"),
             QStringLiteral("--print-to-pdf=") + dir.filePath(QStringLiteral("chromium.pdf")),
             QStringLiteral("file://") + html});
        // Waits up to 120000 ms (two minutes). A timeout, a failed start or a non-zero exit code
        // prints the browser's error output and exits with 1.
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            std::printf("chromium : failed: %s\n", process.readAllStandardError().constData());
            return 1;
        }
        chromiumMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("chromium : same pages as HTML, headless print to PDF: median %s ms (%d runs)\n",
                kw::bench::fixed(median(chromiumMs)).constData(), chromiumRuns);
    return 0;
}
