// Search-as-you-type with 100 000 clients and 100 000 goods: the time each key takes
// in filter mode and in find mode over rows loaded once (the search itself, without
// the grid's repaint). The client figures are printed as BENCH lines: a typical
// two-word search per key, its first key right after the load, its slowest key, a
// text that matches nothing and a single letter.
#include "bench_common.h"
#include "catalogues/catalogue_search.h"
#include "catalogues/clients_register.h"
#include "catalogues/goods_register.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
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

struct Typing {
    double firstMs = 0; // the first key of the word
    double meanMs = 0;  // every key of the word
    double worstMs = 0;
};

// Types `word` key by key into a field whose text was empty.
Typing typeWord(const char* label, IncrementalSearch& search, int field, const QString& word) {
    search.clearTexts();
    search.keyReleased(field, SearchKey::Other);
    QElapsedTimer timer;
    Typing typing;
    double total = 0;
    for (int length = 1; length <= word.size(); ++length) {
        timer.start();
        search.setText(field, word.left(length));
        search.keyReleased(field, SearchKey::Other);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (length == 1)
            typing.firstMs = ms;
        typing.worstMs = std::max(typing.worstMs, ms);
        total += ms;
    }
    typing.meanMs = total / word.size();
    std::printf("%-34s keys: %2lld  first %6.2f ms  mean %6.2f ms  worst %6.2f ms  visible %d\n",
                label, static_cast<long long>(word.size()), typing.firstMs, typing.meanMs,
                typing.worstMs, search.visibleCount());
    return typing;
}

// Loads the rows, then types into the name field; `figures` prints the BENCH lines.
void run(const char* what, IncrementalSearch& search, QVector<QVector<QVariant>> rows,
         int nameField, bool figures) {
    QElapsedTimer timer;
    timer.start();
    search.setRows(std::move(rows));
    std::printf("%s: load %.1f ms\n", what, timer.nsecsElapsed() / 1e6);
    timer.start();
    search.enterField(nameField);
    std::printf("%s: sort by name %.1f ms\n", what, timer.nsecsElapsed() / 1e6);
    search.setFilterMode(true);
    // The very first key after the load: nothing may be left to build lazily.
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
    bench::printFigure("search_first_key_100k", typical.firstMs, "ms");
    bench::printFigure("search_worst_key_100k", typical.worstMs, "ms");
    bench::printFigure("search_no_match_key_100k", noMatch.meanMs, "ms");
    bench::printFigure("search_one_letter_100k", oneLetter.meanMs, "ms");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    IncrementalSearch clients(ClientRegisterSearchBehaviour());
    run("100 000 clients", clients, clientRows(100000), ClientSearchField::Name, true);
    IncrementalSearch goods(GoodsRegisterSearchBehaviour());
    run("100 000 goods", goods, goodsRows(100000), GoodsSearchField::Name, false);
    return 0;
}
