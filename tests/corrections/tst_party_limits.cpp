/*
 * Checks that company and client texts filled to each field's width survive a bill, a correction
 * and a printout whole on SQLite and PostgreSQL. It also checks that an over-long value already
 * stored is refused with a message naming the field, and that nothing is written or cut. Helpers
 * build full party data from the width functions, open drafts and corrections against `db()`, and
 * read stored `rachunki` columns back. Each slot runs between init and cleanup, which install a
 * fixed clock, a scripted prompter and fresh company settings, then tear them down in reverse
 * order. Queued prompter answers go to the save prompts in queue order.
 */
#include "catalogues/clients.h"
#include "company/company_data.h"
#include "company/company_settings.h"
#include "company/program_company_settings.h"
#include "core/clock.h"
#include "corrections/correction.h"
#include "corrections/correction_store.h"
#include "db/party.h"
#include "db/schema_tables.h"
#include "db_fixture.h"
#include "documents/bill_draft.h"
#include "documents/bill_save.h"
#include "documents/company_numbering.h"
#include "fiscal/fiscal_settings.h"
#include "printing/print_data.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>
#include <optional>

using namespace kw;

namespace {

const QDateTime kNow(QDate(2026, 4, 14), QTime(10, 30));
const QString kEmoji = QString::fromUtf8("\xF0\x9F\x98\x80");

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A text of exactly `width` characters that ends in an emoji (one character, two UTF-16
// units) and begins with `first`.
QString fullText(QChar first, int width) {
    // Worked example: width 10 gives 'F', eight 'x' and the emoji. That is 10 characters but 11
    // UTF-16 units, so QString::size() is width + 1.
    return QString(first) + QString(width - 2, QLatin1Char('x')) + kEmoji;
}

// Every field of the company window at the limit of its field.
CompanyData fullCompany() {
    CompanyData d;
    // Pairs each company column key with a pointer to its member, so one loop fills every field
    // with the width CompanyColumnWidth reports for that column.
    const std::pair<const char*, QString CompanyData::*> fields[] = {
        {"nazwa", &CompanyData::name},    {"nip-prefix", &CompanyData::nipPrefix},
        {"nip", &CompanyData::nip},       {"regon", &CompanyData::regon},
        {"adres", &CompanyData::address}, {"kod", &CompanyData::postcode},
        {"miasto", &CompanyData::city},   {"nrtel", &CompanyData::phone},
        {"nrfax", &CompanyData::fax},     {"mail", &CompanyData::email},
        {"www", &CompanyData::www},       {"miejsceWystawienia", &CompanyData::placeOfIssue}};
    for (const auto& [column, field] : fields)
        d.*field = fullText(QLatin1Char('F'), CompanyColumnWidth(column));
    // The bank fields take their widths from their own functions instead of a company column.
    d.bankName = fullText(QLatin1Char('B'), BankAccountNameWidth());
    d.bankNumber = fullText(QLatin1Char('N'), BankAccountNumberWidth());
    return d;
}

// Every field of the client editor at the limit of its field (the note has none).
ClientData fullClient() {
    ClientData d;
    // Same pairing as the company list, keyed by ClientField for ClientFieldWidth.
    const std::pair<ClientField, QString ClientData::*> fields[] = {
        {ClientField::Name, &ClientData::name},
        {ClientField::NipPrefix, &ClientData::nipPrefix},
        {ClientField::Nip, &ClientData::nip},
        {ClientField::Regon, &ClientData::regon},
        {ClientField::Address, &ClientData::address},
        {ClientField::City, &ClientData::city},
        {ClientField::Postcode, &ClientData::postcode},
        {ClientField::ContactPerson, &ClientData::contactPerson},
        {ClientField::Phone, &ClientData::phone},
        {ClientField::Fax, &ClientData::fax},
        {ClientField::Mail, &ClientData::email}};
    for (const auto& [field, member] : fields)
        d.*member = fullText(QLatin1Char('K'), ClientFieldWidth(field));
    // The note has no width function, so it gets a plain 3000-character text with no emoji.
    d.note = QString(3000, QLatin1Char('n'));
    return d;
}

QString documentText(qint64 id, const char* column) {
    // The column is quoted through the dialect because keys such as "firma_nip-prefix" contain a
    // hyphen. The id is bound as a parameter. Returns a null QString when no row has that id.
    QSqlQuery row = db().OpenQuery(QStringLiteral("SELECT %1 FROM rachunki WHERE ID=?")
                                       .arg(db().dialect().quoteName(QLatin1String(column))),
                                   {id});
    return row.next() ? row.value(0).toString() : QString();
}

int documentCount() {
    // Counts every stored document; the refusal tests use it to show a failed save added no row.
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki")).toInt();
}

BillDraft billFor(qint64 clientId) {
    BillDraft draft;
    // Opens a new draft (id -1) in register "RA" on the fixed clock's date, with numbering rules
    // from the current company settings.
    draft.open(db(), -1, QStringLiteral("RA"), QString(), kNow.date(),
               CompanyNumberingRules(companySettings()));
    // The buyer is loaded from the stored client row, so the draft sees what the database holds,
    // not the ClientData in memory. The client must exist, since the optional is dereferenced.
    draft.setBuyer(clientId, *LoadClientParty(db(), clientId));
    BillLine line;
    line.name = s("Usługa");
    line.quantity = 2;
    line.basePrice = 10;
    // One line of quantity 2 at base price 10.
    draft.addLine(line);
    return draft;
}

CorrectionDocument correctionOf(qint64 billId) {
    CorrectionDocument doc;
    doc.correctedBillId = billId;
    // LoadCorrection fills the document from the stored bill. The register and number are then set
    // by hand, and one line is added for position 1.
    LoadCorrection(db(), companySettings(), doc, kNow.date());
    doc.registerSymbol = QStringLiteral("RK");
    doc.number = 1;
    AddCorrectionLine(doc, 1, {s("Usługa"), 1, 10, QString()});
    return doc;
}

} // namespace

// Slots with a `_data` twin run once per back-end row. Every member is created in init and
// released in cleanup.
class TstPartyLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> dir_;
    // Set only on the postgres row; reset in cleanup after the connection is closed.
    std::optional<test::PgTestDatabase> pg_;
    std::unique_ptr<test::ScriptedPrompter> prompter_;
    std::unique_ptr<FixedClock> clock_;

