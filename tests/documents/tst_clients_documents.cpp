/*
 * Checks the client documents list and the goods-sold summary against a local database seeded
 * fresh for each test. init inserts seven bills, and each bill's register symbol names the case it
 * covers. The tests compare the registers that LoadClientDocuments returns, in order, for each
 * payment filter, date range and register choice. SortClientDocuments and the amount helpers are
 * checked on rows built in memory, without the database. A fixed clock, installed for the whole
 * run, makes 2024-06-15 today, and that date decides what counts as overdue.
 */
#include "company/company_settings.h"
#include "core/clock.h"
#include "db/database.h"
#include "documents/clients_documents.h"
#include "support/local_test_database.h"

#include <QTest>

using namespace kw;

namespace {
// Client the seeded documents belong to by default; a row given another id must stay out of every
// list loaded for this one.
constexpr qint64 kClient = 7;

struct Doc {
    QString number; // kept in Rej for easy checks: register symbol
    QString kind;
    double value;
    double paid;
    QDate issued;
    QDate due;
    qint64 client = kClient;
};

// Inserts one bill and returns the id that db().insert gives back, which insertItem needs as
// ID_rachunki. Year and month come from the issue date, with the month padded to two digits (June
// gives "06"). The layout "[rej]/[nr]/[rok]" is what turns register OPEN, number 3 and year 2024
// into "OPEN/3/2024". Dates pass through the connected dialect's dateValue.
qint64 insertDocument(const Doc& d, int nr) {
    const SqlDialect& dialect = db().dialect();
    return db().insert(
        QStringLiteral(
            "INSERT INTO rachunki (ID_klienta, TypDok, Rej, Nr, Rok, mc, Rej_uklad, wartosc, "
            "wplacono, data_wystawienia, data_platnosci, SpoPla_nazwa, dni) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        {d.client, d.kind, d.number, nr, QString::number(d.issued.year()),
         QStringLiteral("%1").arg(d.issued.month(), 2, 10, QLatin1Char('0')),
         QStringLiteral("[rej]/[nr]/[rok]"), d.value, d.paid, dialect.dateValue(d.issued),
         dialect.dateValue(d.due), QStringLiteral("przelew"), 14});
}

void insertItem(qint64 documentId, const QString& name, double quantity, double price) {
    db().insert(
        QStringLiteral(
            "INSERT INTO rachunki_pozycje (ID_rachunki, nazwa, ilosc, cena) VALUES (?,?,?,?)"),
        {documentId, name, quantity, price});
}

// Keeps the rows' order, so a comparison checks both which documents came back and their sequence.
QStringList registers(const QVector<ClientDocumentRow>& rows) {
    QStringList list;
    for (const auto& r : rows)
        list.append(r.registerName);
    return list;
}
} // namespace

class TstClientsDocuments : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::LocalTestDatabase> dir_;
    CompanySettings company_; // the seller's settings the numbers are shown with
    // Noon on 2024-06-15 is today for every overdue check in the payment filter test.
    FixedClock clock_{QDateTime(QDate(2024, 6, 15), QTime(12, 0))};

