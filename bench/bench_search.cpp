// Search-as-you-type with 100 000 clients and 100 000 goods: the time each key takes
// in filter mode and in find mode over rows loaded once (the search itself, without
// the grid's repaint). The client figures are printed as BENCH lines: a typical
// two-word search per key, its first key right after the load, its slowest key, a
// text that matches nothing and a single letter. Then the same keys with the register's
// grid attached (a QTableView on the offscreen platform): each key's search, the
// model's update and the view's current row, then with the view's repaint as well
// (against a repaint of the unchanged grid).
#include "bench_common.h"
#include "catalogues/catalogue_list_window.h"
#include "catalogues/catalogue_search.h"
#include "catalogues/clients_register.h"
#include "catalogues/goods_register.h"

#include "ui/grid_columns.h"
#include "ui/grid_text_delegate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QTableView>
#include <cstdio>

using namespace kw;

namespace {
const QStringList kWords = {
    QStringLiteral("Hurtownia"), QStringLiteral("Budowlana"), QStringLiteral("Zakład"),
    QStringLiteral("Żółw"),      QStringLiteral("Łódź"),      QStringLiteral("Sklep"),
    QStringLiteral("Spółka"),    QStringLiteral("Usługi"),    QStringLiteral("Ćma"),
    QStringLiteral("Transport"), QStringLiteral("Mleko"),     QStringLiteral("Woda")};

QString randomName(QRandomGenerator& random, int n) {
    QStringList parts;
    for (int w = 0; w < 3; ++w)
        parts.append(kWords[random.bounded(kWords.size())]);
    return parts.join(u' ') + QStringLiteral(" %1").arg(n);
}

QVector<QVector<QVariant>> clientRows(int count) {
    QRandomGenerator random(1);
    QVector<QVector<QVariant>> rows;
    rows.reserve(count);
    for (int n = 0; n < count; ++n) {
        QVector<QVariant> row(ClientRegisterColumn::Count, QString());
        row[ClientRegisterColumn::Name] = randomName(random, n);
        row[ClientRegisterColumn::Nip] = QString::number(5260000000LL + n);
        row[ClientRegisterColumn::Postcode] = QStringLiteral("%1-%2")
                                                  .arg(n % 100, 2, 10, QChar('0'))
                                                  .arg(n % 1000, 3, 10, QChar('0'));
        row[ClientRegisterColumn::City] = kWords[n % kWords.size()];
        row[ClientRegisterColumn::Address] =
            QStringLiteral("ul. %1 %2").arg(kWords[(n / 7) % kWords.size()]).arg(n % 200);
        row[ClientRegisterColumn::Id] = qint64(n + 1);
        rows.append(row);
    }
    return rows;
}

QVector<QVector<QVariant>> goodsRows(int count) {
    QRandomGenerator random(2);
    QVector<QVector<QVariant>> rows;
    rows.reserve(count);
    for (int n = 0; n < count; ++n) {
        QVector<QVariant> row(GoodsRegisterColumn::Count, QString());
        row[GoodsRegisterColumn::Id] = qint64(n + 1);
        row[GoodsRegisterColumn::Name] = randomName(random, n);
        row[GoodsRegisterColumn::NrKat] = QStringLiteral("K-%1").arg(n);
        row[GoodsRegisterColumn::Pkwiu] = QStringLiteral("10.%1").arg(n % 97);
        row[GoodsRegisterColumn::Price] = double(n % 1000) / 10.0;
        rows.append(row);
    }
    return rows;
}

// The machine may be shared: every word is typed this many times and each key's time
// is its median over the runs, so a run that lost the processor for a moment does not
// count.
constexpr int kRuns = 5;

struct Typing {
    double firstMs = 0; // the first key of the word
    double meanMs = 0;  // every key of the word
    double worstMs = 0;
    double coldFirstMs = 0; // the first key of the first run (right after the load)
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Runs `typeOnce` (each key's time of one run) kRuns times; the figures are taken
// from each key's median time.
template <typename Once> Typing medianTyping(Once&& typeOnce) {
    std::vector<std::vector<double>> runs;
    for (int run = 0; run < kRuns; ++run)
        runs.push_back(typeOnce());
    Typing typing;
    typing.coldFirstMs = runs.front().front();
    double total = 0;
    const size_t keys = runs.front().size();
    for (size_t k = 0; k < keys; ++k) {
        std::vector<double> times;
        for (const auto& run : runs)
            times.push_back(run[k]);
        const double ms = median(times);
        if (k == 0)
            typing.firstMs = ms;
        typing.worstMs = std::max(typing.worstMs, ms);
        total += ms;
    }
    typing.meanMs = total / keys;
    return typing;
}

// Times each of `keys` (the field's successive texts) with `step` after each key;
// `untimed` runs after each key outside the time.
template <typename Step, typename Untimed>
std::vector<double> timeKeys(IncrementalSearch& search, int field, const QStringList& keys,
                             Step&& step, Untimed&& untimed) {
    QElapsedTimer timer;
    std::vector<double> times;
    for (const QString& text : keys) {
        timer.start();
        search.setText(field, text);
        search.keyReleased(field, SearchKey::Other);
        step();
        times.push_back(timer.nsecsElapsed() / 1e6);
        untimed();
    }
    return times;
}

// The texts of a field while `word` is typed key by key, then (`erase`) taken back.
QStringList keysOf(const QString& word, bool erase) {
    QStringList keys;
    for (int length = 1; length <= word.size(); ++length)
        keys.append(word.left(length));
    for (int length = int(word.size()) - 1; erase && length >= 0; --length)
        keys.append(word.left(length));
    return keys;
}

void printTyping(const char* label, const Typing& typing, qsizetype keys, int visible) {
    std::printf("%-34s keys: %2lld  first %6s ms  mean %6s ms  worst %6s ms  visible %d\n", label,
                static_cast<long long>(keys), bench::fixed(typing.firstMs, 2).constData(),
                bench::fixed(typing.meanMs, 2).constData(),
                bench::fixed(typing.worstMs, 2).constData(), visible);
}

// Types `word` key by key into a field whose text was empty.
Typing typeWord(const char* label, IncrementalSearch& search, int field, const QString& word) {
    const QStringList keys = keysOf(word, false);
    const Typing typing = medianTyping([&] {
        search.clearTexts();
        search.keyReleased(field, SearchKey::Other);
        return timeKeys(
            search, field, keys, [] {}, [] {});
    });
    printTyping(label, typing, keys.size(), search.visibleCount());
    return typing;
}

// Loads the rows, then types into the name field; `figures` prints the BENCH lines.
void run(const char* what, IncrementalSearch& search, QVector<QVector<QVariant>> rows,
         int nameField, bool figures) {
    QElapsedTimer timer;
    timer.start();
    search.setRows(std::move(rows));
    std::printf("%s: load %s ms\n", what, bench::fixed(timer.nsecsElapsed() / 1e6).constData());
    timer.start();
    search.enterField(nameField);
    std::printf("%s: sort by name %s ms\n", what,
                bench::fixed(timer.nsecsElapsed() / 1e6).constData());
    search.setFilterMode(true);
    // The very first key after the load (search_first_key_100k is that key of the first
    // run, not a median): nothing may be left to build lazily.
    const Typing typical =
        typeWord("filter, contains, two words", search, nameField, QStringLiteral("hurt bud"));
    typeWord("filter, Polish letters", search, nameField, QStringLiteral("ŻÓŁW ćma"));
    const Typing noMatch =
        typeWord("filter, no match", search, nameField, QStringLiteral("qxzqxz"));
    const Typing oneLetter = typeWord("filter, one letter", search, nameField, QStringLiteral("a"));
    search.setFilterMode(false);
    typeWord("find, contains", search, nameField, QStringLiteral("spółka usł"));
    search.setPrefixMode(true);
    typeWord("find, prefix", search, nameField, QStringLiteral("woda mleko"));
    search.setPrefixMode(false);
    if (!figures)
        return;
    bench::printFigure("search_key_100k", typical.meanMs, "ms");
    bench::printFigure("search_first_key_100k", typical.coldFirstMs, "ms");
    bench::printFigure("search_worst_key_100k", typical.worstMs, "ms");
    bench::printFigure("search_no_match_key_100k", noMatch.meanMs, "ms");
    bench::printFigure("search_one_letter_100k", oneLetter.meanMs, "ms");
}
} // namespace

// The client register's grid over a search, set up as the register sets it up.
struct Grid {
    explicit Grid(IncrementalSearch* search)
        : model(search, columns(), nullptr) {
        view.setModel(&model);
        view.setItemDelegate(new GridTextDelegate(&view));
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.setSelectionMode(QAbstractItemView::SingleSelection);
        view.setEditTriggers(QAbstractItemView::NoEditTriggers);
        view.verticalHeader()->hide();
        view.verticalHeader()->setDefaultSectionSize(22);
        view.horizontalHeader()->setSectionsClickable(true);
        auto* fitter = new GridColumnFitter(&view);
        fitter->leaveColumn(ClientRegisterColumn::Name);
        fitter->setWrapHeaders(true);
        fitter->setFitOnRowChanges(false);
        for (int c = ClientRegisterColumn::Id; c < ClientRegisterColumn::Count; ++c)
            view.setColumnHidden(c, true);
        view.resize(1000, 700);
        view.show();
        // The name takes the width the other columns leave, as in the register.
        QObject::connect(fitter, &GridColumnFitter::columnsFitted, &view, [this] { fillName(); });
        fillName();
    }
    void fillName() {
        int others = 0;
        for (int c = 0; c < ClientRegisterColumn::Id; ++c)
            others += c == ClientRegisterColumn::Name ? 0 : view.columnWidth(c);
        view.setColumnWidth(ClientRegisterColumn::Name, view.viewport()->width() - others - 30);
    }
    static QVector<CatalogueColumn> columns() {
        QVector<CatalogueColumn> list(ClientRegisterColumn::Count);
        const QStringList headers = {QStringLiteral("Nazwa firmy"), QStringLiteral("Nip firmy"),
                                     QStringLiteral("Kod"), QStringLiteral("Miasto"),
                                     QStringLiteral("Adres")};
        for (int c = 0; c < headers.size(); ++c)
            list[c].header = headers[c];
        return list;
    }
    // What the register does after a key: the rows, then the cursor.
    void update(const IncrementalSearch& search) {
        model.refresh();
        if (search.cursor() >= 0) {
            const QModelIndex index = model.index(search.cursor(), ClientRegisterColumn::Name);
            view.setCurrentIndex(index);
            view.doItemsLayout();
            view.scrollTo(index);
        }
    }

