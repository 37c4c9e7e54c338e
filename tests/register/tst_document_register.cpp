/*
 * Tests DocumentRegister and RegisterModel, the code that loads the document register from the
 * rachunki table and then shows, sorts, searches, colours and deletes its rows. Some tests check
 * the SQL ORDER BY text and the rows that load returns for a register and period. Others work on
 * rows in memory: the model's in-place sort with persistent indexes, sort keys made ahead on a
 * worker, and fragment search. init pins the clock to 2024-05-15 12:00, which decides what counts
 * as overdue, and opens a fresh SQLite file with the schema for every test function.
 */
#include "core/clock.h"
#include "db/polish_collation.h"
#include "register/document_register.h"
#include "register/register_model.h"
#include "register_fixture.h"
#include "support/test_env.h"

#include <QBrush>
#include <QFont>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace kw;
using namespace kw::test;

namespace {
QStringList clientsOf(const std::vector<RegisterRow>& rows) {
    QStringList names;
    for (const RegisterRow& row : rows)
        names << row.clientName;
    return names;
}

// Rows as a register holds them, made in memory: names, codes and ways of payment in
// mixed letter case with Polish letters and repeats, some amounts and dates missing.
std::vector<RegisterRow> generatedRows(int count) {
    // Each list has a different length and each field uses a different modulus, so values pair up
    // in many combinations and equal keys occur often, which means ties must be ordered alike.
    const QStringList names = {"Łukasz", "łódź", "Anna", "ąbc", "Żaba", "zebra", "Ćma", "cma"};
    const QStringList registers = {"RA", "ra", "DS", "PAR", "ąs"};
    const QStringList payments = {"gotówka", "Przelew", "przelew", "karta", ""};
    std::vector<RegisterRow> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        RegisterRow& row = rows[size_t(i)];
        row.id = i + 1;
        // Names repeat with the same number: row 0 is Łukasz0, and so is row 7976, a multiple of
        // both 8 and 997.
        row.clientName = names[i % names.size()] + QString::number(i % 997);
        // * and % bind before +, so row 1 gets 1000 + 7919 % 5003 = 3916.
        row.clientNip = QString::number(1000 + i * 7919 % 5003);
        row.rej = registers[i % registers.size()];
        row.nr = QString::number(i % 300);
        // Every third row, starting with row 0, is of 2023.
        row.year = i % 3 ? QStringLiteral("2024") : QStringLiteral("2023");
        row.month = QString::number(1 + i % 12);
        row.paymentMethod = payments[i % payments.size()];
        // Every eleventh row, row 0 included, keeps no value, a missing amount; row 1 gets 37 /
        // 4.0 = 9.25.
        if (i % 11)
            row.value = (i * 37 % 1000) / 4.0;
        row.paid = i % 5;
        row.issueDate = QDate(2024, 1, 1).addDays(i % 365).toString(Qt::ISODate);
        // Every thirteenth row has no due date.
        row.dueDate = i % 13 ? QDate(2024, 2, 1).addDays(i % 200).toString(Qt::ISODate) : "";
        row.days = QString::number(i % 30);
    }
    return rows;
}

// The whole of 2024, with all registers by default.
RegisterQuery yearQuery(const QString& registerText = kAllRegisters) {
    RegisterQuery query;
    query.registerText = registerText;
    query.firstDay = QDate(2024, 1, 1);
    query.lastDay = QDate(2024, 12, 31);
    return query;
}
} // namespace

class TstDocumentRegister : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDataDir> dir_;
    std::unique_ptr<Database> db_;
    FixedClock clock_{QDateTime(QDate(2024, 5, 15), QTime(12, 0))};

