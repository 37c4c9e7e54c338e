// Search-as-you-type with 100 000 clients and 100 000 goods: the time each key takes
// in filter mode and in find mode over rows loaded once. Run by hand.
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

void typeWord(const char* label, IncrementalSearch& search, int field, const QString& word) {
    QElapsedTimer timer;
    qint64 worst = 0;
    qint64 total = 0;
    for (int length = 1; length <= word.size(); ++length) {
        timer.start();
        search.setText(field, word.left(length));
        search.keyReleased(field, SearchKey::Other);
        const qint64 ns = timer.nsecsElapsed();
        worst = std::max(worst, ns);
        total += ns;
    }
    std::printf("%-34s keys: %2lld  mean %7.2f ms  worst %7.2f ms  visible %d\n", label,
                static_cast<long long>(word.size()), total / 1e6 / word.size(), worst / 1e6,
                search.visibleCount());
}

void run(const char* what, IncrementalSearch& search, QVector<QVector<QVariant>> rows,
         int nameField) {
    QElapsedTimer timer;
    timer.start();
    search.setRows(std::move(rows));
    std::printf("%s: load %.1f ms\n", what, timer.nsecsElapsed() / 1e6);
    timer.start();
    search.enterField(nameField);
    std::printf("%s: sort by name %.1f ms\n", what, timer.nsecsElapsed() / 1e6);
    search.setFilterMode(true);
    typeWord("filter, contains, two words", search, nameField, QStringLiteral("hurt bud"));
    typeWord("filter, Polish letters", search, nameField, QStringLiteral("ŻÓŁW ćma"));
    search.setFilterMode(false);
    typeWord("find, contains", search, nameField, QStringLiteral("spółka usł"));
    search.setPrefixMode(true);
    typeWord("find, prefix", search, nameField, QStringLiteral("woda mleko"));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    IncrementalSearch clients(ClientRegisterSearchBehaviour());
    run("100 000 clients", clients, clientRows(100000), ClientSearchField::Name);
    IncrementalSearch goods(GoodsRegisterSearchBehaviour());
    run("100 000 goods", goods, goodsRows(100000), GoodsSearchField::Name);
    return 0;
}