    CatalogueGridModel model;
    QTableView view;
};

// Types `word` key by key and takes it back key by key, each key with the grid updated
// and, when `paint`, repainted (otherwise the view lays out and paints after the key's
// time).
Typing typeIntoGrid(const char* label, IncrementalSearch& search, Grid& grid, int field,
                    const QString& word, bool paint) {
    const QStringList keys = keysOf(word, true);
    const Typing typing = medianTyping([&] {
        search.clearTexts();
        search.keyReleased(field, SearchKey::Other);
        grid.update(search);
        QApplication::processEvents();
        return timeKeys(
            search, field, keys,
            [&] {
                grid.update(search);
                if (paint)
                    QApplication::processEvents();
            },
            [&] {
                if (!paint)
                    QApplication::processEvents();
            });
    });
    printTyping(label, typing, keys.size(), grid.model.rowCount());
    return typing;
}

void runGrid(QVector<QVector<QVariant>> rows) {
    IncrementalSearch search(ClientRegisterSearchBehaviour());
    Grid grid(&search);
    search.setRows(std::move(rows));
    search.enterField(ClientSearchField::Name);
    search.setFilterMode(true);
    grid.update(search);
    QApplication::processEvents();
    const int name = ClientSearchField::Name;
    const Typing typical = typeIntoGrid("grid, two words, typed and erased", search, grid, name,
                                        QStringLiteral("hurt bud"), false);
    typeIntoGrid("grid, one letter", search, grid, name, QStringLiteral("a"), false);
    const Typing painted = typeIntoGrid("grid repainted, two words", search, grid, name,
                                        QStringLiteral("hurt bud"), true);
    bench::printFigure("search_key_grid_100k", typical.meanMs, "ms");
    bench::printFigure("search_worst_key_grid_100k", typical.worstMs, "ms");
    // The painted figure's baseline: a repaint of the grid alone, nothing changed.
    const double repaintMs = bench::medianMs(10, [&] {
        grid.view.viewport()->repaint();
        QApplication::processEvents();
    });
    bench::printFigure("search_key_painted_100k", painted.worstMs, "ms", repaintMs);
    bench::printFigure("search_key_painted_mean_100k", painted.meanMs, "ms", repaintMs);
}

int main(int argc, char** argv) {
    // The grid is measured without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    IncrementalSearch clients(ClientRegisterSearchBehaviour());
    run("100 000 clients", clients, clientRows(100000), ClientSearchField::Name, true);
    runGrid(clientRows(100000));
    IncrementalSearch goods(GoodsRegisterSearchBehaviour());
    run("100 000 goods", goods, goodsRows(100000), GoodsSearchField::Name, false);
    return 0;
}
