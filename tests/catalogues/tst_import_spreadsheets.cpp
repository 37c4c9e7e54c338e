// Imports sheets that a real spreadsheet program wrote: LibreOffice (run headless with a
// private profile) converts the sheets kept in spreadsheets/ into .xls, .xlsx and CSV in
// UTF-8 and Windows-1250, and every stored value must be the one the sheet shows:
// formula results, dates, numbers with their format's decimals, postcodes with leading
// zeros, a NIP with dashes, long and multi-line texts, a unit with a leading blank and
// an empty row.

#include "catalogues/dictionaries.h"
#include "catalogues/import_reader.h"
#include "catalogues/import_records.h"
#include "core/values.h"
#include "db/database.h"
#include "support/local_test_database.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kw;

namespace {

using StoredRows = QList<QStringList>;

const QString kLongName = [] {
    QStringList parts;
    for (int i = 0; i < 5; ++i)
        parts << QStringLiteral("Przedsiębiorstwo Handlowo-Usługowe „Zażółć Gęślą Jaźń”");
    return parts.join(QLatin1Char(' '));
}();

// The column of the file whose header is `header`.
int columnOf(const ImportTable& table, const QString& header) {
    for (int c = 0; c < table.cellCount(0); ++c)
        if (table.cell(0, c) == header)
            return c;
    return -1;
}

QVector<int> mappingOf(const ImportTable& table, const QStringList& headers) {
    QVector<int> mapping;
    for (const QString& header : headers)
        mapping.append(header.isEmpty() ? -1 : columnOf(table, header));
    return mapping;
}

// Every row of the query, each value as text; NULL as "<NULL>", so that it never passes
// for an empty text.
StoredRows storedRows(const QString& sql) {
    StoredRows rows;
    QSqlQuery query = db().OpenQuery(sql);
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < query.record().count(); ++c)
            row << (query.value(c).isNull() ? QStringLiteral("<NULL>") : query.value(c).toString());
        rows << row;
    }
    return rows;
}

QString cutsOf(const ImportOutcome& outcome) {
    QStringList cuts;
    for (const CutValue& c : outcome.firstCut)
        cuts << QStringLiteral("%1 %2 %3").arg(c.row).arg(c.field).arg(c.width);
    return cuts.join(QLatin1String(", "));
}

} // namespace

class TstImportSpreadsheets : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> work_;
    std::unique_ptr<kw::test::LocalTestDatabase> dir_;

    // Converts both sheets with LibreOffice into `format` (a --convert-to argument) in
    // the folder `folder`.
    bool convert(const QString& format, const QString& folder) {
        QProcess soffice;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), work_->filePath(QStringLiteral("home")));
        soffice.setProcessEnvironment(environment);
        soffice.setProcessChannelMode(QProcess::MergedChannels);
        const QString sources = QStringLiteral(KW_SPREADSHEETS "/");
        soffice.start(
            kw::test::toolPath(QStringLiteral("soffice")),
            {QStringLiteral("--headless"), QStringLiteral("--norestore"),
             QStringLiteral("-env:UserInstallation=") +
                 QUrl::fromLocalFile(work_->filePath(QStringLiteral("profile"))).toString(),
             QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"),
             work_->filePath(folder), sources + QStringLiteral("klienci.fods"),
             sources + QStringLiteral("towary.fods")});
        if (!soffice.waitForFinished(240000)) {
            soffice.kill();
            qWarning("soffice did not finish");
            return false;
        }
        const QString output = QString::fromLocal8Bit(soffice.readAll());
        const bool made = QFile::exists(
            work_->filePath(folder + QStringLiteral("/klienci.") + extension(format)));
        if (!made)
            qWarning("soffice --convert-to %s: %s", qPrintable(format), qPrintable(output));
        return made;
    }

    static QString extension(const QString& format) { return format.section(u':', 0, 0); }

    QString sheet(const QString& folder, const QString& name) const {
        return work_->filePath(folder + u'/' + name);
    }

    void addFormats() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("xls") << "xls"
                             << ".xls";
        QTest::newRow("xlsx") << "xlsx"
                              << ".xlsx";
        QTest::newRow("csv utf-8") << "utf8"
                                   << ".csv";
        QTest::newRow("csv windows-1250") << "cp1250"
                                          << ".csv";
    }