    // Opens the data row's back-end as the program's database; false when the server
    // is not available here.
    bool openBackend() {
        // Any other tag selects SQLite, including the empty tag of a slot without data rows.
        if (QByteArray(QTest::currentDataTag()) == "postgres") {
            if (!test::testPgServer())
                return false;
            pg_.emplace(QStringLiteral("kwparty"));
            test::openPgWithSchema(db(), *pg_);
        } else {
            test::openSqliteWithSchema(db(), dir_->file(QStringLiteral("baza.sqlite")));
        }
        return true;
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<test::TempDataDir>();
        prompter_ = std::make_unique<test::ScriptedPrompter>();
        clock_ = std::make_unique<FixedClock>(kNow);
        // setClock keeps the raw pointer, so cleanup clears it before clock_ is freed.
        setClock(clock_.get());
        companySettings() = CompanySettings();
    }
    void cleanup() {
        // Order matters: the connection closes before the server database object and the data
        // folder it uses go away.
        db().Disconnect();
        pg_.reset();
        setClock(nullptr);
        companySettings() = CompanySettings();
        clock_.reset();
        prompter_.reset();
        dir_.reset();
    }

    // A company and a client whose every field is filled to the limit of its editor can
    // issue a bill and a correction; every text is stored whole on both documents.
    void fullPartiesIssueBillAndCorrection_data() { test::addBackendRows(); }
    void fullPartiesIssueBillAndCorrection() {
        if (!openBackend())
            KW_PG_UNAVAILABLE();
        CompanyDataLogic company(db(), companySettings());
        company.data() = fullCompany();
        QVERIFY(company.save());
        // Reloads the settings from the saved row; the REGON comparison shows the stored
        // width-limited text came back whole.
        LoadCompanySettings(false);
        const CompanyData seller = fullCompany();
        QCOMPARE(companySettings().regon, seller.regon);

        ClientEditorLogic client(db());
        client.data() = fullClient();
        prompter_->answers.enqueue(true); // the NIP fails its check: save anyway
        QVERIFY(client.save());
        const ClientData buyer = fullClient();

        BillDraft bill = billFor(client.id());
        // The first prompt is the buyer's NIP and the second is the printout, so the answers must
        // be queued in this order.
        prompter_->answers.enqueue(true);  // the buyer's NIP: save anyway
        prompter_->answers.enqueue(false); // no printout now
        QVERIFY(SubmitBill({db(), companySettings(), fiscalSettings()}, bill, {}));
        const qint64 billId = bill.documentId;
        QVERIFY(billId >= 0);
        // Only these columns are compared. Phone, fax, mail, www, the bank fields and the contact
        // person are not read back here.
        const std::pair<const char*, QString> billTexts[] = {
            {"firma_nazwa", seller.name},    {"firma_nip-prefix", seller.nipPrefix},
            {"firma_nip", seller.nip},       {"firma_regon", seller.regon},
            {"firma_adres", seller.address}, {"firma_kod", seller.postcode},
            {"firma_miasto", seller.city},   {"firma_miejsceWystawienia", seller.placeOfIssue},
            {"klient_nazwa", buyer.name},    {"klient_nip-prefix", buyer.nipPrefix},
            {"klient_nip", buyer.nip},       {"klient_regon", buyer.regon},
            {"klient_adres", buyer.address}, {"klient_kod", buyer.postcode},
            {"klient_miasto", buyer.city}};
        for (const auto& [column, text] : billTexts)
            QCOMPARE(documentText(billId, column), text);

        CorrectionDocument correction = correctionOf(billId);
        // The correction loads its buyer from the stored bill, and that buyer must equal the
        // draft's buyer.
        QCOMPARE(Party(correction.buyer), Party(bill.buyer));
        QVERIFY(SaveCorrection(db(), correction, DocumentTables::Stored, companySettings(),
                               CompanyNumberingRules(companySettings()), kNow));
        // The correction is read from `rachunki` by its own id, and it carries the same party
        // texts as the bill.
        for (const auto& [column, text] : billTexts)
            QCOMPARE(documentText(correction.id, column), text);

        // The printout names both parties whole.
        const std::optional<PrintData> print =
            BuildBillPrintData(db(), billId, DocumentTables::Stored, companySettings());
        QVERIFY(print);
        // Both print objects are dereferenced, so the printout must contain "sprzedawca" and
        // "klient".
        QVERIFY(print->object(QStringLiteral("sprzedawca"))->text->contains(seller.regon));
        QVERIFY(print->object(QStringLiteral("klient"))->text->contains(buyer.city));
    }

