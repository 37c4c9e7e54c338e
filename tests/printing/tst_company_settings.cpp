/*
 * Checks how company settings are read. Part of it covers the tagged print record that
 * ReadPrintRecord parses and BuildPrintRecord writes. The rest covers LoadCompanySettings, which
 * takes the firmy row, the program's settings file and the archive folder into the global
 * companySettings() and announces this with the loaded signal. Each test runs on a fresh data
 * folder with a new SQLite database. init and cleanup reset the global settings and the price
 * precision that a load changes, so no test sees another's values. Rows are inserted through
 * addCompany, whose fixed column values are what the load tests compare against.
 */
#include "company/company_settings.h"
#include "company/program_company_settings.h"
#include "core/app_context.h"
#include "core/values.h"
#include "db/database.h"
#include "fiscal/fiscal_settings.h"
#include "support/test_env.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

using namespace kw;

namespace {

// Holds only the fields the tests vary. The default name contains a quote, a percent sign and
// Polish letters.
struct CompanyRow {
    QString name = QStringLiteral("Firma \"Żółw\" 100%");
    QVariant record; // NULL unless set
    QString period = QStringLiteral("R");
    QString numberTemplate = kDefaultNumberTemplate;
};

qint64 addCompany(const CompanyRow& row) {
    // The NIP is stored with blanks around it, which the load test expects to find trimmed. An
    // unset record becomes a null of string type, so the column receives SQL NULL rather than
    // text.
    return db().insert(
        QStringLiteral("INSERT INTO firmy (nazwa, \"nip-prefix\", nip, regon, adres, kod, miasto, "
                       "miejsceWystawienia, "
                       "nrtel, nrfax, mail, www, Def_UkladMcRok, Def_UkladRej, ustawienia_print) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {row.name, QStringLiteral("PL"), QStringLiteral(" 526-000-12-46 "), QStringLiteral("123"),
         QStringLiteral("ul. Długa 1"), QStringLiteral("00-950"), QStringLiteral("Warszawa"),
         QStringLiteral("Kraków"), QStringLiteral("22 111"), QStringLiteral("22 222"),
         QStringLiteral("biuro@firma.pl"), QStringLiteral("www.firma.pl"), row.period,
         row.numberTemplate,
         row.record.isValid() ? row.record : QVariant(QMetaType(QMetaType::QString))});
}

QString element(const PrintOptions& o, const QString& tag) {
    // Maps each flag tag to its PrintOptions member, so one data-driven test can read any field by
    // its tag. Being static, the map is built once.
    static const QHash<QString, QString PrintOptions::*> flags{
        {QStringLiteral("dataSprze"), &PrintOptions::dataSprze},
        {QStringLiteral("terminPlat"), &PrintOptions::terminPlat},
        {QStringLiteral("zwolniony"), &PrintOptions::zwolniony},
        {QStringLiteral("niejestplatnikiem"), &PrintOptions::niejestplatnikiem},
        {QStringLiteral("stopka"), &PrintOptions::stopka},
        {QStringLiteral("wal"), &PrintOptions::wal},
        {QStringLiteral("PodOdb"), &PrintOptions::PodOdb},
        {QStringLiteral("PozDoZap"), &PrintOptions::PozDoZap},
        {QStringLiteral("CenZaok"), &PrintOptions::CenZaok},
        {QStringLiteral("wydruk_NrKat"), &PrintOptions::wydruk_NrKat},
        {QStringLiteral("kodQR"), &PrintOptions::kodQR}};
    if (tag.startsWith(QStringLiteral("txt")))
        return o.txt.at(tag.mid(3).toInt());
    return o.*flags.value(tag);
}

} // namespace

class TstCompanySettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        // companySettings() is global and outlives each test, so it starts from defaults. The
        // tests checking untouched fields and an empty archive folder depend on this.
        companySettings() = CompanySettings();
        data_ = std::make_unique<test::TempDataDir>();
        // The database file lives in the temporary folder, so each test starts from an empty
        // schema.
        test::openSqliteWithSchema(db(), data_->file(QStringLiteral("baza.sqlite")));
    }
    void cleanup() {
        // The database is closed before the folder holding its file is removed.
        db().Disconnect();
        data_.reset();
        companySettings() = CompanySettings();
        // A load whose record holds CenZaok sets the global price precision, so it is put back to
        // 0,01 for the next test.
        SetPricePrecision(QStringLiteral("0,01"));
    }

    void normalisation_data() {
        // Each row gives a stored record, the tag to read back and the value ReadPrintRecord must
        // return. A flag keeps only an exact T or N and otherwise falls back to its own default,
        // which is T for some flags and N for others. A currency such as EU and a precision such
        // as 1 fall back to PLN and 0,01.
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        QTest::newRow("flag kept") << "<dataSprze>N</dataSprze>"
                                   << "dataSprze"
                                   << "N";
        QTest::newRow("lower-case flag gives the default") << "<dataSprze>t</dataSprze>"
                                                           << "dataSprze"
                                                           << "T";
        QTest::newRow("unknown flag gives the default") << "<dataSprze>X</dataSprze>"
                                                        << "dataSprze"
                                                        << "T";
        QTest::newRow("note default N") << "<niejestplatnikiem>x</niejestplatnikiem>"
                                        << "niejestplatnikiem"
                                        << "N";
        QTest::newRow("missing PodOdb") << ""
                                        << "PodOdb"
                                        << "N";
        QTest::newRow("PozDoZap set") << "<PozDoZap>T</PozDoZap>"
                                      << "PozDoZap"
                                      << "T";
        QTest::newRow("stopka off") << "<stopka>N</stopka>"
                                    << "stopka"
                                    << "N";
        QTest::newRow("catalogue number T") << "<wydruk_NrKat>T</wydruk_NrKat>"
                                            << "wydruk_NrKat"
                                            << "T";
        QTest::newRow("catalogue number tak") << "<wydruk_NrKat>tak</wydruk_NrKat>"
                                              << "wydruk_NrKat"
                                              << "N";
        QTest::newRow("missing QR code flag") << ""
                                              << "kodQR"
                                              << "T";
        QTest::newRow("QR code off") << "<kodQR>N</kodQR>"
                                     << "kodQR"
                                     << "N";
        QTest::newRow("short currency") << "<wal>EU</wal>"
                                        << "wal"
                                        << "PLN";
        QTest::newRow("currency kept") << "<wal>USD</wal>"
                                       << "wal"
                                       << "USD";
        QTest::newRow("short precision") << "<CenZaok>1</CenZaok>"
                                         << "CenZaok"
                                         << "0,01";
        QTest::newRow("precision kept") << "<CenZaok>0,001</CenZaok>"
                                        << "CenZaok"
                                        << "0,001";
        // Only the first footer line is trimmed; the other lines keep their blanks.
        QTest::newRow("first footer line trimmed") << "<txt0>  Dzięki  </txt0>"
                                                   << "txt0"
                                                   << "Dzięki";
        QTest::newRow("other footer lines as stored") << "<txt1> </txt1>"
                                                      << "txt1"
                                                      << " ";
        QTest::newRow("value with quotes and colons") << "<txt3>a, \"b\": c</txt3>"
                                                      << "txt3"
                                                      << "a, \"b\": c";
        // An element without its closing tag counts as missing, so the default applies.
        QTest::newRow("closing tag missing") << "<wal>USD"
                                             << "wal"
                                             << "PLN";
        QTest::newRow("tags are case-sensitive") << "<DataSprze>N</DataSprze>"
                                                 << "dataSprze"
                                                 << "T";
        QTest::newRow("order does not matter") << "<wal>EUR</wal><dataSprze>N</dataSprze>"
                                               << "dataSprze"
                                               << "N";
        // Blanks around the whole record are dropped before the tags are read.
        QTest::newRow("record trimmed as a whole") << "  <txt4>x</txt4>  "
                                                   << "txt4"
                                                   << "x";
    }
    void normalisation() {
        QFETCH(QString, record);
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        QCOMPARE(element(ReadPrintRecord(record), tag), expected);
    }

    void recordIsWrittenInItsFixedOrderAndReadBack() {
        PrintOptions o;
        o.txt = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                 QStringLiteral("e")};
        o.wal = QStringLiteral("EUR");
        const QString record = BuildPrintRecord(o);
        // BuildPrintRecord writes every field in one fixed order, defaults included, so unchanged
        // flags appear with their default values.
        QCOMPARE(record,
                 QStringLiteral(
                     "<dataSprze>T</dataSprze><terminPlat>T</terminPlat><zwolniony>T</zwolniony>"
                     "<niejestplatnikiem>N</niejestplatnikiem><stopka>T</stopka><txt0>a</txt0>"
                     "<txt1>b</txt1><txt2>c</txt2><txt3>d</txt3><txt4>e</txt4><wal>EUR</wal>"
                     "<PodOdb>N</PodOdb><PozDoZap>N</PozDoZap><CenZaok>0,01</CenZaok>"
                     "<wydruk_NrKat>N</wydruk_NrKat><kodQR>T</kodQR>"));
        // Reading the written record gives back equal options, so building and reading agree on
        // every tag.
        QCOMPARE(ReadPrintRecord(record), o);
    }

    void nullOrDamagedRecordOnlyYieldsDefaults_data() {
        QTest::addColumn<QVariant>("record");
        QTest::newRow("NULL") << QVariant();
        QTest::newRow("empty") << QVariant(QStringLiteral(""));
        // Stray control characters and unclosed tags must not turn into any value.
        QTest::newRow("garbage") << QVariant(QStringLiteral("<<dataSprze></wal>\x01\x02<txt0>"));
        QTest::newRow("cut in the middle")
            << QVariant(QStringLiteral("<dataSprze>T</dataSprze><wal>PL"));
    }
    void nullOrDamagedRecordOnlyYieldsDefaults() {
        QFETCH(QVariant, record);
        CompanyRow row;
        // A name with a line break checks how the name enters the footer lines.
        row.name = QStringLiteral("Firma\r\nDruga linia");
        row.record = record;
        addCompany(row);
        LoadCompanySettings();
        const PrintOptions& o = companySettings().print;
        PrintOptions expected;
        // Only the footer lines differ from the defaults. With no usable record they are filled
        // from the company row: the thank-you line, then the name with its line break turned into
        // a blank, then postcode, town and street, then the website, then the e-mail.
        expected.txt = {kDefaultThankYouLine, QStringLiteral("Firma Druga linia"),
                        QStringLiteral("00-950 Warszawa ul. Długa 1"),
                        QStringLiteral("www.firma.pl"), QStringLiteral("biuro@firma.pl")};
        QCOMPARE(o, expected);
        // The stored name itself keeps its CR LF.
        QCOMPARE(companySettings().name, QStringLiteral("Firma\r\nDruga linia"));
    }

    void loadReadsTheCompanyRowAndTheSettingsFile() {
        IniFile& ini = app().settings();
        // The settings file supplies the colour switch and the bill template. The record sets only
        // the precision and one footer line.
        ini.writeString(QStringLiteral("DRUKARKA"), QStringLiteral("KOLOR"), QStringLiteral("N"));
        ini.writeString(QStringLiteral("WYDRUK"), QStringLiteral("def_szablon_Rachunek"),
                        QStringLiteral("mój.fr3"));
        CompanyRow row;
        // Characters that are special in HTML check that the info label escapes the name.
        row.name = QStringLiteral("Firma <A&B> \"Żółw\"");
        row.record = QStringLiteral("<CenZaok>0,0001</CenZaok><txt2>własna</txt2>");
        row.numberTemplate = QStringLiteral("[nr]/[rej]");
        const qint64 id = addCompany(row);
        // The spy is created before the load so that the single emission is counted.
        QSignalSpy loaded(&companySettingsEvents(), &CompanySettingsEvents::loaded);

        LoadCompanySettings();

        const CompanySettings& s = companySettings();
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(s.companyId, id);
        QCOMPARE(app().companyId(), static_cast<int>(id));
        QCOMPARE(s.name, row.name);
        QCOMPARE(s.nipPrefix, QStringLiteral("PL"));
        // The stored NIP had blanks around it; the loaded one does not.
        QCOMPARE(s.nip, QStringLiteral("526-000-12-46"));
        QCOMPARE(s.placeOfIssue, QStringLiteral("Kraków"));
        QCOMPARE(s.numberTemplate, QStringLiteral("[nr]/[rej]"));
        QCOMPARE(s.print.txt[2], QStringLiteral("własna"));
        // The record's CenZaok value becomes the program's price precision.
        QCOMPARE(PricePrecision(), QStringLiteral("0,0001"));
        QCOMPARE(s.colourPrinting, false);
        QCOMPARE(s.billTemplate, QStringLiteral("mój.fr3"));
        // No input of this test sets the copy button, yet it is expected to be true after this
        // load.
        QCOMPARE(s.copyButtonVisible, true);
        QCOMPARE(s.infoLabel, QStringLiteral("Zalogowany w firmie: <B>") +
                                  row.name.toHtmlEscaped() + QStringLiteral("</B>"));
        // No BACKUP folder is set, so the archive folder is archiwum/ inside the data folder, and
        // the load creates it.
        QCOMPARE(s.archiveFolder, data_->path() + QStringLiteral("archiwum/"));
        QVERIFY(QDir(s.archiveFolder).exists());
    }

    void archiveFolderComesFromTheSettingsWhenItExists() {
        const QString own = data_->path() + QStringLiteral("kopie/");
        QDir().mkpath(own);
        app().settings().writeString(QStringLiteral("BACKUP"), QStringLiteral("Dir_archiwum"), own);
        LoadCompanySettings();
        QCOMPARE(companySettings().archiveFolder, own);
        // A configured folder that does not exist is ignored, and the default folder is used
        // again.
        app().settings().writeString(QStringLiteral("BACKUP"), QStringLiteral("Dir_archiwum"),
                                     data_->path() + QStringLiteral("nie-ma"));
        LoadCompanySettings();
        QCOMPARE(companySettings().archiveFolder, data_->path() + QStringLiteral("archiwum/"));
    }

    void receiptTemplateTakesTheMonthFormUntilTheEndOfTheRun() {
        CompanyRow row;
        // With period M the company numbers by month, and the receipt template takes the month
        // form.
        row.period = QStringLiteral("M");
        const qint64 id = addCompany(row);
        LoadCompanySettings();
        QVERIFY(companySettings().numbersByMonth());
        QCOMPARE(companySettings().receiptNumberTemplate, kMonthNumberTemplate);
        // After switching back to yearly numbering, numbersByMonth follows the row, but the
        // receipt template keeps the month form it took earlier.
        db().ExecuteSql(QStringLiteral("UPDATE firmy SET Def_UkladMcRok='R' WHERE ID=?"), {id});
        LoadCompanySettings();
        QVERIFY(!companySettings().numbersByMonth());
        QCOMPARE(companySettings().receiptNumberTemplate, kMonthNumberTemplate);
    }

    void withoutACompanyRowTheFieldsKeepTheirValues() {
        // No company row is inserted, so the load finds none and must keep these earlier values.
        companySettings().name = QStringLiteral("Poprzednia");
        companySettings().print.wal = QStringLiteral("EUR");
        // The fiscal section is still read without a company row; here the fiscal printer is off
        // and one footer line is set.
        app().settings().writeBool(kFiscalSection, QStringLiteral("DrukFis_ON"), false);
        app().settings().writeString(kFiscalSection, QStringLiteral("Drukfis_stopka1"),
                                     QStringLiteral("Dziękujemy"));
        LoadCompanySettings();
        QCOMPARE(companySettings().name, QStringLiteral("Poprzednia"));
        QCOMPARE(companySettings().print.wal, QStringLiteral("EUR"));
        // -1 stands for no company found.
        QCOMPARE(companySettings().companyId, qint64(-1));
        QCOMPARE(companySettings().infoLabel,
                 QStringLiteral("Zalogowany w firmie: <B>Poprzednia</B>"));
        QVERIFY(QDir(companySettings().archiveFolder).exists());
        QCOMPARE(fiscalSettings().footerLines[0], QStringLiteral("Dziękujemy"));
    }

    void nothingHappensWithoutADatabase() {
        // With no open database the load does nothing: it emits no signal and sets no archive
        // folder, which init left empty.
        db().Disconnect();
        QSignalSpy loaded(&companySettingsEvents(), &CompanySettingsEvents::loaded);
        LoadCompanySettings();
        QCOMPARE(loaded.count(), 0);
        QVERIFY(companySettings().archiveFolder.isEmpty());
    }

private:
    // Recreated in init and reset in cleanup after the database is closed, so each test has its
    // own folder.
    std::unique_ptr<test::TempDataDir> data_;
};

QTEST_GUILESS_MAIN(TstCompanySettings)
#include "tst_company_settings.moc"