private Q_SLOTS:
    void initTestCase() {
        KW_REQUIRE_TOOL("soffice");
        work_ =
            std::make_unique<QTemporaryDir>(qEnvironmentVariable("KW_TEST_TMP", QDir::tempPath()) +
                                            QStringLiteral("/arkusze-XXXXXX"));
        QVERIFY(work_->isValid());
        // Comma-separated UTF-8 (76) and semicolon-separated Windows-1250 (33), cells as
        // shown, texts quoted.
        QVERIFY(convert(QStringLiteral("xls"), QStringLiteral("xls")));
        QVERIFY(convert(QStringLiteral("xlsx"), QStringLiteral("xlsx")));
        QVERIFY(convert(QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                        QStringLiteral("utf8")));
        QVERIFY(convert(QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,33,1"),
                        QStringLiteral("cp1250")));
        // The Windows-1250 file really is one: "Ł" is the byte A3 there.
        QFile legacy(work_->filePath(QStringLiteral("cp1250/klienci.csv")));
        QVERIFY(legacy.open(QIODevice::ReadOnly));
        QVERIFY(legacy.readAll().contains("\xA3\xB9"
                                          "czno"));
    }
    void init() {
        dir_ = std::make_unique<kw::test::LocalTestDatabase>();
        SetPricePrecision(QStringLiteral("0,01"));
    }
    void cleanup() { dir_.reset(); }

    void clientsAsTheSheetShowsThem_data() { addFormats(); }
    void clientsAsTheSheetShowsThem() {
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        const ImportTable table = LoadImportFile(sheet(folder, QStringLiteral("klienci") + suffix));
        QCOMPARE(ImportMappingItems(table), (QStringList{kNoColumnItem, "Nazwa", "NIP", "Adres",
                                                         "Kod", "Miasto", "Telefon", "Notatka"}));
        const ImportOutcome outcome =
            RunImport(db(), ImportKind::Clients, table,
                      mappingOf(table, {"Nazwa", "NIP", "", "Adres", "Kod", "Miasto", "Telefon", "",
                                        "", "Notatka"}));
        QCOMPARE(outcome.imported, 4);
        QCOMPARE(outcome.skipped, 0);
        QCOMPARE(cutsOf(outcome), QStringLiteral("3 Nr telefonu 20, 6 Nazwa firmy 255"));

        const StoredRows expected = {{"Zakład Łączności „Żółw” sp. z o.o.", "", "526-025-02-74", "",
                                      "ul. Świętokrzyska 12", "00-950", "Łódź", "221234567", "", "",
                                      "linia pierwsza\nlinia druga; z \"cudzysłowem\"", "0"},
                                     {"Sklep Pod Dębem", "", "1234567890", "", "Rynek 5", "01-234",
                                      "Gdańsk", "+48 600 700 800 wew.", "", "", "15.03.2024", "0"},
                                     {"Hurtownia Ósemka", "", "", "", "ul. Polna 8", "05-500",
                                      "Piaseczno", "", "", "", "29.02.2000", "0"},
                                     {kLongName.left(255), "", "PL5260250274", "",
                                      "al. Jerozolimskie 100/2", "00-807", "Warszawa",
                                      "22 111 22 33", "", "", "0,10", "0"}};
        const StoredRows stored = storedRows(
            QStringLiteral("SELECT nazwa, %1, nip, regon, adres, kod, miasto, nrtel, nrfax, mail, "
                           "notatka, platnosc_dni FROM klienci ORDER BY ID")
                .arg(db().dialect().quoteName(QStringLiteral("nip-prefix"))));
        QCOMPARE(stored.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(stored[r], expected[r]);
    }

    void goodsAsTheSheetShowsThem_data() { addFormats(); }
    void goodsAsTheSheetShowsThem() {
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        const ImportTable table = LoadImportFile(sheet(folder, QStringLiteral("towary") + suffix));
        const ImportOutcome outcome =
            RunImport(db(), ImportKind::Goods, table,
                      mappingOf(table, {"Nazwa", "JM", "PKWiU", "NrKat", "Opis", "Cena"}));
        QCOMPARE(outcome.imported, 3);
        QCOMPARE(outcome.skipped, 1);
        QCOMPARE(outcome.firstSkipped[0].row, 6);
        QCOMPARE(outcome.firstSkipped[0].reason,
                 QStringLiteral("jednostka miary \"mb\" krótsza niż 3 znaki"));
        QCOMPARE(outcome.cut, 0);

        // The price is the formula's result; a unit written " kg" is taken as "kg".
        const StoredRows expected = {{"Śruba M6 ocynk", "szt", "123", "25.94.11", "000123", "0,10"},
                                     {"Wiertło HSS 8 mm", "kg", "15", "", "A-1", "-5,00"},
                                     {"Taśma izolacyjna", "rolka", "3.99", "", "", "15.03.2024"}};
        QCOMPARE(storedRows(QStringLiteral(
                     "SELECT t.nazwa, s.nazwa, t.cena, t.PKWiU, t.nrKat, t.opis FROM towary t "
                     "JOIN slowniki s ON s.ID=t.ID_JedMia ORDER BY t.ID")),
                 expected);
    }
};

QTEST_GUILESS_MAIN(TstImportSpreadsheets)
#include "tst_import_spreadsheets.moc"