    // A company row typed before the fields were limited holds a REGON a bill can't:
    // the first save that meets it says which field to shorten and where; nothing is
    // stored and nothing is cut.
    void storedOverlongCompanyValueIsNamedAtTheFirstSave() {
        // No data rows here, so the tag is empty and only SQLite runs.
        QVERIFY(openBackend());
        CompanyDataLogic company(db(), companySettings());
        company.data() = fullCompany();
        // With the REGON empty the window's save passes; the over-long REGON is written by SQL
        // below, past the window's limit.
        company.data().regon = QString();
        QVERIFY(company.save());
        LoadCompanySettings(false);
        ClientEditorLogic client(db());
        client.data() = fullClient();
        client.data().nip = QString();
        QVERIFY(client.save());
        BillDraft issued = billFor(client.id());
        QVERIFY(SubmitBill({db(), companySettings(), fiscalSettings()}, issued, {}));

        // Writes 14 digits into every firmy row, four more than the 10 the message states. The
        // reload below puts that value into companySettings.
        QVERIFY(db().ExecuteSql(QStringLiteral("UPDATE firmy SET regon=?"), {s("12345678901234")}));
        LoadCompanySettings(false);
        const QString expected =
            s("Tekst \"12345678901234\" jest za długi: pole \"Regon\" (Dane twojej firmy) "
              "mieści najwyżej 10 znaków. Skróć go i zapisz ponownie.");
        BillDraft bill = billFor(client.id());
        // The refusal leaves only the bill issued above, so the count stays 1.
        QVERIFY(!SubmitBill({db(), companySettings(), fiscalSettings()}, bill, {}));
        QCOMPARE(prompter_->last().text, expected);
        QCOMPARE(documentCount(), 1);

        CorrectionDocument correction = correctionOf(issued.documentId);
        // The correction takes the company's current data, so it is refused with the same message.
        QVERIFY(!SaveCorrection(db(), correction, DocumentTables::Stored, companySettings(),
                                CompanyNumberingRules(companySettings()), kNow));
        QCOMPARE(prompter_->last().text, expected);
        QCOMPARE(documentCount(), 1);

        // The company window shows the stored value whole and refuses it the same way.
        company.load();
        QCOMPARE(company.data().regon, s("12345678901234"));
        // The window's save throws DbError rather than returning false.
        QVERIFY_THROWS_EXCEPTION(DbError, company.save());
    }

    // A client typed before the limits holds a REGON a bill can't: the bill draft keeps
    // it whole and the save names the buyer's field on the document.
    void storedOverlongClientValueIsNamedAtTheFirstSave() {
        QVERIFY(openBackend());
        CompanyDataLogic company(db(), companySettings());
        company.data() = fullCompany();
        QVERIFY(company.save());
        LoadCompanySettings(false);
        ClientData typed = fullClient();
        typed.nip = QString();
        // StoreClient stores the data without going through the editor, so no NIP prompt is
        // raised.
        const qint64 clientId = StoreClient(db(), -1, typed);
        QVERIFY(
            db().ExecuteSql(QStringLiteral("UPDATE klienci SET regon=?"), {s("12345678901234")}));

        BillDraft bill = billFor(clientId);
        // The draft keeps the stored 14-digit REGON uncut.
        QCOMPARE(bill.buyer.regon, s("12345678901234"));
        QVERIFY(!SubmitBill({db(), companySettings(), fiscalSettings()}, bill, {}));
        QVERIFY(prompter_->last().text.contains(
            s("\"12345678901234\" jest za długi: pole \"Regon\" (dane klienta na dokumencie) "
              "mieści najwyżej 10 znaków")));
        // No bill was issued earlier in this test, so a refused save leaves zero rows.
        QCOMPARE(documentCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TstPartyLimits)
#include "tst_party_limits.moc"
