// Times the sales register statement over 10 000 and 100 000 documents of one year in a
// SQLite file: its first page as the preview shows it (read, laid out up to the first
// page and painted) beside the whole layout, the preview's largest memory, then reading
// its rows and total, laying out its pages and writing them as a PDF. With a folder as
// the first argument the PDF of the smaller run is kept there.
#include "bench_common.h"
#include "company/company_settings.h"
#include "db/database.h"
#include "db/schema.h"
#include "printing/print_data_printout.h"
#include "printing/report/report.h"
#include "printing/report/report_output.h"
#include "printing/statements.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace kw;

namespace {

void fill(Database& db, int documents) {
    Database::Transaction transaction(db);
    QSqlQuery insert(db.connection());
    insert.prepare(QStringLiteral(
        "INSERT INTO rachunki (Rej_uklad, Rej, Nr, Rok, mc, klient_nazwa, klient_nip, "
        "klient_adres, klient_kod, klient_miasto, wartosc, data_wystawienia, TypDok) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QDate first(2024, 1, 1);
    for (int i = 0; i < documents; ++i) {
        const QDate issued = first.addDays(i * 366 / documents);
        const QVariantList values = {QStringLiteral("[rej]/[nr]/[rok]"),
                                     i % 2 ? QStringLiteral("R") : QStringLiteral("F"),
                                     i + 1,
                                     QStringLiteral("2024"),
                                     issued.toString(QStringLiteral("MM")),
                                     QStringLiteral("Przedsiębiorstwo Handlowe Nr %1").arg(i),
                                     QStringLiteral("%1").arg(1000000000 + i),
                                     QStringLiteral("ul. Piotrkowska %1").arg(i % 300),
                                     QStringLiteral("90-001"),
                                     QStringLiteral("Łódź"),
                                     10.0 + i % 997,
                                     db.dialect().dateValue(issued),
                                     i % 10 ? QStringLiteral("RA") : QStringLiteral("KOR")};
        for (int v = 0; v < values.size(); ++v)
            insert.bindValue(v, values[v]);
        if (!insert.exec())
            throw DbError(QStringLiteral("insert failed"));
    }
    transaction.commit();
}

qint64 timed(const char* what, int documents, const std::function<void()>& step) {
    QElapsedTimer timer;
    timer.start();
    step();
    const qint64 ms = timer.elapsed();
    std::printf("%7d documents: %-32s %7lld ms\n", documents, what, static_cast<long long>(ms));
    return ms;
}

double peakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// What the preview does: read the statement's ids, then its rows as the layout needs
// them, up to its first page, and paint that page; then read and lay out the rest as the
// preview goes on doing while the first page is shown, painting the last page at the end.
// Returns the time of the whole layout.
qint64 previewFigures(Database& db, const SalesRegisterQuery& query, const CompanySettings& company,
                      int documents) {
    const QByteArray name = QByteArray::number(documents / 1000) + "k";
    QElapsedTimer timer;
    timer.start();
    DocumentPrintout printout;
    printout.loadStreamed(SalesRegisterHead(query, company),
                          std::make_unique<SalesRegisterRows>(db, query, company),
                          BuiltInSalesRegisterTemplate());
    printout.startRender();
    while (printout.rendering() && printout.completePages() < 1)
        printout.continueRender(200);
    const QImage first = report::renderPageImage(printout.pages(), 0, 96);
    const qint64 firstPage = timer.elapsed();
    while (!printout.continueRender(200)) {
    }
    const QImage last =
        report::renderPageImage(printout.pages(), printout.pages().pageCount() - 1, 96);
    const qint64 whole = timer.elapsed();
    std::printf("%7d documents: %-32s %7lld ms (%d pages in %lld ms)\n", documents,
                "preview: first page shown", static_cast<long long>(firstPage),
                printout.pages().pageCount(), static_cast<long long>(whole));
    bench::printFigure(("statement_first_page_" + name).constData(), double(firstPage), "ms",
                       double(whole));
    const double peak = peakResidentMb();
    bench::printFigure(("statement_preview_peak_" + name).constData(), peak, "MB");
    // The goals: the first page within a second, the preview within 250 MB. A miss is
    // printed as such.
    std::printf("%7d documents: goal first page under 1000 ms: %s; goal preview under 250 MB: "
                "%s\n",
                documents, firstPage < 1000 ? "met" : "MISSED", peak < 250 ? "met" : "MISSED");
    Q_UNUSED(first);
    Q_UNUSED(last);
    return whole;
}

void run(int documents, const QString& keepPdfIn) {
    QTemporaryDir dir;
    Database db(QStringLiteral("bench%1").arg(documents));
    ConnectionSettings settings;
    settings.sqliteFile = dir.filePath(QStringLiteral("baza.sqlite"));
    if (!db.Connect(settings, false))
        return;
    CreateLocalSchema(db);
    UpgradeSchema(db, false);
    fill(db, documents);

    CompanySettings company;
    company.name = QStringLiteral("Zakład Usług Łódź");
    const SalesRegisterQuery query{QStringLiteral("Wszystkie"), {2024, 1, 1}, {2024, 12, 31}};
    const qint64 whole = previewFigures(db, query, company, documents);
    PrintData data;
    const qint64 read = timed("read rows and total", documents,
                              [&] { data = BuildSalesRegisterData(db, query, company); });
    report::Report report(BuiltInSalesRegisterTemplate());
    ApplyPrintData(data, report);
    report::LaidOutReport pages;
    const qint64 laidOut = timed("lay out every page", documents, [&] { pages = report.layout(); });
    const QByteArray name = QByteArray::number(documents / 1000) + "k";
    bench::printFigure(("sales_register_read_" + name).constData(), double(read), "ms");
    bench::printFigure(("sales_register_layout_" + name).constData(), double(laidOut), "ms");
    // The preview's whole layout beside the rows read whole and laid out at once, pages
    // kept as items: what the preview did before it read and packed as it went.
    bench::printFigure(("statement_whole_layout_" + name).constData(), double(whole), "ms",
                       double(read + laidOut));
    std::printf("%7d documents: %d pages, total %s\n", documents, pages.pageCount(),
                qPrintable(data.variable(QStringLiteral("suma"))));
    const QString pdf = keepPdfIn.isEmpty()
                            ? dir.filePath(QStringLiteral("zestawienie.pdf"))
                            : QDir(keepPdfIn).filePath(QStringLiteral("zestawienie.pdf"));
    timed("write the PDF", documents, [&] { report::writePdf(pages, pdf, {}); });
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    const QString keep = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    run(10000, keep);
    if (keep.isEmpty())
        run(100000, {});
    return 0;
}
