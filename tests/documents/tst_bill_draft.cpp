/*
 * Tests BillDraft against a fresh LocalTestDatabase and a FixedClock at 9:00 of kToday, both
 * rebuilt in init and dropped in cleanup around each test function. Tests seed rows with the
 * fixture's helpers and open a draft with yearRules. They then check pre-filled fields, the
 * numbering, the way dates, days and paid affect one another, and line rounding. Data-driven
 * tables cover the opening modes, stored paid amounts and price precisions. The rounding rows are
 * also checked against DiscountedPrice and LineValue, so the editor agrees with those free
 * functions.
 */
#include "bill_fixture.h"
#include "core/line_value.h"
#include "documents/bill_draft.h"

#include <QTest>
#include <memory>

using namespace kw;
using namespace kw::test;

Q_DECLARE_METATYPE(kw::BillLine)

namespace {

// With these patterns, numberText for register PRO, number 4 and year 2024 is "PRO/4/2024", as the
// rows expect.
NumberingRules yearRules() {
    return {QStringLiteral("[rej]/[nr]/[rok]"), QStringLiteral("[rej]/[nr]/[rok]"), false};
}

} // namespace

class TstBillDraft : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest calls this before every test function and every data row, so each one starts from an
    // empty database.
    void init() {
        SetPricePrecision(QStringLiteral("0,01"));
        data_ = std::make_unique<LocalTestDatabase>();
        clock_ = std::make_unique<FixedClock>(kToday.startOfDay().addSecs(9 * 3600));
        setClock(clock_.get());
    }
    // The clock is cleared before the database is dropped. Precision is reset because
    // gridArithmetic and linesFromGoods change it.
    void cleanup() {
        setClock(nullptr);
        data_.reset();
        SetPricePrecision(QStringLiteral("0,01"));
    }

    // Every way the editor opens, with what it pre-fills.
    void openingModes_data() {
        QTest::addColumn<int>("source"); // 0 none, 1 pro-forma, 2 receipt
        QTest::addColumn<QString>("callerKind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("registerSymbol");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("buyerBlock");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QDate>("issueDate");
        QTest::addColumn<QString>("numberText");

        // openingModes stores PRO/4 and PAR/2 first, so new numbers are 5 for PRO, 3 for PAR and 1
        // for RA, which has no stored bill.
        QTest::newRow("new bill") << 0 << "RA"
                                  << ""
                                  << "RA"
                                  << "RA" << 1 << true << true << 0 << kToday << "RA/1/2024";
        QTest::newRow("new pro-forma") << 0 << "RAPRO"
                                       << ""
                                       << "RAPRO"
                                       << "PRO" << 5 << true << true << 0 << kToday << "PRO/5/2024";
        QTest::newRow("new receipt") << 0 << "PAR"
                                     << ""
                                     << "PAR"
                                     << "PAR" << 3 << true << false << 0 << kToday << "PAR/3/2024";
        // An empty caller kind falls back to RA.
        QTest::newRow("empty kind") << 0 << ""
                                    << ""
                                    << "RA"
                                    << "RA" << 1 << true << true << 0 << kToday << "RA/1/2024";
        // Editing keeps the stored number and issue date and is not new.
        QTest::newRow("edit pro-forma")
            << 1 << ""
            << ""
            << "RAPRO"
            << "PRO" << 4 << false << true << 2 << QDate(2024, 3, 1) << "PRO/4/2024";
        // A KLONUJ copy is new: it takes the next PAR number and today's date while keeping the
        // source's line.
        QTest::newRow("copy of receipt")
            << 2 << ""
            << "KLONUJ"
            << "PAR"
            << "PAR" << 3 << true << false << 1 << kToday << "PAR/3/2024";
        // RAZPRO and RAZPAR build a new RA bill and record the source id.
        QTest::newRow("bill from pro-forma")
            << 1 << ""
            << "RAZPRO"
            << "RA"
            << "RA" << 1 << true << true << 2 << kToday << "RA/1/2024";
        QTest::newRow("bill from receipt")
            << 2 << ""
            << "RAZPAR"
            << "RA"
            << "RA" << 1 << true << true << 1 << kToday << "RA/1/2024";
    }
    // Both bills are stored for every row, so numbering always sees PRO/4 and PAR/2 whichever
    // source is opened.
    void openingModes() {
        QFETCH(int, source);
        QFETCH(QString, callerKind);
        QFETCH(QString, mode);
        const qint64 proFormaId = addStoredBill(storedProForma());
        const qint64 receiptId = addStoredBill(storedReceipt());
        const qint64 id = source == 1 ? proFormaId : source == 2 ? receiptId : -1;

        BillDraft draft;
        draft.open(db(), id, callerKind, mode, kw::clock().today(), yearRules());

        QTEST(draft.kind, "kind");
        QTEST(draft.registerSymbol, "registerSymbol");
        QTEST(draft.number, "number");
        QTEST(draft.isNew(), "isNew");
        QTEST(draft.hasBuyerBlock(), "buyerBlock");
        QTEST(int(draft.lines.size()), "lines");
        QTEST(draft.issueDate, "issueDate");
        QTEST(draft.numberText(yearRules()), "numberText");
        QCOMPARE(draft.openingKind, callerKind.isEmpty() ? QStringLiteral("RA") : callerKind);
        QCOMPARE(draft.saleDate, draft.issueDate);
        QCOMPARE(draft.dueDate, draft.issueDate.addDays(draft.days));
        QCOMPARE(draft.proFormaSourceId, mode == "RAZPRO" ? proFormaId : -1);
        QCOMPARE(draft.receiptSourceId, mode == "RAZPAR" ? receiptId : -1);
        if (source != 0) {
            // Buyer, texts and items come from the source whatever the mode.
            QCOMPARE(draft.buyer.name, StoredBill().buyer);
            QCOMPARE(draft.buyer.city, QStringLiteral("Łódź"));
            QCOMPARE(draft.remarks, QStringLiteral("uwagi 'x'"));
            QCOMPARE(draft.orderNumber, QStringLiteral("ZAM/1"));
            QCOMPARE(draft.lines.first().name,
                     source == 1 ? storedProForma().lines.first().name : QStringLiteral("Kawa"));
        } else {
            // Every row without a source expects cash ("gotówka"), 0 days and an empty buyer.
            QCOMPARE(draft.paymentMethodName, QStringLiteral("gotówka"));
            QCOMPARE(draft.days, 0);
            QVERIFY(draft.buyer == Party());
        }
    }

    // Id 999 is absent from the fresh database, so the draft opens as a new RAPRO numbered 1.
    void deletedDocumentOpensAsNew() {
        BillDraft draft;
        draft.open(db(), 999, QStringLiteral("RAPRO"), QString(), kToday, yearRules());
        QVERIFY(draft.isNew());
        QCOMPARE(draft.kind, QStringLiteral("RAPRO"));
        QCOMPARE(draft.number, 1);
    }

    // A stored base price of 0 leaves the stored price 12.5, so the total is 2 × 12.5 = 25.
    void storedLineWithoutBasePriceKeepsItsPrice() {
        StoredBill bill;
        bill.lines = {{QStringLiteral("Stara pozycja"), 2, 12.5, 0, 0}};
        BillDraft draft;
        draft.open(db(), addStoredBill(bill), QString(), QString(), kToday, yearRules());
        QCOMPARE(draft.lines.first().price, 12.5);
        QCOMPARE(draft.total, 25.0);
    }

    // A document with 0 days shows its total as paid; one with days keeps the amount stored.
    void storedPaidAmount_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("paid");
        QTest::newRow("0 days") << 0 << 20.0;
        QTest::newRow("7 days") << 7 << 5.0;
    }
    // The stored paid is 5. With 0 days the draft shows the total 2 × 10 = 20; with 7 days it
    // keeps 5.
    void storedPaidAmount() {
        QFETCH(int, days);
        StoredBill bill;
        bill.days = days;
        bill.paid = 5;
        bill.lines = {{QStringLiteral("A"), 2, 10, 10, 0}};
        BillDraft draft;
        draft.open(db(), addStoredBill(bill), QString(), QString(), kToday, yearRules());
        QCOMPARE(draft.days, days);
        QTEST(draft.paid, "paid");
    }

    void datesDaysAndPaid() {
        BillDraft draft;
        draft.open(db(), -1, QStringLiteral("RA"), QString(), kToday, yearRules());
        BillLine line;
        line.name = QStringLiteral("X");
        line.quantity = 1;
        line.basePrice = 120;
        draft.addLine(line);
        // With 0 days paid follows the total; 14 days reset it to 0.
        QCOMPARE(draft.paid, 120.0); // 0 days: paid follows the total

        draft.choosePaymentMethod(-1, QStringLiteral("przelew 14 dni"), 14);
        QCOMPARE(draft.paid, 0.0);
        QCOMPARE(draft.dueDate, kToday.addDays(14));

        // A due date 3 days before issue still gives days 3. Moving the issue date then moves the
        // sale date with it and puts the due date 3 days after it.
        draft.setDueDate(kToday.addDays(-3));
        QCOMPARE(draft.days, 3);
        draft.setIssueDate(QDate(2024, 6, 1));
        QCOMPARE(draft.saleDate, QDate(2024, 6, 1));
        QCOMPARE(draft.dueDate, QDate(2024, 6, 4));

        // setPaid clamps to the range 0 to total: 150 becomes 120 and -5 becomes 0. Once the line
        // is removed the total is 0, so 10 also becomes 0.
        draft.setPaid(150);
        QCOMPARE(draft.paid, 120.0);
        draft.setPaid(-5);
        QCOMPARE(draft.paid, 0.0);
        draft.setDays(0);
        QCOMPARE(draft.paid, 120.0);
        draft.removeLine(0);
        QCOMPARE(draft.total, 0.0);
        QCOMPARE(draft.paid, 0.0);
        draft.setPaid(10);
        QCOMPARE(draft.paid, 0.0);
    }

    // Prices round to the given precision while values round to 0,01 half away from zero. For
    // example, 19.99 less 10% at 0,001 is 17.991, and × 3 = 53.973, which gives 53.97. 0.05 at 50%
    // is 0.025, which gives 0.03. 0.1 × 0.05 = 0.005 gives 0.01, but 0.1 × 0.049 = 0.0049 gives 0.
    // 1.2345 less 10% is 1.11105, giving 1.1111, and × 7 = 7.7777 gives 7.78.
    void gridArithmetic_data() {
        QTest::addColumn<QString>("precision");
        QTest::addColumn<double>("basePrice");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("value");
        QTest::newRow("discount 10 at 0,01") << "0,01" << 19.99 << 10.0 << 3.0 << 17.99 << 53.97;
        QTest::newRow("0,001") << "0,001" << 19.99 << 10.0 << 3.0 << 17.991 << 53.97;
        QTest::newRow("0,0001 price") << "0,0001" << 1.23456 << 0.0 << 1.0 << 1.2346 << 1.23;
        QTest::newRow("quantity to 0,001") << "0,01" << 3.0 << 0.0 << 0.3333 << 3.0 << 1.0;
        QTest::newRow("half away from zero") << "0,01" << 0.05 << 50.0 << 1.0 << 0.03 << 0.03;
        QTest::newRow("full discount") << "0,01" << 10.0 << 100.0 << 2.0 << 0.0 << 0.0;
        QTest::newRow("half a grosz goes up") << "0,01" << 0.05 << 0.0 << 0.1 << 0.05 << 0.01;
        QTest::newRow("just below half a grosz") << "0,001" << 0.049 << 0.0 << 0.1 << 0.049 << 0.0;
        QTest::newRow("discount to half a grosz") << "0,01" << 0.1 << 5.0 << 1.0 << 0.1 << 0.1;
        QTest::newRow("discount at four decimals")
            << "0,0001" << 1.2345 << 10.0 << 7.0 << 1.1111 << 7.78;
        QTest::newRow("big quantity") << "0,01" << 0.01 << 0.0 << 99999999.999 << 0.01 << 1000000.0;
        QTest::newRow("big value")
            << "0,01" << 1234567.89 << 0.0 << 1000.0 << 1234567.89 << 1234567890.0;
    }
    // A default line gets only its base price and quantity, then setDiscount recomputes price,
    // value and total.
    void gridArithmetic() {
        QFETCH(QString, precision);
        QFETCH(double, basePrice);
        QFETCH(double, discount);
        QFETCH(double, quantity);
        SetPricePrecision(precision);
        BillDraft draft;
        BillLine line;
        line.basePrice = basePrice;
        line.quantity = quantity;
        draft.addLine(line);
        draft.setDiscount(0, discount);
        QTEST(draft.lines.first().price, "price");
        QTEST(draft.lines.first().value, "value");
        QTEST(draft.total, "value");
        // The editor's line is the one computation the printout and the receipt use.
        QTEST(DiscountedPrice(basePrice, discount), "price");
        QTEST(LineValue(draft.lines.first().price, quantity), "value");
    }

    // Typing a price makes it the new base with no discount, so the total is 3 × 15 = 45.
    void priceEditClearsDiscount() {
        BillDraft draft;
        BillLine line;
        line.basePrice = 19.99;
        line.discount = 10;
        line.quantity = 3;
        draft.addLine(line);
        draft.setPrice(0, 15);
        QCOMPARE(draft.lines.first().discount, 0.0);
        QCOMPARE(draft.lines.first().basePrice, 15.0);
        QCOMPARE(draft.total, 45.0);
    }

    // At 0,001 the stored 0.1234 comes back as 0.123. The name lookup ignores surrounding spaces
    // but needs the whole name, so "Śruba" alone finds nothing.
    void linesFromGoods() {
        SetPricePrecision(QStringLiteral("0,001"));
        const qint64 id =
            addGoods(QStringLiteral("Śruba \"M8\"; 5%"), 0.1234, QStringLiteral("kg"));
        const auto byId = LineFromGoods(db(), id);
        QVERIFY(byId);
        QCOMPARE(byId->basePrice, 0.123);
        QCOMPARE(byId->unitName, QStringLiteral("kg"));
        QCOMPARE(byId->quantity, 1.0);
        const auto byName = LineFromGoodsName(db(), QStringLiteral("  Śruba \"M8\"; 5% "));
        QVERIFY(byName);
        QCOMPARE(byName->goodsId, id);
        QVERIFY(!LineFromGoods(db(), id + 100));
        QVERIFY(!LineFromGoodsName(db(), QStringLiteral("Śruba")));
    }

    // A quantity of 999999999999 is accepted but 1e12 is too large. Discounts must stay between 0
    // and 100.
    void inputBounds() {
        QCOMPARE(CheckQuantity(1e12), LineInputProblem::TooLarge);
        QCOMPARE(CheckQuantity(999999999999.0), LineInputProblem::None);
        QCOMPARE(CheckDiscount(-1), LineInputProblem::NegativeDiscount);
        QCOMPARE(CheckDiscount(100.01), LineInputProblem::DiscountOver100);
        QVERIFY(!LineInputMessage(LineInputProblem::TooLarge).isEmpty());
    }

    // RA/5 in kToday's year makes the next number 6. Moving the issue date into the previous year
    // frees number 5, because the year is part of the number under yearRules.
    void takenNumber() {
        StoredBill bill;
        bill.issued = kToday;
        bill.nr = 5;
        addStoredBill(bill);
        BillDraft draft;
        draft.open(db(), -1, QStringLiteral("RA"), QString(), kToday, yearRules());
        QCOMPARE(draft.number, 6);
        draft.number = 5;
        QVERIFY(draft.numberTaken(db(), yearRules()));
        draft.setIssueDate(QDate(2023, 12, 31));
        QVERIFY(!draft.numberTaken(db(), yearRules()));
    }

private:
    std::unique_ptr<LocalTestDatabase> data_;
    std::unique_ptr<FixedClock> clock_;
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TstBillDraft)
#include "tst_bill_draft.moc"
