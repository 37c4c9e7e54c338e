// The register's and the client search's fast paths against straightforward reference
// computations on a generated database of a few thousand rows: the register's rows,
// their order and totals against the database sorting and summing the same rows, what
// each row holds against a plain reading of its document (and on the server against
// the same documents on the database file), and
// each key of a search (narrowing the previous result) against a plain scan of every
// row with a case-insensitive regular expression.
#include "catalogues/catalogue_search.h"
#include "catalogues/clients_register.h"
#include "core/values.h"
#include "db/database.h"
#include "documents/company_numbering.h"
#include "documents/numbering.h"
#include "register/document_register.h"
#include "register/register_model.h"
#include "support/test_env.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace kw;
using namespace kw::test;

namespace {

// Every generated issue date falls within 2024, so rowsHoldTheirDocuments expects a year query
// over all registers to return exactly this many rows.
constexpr int kDocuments = 3000;
// searchMatchesScan checks that the client register loads exactly this many rows.
constexpr int kClients = 2000;

// Names that differ only in letter case or Polish letters, with ties and blanks.
const QStringList kNames = {QStringLiteral("Łukasz Żak"),
                            QStringLiteral("łukasz żak"),
                            QStringLiteral("Lukasz Zak"),
                            QStringLiteral("ŻABKA sp. z o.o."),
                            QStringLiteral("Ćma i Syn"),
                            QStringLiteral("cma i syn"),
                            QStringLiteral("Źdźbło"),
                            QStringLiteral("zdzblo"),
                            QStringLiteral("Anna Ąbacka"),
                            QStringLiteral("anna abacka"),
                            QStringLiteral("Ośrodek Śnieżka"),
                            QStringLiteral("OŚRODEK ŚNIEŻKA"),
                            QStringLiteral(""),
                            QStringLiteral("Éclair")};
// Case twins such as "RA"/"ra" and "ŁÓD"/"łód" test case-insensitive filtering; "r" is a code that
// begins the others without equalling them.
const QStringList kRegisters = {QStringLiteral("RA"),  QStringLiteral("ra"),  QStringLiteral("PRO"),
                                QStringLiteral("ŁÓD"), QStringLiteral("łód"), QStringLiteral("PAR"),
                                QStringLiteral("r")};
// Number layouts: letter case, the company's template (empty), and a register code that
// completes a placeholder the layout breaks around it.
const QStringList kLayouts = {QStringLiteral("[rej]/[nr]/[rok]"),
                              QStringLiteral("[NR]/[Mc]/[ROK] [rej]"), QString(),
                              QStringLiteral("[n[rej]]/[[rej]mc]")};
// Payment methods that differ in case or begin with a Polish letter, so sorting by
// ColPaymentMethod meets ties and Polish order.
const QStringList kMethods = {QStringLiteral("Przelew"), QStringLiteral("gotówka"),
                              QStringLiteral("Gotówka"), QStringLiteral("Ł karta")};

// One value in ten, on average, is replaced by a null QVariant of the given type, so that column
// stores NULL.
QVariant maybeNull(QRandomGenerator& random, const QVariant& value, QMetaType type) {
    return random.bounded(10) == 0 ? QVariant(type) : value;
}

void generateDocuments(Database& db) {
    // A fixed seed yields the same documents on every call, which serverLoadMatchesFile relies on
    // when it fills the server with a second call.
    QRandomGenerator random(18);
    // One transaction around all 3000 inserts, committed at the end.
    Database::Transaction transaction(db);
    QSqlQuery insert(db.connection());
    // Prepared once and re-bound per row; the placeholders follow the column list, and values[]
    // below keeps the same order.
    QVERIFY(insert.prepare(QStringLiteral(
        "INSERT INTO rachunki (Rej_uklad, Rej, Nr, Rok, mc, klient_nazwa, klient_nip, wartosc, "
        "wplacono, data_wystawienia, data_platnosci, SpoPla_nazwa, dni, TypDok, kolor) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")));
    for (int i = 0; i < kDocuments; ++i) {
        // 2024 is a leap year, so adding 0 to 365 days spans 1 January to 31 December 2024.
        const QDate issued = QDate(2024, 1, 1).addDays(random.bounded(366));
        const QString rej = kRegisters[random.bounded(kRegisters.size())];
        // Numbers repeat across registers and months; some documents have none.
        const QVariant nr =
            random.bounded(20) == 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(i + 1);
        // Amounts of whole grosze, some negative (corrections), some missing.
        const double value = (random.bounded(400000) - 20000) / 100.0;
        // A third of the documents are paid in full; the rest have 0.00 to 49.99 paid, which can
        // exceed a small or negative value.
        const double paid = random.bounded(3) == 0 ? value : random.bounded(5000) / 100.0;
        // A braced list is evaluated left to right, so the random draws happen in a fixed order
        // for the seed. NIPs 5260000000 to 5260000049 give many ties, and TypDok and kolor are
        // constant.
        const QVariant values[] = {
            kLayouts[random.bounded(kLayouts.size())],
            rej,
            nr,
            issued.toString(QStringLiteral("yyyy")),
            issued.toString(QStringLiteral("MM")),
            kNames[random.bounded(kNames.size())],
            QString::number(5260000000LL + random.bounded(50)),
            maybeNull(random, value, QMetaType(QMetaType::Double)),
            maybeNull(random, paid, QMetaType(QMetaType::Double)),
            db.dialect().dateValue(issued),
            maybeNull(random, db.dialect().dateValue(issued.addDays(random.bounded(30))),
                      QMetaType(QMetaType::QString)),
            kMethods[random.bounded(kMethods.size())],
            maybeNull(random, random.bounded(60), QMetaType(QMetaType::Int)),
            QStringLiteral("RA"),
            0};
        for (int v = 0; v < int(std::size(values)); ++v)
            insert.bindValue(v, values[v]);
        // On failure, QVERIFY2 prints the driver's error and returns from this helper, leaving the
        // test marked as failed.
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    transaction.commit();
}

// A template, so both the loaded std::vector and the model's rows can be passed.
template <typename Rows> QList<qint64> idsOf(const Rows& rows) {
    QList<qint64> ids;
    for (const RegisterRow& row : rows)
        ids.append(row.id);
    return ids;
}

// The database's own order: the register's ORDER BY with the ID as the last term.
QList<qint64> referenceIds(Database& db, const RegisterQuery& query) {
    QVariantList params;
    // The appended ", ID" extends the ORDER BY that selectSql ends with, so rows tied on the sort
    // column come out by ID; the in-memory sort has to break ties the same way to match.
    const QString sql = DocumentRegister::selectSql(db, query, &params) + QStringLiteral(", ID");
    QSqlQuery rows = db.OpenQuery(sql, params);
    QList<qint64> ids;
    while (rows.next())
        ids.append(rows.value(0).toLongLong());
    return ids;
}

// The totals summed by the database over the query's rows.
RegisterTotals referenceTotals(Database& db, const RegisterQuery& query) {
    QVariantList params;
    const QString rows = DocumentRegister::selectSql(db, query, &params);
    // Unpaid counts only documents whose value is above -1, as the rounded value minus the paid
    // amount, with a missing payment taken as 0. For example, 120.00 with 50.00 paid adds 70.00, a
    // -150.00 correction adds 0, and a missing value adds 0.
    QSqlQuery sums = db.OpenQuery(
        QStringLiteral("SELECT SUM(ROUND(wartosc,2)), SUM(CASE WHEN wartosc IS NULL THEN 0 "
                       "WHEN wartosc>-1 THEN ROUND(wartosc-COALESCE(wplacono,0),2) ELSE 0 END) "
                       "FROM (") +
            rows + QStringLiteral(") AS shown"),
        params);
    RegisterTotals totals;
    if (sums.next()) {
        totals.all = sums.value(0).toDouble();
        totals.unpaid = sums.value(1).toDouble();
    }
    return totals;
}

RegisterQuery yearQuery(const QString& registerText, int column, bool descending) {
    RegisterQuery query;
    query.registerText = registerText;
    query.firstDay = QDate(2024, 1, 1);
    query.lastDay = QDate(2024, 12, 31);
    query.sortColumn = column;
    query.descending = descending;
    return query;
}

// Everything a register row holds, as texts.
QStringList fieldsOf(const RegisterRow& row) {
    // Printing with 17 significant digits tells any two distinct doubles apart, and a missing
    // value prints as "NULL" so it cannot pass as 0.
    return {QString::number(row.id),
            row.number,
            row.rej,
            row.nr,
            row.month,
            row.year,
            row.clientName,
            row.clientNip,
            row.value ? QString::number(*row.value, 'g', 17) : QStringLiteral("NULL"),
            QString::number(row.paid, 'g', 17),
            row.issueDate,
            row.paymentMethod,
            row.days,
            row.dueDate,
            row.kind,
            row.proFormaLink,
            row.receiptLink,
            QString::number(row.color)};
}

// An unreadable or missing date becomes an empty text rather than a default date.
QString dateOrEmpty(const QVariant& value) {
    const QDate date = SqlDialect::toDate(value);
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// NULL becomes an empty text, not "0".
QString wholeNumberText(const QVariant& value) {
    return value.isNull() ? QString() : QString::number(ValueToInteger(value));
}

// Each document of the database file read plainly, by ID, as fieldsOf gives it.
QHash<qint64, QStringList> referenceFields(Database& db) {
    // The column order here differs from fieldsOf (mc before Rok, dni before data_platnosci); the
    // indexes below follow this SELECT.
    QSqlQuery q = db.OpenQuery(QStringLiteral(
        "SELECT ID, Rej_uklad, Rej, Nr, mc, Rok, klient_nazwa, klient_nip, wartosc, wplacono, "
        "data_wystawienia, SpoPla_nazwa, dni, data_platnosci, TypDok, ProForma_DoRaNr, "
        "Paragon_DoRaNr, kolor FROM rachunki"));
    QHash<qint64, QStringList> documents;
    while (q.next()) {
        RegisterRow row;
        row.id = q.value(0).toLongLong();
        row.rej = ValueToText(q.value(2));
        row.nr = wholeNumberText(q.value(3));
        row.month = ValueToText(q.value(4));
        row.year = ValueToText(q.value(5));
        // The number is built from the stored layout; a document with an empty layout falls back
        // to the company's template from companySettings().
        row.number = FormatStoredDocumentNumber(companySettings(), row.rej, row.nr, row.month,
                                                ValueToText(q.value(1)), row.year);
        row.clientName = q.value(6).toString();
        row.clientNip = q.value(7).toString();
        if (!q.value(8).isNull())
            row.value = q.value(8).toDouble();
        // A missing payment reads as 0, because paid has no NULL form in a row.
        row.paid = q.value(9).toDouble();
        row.issueDate = dateOrEmpty(q.value(10));
        row.paymentMethod = q.value(11).toString();
        row.days = wholeNumberText(q.value(12));
        row.dueDate = dateOrEmpty(q.value(13));
        row.kind = ValueToText(q.value(14));
        row.proFormaLink = q.value(15).toString();
        row.receiptLink = q.value(16).toString();
        row.color = int(ValueToInteger(q.value(17)));
        documents.insert(row.id, fieldsOf(row));
    }
    return documents;
}

void compareTotals(const RegisterTotals& actual, const RegisterTotals& expected) {
    // The totals are compared as formatted money texts, so sums added up in a different order
    // still agree when they show the same amount.
    QCOMPARE(FormatMoney(actual.all), FormatMoney(expected.all));
    QCOMPARE(FormatMoney(actual.unpaid), FormatMoney(expected.unpaid));
}

// A regular expression for a search pattern ("*" any run), ignoring letter case.
QRegularExpression patternExpression(const QString& pattern) {
    // Splits on "*", escapes each piece and joins them with ".*". For example, "Ł*ka" becomes
    // Ł.*ka, anchored so the whole value must match. DotMatchesEverything lets "*" cover line
    // breaks too.
    QStringList pieces;
    for (const QString& piece : pattern.split(u'*'))
        pieces.append(QRegularExpression::escape(piece));
    return QRegularExpression(
        QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption |
            QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

// initTestCase builds one SQLite file with the documents and clients, and every test reads it;
// only serverLoadMatchesFile adds the server copy.
class TstRegisterReference : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDataDir> dir_;
    // The same documents on the PostgreSQL test server, made by the first test that
    // needs them.
    std::unique_ptr<PgTestDatabase> pg_;
    std::unique_ptr<Database> server_;

private Q_SLOTS:
    // Client names get " i" appended after a random base name, so every name is distinct. NIPs run
    // from 7000000000 upward, and postcodes are zero-padded (i = 7 gives "90-007"). The city
    // alternates between "Łódź" and "ŁÓDŹ".
    void initTestCase() {
        dir_ = std::make_unique<TempDataDir>();
        openSqliteWithSchema(db(), dir_->file(QStringLiteral("baza.sqlite")));
        generateDocuments(db());
        QRandomGenerator random(6);
        Database::Transaction transaction(db());
        for (int i = 0; i < kClients; ++i)
            QVERIFY(db().ExecuteSql(
                QStringLiteral("INSERT INTO klienci (nazwa, nip, adres, kod, miasto) "
                               "VALUES (?,?,?,?,?)"),
                {kNames[random.bounded(kNames.size())] + QStringLiteral(" %1").arg(i),
                 QString::number(7000000000LL + i), QStringLiteral("ul. Źródlana %1").arg(i % 90),
                 QStringLiteral("90-%1").arg(i % 1000, 3, 10, QLatin1Char('0')),
                 i % 2 ? QStringLiteral("Łódź") : QStringLiteral("ŁÓDŹ")}));
        transaction.commit();
    }
    // Released in reverse order of creation: the server connection before its test database, and
    // the file's connection before its directory.
    void cleanupTestCase() {
        server_.reset();
        pg_.reset();
        db().Disconnect();
        dir_.reset();
    }

    void loadMatchesDatabase_data() {
        QTest::addColumn<QString>("registerText");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        // Three register texts, every column from ColNumber to ColDueDate, in both directions;
        // this relies on those column constants forming an unbroken range.
        for (const QString& reg : {kAllRegisters, QStringLiteral("ra"), QStringLiteral("ŁÓD")})
            for (int column = ColNumber; column <= ColDueDate; ++column)
                for (bool descending : {false, true})
                    QTest::addRow("%s col %d%s", qPrintable(reg), column, descending ? " desc" : "")
                        << reg << column << descending;
    }
    // Loaded (sorted in memory, totalled while reading) as the database sorts and sums.
    void loadMatchesDatabase() {
        QFETCH(QString, registerText);
        QFETCH(int, column);
        QFETCH(bool, descending);
        const RegisterQuery query = yearQuery(registerText, column, descending);
        RegisterTotals totals;
        // Passing &totals makes load gather the totals while it reads the rows.
        const std::vector<RegisterRow> rows = DocumentRegister::load(db(), query, &totals);
        // Guards against a filter that leaves so few rows that the comparisons would prove little.
        QVERIFY(rows.size() > 100);
        QCOMPARE(idsOf(rows), referenceIds(db(), query));
        compareTotals(totals, referenceTotals(db(), query));
        // Totals recomputed from the rows alone must equal those gathered during the load.
        compareTotals(DocumentRegister::totals(rows), totals);
    }

    // Every row holds what a plain reading of its document gives.
    void rowsHoldTheirDocuments() {
        const QHash<qint64, QStringList> expected = referenceFields(db());
        const std::vector<RegisterRow> rows =
            DocumentRegister::load(db(), yearQuery(kAllRegisters, ColNumber, false));
        // Every document is issued in 2024, so a year query over kAllRegisters returns all of
        // them.
        QCOMPARE(rows.size(), size_t(kDocuments));
        for (const RegisterRow& row : rows)
            QCOMPARE(fieldsOf(row), expected.value(row.id));
    }

    // The server lists the same documents as the database file, in the same order and
    // with the same texts and totals.
    void serverLoadMatchesFile_data() {
        QTest::addColumn<QString>("registerText");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        // Only descending rows, over a subset of columns, to keep the server part short.
        for (const QString& reg : {kAllRegisters, QStringLiteral("łód")})
            for (int column : {ColNumber, ColClientName, ColUnpaid, ColIssueDate, ColDays})
                QTest::addRow("%s col %d", qPrintable(reg), column) << reg << column << true;
    }
    void serverLoadMatchesFile() {
        QFETCH(QString, registerText);
        QFETCH(int, column);
        QFETCH(bool, descending);
        KW_REQUIRE_PG();
        // Built on the first data row and reused afterwards; generateDocuments with the same seed
        // fills it with the same documents.
        if (!server_) {
            pg_ = std::make_unique<PgTestDatabase>();
            server_ = std::make_unique<Database>(QStringLiteral("reference_pg"));
            openPgWithSchema(*server_, *pg_);
            generateDocuments(*server_);
        }
        const RegisterQuery query = yearQuery(registerText, column, descending);
        RegisterTotals fileTotals, serverTotals;
        const std::vector<RegisterRow> onFile = DocumentRegister::load(db(), query, &fileTotals);
        const std::vector<RegisterRow> onServer =
            DocumentRegister::load(*server_, query, &serverTotals);
        QCOMPARE(onServer.size(), onFile.size());
        // The comparison goes index by index, so the two back-ends must agree on the order and on
        // every field, the ID included.
        for (size_t i = 0; i < onFile.size(); ++i)
            QCOMPARE(fieldsOf(onServer[i]), fieldsOf(onFile[i]));
        compareTotals(serverTotals, fileTotals);
    }

    // The model re-sorts the rows it holds, column after column, as a fresh load would.
    void resortMatchesDatabase() {
        RegisterModel model;
        RegisterTotals totals;
        model.setRows(
            DocumentRegister::load(db(), yearQuery(kAllRegisters, ColIssueDate, false), &totals),
            totals);
        const QList<qint64> loadedIds = idsOf(model.rows());
        // Each sort starts from the previous one's order. The last pass is ColIssueDate ascending,
        // the same order as the initial load, which the check after the loop relies on.
        for (int column : {ColClientName, ColValue, ColNumber, ColUnpaid, ColPaymentMethod, ColDays,
                           ColDueDate, ColClientNip, ColIssueDate}) {
            for (bool descending : {true, false}) {
                model.sortRows(column, descending);
                QCOMPARE(model.sortColumn(), column);
                QCOMPARE(idsOf(model.rows()),
                         referenceIds(db(), yearQuery(kAllRegisters, column, descending)));
                // Re-sorting only reorders the rows, so the totals stay the same.
                compareTotals(model.totals(), totals);
            }
        }
        QCOMPARE(idsOf(model.rows()), loadedIds);
    }

    // The next number of a register numbered by year comes from an index that holds the
    // register, year and number side by side, and equals the plain maximum.
    void nextNumberUsesIndex() {
        for (const QString& rej : kRegisters) {
            // Expects MAX(Nr)+1, or 1 when the register has no numbered document in 2024; MAX
            // ignores the documents generated with a NULL Nr.
            const int next = NextDocumentNumber(db(), rej, QStringLiteral("2024"), QString());
            const QVariant highest = db().scalar(
                QStringLiteral("SELECT MAX(Nr) FROM rachunki WHERE Rej=? AND Rok='2024'"), {rej});
            QCOMPARE(next, highest.isNull() ? 1 : highest.toInt() + 1);
        }
        // EXPLAIN QUERY PLAN is SQLite's form; the fourth column (index 3) of the first plan row
        // holds the text naming the index used.
        QSqlQuery plan = db().OpenQuery(
            QStringLiteral("EXPLAIN QUERY PLAN SELECT MAX(Nr) FROM rachunki WHERE Rej=? AND Rok=?"),
            {QStringLiteral("RA"), QStringLiteral("2024")});
        QVERIFY(plan.next());
        QVERIFY2(plan.value(3).toString().contains(QStringLiteral("ix_rachunki_rok_nr")),
                 qPrintable(plan.value(3).toString()));
    }

    void searchMatchesScan_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("prefix");
        // Rows cover upper and lower case, text without Polish letters, prefix mode, no match, a
        // single letter, and the address field.
        const int name = ClientSearchField::Name;
        QTest::newRow("Polish, upper case") << name << QStringLiteral("ŁUKASZ ŻA") << false;
        QTest::newRow("Polish, lower case") << name << QStringLiteral("łukasz ża") << false;
        QTest::newRow("without Polish letters") << name << QStringLiteral("lukasz") << false;
        QTest::newRow("mixed case, two words") << name << QStringLiteral("oŚrOdEk śn 1") << false;
        QTest::newRow("prefix") << name << QStringLiteral("ćma i s") << true;
        QTest::newRow("no match") << name << QStringLiteral("qxzź") << false;
        QTest::newRow("one letter") << name << QStringLiteral("ż") << false;
        QTest::newRow("address, city or postcode")
            << int(ClientSearchField::Address) << QStringLiteral("ŁóDź") << false;
        QTest::newRow("address with blanks")
            << int(ClientSearchField::Address) << QStringLiteral("ul. źródlana 1") << false;
    }
    // Each key narrows the previous result; every result equals a scan of all rows.
    void searchMatchesScan() {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(bool, prefix);
        // The field's settings (trimming, blanks as wildcards, filter columns) are used below to
        // build the reference pattern.
        const SearchFieldSpec spec = ClientRegisterSearchBehaviour().fields[field];
        IncrementalSearch search(ClientRegisterSearchBehaviour());
        search.setRows(LoadClientRegisterRows(db()));
        QCOMPARE(search.loadedCount(), kClients);
        search.enterField(field);
        search.setPrefixMode(prefix);
        // Set before any text is typed, so the loop below records every loaded row in the order
        // results keep.
        search.setFilterMode(true);
        // The order every result keeps: the unfiltered rows sorted by name.
        QList<int> sorted;
        for (int v = 0; v < search.visibleCount(); ++v)
            sorted.append(search.loadedIndex(v));
        const auto check = [&](const QString& text) {
            search.setText(field, text);
            // setText followed by keyReleased stands for one typed key, so each call narrows the
            // previous result.
            search.keyReleased(field, SearchKey::Other);
            // The reference pattern is built by the same BuildSearchPattern with the field's
            // options; a row is expected when any of its filter columns matches.
            const QRegularExpression expression = patternExpression(
                BuildSearchPattern(text, prefix, spec.trimmed, spec.blanksAsWildcards));
            QList<int> expected;
            for (int index : sorted) {
                const QVector<QVariant>& row = search.loadedRow(index);
                if (std::any_of(spec.filterColumns.cbegin(), spec.filterColumns.cend(),
                                [&](int column) {
                                    return expression.match(row[column].toString()).hasMatch();
                                }))
                    expected.append(index);
            }
            QList<int> shown;
            for (int v = 0; v < search.visibleCount(); ++v)
                shown.append(search.loadedIndex(v));
            QCOMPARE(shown, expected);
        };
        // Types one character at a time: "ŁUKASZ ŻA" is checked after each of its 9 keys.
        for (int length = 1; length <= typed.size(); ++length)
            check(typed.left(length));
        // Keys taken back widen the result again.
        for (int length = typed.size() - 1; length >= 0; --length)
            check(typed.left(length));
    }
};

// GUI-less main: the search and register code run without widgets.
QTEST_GUILESS_MAIN(TstRegisterReference)
#include "tst_register_reference.moc"