private Q_SLOTS:
    // Installed for the whole run and cleared at the end, so nothing keeps the member's address
    // after the object goes.
    void initTestCase() { setClock(&clock_); }
    void cleanupTestCase() { setClock(nullptr); }

    // Each test function gets its own database, so the goods inserted by the last test do not
    // reach the others.
    void init() {
        dir_ = std::make_unique<kw::test::LocalTestDatabase>();
        // Newest first is the list's order; each register symbol names its case.
        insertDocument(
            {QStringLiteral("PAID"), QStringLiteral("RA"), 100, 100, {2024, 6, 1}, {2024, 6, 5}},
            1);
        // 40 of 100 is paid and the bill was due 2024-05-15, a month before the clock's date:
        // unpaid and overdue.
        insertDocument(
            {QStringLiteral("LATE"), QStringLiteral("RA"), 100, 40, {2024, 5, 1}, {2024, 5, 15}},
            2);
        // Due 2024-06-24, after today: unpaid but not yet overdue.
        insertDocument(
            {QStringLiteral("OPEN"), QStringLiteral("RA"), 50, 0, {2024, 6, 10}, {2024, 6, 24}}, 3);
        // A correction of -20 with 5 paid; AmountStillToPay gives -15 for this pair.
        insertDocument(
            {QStringLiteral("NEG"), QStringLiteral("KOR"), -20, 5, {2024, 4, 1}, {2024, 4, 2}}, 4);
        // Issued on the range's last day, so it shows that the end date is included.
        insertDocument(
            {QStringLiteral("LAST"), QStringLiteral("RA"), 10, 0, {2024, 12, 31}, {2024, 12, 31}},
            5);
        // Issued a day before the range starts, so it never appears.
        insertDocument(
            {QStringLiteral("OLD"), QStringLiteral("RA"), 10, 0, {2023, 12, 31}, {2024, 1, 1}}, 6);
        // The trailing 8 puts this bill under another client.
        insertDocument(
            {QStringLiteral("OTHER"), QStringLiteral("RA"), 10, 0, {2024, 6, 1}, {2024, 6, 1}, 8},
            7);
    }
    void cleanup() { dir_.reset(); }

    // The filter travels as int and is cast back, so the column needs no metatype for the enum.
    void paymentFilters_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("expected");
        // OLD and OTHER are absent; the rest run by issue date from 2024-12-31 down to 2024-04-01.
        QTest::newRow("all, newest first")
            << int(PaymentFilter::All) << QStringList{"LAST", "OPEN", "PAID", "LATE", "NEG"};
        // A correction whose value is below what was paid counts as paid, as the condition says.
        QTest::newRow("paid") << int(PaymentFilter::Paid) << QStringList{"PAID", "NEG"};
        // NEG shows up here as well as under Paid, so for a negative correction the two filters
        // are not complements.
        QTest::newRow("unpaid includes negative")
            << int(PaymentFilter::Unpaid) << QStringList{"LAST", "OPEN", "LATE", "NEG"};
        // Only LATE: NEG was due 2024-04-02, well before today, yet it is not listed as overdue.
        QTest::newRow("overdue") << int(PaymentFilter::Overdue) << QStringList{"LATE"};
    }
    void paymentFilters() {
        QFETCH(int, filter);
        QFETCH(QStringList, expected);
        ClientDocumentsQuery query;
        query.clientId = kClient;
        // The all-registers text leaves the register unfiltered.
        query.registerName = AllRegistersText();
        query.first = QDate(2024, 1, 1);
        query.last = QDate(2024, 12, 31);
        query.payment = static_cast<PaymentFilter>(filter);
        QCOMPARE(registers(LoadClientDocuments(db(), company_, query)), expected);
    }

    void registerFilterAndUnsavedClient() {
        ClientDocumentsQuery query;
        query.clientId = kClient;
        query.registerName = QStringLiteral("OPEN");
        query.first = QDate(2024, 1, 1);
        query.last = QDate(2024, 12, 31);
        const auto rows = LoadClientDocuments(db(), company_, query);
        QCOMPARE(registers(rows), QStringList{"OPEN"});
        // Built from the "[rej]/[nr]/[rok]" layout stored by insertDocument.
        QCOMPARE(rows[0].number, QStringLiteral("OPEN/3/2024"));
        QCOMPARE(rows[0].kindText, QStringLiteral("Rachunek"));
        // An id of -1 stands for a client not yet saved and yields an empty list rather than an
        // error.
        query.clientId = -1;
        QVERIFY(LoadClientDocuments(db(), company_, query).isEmpty());
    }

    // Expected results traced on the rows below: value descending 300, 50, 20 gives 2, 3, 1; days
    // ascending 0, 14, 30 gives 2, 1, 3.
    void headerOrders_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("ascending");
        QTest::addColumn<QList<int>>("expected"); // sequence numbers in order
        QTest::newRow("number ascending")
            << int(ClientDocumentsOrder::Number) << true << QList<int>{1, 2, 3};
        QTest::newRow("value descending")
            << int(ClientDocumentsOrder::Value) << false << QList<int>{2, 3, 1};
        // Rows 2 and 1 both owe 10 and keep their input order, 2 before 1, so the sort must be
        // stable.
        QTest::newRow("to pay, equal ones keep their order")
            << int(ClientDocumentsOrder::ToPay) << true << QList<int>{3, 2, 1};
        QTest::newRow("days") << int(ClientDocumentsOrder::Days) << true << QList<int>{2, 1, 3};
        // Kind sorts by the shown text: Paragon, Pro-forma, Rachunek.
        QTest::newRow("kind") << int(ClientDocumentsOrder::Kind) << true << QList<int>{3, 1, 2};
    }
    void headerOrders() {
        QFETCH(int, order);
        QFETCH(bool, ascending);
        QFETCH(QList<int>, expected);
        auto row = [](int nr, double value, double toPay, int days, const char* kind) {
            ClientDocumentRow r;
            r.registerName = QStringLiteral("RA");
            r.sequence = nr;
            r.year = QStringLiteral("2024");
            r.value = value;
            r.toPay = toPay;
            r.days = days;
            r.kindText = QString::fromUtf8(kind);
            return r;
        };
        // The input order 3, 2, 1 differs from every expected result, so each order has to move
        // rows.
        QVector<ClientDocumentRow> rows{row(3, 50, 0, 30, "Paragon"),
                                        row(2, 300, 10, 0, "Rachunek"),
                                        row(1, 20, 10, 14, "Pro-forma")};
        SortClientDocuments(rows, ClientDocumentsOrder(order), ascending);
        QList<int> sequences;
        for (const ClientDocumentRow& r : rows)
            sequences << r.sequence;
        QCOMPARE(sequences, expected);
    }

    // A correction keeps its sign: -20 with 5 paid leaves -15, and 20 with 5 paid leaves 15. A
    // plain bill with a negative value leaves 0, and 100 with 40 paid leaves 60.
    void amountsStillToPay() {
        QCOMPARE(AmountStillToPay(QStringLiteral("KOR"), -20, 5), -15.0);
        QCOMPARE(AmountStillToPay(QStringLiteral("KOR"), 20, 5), 15.0);
        QCOMPARE(AmountStillToPay(QStringLiteral("RA"), -3, 0), 0.0);
        QCOMPARE(AmountStillToPay(QStringLiteral("RA"), 100, 40), 60.0);
        ClientDocumentRow late;
        late.toPay = 60;
        late.due = QDate(2024, 5, 15);
        QVERIFY(DocumentUnpaid(late));
        const QDate today(2024, 6, 1);
        QVERIFY(DocumentOverdue(late, today));
        // A due date equal to today is not yet overdue; only a date before it is.
        late.due = today;
        QVERIFY(!DocumentOverdue(late, today));
        QCOMPARE(DocumentKindText(QStringLiteral("KOR")), QStringLiteral("Rachunek Korygujący"));
        // An unknown kind is shown as its own symbol.
        QCOMPARE(DocumentKindText(QStringLiteral("DS")), QStringLiteral("DS"));
    }

    // Items of G1 (first day) and G2 (last day) count. G3 is a pro-forma, G4 a correction and G5
    // is dated after the range, and each would add 100 Woda if counted.
    void goodsSoldLeavesOutProFormaAndCorrections() {
        const qint64 bill = insertDocument(
            {QStringLiteral("G1"), QStringLiteral("RA"), 0, 0, {2024, 6, 1}, {}}, 10);
        const qint64 bill2 = insertDocument(
            {QStringLiteral("G2"), QStringLiteral("PAR"), 0, 0, {2024, 6, 30}, {}}, 11);
        const qint64 proForma = insertDocument(
            {QStringLiteral("G3"), QStringLiteral("RAPRO"), 0, 0, {2024, 6, 2}, {}}, 12);
        const qint64 correction = insertDocument(
            {QStringLiteral("G4"), QStringLiteral("KOR"), 0, 0, {2024, 6, 2}, {}}, 13);
        const qint64 outside = insertDocument(
            {QStringLiteral("G5"), QStringLiteral("RA"), 0, 0, {2024, 7, 1}, {}}, 14);
        insertItem(bill, QStringLiteral("Woda"), 2, 1.5);
        insertItem(bill2, QStringLiteral("Woda"), 3, 2);
        insertItem(bill, QStringLiteral("Sok"), 1, 4);
        insertItem(proForma, QStringLiteral("Woda"), 100, 1);
        insertItem(correction, QStringLiteral("Woda"), 100, 1);
        insertItem(outside, QStringLiteral("Woda"), 100, 1);
        auto rows = LoadGoodsSoldToClient(db(), kClient, QDate(2024, 6, 1), QDate(2024, 6, 30));
        // Sorted by name here, so the check does not depend on the order the function returns.
        std::sort(rows.begin(), rows.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].name, QStringLiteral("Sok"));
        QCOMPARE(rows[1].name, QStringLiteral("Woda"));
        // Woda adds up over both bills: 2 + 3 = 5 pieces, and 2 × 1.5 + 3 × 2 = 9.
        QCOMPARE(rows[1].quantity, 5.0);
        QCOMPARE(rows[1].value, 9.0);
        // As in the document list, client -1 gives nothing.
        QVERIFY(LoadGoodsSoldToClient(db(), -1, QDate(2024, 6, 1), QDate(2024, 6, 30)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstClientsDocuments)
#include "tst_clients_documents.moc"