private Q_SLOTS:
    void init() {
        // The fixed clock makes today 2024-05-15 for due-date colouring.
        setClock(&clock_);
        dir_ = std::make_unique<TempDataDir>();
        db_ = std::make_unique<Database>(QStringLiteral("register_test"));
        openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
    }
    void cleanup() {
        // The database goes before the directory that holds its file.
        db_.reset();
        dir_.reset();
        setClock(nullptr);
    }

    // "{x}" in an expected clause stands for x in Polish order (PolishOrder).
    void orderClauses_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("expected");
        // Column 0 sorts by register, number, year and month, with DESC applied to the number
        // only.
        QTest::newRow("number") << 0 << false << " ORDER BY {rej},nr ,rok,mc ";
        QTest::newRow("number desc") << 0 << true << " ORDER BY {rej},nr  DESC ,rok,mc ";
        QTest::newRow("client") << 1 << false << " ORDER BY {klient_nazwa} ";
        QTest::newRow("nip desc") << 2 << true << " ORDER BY klient_nip  DESC ";
        QTest::newRow("value") << 3 << false << " ORDER BY wartosc ";
        // A NULL value stays NULL, a value above -1 sorts by value minus what was paid, and
        // anything else counts as 0; a -5 bill therefore has nothing to pay.
        QTest::newRow("unpaid")
            << 4 << true
            << " ORDER BY CASE WHEN wartosc IS NULL THEN NULL WHEN wartosc>-1 THEN "
               "wartosc-COALESCE(wplacono,0) ELSE 0 END  DESC ";
        QTest::newRow("issue date desc")
            << 5 << true << " ORDER BY data_wystawienia  DESC , {rej}, nr  DESC ,rok, mc ";
        QTest::newRow("payment method") << 6 << false << " ORDER BY {SpoPla_nazwa} ";
        QTest::newRow("days") << 7 << false << " ORDER BY dni ";
        QTest::newRow("due date") << 8 << false << " ORDER BY data_platnosci ";
        // Column 14 has no clause, and isSortable must agree with the empty text.
        QTest::newRow("options has none") << 14 << true << "";
    }
    void orderClauses() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QString, expected);
        // Each {x} placeholder becomes the database's Polish-order expression for x.
        for (const QString name : {"rej", "klient_nazwa", "SpoPla_nazwa"})
            expected.replace(QLatin1Char('{') + name + QLatin1Char('}'), PolishOrder(*db_, name));
        QCOMPARE(DocumentRegister::orderClause(*db_, column, descending), expected);
        QCOMPARE(DocumentRegister::isSortable(column), !expected.isEmpty());
    }

    void filterByRegisterAndPeriod_data() {
        QTest::addColumn<QString>("registerText");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QStringList>("expected");
        const QDate jan1(2024, 1, 1), dec31(2024, 12, 31);
        // The expected names follow the order in which the rows are inserted below.
        QTest::newRow("all registers") << kAllRegisters << jan1 << dec31
                                       << QStringList{"Jan", "Maj", "Pro", "Cudzysłów", "Grudzień"};
        // The spaces around RA are ignored, and the PRO and A'B rows are left out.
        QTest::newRow("one register")
            << QStringLiteral(" RA ") << jan1 << dec31 << QStringList{"Jan", "Maj", "Grudzień"};
        // A quote in the register name must match the row, not break the query.
        QTest::newRow("register with a quote")
            << QStringLiteral("A'B") << jan1 << dec31 << QStringList{"Cudzysłów"};
        QTest::newRow("one day") << kAllRegisters << QDate(2024, 5, 10) << QDate(2024, 5, 10)
                                 << QStringList{"Maj"};
        // Only the row of 2023-12-31 lies in 2023.
        QTest::newRow("previous year")
            << kAllRegisters << QDate(2023, 1, 1) << QDate(2023, 12, 31) << QStringList{"Stary"};
    }
    void filterByRegisterAndPeriod() {
        QFETCH(QString, registerText);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QStringList, expected);
        insertDocument(*db_, {.issued = QDate(2023, 12, 31), .client = "Stary"});
        insertDocument(*db_, {.issued = QDate(2024, 1, 1), .client = "Jan"});
        insertDocument(*db_, {.nr = 2, .issued = QDate(2024, 5, 10), .client = "Maj"});
        insertDocument(
            *db_, {.rej = "PRO", .issued = QDate(2024, 6, 1), .client = "Pro", .kind = "RAPRO"});
        insertDocument(*db_, {.rej = "A'B", .issued = QDate(2024, 7, 1), .client = "Cudzysłów"});
        insertDocument(*db_, {.nr = 3, .issued = QDate(2024, 12, 31), .client = "Grudzień"});
        RegisterQuery query;
        query.registerText = registerText;
        query.firstDay = first;
        query.lastDay = last;
        QCOMPARE(clientsOf(DocumentRegister::load(*db_, query)), expected);
    }

    void sortsByColumn_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");
        // Issue dates: Ćma 2 January, bąk 1 March, Żuk 1 April, Anna 2 April.
        QTest::newRow("issue date") << 5 << false << QStringList{"Ćma", "bąk", "Żuk", "Anna"};
        QTest::newRow("issue date desc") << 5 << true << QStringList{"Anna", "Żuk", "bąk", "Ćma"};
        // Numbers sort by register first: DS/1, PAR/1, RA/2, RA/3.
        QTest::newRow("number") << 0 << false << QStringList{"Żuk", "Anna", "Ćma", "bąk"};
        QTest::newRow("value desc") << 3 << true << QStringList{"Żuk", "Anna", "Ćma", "bąk"};
        // Due dates: Anna 1 January, Ćma 1 February, Żuk 1 May, bąk 1 September.
        QTest::newRow("due date") << 8 << false << QStringList{"Anna", "Ćma", "Żuk", "bąk"};
        // Still to pay: bąk 1, Ćma 20, Anna 200 and Żuk 300.
        QTest::newRow("to pay") << 4 << false << QStringList{"bąk", "Ćma", "Anna", "Żuk"};
        QTest::newRow("to pay desc") << 4 << true << QStringList{"Żuk", "Anna", "Ćma", "bąk"};
        // Names in Polish order, whatever the letter case.
        QTest::newRow("client") << 1 << false << QStringList{"Anna", "bąk", "Ćma", "Żuk"};
    }
    void sortsByColumn() {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        // Inserted in an order that matches none of the expected ones, so every row checks a real
        // reordering.
        insertDocument(*db_, {.nr = 3,
                              .issued = QDate(2024, 3, 1),
                              .client = "bąk",
                              .value = 1.0,
                              .due = QDate(2024, 9, 1)});
        insertDocument(*db_, {.rej = "DS",
                              .nr = 1,
                              .issued = QDate(2024, 4, 1),
                              .client = "Żuk",
                              .value = 300.0,
                              .due = QDate(2024, 5, 1)});
        insertDocument(*db_, {.nr = 2,
                              .issued = QDate(2024, 1, 2),
                              .client = "Ćma",
                              .value = 20.0,
                              .due = QDate(2024, 2, 1)});
        insertDocument(*db_, {.rej = "PAR",
                              .nr = 1,
                              .issued = QDate(2024, 4, 2),
                              .client = "Anna",
                              .value = 200.0,
                              .due = QDate(2024, 1, 1)});
        RegisterQuery query = yearQuery();
        query.sortColumn = column;
        query.descending = descending;
        QCOMPARE(clientsOf(DocumentRegister::load(*db_, query)), expected);
    }

    void showsNumberAndAmounts() {
        insertDocument(*db_, {.nr = 7, .value = 1234.5, .paid = 40});
        // A value of -5 with an empty layout gives nothing to pay and a number built from the
        // current template.
        insertDocument(*db_, {.nr = 8, .value = -5.0, .layout = ""});
        // A NULL double, a document without a value.
        insertDocument(*db_, {.nr = 9, .value = QVariant(QMetaType(QMetaType::Double))});
        const auto rows = DocumentRegister::load(*db_, yearQuery());
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].number, QStringLiteral("RA/7/2024"));
        // Thousands are separated by a space and decimals by a comma; unpaid is 1234.50 - 40 =
        // 1194.50.
        QCOMPARE(rows[0].valueText(), QStringLiteral("1 234,50"));
        QCOMPARE(rows[0].unpaidText(), QStringLiteral("1 194,50"));
        // Stored without a template: shown with the company's current one.
        QCOMPARE(rows[1].number, QStringLiteral("RA/8/2024"));
        QCOMPARE(rows[1].unpaidText(), QStringLiteral("0,00"));
        QCOMPARE(rows[2].valueText(), QString());
        QCOMPARE(rows[2].unpaidText(), QString());

        const RegisterTotals totals = DocumentRegister::totals(rows);
        // 1234.5 + (-5) = 1229.5, with the NULL value adding nothing; only the first row has
        // anything unpaid.
        QCOMPARE(totals.all, 1229.5);
        QCOMPARE(totals.unpaid, 1194.5);
        QCOMPARE(DocumentRegister::countLabel(3),
                 QStringLiteral("Ilość pozycji w bazie: <B>3</b>"));
        QCOMPARE(DocumentRegister::totalsLabel(totals),
                 QStringLiteral("<P align=\"right\">Wartość wszystkich dokumentów: <FONT "
                                "color=\"#004000\"><B>1 229,50</B></FONT> PLN<BR>Wartość "
                                "niezapłaconych dokumentów: <FONT color=\"#FF0000\"><B>1 194,50"
                                "</B></FONT> PLN </P>"));
    }

    void cellColours() {
        // With today at 2024-05-15, this row was due the day before and has 60 unpaid.
        insertDocument(*db_, {.nr = 1, .value = 100.0, .paid = 40, .due = QDate(2024, 5, 14)});
        insertDocument(*db_, {.nr = 2, .value = 100.0, .paid = 100, .due = QDate(2024, 5, 14)});
        insertDocument(*db_, {.nr = 3, .value = 100.0, .due = QDate(2024, 5, 15)});
        // A RAPRO with a bill link counts as converted; 0x00FF00 is green whichever byte order is
        // used.
        insertDocument(*db_,
                       {.nr = 4, .kind = "RAPRO", .proFormaLink = "RA/9/2024", .color = 0x00FF00});
        RegisterModel model;
        model.setRows(DocumentRegister::load(*db_, yearQuery()));
        // Marks the client column as the sort column, which gives its cells and header their own
        // look.
        model.setSortColumn(ColClientName);
        auto cell = [&](int row, int column, int role) {
            return model.index(row, column).data(role);
        };
        auto isBold = [&](int row, int column) {
            const QVariant font = cell(row, column, Qt::FontRole);
            return font.isValid() && font.value<QFont>().bold();
        };

        // Unpaid and due yesterday: red and bold amount, bold due date.
        QCOMPARE(cell(0, ColUnpaid, Qt::DisplayRole).toString(), QStringLiteral("60,00"));
        QCOMPARE(cell(0, ColUnpaid, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QVERIFY(isBold(0, ColUnpaid));
        QVERIFY(isBold(0, ColDueDate));
        QVERIFY(!isBold(0, ColValue));
        // Paid: neither.
        QVERIFY(!cell(1, ColUnpaid, Qt::ForegroundRole).isValid());
        QVERIFY(!isBold(1, ColUnpaid) && !isBold(1, ColDueDate));
        // Unpaid, due today: red, not bold.
        QCOMPARE(cell(2, ColUnpaid, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        // Due today is not yet overdue, so only the colour shows.
        QVERIFY(!isBold(2, ColUnpaid));
        // A converted pro-forma is grey; its colour mark fills every cell but the sort column's.
        QCOMPARE(cell(3, ColValue, Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(128, 128, 128));
        QCOMPARE(cell(3, ColValue, Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));
        // The sort column keeps its light yellow even in the marked row.
        QCOMPARE(cell(3, ColClientName, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 255, 128));
        QCOMPARE(cell(0, ColClientName, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 255, 128));
        // In a row without a mark, the other columns have no background.
        QVERIFY(!cell(0, ColValue, Qt::BackgroundRole).isValid());
        QVERIFY(
            model.headerData(ColClientName, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model.headerData(ColValue, Qt::Horizontal, Qt::FontRole).isValid());
        QCOMPARE(model.headerData(ColUnpaid, Qt::Horizontal).toString(),
                 QStringLiteral("Do zapłaty"));
    }

    // A header click shows the rows held in another order: every grid row, the colour
    // mark, the search and the cursor (a persistent index) address the document shown
    // there, and sorting back shows the load's order again.
    void sortShowsTheRowsHeldInAnotherOrder() {
        // Inserted with values 30, 10 and 20, so value order differs from load order.
        const qint64 thirty = insertDocument(*db_, {.nr = 1, .client = "Żaba", .value = 30.0});
        const qint64 ten = insertDocument(*db_, {.nr = 2, .client = "Ąbc", .value = 10.0});
        const qint64 twenty = insertDocument(*db_, {.nr = 3, .client = "Łania", .value = 20.0});
        RegisterModel model;
        model.setRows(DocumentRegister::load(*db_, yearQuery()));
        auto ids = [&] {
            QList<qint64> shown;
            for (const RegisterRow& row : model.rows())
                shown << row.id;
            return shown;
        };
        QCOMPARE(ids(), (QList<qint64>{thirty, ten, twenty}));
        // A persistent index on Ąbc's row, which the model must move along with that row.
        const QPersistentModelIndex cursor = model.index(1, ColValue);
        model.sortRows(ColValue, false);
        QCOMPARE(ids(), (QList<qint64>{ten, twenty, thirty}));
        QCOMPARE(model.sortColumn(), int(ColValue));
        // Ąbc, the smallest value, now comes first.
        QCOMPARE(cursor.row(), 0);
        QCOMPARE(cursor.column(), int(ColValue));
        QCOMPARE(model.index(2, ColClientName).data().toString(), QStringLiteral("Żaba"));
        QCOMPARE(model.rowAt(1)->id, twenty);
        // The search runs over the rows in the order shown.
        QCOMPARE(DocumentRegister::findRow(model.rows(), ColClientName, QStringLiteral("ŁAN"), 0),
                 1);
        // The mark goes to Łania's row, display row 1.
        model.setRowColor(1, 0x00FF00);
        QCOMPARE(model.rowAt(1)->color, 0x00FF00);
        // Polish order: Ą after A, Ł after L, Ż last.
        model.sortRows(ColClientName, true);
        QCOMPARE(ids(), (QList<qint64>{thirty, twenty, ten}));
        // Descending Polish order gives Żaba, Łania, Ąbc: the cursor follows Ąbc to row 2, and the
        // mark stays with Łania in row 1.
        QCOMPARE(cursor.row(), 2);
        QCOMPARE(model.rowAt(1)->color, 0x00FF00);
        // Sorting by number gives the load order again.
        model.sortRows(ColNumber, false);
        QCOMPARE(ids(), (QList<qint64>{thirty, ten, twenty}));
    }

    // Keys made ahead of time on a worker sort as keys made on demand, whether a sort
    // comes before the worker reached its column, while it works on it or after; and
    // clearing them while the worker runs stops it and leaves every sort right.
    void keysMadeAheadSortAsKeysMadeOnDemand_data() {
        QTest::addColumn<int>("firstColumn");
        // Each row starts with a different column, so its first sort meets the worker at a
        // different point of its progress.
        for (int column : {ColClientName, ColNumber, ColClientNip, ColPaymentMethod, ColValue})
            QTest::newRow(qPrintable(RegisterModel::headerText(column))) << column;
    }
    void keysMadeAheadSortAsKeysMadeOnDemand() {
        QFETCH(int, firstColumn);
        // 20000 rows make the keys take long enough for a sort to meet the worker midway.
        const std::vector<RegisterRow> rows = generatedRows(20000);
        RegisterSortKeys kept;
        kept.makeInBackground(rows);
        QList<int> columns{firstColumn};
        for (int column = ColNumber; column <= ColDueDate; ++column)
            columns << column;
        for (int column : columns)
            for (bool descending : {false, true})
                QVERIFY2(DocumentRegister::sortedOrder(rows, column, descending, &kept) ==
                             DocumentRegister::sortedOrder(rows, column, descending),
                         qPrintable(RegisterModel::headerText(column)));
        // Started again and cleared at once, while the worker is still running.
        kept.makeInBackground(rows);
        kept.clear();
        QVERIFY(DocumentRegister::sortedOrder(rows, firstColumn, true, &kept) ==
                DocumentRegister::sortedOrder(rows, firstColumn, true));
    }

    void searchByFragment_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");
        // Upper-case ŁÓD finds Łódzkie in row 1, because matching ignores case, Polish letters
        // included.
        QTest::newRow("middle, upper case") << int(ColClientName) << "ŁÓD" << 0 << 1;
        QTest::newRow("middle, mixed case") << int(ColClientName) << "sŁuG" << 0 << 2;
        // Starting at 3, row 2's USŁUG is passed over and row 4's usługi is found.
        QTest::newRow("next match") << int(ColClientName) << "usł" << 3 << 4;
        QTest::newRow("no more matches") << int(ColClientName) << "łód" << 2 << -1;
        // Dashes in the NIP match as written.
        QTest::newRow("nip") << int(ColClientNip) << "-45-" << 0 << 3;
        QTest::newRow("absent") << int(ColClientName) << "xyz" << 0 << -1;
    }
    void searchByFragment() {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(int, from);
        QFETCH(int, expected);
        // Five default rows, each with only the searched field set.
        std::vector<RegisterRow> rows(5);
        rows[0].clientName = QStringLiteral("Anna");
        rows[1].clientName = QStringLiteral("Zakłady Łódzkie");
        rows[2].clientName = QStringLiteral("ZAKŁAD USŁUG");
        rows[3].clientNip = QStringLiteral("123-45-67-890");
        rows[4].clientName = QStringLiteral("usługi żółte");
        QCOMPARE(DocumentRegister::findRow(rows, column, text, from), expected);
    }

    void deleteFreesProFormaAndRemovesLines() {
        // The pro-forma points at the bill both by ID and by number text, as a converted one does.
        const qint64 bill = insertDocument(*db_, {.nr = 5});
        const qint64 proForma = insertDocument(
            *db_, {.rej = "PRO", .kind = "RAPRO", .proFormaId = bill, .proFormaLink = "RA/5/2024"});
        const qint64 other = insertDocument(*db_, {.nr = 6});
        insertLine(*db_, bill, QStringLiteral("Usługa"));
        insertLine(*db_, bill, QStringLiteral("Towar"));
        insertLine(*db_, other, QStringLiteral("Inna"));

        // Deleting the bill must remove its lines, leave other documents' lines alone and free the
        // pro-forma.
        QVERIFY(DocumentRegister::deleteDocument(*db_, bill));

        QCOMPARE(
            db_->scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE ID=?"), {bill}).toInt(),
            0);
        QCOMPARE(
            db_->scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki_pozycje WHERE ID_rachunki=?"),
                        {bill})
                .toInt(),
            0);
        QCOMPARE(
            db_->scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki_pozycje WHERE ID_rachunki=?"),
                        {other})
                .toInt(),
            1);
        QSqlQuery q = db_->OpenQuery(
            QStringLiteral("SELECT ProForma_IDRachunku, ProForma_DoRaNr FROM rachunki WHERE ID=?"),
            {proForma});
        QVERIFY(q.next());
        // The pro-forma's link is reset to -1 and an empty number, so it no longer shows as
        // converted.
        QCOMPARE(q.value(0).toInt(), -1);
        QCOMPARE(q.value(1).toString(), QString());
        const auto rows = DocumentRegister::load(*db_, yearQuery());
        QCOMPARE(rows.size(), size_t(2));
        QVERIFY(!rows[0].isConverted() && !rows[1].isConverted());
    }

    void deleteKeepsReceiptLink() {
        const qint64 bill = insertDocument(*db_, {.nr = 5});
        // A receipt linked to RA/5/2024 only by number text.
        insertDocument(*db_, {.rej = "PAR", .kind = "PAR", .receiptLink = "RA/5/2024"});
        QVERIFY(DocumentRegister::deleteDocument(*db_, bill));
        const auto rows = DocumentRegister::load(*db_, yearQuery());
        QCOMPARE(rows.size(), size_t(1));
        // The receipt link is left as it was, so the receipt still shows as converted.
        QVERIFY(rows[0].isConverted());
    }

    void deleteOnClosedDatabaseChangesNothing() {
        const qint64 bill = insertDocument(*db_, {.nr = 5});
        insertLine(*db_, bill, QStringLiteral("Usługa"));
        // A database that was never opened: deleting through it must fail without touching the
        // open one.
        Database closed(QStringLiteral("never_opened"));
        QVERIFY(!DocumentRegister::deleteDocument(closed, bill));
        QCOMPARE(db_->scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki_pozycje")).toInt(), 1);
    }

    void colourMark() {
        const qint64 id = insertDocument(*db_, {});
        const int value = DocumentRegister::colorToValue(QColor(255, 128, 0));
        // Red goes to the low byte and blue to the high byte, so (255, 128, 0) is 0x0080FF.
        QCOMPARE(value, 0x0080FF);
        QCOMPARE(DocumentRegister::colorFromValue(value), QColor(255, 128, 0));
        QVERIFY(DocumentRegister::setColorMark(*db_, id, value));
        QCOMPARE(DocumentRegister::load(*db_, yearQuery()).front().color, value);
    }

    void selectionStyle_data() {
        QTest::addColumn<int>("color");
        QTest::addColumn<QColor>("expected");
        QTest::addColumn<bool>("focusRectangle");
        // 0, 10 and white 16777215 (0xFFFFFF) keep the default selection colour with no focus
        // rectangle.
        QTest::newRow("unmarked") << 0 << QColor(182, 202, 234) << false;
        QTest::newRow("too small") << 10 << QColor(182, 202, 234) << false;
        QTest::newRow("white") << 16777215 << QColor(182, 202, 234) << false;
        // 255 is pure red because red is the low byte; a marked row is selected in its own colour,
        // with a focus rectangle.
        QTest::newRow("red") << 255 << QColor(255, 0, 0) << true;
    }
    void selectionStyle() {
        QFETCH(int, color);
        QFETCH(QColor, expected);
        QFETCH(bool, focusRectangle);
        const RegisterSelectionStyle style = DocumentRegister::selectionStyle(color);
        QCOMPARE(style.color, expected);
        QCOMPARE(style.focusRectangle, focusRectangle);
    }

    void menuState_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("fromProForma");
        QTest::addColumn<bool>("fromReceipt");
        QTest::addColumn<bool>("clone");
        QTest::addColumn<QString>("cloneCaption");
        // Only a pro-forma offers a bill made from it, and only a receipt a bill from a receipt;
        // corrections and sales documents cannot be cloned.
        QTest::newRow("bill") << "RA" << false << false << true << "Klonuj Rachunek";
        QTest::newRow("pro-forma")
            << "RAPRO" << true << false << true << "Klonuj Rachunek PRO-formę";
        QTest::newRow("receipt") << "PAR" << false << true << true << "Klonuj Rachunek";
        QTest::newRow("correction") << "KOR" << false << false << false << "Klonuj Rachunek";
        QTest::newRow("sales document") << "DS" << false << false << false << "Klonuj Rachunek";
    }
    void menuState() {
        QFETCH(QString, kind);
        QFETCH(bool, fromProForma);
        QFETCH(bool, fromReceipt);
        QFETCH(bool, clone);
        QFETCH(QString, cloneCaption);
        const RegisterMenuState state = DocumentRegister::menuState(kind);
        QCOMPARE(state.showBillFromProForma, fromProForma);
        QCOMPARE(state.showBillFromReceipt, fromReceipt);
        QCOMPARE(state.showClone, clone);
        QCOMPARE(state.cloneCaption, cloneCaption);
    }
};

QTEST_GUILESS_MAIN(TstDocumentRegister)
#include "tst_document_register.moc"
