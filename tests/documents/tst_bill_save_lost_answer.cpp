// A save whose connection breaks around its commit: the document is stored once,
// with its client, whatever moment the line was cut at.
#include "company/company_settings.h"
#include "core/clock.h"
#include "corrections/correction.h"
#include "corrections/correction_store.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/schema.h"
#include "documents/bill_draft.h"
#include "documents/bill_save.h"
#include "documents/company_numbering.h"
#include "fiscal/fiscal_settings.h"
#include "support/cutting_proxy.h"
#include "support/document_settings.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "support/typed_bill.h"

#include <QSqlQuery>
#include <QTest>

using namespace kw;
using namespace kw::test;

namespace {
const QDate kToday(2024, 5, 20);
const QString kBuyer = QStringLiteral("Hurtownia Żółw");

BillDraft readyDraft() {
    return TypedBill(kToday,
                     {kBuyer, QStringLiteral("ul. Krótka 2"), QStringLiteral("00-950"),
                      QStringLiteral("Warszawa")},
                     {QStringLiteral("Śruba"), QStringLiteral("Nakrętka")}, 1.5);
}

qint64 count(const QString& sql, const QVariantList& params = {}) {
    return db().scalar(sql, params).toLongLong();
}

// The one stored bill of the buyer: its id, client link and number of lines.
struct StoredBill {
    qint64 documents = 0;
    qint64 id = -1;
    qint64 clientId = -1;
    qint64 lines = 0;
};

StoredBill storedBill() {
    StoredBill bill;
    bill.documents =
        count(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE klient_nazwa=?"), {kBuyer});
    QSqlQuery row = db().OpenQuery(
        QStringLiteral("SELECT ID, ID_klienta FROM rachunki WHERE klient_nazwa=?"), {kBuyer});
    if (row.next()) {
        bill.id = row.value(0).toLongLong();
        bill.clientId = row.value(1).toLongLong();
    }
    bill.lines = count(QStringLiteral("SELECT COUNT(*) FROM rachunki_pozycje WHERE ID_rachunki=?"),
                       {bill.id});
    return bill;
}

qint64 clientId() {
    return db()
        .scalar(QStringLiteral("SELECT ID FROM klienci WHERE nazwa=?"), {kBuyer})
        .toLongLong();
}

// The stored bill is the draft's, with its lines and its client, and there is one of each.
void checkStoredOnce(const BillDraft& draft) {
    const StoredBill bill = storedBill();
    QCOMPARE(bill.documents, 1);
    QCOMPARE(bill.lines, 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM klienci WHERE nazwa=?"), {kBuyer}), 1);
    QCOMPARE(bill.clientId, clientId());
    QCOMPARE(draft.documentId, bill.id);
    QCOMPARE(draft.clientId, bill.clientId);
    QVERIFY(draft.pendingSaveKey.isEmpty());
}
} // namespace

class TstBillSaveLostAnswer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { setClock(&clock_); }
    void cleanup() {
        setClock(nullptr);
        db().Disconnect();
        proxy_.reset();
        pg_.reset();
        dir_.reset();
    }

    // The save key is a column of its own with a unique index on both back-ends; older
    // rows have none and many of them may lack one.
    void saveKeyIsStoredAndUnique_data() {
        QTest::addColumn<bool>("server");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }
    void saveKeyIsStoredAndUnique() {
        QFETCH(bool, server);
        if (server) {
            KW_REQUIRE_PG();
            openServer(false);
        } else {
            openSqlite();
        }
        BillDraft draft = readyDraft();
        const qint64 id =
            SaveBill(test::DocumentSettings().on(db()), draft, BillSaveTarget::Document);
        const QString key =
            db().scalar(QStringLiteral("SELECT klucz_zapisu FROM rachunki WHERE ID=?"), {id})
                .toString();
        QCOMPARE(key.size(), 36);
        QVERIFY(db().ExecuteSql(QStringLiteral("INSERT INTO rachunki (Rej, Nr) VALUES ('X', 1)")));
        QVERIFY(db().ExecuteSql(QStringLiteral("INSERT INTO rachunki (Rej, Nr) VALUES ('X', 2)")));
        QVERIFY(!db().ExecuteSql(
            QStringLiteral("INSERT INTO rachunki (Rej, Nr, klucz_zapisu) VALUES ('X', 3, ?)"),
            {key}));
        // Saved again, an edited document takes the key of its latest save.
        SaveBill(test::DocumentSettings().on(db()), draft, BillSaveTarget::Document);
        QVERIFY(db().scalar(QStringLiteral("SELECT klucz_zapisu FROM rachunki WHERE ID=?"), {id})
                    .toString() != key);
    }

    // The line is cut right after a statement of the save was passed on to the server:
    // after COMMIT the server has stored the bill and its answer is lost; before it the
    // server drops the transaction. Either way the save ends with the bill stored once.
    void cutLineStoresTheBillOnce_data() {
        QTest::addColumn<QByteArray>("statement");
        // With its closing NUL: "READ COMMITTED" of the BEGIN must not match.
        QTest::newRow("after COMMIT") << QByteArray("COMMIT", 7);
        QTest::newRow("after the header") << QByteArray("INSERT INTO rachunki (");
        QTest::newRow("after the lines") << QByteArray("INSERT INTO rachunki_pozycje");
    }
    void cutLineStoresTheBillOnce() {
        QFETCH(QByteArray, statement);
        KW_REQUIRE_PG();
        openServer(true);
        BillDraft draft = readyDraft();
        proxy_->cutAfter(statement);
        const qint64 id =
            SaveBill(test::DocumentSettings().on(db()), draft, BillSaveTarget::Document);
        QVERIFY(proxy_->cut());
        QCOMPARE(id, draft.documentId);
        checkStoredOnce(draft);
    }

    // The answer to COMMIT is lost and the server stays away: the user is told that it
    // is not known whether the bill was stored. Once the server is back, "Zapisz" finds
    // the stored bill by its key and does not store it again.
    void answerLostWhileServerIsAwayIsSettledByTheNextSave() {
        KW_REQUIRE_PG();
        openServer(true);
        ScriptedPrompter prompter;
        BillDraft draft = readyDraft();
        proxy_->cutAfter(QByteArray("COMMIT", 7), true);
        QVERIFY(!SubmitBill(test::DocumentSettings().on(db()), draft, {}));
        QVERIFY(proxy_->cut());
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QCOMPARE(prompter.last().text,
                 DescribeDbFailure(DbError(QString(), QString(), DbFailureKind::ConnectionLost),
                                   DbTask::SaveUnknown, true)
                     .text);
        QVERIFY(draft.isNew());
        QVERIFY(!draft.pendingSaveKey.isEmpty());

        // Still away: still not known, nothing stored twice.
        prompter.clear();
        QVERIFY(!SubmitBill(test::DocumentSettings().on(db()), draft, {}));
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY(prompter.last().text.contains(QStringLiteral("nie wiadomo")));

        proxy_->setDown(false);
        // The user adds a remark meanwhile: the stored bill takes it.
        draft.remarks = QStringLiteral("dopisane po awarii");
        prompter.clear();
        QVERIFY(SubmitBill(test::DocumentSettings().on(db()), draft, {}));
        checkStoredOnce(draft);
        QCOMPARE(
            db().scalar(QStringLiteral("SELECT uwagi FROM rachunki WHERE ID=?"), {draft.documentId})
                .toString(),
            QStringLiteral("dopisane po awarii"));
    }

    // A new correction whose COMMIT answer is lost is stored once: the bill's one
    // correction is found after the old session is over, and the document names it.
    void cutLineStoresTheCorrectionOnce() {
        KW_REQUIRE_PG();
        openServer(true);
        BillDraft bill = readyDraft();
        const qint64 billId =
            SaveBill(test::DocumentSettings().on(db()), bill, BillSaveTarget::Document);
        CorrectionDocument doc;
        doc.correctedBillId = billId;
        LoadCorrection(db(), CompanySettings(), doc, kToday);
        doc.registerSymbol = QStringLiteral("RK");
        doc.number = ProposeCorrectionNumber(db(), doc.registerSymbol, doc.issueDate,
                                             CompanyNumberingRules(CompanySettings()))
                         .number;
        ScriptedPrompter prompter;
        proxy_->cutAfter(QByteArray("COMMIT", 7));
        QVERIFY(SaveCorrection(db(), doc, DocumentTables::Stored, CompanySettings(),
                               CompanyNumberingRules(CompanySettings()), clock_.now()));
        QVERIFY(proxy_->cut());
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE korekta_IDRachunku=?"),
                       {billId}),
                 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ID FROM rachunki WHERE korekta_IDRachunku=?"),
                             {billId})
                     .toLongLong(),
                 doc.id);
        QVERIFY(!doc.isNew());
    }

private:
    void openSqlite() {
        dir_ = std::make_unique<TempDataDir>();
        openSqliteWithSchema(db(), dir_->file(QStringLiteral("baza.sqlite")));
    }
    // The test server's database with the schema, reached directly or through the proxy.
    void openServer(bool throughProxy) {
        dir_ = std::make_unique<TempDataDir>();
        pg_ = std::make_unique<PgTestDatabase>();
        openPgWithSchema(db(), *pg_);
        if (!throughProxy)
            return;
        ConnectionSettings settings = pg_->settings();
        proxy_ = std::make_unique<CuttingProxy>(settings.server.host, settings.server.port);
        settings.server.host = QStringLiteral("127.0.0.1");
        settings.server.port = proxy_->port();
        if (!db().Connect(settings, false))
            throw std::runtime_error("no connection through the proxy");
    }

    FixedClock clock_{QDateTime(kToday, QTime(10, 0))};
    std::unique_ptr<TempDataDir> dir_;
    std::unique_ptr<PgTestDatabase> pg_;
    std::unique_ptr<CuttingProxy> proxy_;
};

QTEST_MAIN(TstBillSaveLostAnswer)
#include "tst_bill_save_lost_answer.moc"
