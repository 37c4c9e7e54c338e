// The server goes away at each moment the program touches it: the user is told once in
// Polish, the register's watcher goes on, nothing typed is lost and the program comes
// back by itself once the server does, without a restart.
#include "catalogues/tfklienci.h"
#include "company/company_settings.h"
#include "core/clock.h"
#include "db/connection_watch.h"
#include "db/failure_message.h"
#include "documents/bill_draft.h"
#include "documents/bill_save.h"
#include "documents/company_numbering.h"
#include "documents/tfwplata.h"
#include "fiscal/fiscal_settings.h"
#include "register/register_model.h"
#include "register/tfrachunek.h"
#include "register_fixture.h"
#include "support/cutting_proxy.h"
#include "support/document_settings.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "support/typed_bill.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

using namespace kw;
using namespace kw::test;

namespace {
enum class Moment {
    Poll,           // the register's polling timer
    RegisterReload, // the register loaded again (period, filter or sort changed)
    ClientRegister, // the client register opened
    BillSave,       // "Zapisz" in the bill editor
    PaymentSave,    // "Zapisz" in the payment window
};

const QDate kToday(2024, 6, 14);
const QString kBuyer = QStringLiteral("Zakład Stolarski Dąb");

QString readFailure() {
    return DescribeDbFailure(DbError(QString(), QString(), DbFailureKind::ConnectionLost),
                             DbTask::Read, true)
        .text;
}
QString saveFailure(DbTask task) {
    return DescribeDbFailure(DbError(QString(), QString(), DbFailureKind::ConnectionLost), task,
                             true)
        .text;
}
} // namespace

class TstLostConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { setClock(&clock_); }
    void cleanup() {
        setClock(nullptr);
        db().Disconnect();
    }

    void serverAwayAtEachMoment_data() {
        QTest::addColumn<int>("moment");
        QTest::newRow("register poll") << int(Moment::Poll);
        QTest::newRow("register reload") << int(Moment::RegisterReload);
        QTest::newRow("client register") << int(Moment::ClientRegister);
        QTest::newRow("bill save") << int(Moment::BillSave);
        QTest::newRow("payment save") << int(Moment::PaymentSave);
    }
    void serverAwayAtEachMoment() {
        QFETCH(int, moment);
        KW_REQUIRE_PG();
        TempDataDir dir;
        ScriptedPrompter prompter;
        PgTestDatabase pg;
        openPgWithSchema(db(), pg);
        CuttingProxy proxy(pg.settings().server.host, pg.settings().server.port);
        ConnectionSettings viaProxy = pg.settings();
        viaProxy.server.host = QStringLiteral("127.0.0.1");
        viaProxy.server.port = proxy.port();
        QVERIFY(db().Connect(viaProxy, false));
        Database other(QStringLiteral("other_workstation"));
        QVERIFY(other.Connect(pg.settings(), false));
        const qint64 firstId = insertDocument(db(), {.issued = kToday, .client = "Pierwszy"});

        auto window = std::make_unique<TFrachunek>();
        window->show();
        window->afterDatabaseOpened();
        QCOMPARE(window->registerModel()->rowCount(), 1);
        TFklienci clients;
        BillDraft draft = TypedBill(kToday,
                                    {kBuyer, QStringLiteral("ul. Leśna 5"),
                                     QStringLiteral("15-001"), QStringLiteral("Białystok")},
                                    {QStringLiteral("Stół dębowy")}, 1200);
        TFwplata payment;
        payment.setPaymentDocumentId(firstId);
        payment.show();
        auto* paid = payment.findChild<QLineEdit*>(QStringLiteral("Ewplata"));
        QVERIFY(paid);

        // The server goes away: every line is dropped and no new one is let in.
        proxy.setDown(true);
        prompter.clear();
        const auto act = [&]() -> bool {
            switch (Moment(moment)) {
            case Moment::Poll:
                window->pollRefreshMark();
                return true;
            case Moment::RegisterReload:
                window->LoadRegister();
                return true;
            case Moment::ClientRegister:
                clients.show();
                return true;
            case Moment::BillSave:
                return SubmitBill(test::DocumentSettings().on(db()), draft, {});
            case Moment::PaymentSave:
                paid->setText(QStringLiteral("250,00"));
                payment.save();
                return payment.result() == QDialog::Accepted;
            }
            return false;
        };
        const bool saves =
            Moment(moment) == Moment::BillSave || Moment(moment) == Moment::PaymentSave;
        const bool stored = act();
        if (saves)
            QVERIFY(!stored);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        switch (Moment(moment)) {
        case Moment::Poll:
            QCOMPARE(prompter.last().text, ConnectionWatch::lostMessage());
            break;
        case Moment::RegisterReload:
        case Moment::ClientRegister:
            QCOMPARE(prompter.last().text, readFailure());
            break;
        case Moment::BillSave:
            QCOMPARE(prompter.last().text, saveFailure(DbTask::SaveDocument));
            break;
        case Moment::PaymentSave:
            QCOMPARE(prompter.last().text, saveFailure(DbTask::SaveData));
            break;
        }
        if (Moment(moment) != Moment::Poll)
            QVERIFY(!prompter.last().details.isEmpty());
        // The list keeps what it showed, the watcher goes on, nothing typed is lost.
        QCOMPARE(window->registerModel()->rowCount(), 1);
        QVERIFY(window->refreshTimer()->isActive());
        QVERIFY(draft.isNew());
        QCOMPARE(draft.buyer.name, kBuyer);
        if (Moment(moment) == Moment::PaymentSave)
            QCOMPARE(paid->text(), QStringLiteral("250,00"));
        // Further polls while the server is away tell nothing more: one message in all.
        window->pollRefreshMark();
        window->pollRefreshMark();
        QCOMPARE(prompter.shown.size(), 1);
        QVERIFY(window->refreshTimer()->isActive());

        // The server is back, and another workstation stored a document meanwhile: the
        // next poll opens the connection again and shows it, without a word.
        proxy.setDown(false);
        insertDocument(other, {.nr = 2, .issued = kToday, .client = "Drugi"});
        other.TouchRefreshMark(QStringLiteral("rachunki"));
        prompter.clear();
        window->pollRefreshMark();
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(window->registerModel()->rowCount(), 2);
        QVERIFY(window->refreshTimer()->isActive());
        QVERIFY(db().ping());

        // The same action now succeeds with what was typed before.
        if (Moment(moment) == Moment::ClientRegister)
            clients.hide();
        const bool done = act();
        if (saves)
            QVERIFY(done);
        const auto failures = [&] {
            int count = 0;
            for (const Shown& shown : prompter.shown)
                count += shown.caption == QLatin1String("UWAGA") ? 1 : 0;
            return count;
        };
        QCOMPARE(failures(), 0);
        if (Moment(moment) == Moment::BillSave) {
            QCOMPARE(other
                         .scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE "
                                                "klient_nazwa=?"),
                                 {kBuyer})
                         .toInt(),
                     1);
            QVERIFY(!draft.isNew());
        }
        if (Moment(moment) == Moment::PaymentSave)
            QCOMPARE(
                other.scalar(QStringLiteral("SELECT wplacono FROM rachunki WHERE ID=?"), {firstId})
                    .toDouble(),
                250.0);
        window.reset();
        other.Disconnect();
    }

private:
    FixedClock clock_{QDateTime(kToday, QTime(12, 0))};
};

QTEST_MAIN(TstLostConnection)
#include "tst_lost_connection.moc"
