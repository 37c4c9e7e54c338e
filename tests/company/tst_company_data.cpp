#include "company/company_data.h"
#include "company/company_logo.h"
#include "company/company_settings.h"
#include "core/app_context.h"
#include "db/database.h"
#include "support/local_test_database.h"

#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTest>

using namespace kw;

namespace {

CompanyData complete() {
    CompanyData d;
    d.name = QStringLiteral("  Zakład \"Ćma\"\r\nsp. j.  ");
    d.nipPrefix = QStringLiteral("PL");
    d.nip = QStringLiteral("526-104-08-28");
    d.address = QStringLiteral(" ul. Długa 1 ");
    d.postcode = QStringLiteral("90-001");
    d.city = QStringLiteral("Łódź");
    d.placeOfIssue = QStringLiteral("Łódź");
    d.email = QStringLiteral("biuro@cma.pl");
    return d;
}

struct Account {
    qint64 id;
    QString name;
    QString number;
    bool isDefault;
    bool operator==(const Account&) const = default;
};

} // namespace

Q_DECLARE_METATYPE(Account)

namespace {

QList<Account> bankAccounts() {
    QSqlQuery q = db().OpenQuery(QStringLiteral(
        "SELECT ID, nazwa, nrkonta, domyslny FROM slowniki WHERE typ='KonBan' ORDER BY ID"));
    QList<Account> accounts;
    while (q.next())
        accounts.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toInt() != 0});
    return accounts;
}

qint64 addAccount(const QString& name, const QString& number, bool isDefault) {
    return db().insert(QStringLiteral("INSERT INTO slowniki (typ, nazwa, nrkonta, domyslny) "
                                      "VALUES ('KonBan', ?, ?, ?)"),
                       {name, number, isDefault ? -1 : 0});
}

// Saves the company with the given bank fields, as the window does after loading.
void saveWithBank(const QString& name, const QString& number) {
    CompanyDataLogic logic(db(), companySettings());
    logic.load();
    logic.data() = complete();
    logic.data().bankName = name;
    logic.data().bankNumber = number;
    logic.save();
}

