// A header click in the document register of a generated database (bench_generate): the
// register window opened on every document, then its headers clicked with the mouse on
// the offscreen platform. Each click is timed whole: the header's own arrow, the sort of
// the rows held, the column fitting, the model's signals and the grid's repaint. The
// baseline is the in-memory sort of the same rows by the same columns alone.
// Usage: bench_header_click FILE
#include "bench_common.h"
#include "core/app_context.h"
#include "db/database.h"
#include "register/register_model.h"
#include "register/tfrachunek.h"
#include "support/test_env.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>
#include <cstdio>
#include <map>

using namespace kw;

namespace {

// The headers clicked in turn: every sortable column twice (ascending, then descending),
// so each click re-sorts the rows.
const int kClicks[] = {ColClientName, ColClientName, ColValue,     ColValue,     ColNumber,
                       ColNumber,     ColUnpaid,     ColUnpaid,    ColClientNip, ColClientNip,
                       ColDueDate,    ColDueDate,    ColIssueDate, ColIssueDate};
constexpr int kRounds = 3;

void clickHeader(QTableView* grid, int column) {
    QHeaderView* header = grid->horizontalHeader();
    grid->scrollTo(grid->model()->index(std::max(grid->currentIndex().row(), 0), column));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, 5));
    // The repaint the click asked for.
    QApplication::processEvents();
}

struct Times {
    double median = 0;
    double worst = 0;
    std::map<int, std::vector<double>> byColumn;
};

template <typename Step> Times timeEach(Step&& step) {
    Times result;
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        for (int column : kClicks) {
            QElapsedTimer timer;
            timer.start();
            step(column);
            times.push_back(timer.nsecsElapsed() / 1e6);
            result.byColumn[column].push_back(times.back());
        }
    }
    std::sort(times.begin(), times.end());
    result.median = times[times.size() / 2];
    result.worst = times.back();
    return result;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Each column's median click beside its median sort alone.
void printColumns(const Times& click, const Times& sort) {
    for (const auto& [column, times] : click.byColumn)
        std::printf("  %s click %7s ms   sort alone %7s ms\n",
                    qPrintable(RegisterModel::headerText(column).leftJustified(16)),
                    bench::fixed(median(times)).constData(),
                    bench::fixed(median(sort.byColumn.at(column))).constData());
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_header_click FILE\n");
        return 2;
    }
    test::TempDataDir dir;
    ConnectionSettings settings;
    settings.sqliteFile = QString::fromLocal8Bit(argv[1]);
    if (!db().Connect(settings, false))
        return 1;
    // The widest period: every generated document is listed.
    app().settings().writeString(QStringLiteral("Frachunek"), QStringLiteral("VDDataSelect1_index"),
                                 QStringLiteral("9"));
    int rowCount = 0;
    Times click;
    {
        TFrachunek window;
        window.resize(1280, 800);
        window.show();
        window.afterDatabaseOpened();
        QApplication::processEvents();
        QTableView* grid = window.registerGrid();
        rowCount = grid->model()->rowCount();
        clickHeader(grid, ColClientName); // warm-up
        click = timeEach([&](int column) { clickHeader(grid, column); });
    }
    // The same sorts of the rows alone, in memory.
    std::vector<RegisterRow> rows = DocumentRegister::load(
        db(), {.firstDay = QDate(1900, 1, 1), .lastDay = QDate(2999, 12, 31)});
    RegisterSortKeys kept; // as the register's model keeps them between clicks
    bool descending = false;
    int last = -1;
    const Times sort = timeEach([&](int column) {
        descending = column == last ? !descending : false;
        last = column;
        DocumentRegister::sortedOrder(rows, column, descending, &kept);
    });
    db().Disconnect();
    std::printf("register window, %d documents: a header click %s ms (median), worst %s ms; "
                "the sort alone %s ms\n",
                rowCount, bench::fixed(click.median).constData(),
                bench::fixed(click.worst).constData(), bench::fixed(sort.median).constData());
    printColumns(click, sort);
    bench::printFigure("header_click_100k", click.median, "ms", sort.median);
    bench::printFigure("header_click_worst_100k", click.worst, "ms", sort.worst);
    return 0;
}