QString picture(const QString& folder, const QString& name, QSize size,
                const char* format = "JPG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    const QString path = folder + name;
    if (!image.save(path, format))
        qFatal("could not write a test picture");
    return path;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TstCompanyData : public QObject {
    Q_OBJECT
    std::unique_ptr<test::LocalTestDatabase> data_;

private Q_SLOTS:
    void init() {
        data_ = std::make_unique<test::LocalTestDatabase>();
        companySettings() = CompanySettings();
    }
    void cleanup() { data_.reset(); }

    void checksRunInOrder_data() {
        QTest::addColumn<QStringList>("emptied");
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("all") << QStringList{"name", "nip", "address", "postcode", "city"} << 4
                             << "Podaj nazwę firmy";
        QTest::newRow("blank name") << QStringList{"name"} << 4 << "Podaj nazwę firmy";
        QTest::newRow("nip before address")
            << QStringList{"nip", "address", "city"} << 9 << "Podaj NIP";
        QTest::newRow("address") << QStringList{"address", "postcode"} << 5 << "Podaj adres";
        QTest::newRow("postcode") << QStringList{"postcode", "city"} << 6 << "Podaj kod pocztowy";
        QTest::newRow("city") << QStringList{"city"} << 7 << "Podaj miasto";
        QTest::newRow("complete") << QStringList{} << 0 << "";
    }
    void checksRunInOrder() {
        QFETCH(QStringList, emptied);
        QFETCH(int, message);
        CompanyData d = complete();
        const QHash<QString, QString*> fields{{"name", &d.name},
                                              {"nip", &d.nip},
                                              {"address", &d.address},
                                              {"postcode", &d.postcode},
                                              {"city", &d.city}};
        for (const QString& field : emptied)
            *fields.value(field) = QStringLiteral(" \r\n ");
        // 0 stands for no message: every check passes
        QCOMPARE(static_cast<int>(CompanyMissingFieldMessage(d).value_or(InfoMessage{})), message);
        QTEST(CompanyMissingFieldText(d), "text");
    }

    void firstSaveCreatesTheRowWithTheNumberingDefaults() {
        QVERIFY(!CompanyRowExists(db()));
        companySettings().numberTemplate = QStringLiteral("[nr]/[rok]");
        companySettings().numberingPeriod = QStringLiteral("M");
        CompanyDataLogic logic(db(), companySettings());
        logic.load();
        QCOMPARE(logic.data(), CompanyData());
        QCOMPARE(logic.bankAccountId(), qint64(-1));
        logic.data() = complete();
        QVERIFY(logic.save());
        QVERIFY(CompanyRowExists(db()));

        QSqlQuery row = db().OpenQuery(QStringLiteral(
            "SELECT nazwa, adres, \"nip-prefix\", Def_UkladRej, Def_UkladMcRok FROM firmy"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("Zakład \"Ćma\"\r\nsp. j."));
        QCOMPARE(row.value(1).toString(), QStringLiteral("ul. Długa 1"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("PL"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("[nr]/[rok]"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("M"));
        QVERIFY(!row.next());

        // A later save edits the one row and leaves the numbering alone.
        companySettings().numberTemplate = kDefaultNumberTemplate;
        CompanyDataLogic again(db(), companySettings());
        again.load();
        QCOMPARE(again.data().city, QStringLiteral("Łódź"));
        again.data().city = QStringLiteral("Kraków");
        QVERIFY(!again.save());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM firmy")).toInt(), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT miasto FROM firmy")).toString(),
                 QStringLiteral("Kraków"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Def_UkladRej FROM firmy")).toString(),
                 QStringLiteral("[nr]/[rok]"));
    }

    // Nothing is cut: a text longer than its field takes is refused with the field's
    // name, and nothing is written; each field takes what a bill's copy of it holds.
    void overlongTextsAreRefused_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("limit");
        QTest::newRow("prefix") << QStringLiteral("Prefix") << 3;
        QTest::newRow("postcode") << QStringLiteral("Kod pocz.") << 6;
        QTest::newRow("REGON (bill holds 10)") << QStringLiteral("Regon") << 10;
        QTest::newRow("city (bill holds 100)") << QStringLiteral("Miasto") << 100;
        QTest::newRow("place of issue")
            << QStringLiteral("Miejscowość wystawienia rachunku") << 100;
        QTest::newRow("name") << QStringLiteral("Nazwa") << 255;
    }
    void overlongTextsAreRefused() {
        QFETCH(QString, caption);
        QFETCH(int, limit);
        const std::pair<QString, QString CompanyData::*> fields[] = {
            {QStringLiteral("Prefix"), &CompanyData::nipPrefix},
            {QStringLiteral("Kod pocz."), &CompanyData::postcode},
            {QStringLiteral("Regon"), &CompanyData::regon},
            {QStringLiteral("Miasto"), &CompanyData::city},
            {QStringLiteral("Miejscowość wystawienia rachunku"), &CompanyData::placeOfIssue},
            {QStringLiteral("Nazwa"), &CompanyData::name}};
        QString CompanyData::*field = nullptr;
        for (const auto& [name, member] : fields)
            if (name == caption)
                field = member;
        QVERIFY(field);
        CompanyDataLogic logic(db(), companySettings());
        logic.data() = complete();
        // An emoji counts as one character: a text of exactly the limit is stored whole.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        logic.data().*field = QString(limit - 1, QLatin1Char('7')) + emoji;
        logic.save();
        QCOMPARE(logic.data().*field, QString(limit - 1, QLatin1Char('7')) + emoji);

        logic.data().*field = QString(limit + 1, QLatin1Char('8'));
        try {
            logic.save();
            QFAIL("an overlong text was stored");
        } catch (const DbError& refused) {
            QVERIFY2(
                refused.text().contains(QStringLiteral("\"%1\" (Dane twojej firmy)").arg(caption)),
                qPrintable(refused.text()));
            QVERIFY(refused.text().contains(QStringLiteral("najwyżej %1 zna").arg(limit)));
        }
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM firmy")).toInt(), 1);
        CompanyDataLogic stored(db(), companySettings());
        stored.load();
        QCOMPARE(stored.data().*field, QString(limit - 1, QLatin1Char('7')) + emoji);
    }

    void theShownDefaultAccountIsRenamed() {
        const qint64 other = addAccount(QStringLiteral("Stary"), QStringLiteral("11"), false);
        const qint64 id = addAccount(QStringLiteral("PKO"), QStringLiteral("12 3456"), true);
        CompanyDataLogic logic(db(), companySettings());
        logic.load();
        QCOMPARE(logic.bankAccountId(), id);
        QCOMPARE(logic.data().bankName, QStringLiteral("PKO"));
        QCOMPARE(logic.data().bankNumber, QStringLiteral("12 3456"));
        logic.data() = complete();
        logic.data().bankName = QStringLiteral(" mBank ");
        logic.data().bankNumber = QStringLiteral("99 0000");
        logic.save();
        const QList<Account> expected{{other, "Stary", "11", false},
                                      {id, "mBank", "99 0000", true}};
        QCOMPARE(bankAccounts(), expected);
    }

    void withoutADefaultAccount_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QList<Account>>("expected");
        // Row 1 is "Stary"/"11" (not default) and row 2 "Inny"/"22" (not default).
        QTest::newRow("a new account becomes the default")
            << "Nowy"
            << "33"
            << QList<Account>{
                   {1, "Stary", "11", false}, {2, "Inny", "22", false}, {3, "Nowy", "33", true}};
        QTest::newRow("an existing account becomes the default")
            << "Inny"
            << "22" << QList<Account>{{1, "Stary", "11", false}, {2, "Inny", "22", true}};
        QTest::newRow("empty fields add nothing")
            << ""
            << "" << QList<Account>{{1, "Stary", "11", false}, {2, "Inny", "22", false}};
        QTest::newRow("one character is too short")
            << "N"
            << "33" << QList<Account>{{1, "Stary", "11", false}, {2, "Inny", "22", false}};
    }
    void withoutADefaultAccount() {
        QFETCH(QString, name);
        QFETCH(QString, number);
        QFETCH(QList<Account>, expected);
        db().ExecuteSql(QStringLiteral("DELETE FROM slowniki WHERE typ='KonBan'"));
        const qint64 first = addAccount(QStringLiteral("Stary"), QStringLiteral("11"), false);
        addAccount(QStringLiteral("Inny"), QStringLiteral("22"), false);
        saveWithBank(name, number);
        // Ids relative to the first row of this run.
        QList<Account> actual = bankAccounts();
        for (Account& account : actual)
            account.id -= first - 1;
        QCOMPARE(actual, expected);
    }

    void aDictionaryEntryOfAnotherKindIsNotTakenForTheAccount() {
        db().insert(QStringLiteral("INSERT INTO slowniki (typ, nazwa, nrkonta, domyslny) "
                                   "VALUES ('JedMia', 'Nowy', '33', 0)"));
        saveWithBank(QStringLiteral("Nowy"), QStringLiteral("33"));
        QCOMPARE(bankAccounts().size(), 1);
        QVERIFY(bankAccounts().first().isDefault);
    }

    void theServerStoresTheCompanyAndItsAccount() {
        KW_REQUIRE_PG();
        db().Disconnect();
        test::PgTestDatabase pg;
        test::openPgWithSchema(db(), pg);
        const qint64 old = addAccount(QStringLiteral("Stary"), QStringLiteral("11"), true);
        CompanyDataLogic logic(db(), companySettings());
        logic.load();
        QCOMPARE(logic.bankAccountId(), old);
        logic.data() = complete();
        // Refused whole on the server too, before anything is written.
        logic.data().nipPrefix = QStringLiteral("PLXX");
        QVERIFY_THROWS_EXCEPTION(DbError, logic.save());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM firmy")).toInt(), 0);
        logic.data().nipPrefix = QStringLiteral("PLX");
        QVERIFY(logic.save());
        CompanyDataLogic again(db(), companySettings());
        again.load();
        QCOMPARE(again.data().nipPrefix, QStringLiteral("PLX"));
        QCOMPARE(again.data().name, QStringLiteral("Zakład \"Ćma\"\r\nsp. j."));
        again.data().bankName.clear();
        again.data().bankNumber.clear();
        QVERIFY(!again.save());
        const QList<Account> expected{{old, "", "", true}};
        QCOMPARE(bankAccounts(), expected);
        db().Disconnect();
    }

    void logoSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("result");
        QTest::newRow("340 x 130") << QSize(340, 130) << int(LogoResult::Installed);
        QTest::newRow("small") << QSize(20, 10) << int(LogoResult::Installed);
        QTest::newRow("341 x 130") << QSize(341, 130) << int(LogoResult::TooLarge);
        QTest::newRow("340 x 131") << QSize(340, 131) << int(LogoResult::TooLarge);
        QTest::newRow("10001 px wide") << QSize(10001, 2) << int(LogoResult::HugeFile);
    }
    void logoSizes() {
        QFETCH(QSize, size);
        QFETCH(int, result);
        const QString old = picture(data_->file(QString()), QStringLiteral("logo.jpg"), {30, 30});
        const QByteArray oldBytes = fileBytes(old);
        QTemporaryDir source;
        const QString chosen = picture(source.path() + QLatin1Char('/'), "chosen.jpg", size);
        QCOMPARE(int(InstallLogo(app().dataDir(), chosen)), result);
        QCOMPARE(fileBytes(LogoPath(app().dataDir())),
                 result == int(LogoResult::Installed) ? fileBytes(chosen) : oldBytes);
    }

    void badLogoFilesLeaveTheOldOne_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("result");
        QTest::newRow("text") << QByteArray("to nie jest obraz") << qint64(0)
                              << int(LogoResult::NotAPicture);
        QTest::newRow("broken jpeg") << QByteArray("\xFF\xD8\xFF\xE0garbage", 12) << qint64(0)
                                     << int(LogoResult::NotAPicture);
        QTest::newRow("over 10 MB")
            << QByteArray() << kLogoMaxFileBytes + 1 << int(LogoResult::HugeFile);
    }
    void badLogoFilesLeaveTheOldOne() {
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(int, result);
        const QByteArray oldBytes =
            fileBytes(picture(data_->file(QString()), QStringLiteral("logo.jpg"), {30, 30}));
        QTemporaryDir source;
        QFile chosen(source.filePath(QStringLiteral("chosen.jpg")));
        QVERIFY(chosen.open(QIODevice::WriteOnly));
        chosen.write(content);
        if (size > 0)
            QVERIFY(chosen.resize(size));
        chosen.close();
        QCOMPARE(int(InstallLogo(app().dataDir(), chosen.fileName())), result);
        QCOMPARE(fileBytes(LogoPath(app().dataDir())), oldBytes);
        QVERIFY(!LogoProblemText(LogoResult(result)).isEmpty());
        QCOMPARE(int(InstallLogo(app().dataDir(), source.filePath(QStringLiteral("nie-ma.jpg")))),
                 int(LogoResult::NotAPicture));
    }

    void removingTheLogoDeletesTheFile() {
        picture(data_->file(QString()), QStringLiteral("logo.jpg"), {30, 30});
        QVERIFY(LogoExists(app().dataDir()));
        QVERIFY(RemoveLogo(app().dataDir()));
        QVERIFY(!LogoExists(app().dataDir()));
        QVERIFY(RemoveLogo(app().dataDir()));
    }
};

QTEST_MAIN(TstCompanyData)
#include "tst_company_data.moc"
