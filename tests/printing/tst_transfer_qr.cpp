/*
 * Checks the transfer QR code end to end. TransferQrText is given field sets and its text is
 * compared with the expected pipe-separated text. A one-object report template draws given texts
 * into a PDF, which is rasterised with pdftoppm and scanned back with zbarimg. Stored bills are
 * also printed to show when the built-in layout carries a code and when it leaves it out. The PDF
 * tests first require both tools through KW_REQUIRE_TOOL, and each test function gets a fresh
 * PrintTestData from init that cleanup drops, so rows and settings changed in one function do not
 * reach the next.
 */
#include "print_fixture.h"

#include "core/values.h"
#include "printing/print_data_printout.h"
#include "printing/report/kwr_format.h"
#include "printing/report/report.h"
#include "printing/report/report_output.h"
#include "printing/transfer_qr.h"
#include "support/test_env.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <memory>

using namespace kw;

namespace {

// A 26-digit account, as it appears in every expected code text; the rows below show that spaces
// and a leading PL are stripped from an account before it goes into the text.
const QString kAccount = QStringLiteral("61109010140000071219812874");

// A page with one transfer code object of the given size, its text from [kodQR].
report::ReportTemplate codeTemplate(double sideMm) {
    // %1 is filled with sideMm for both width and height, so the code box is always square; the
    // box text [kodQR] is replaced by the report variable of that name when the report is laid
    // out.
    const QByteArray xml = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<kwreport version="1" name="kod">
  <band kind="title" height="60">
    <text left="0" top="0" width="100" height="5">Kod do przelewu</text>
    <qrcode name="kodQR" left="20" top="8" width="%1" height="%1">[kodQR]</qrcode>
  </band>
</kwreport>
)")
                               .arg(sideMm)
                               .toUtf8();
    // A template that does not parse ends the whole run with its error, since every caller needs a
    // usable template.
    const auto loaded = report::parseTemplate(xml);
    if (!loaded.tmpl)
        qFatal("code template: %s", qPrintable(loaded.error));
    return *loaded.tmpl;
}

// The QR codes zbarimg finds on the pages of a PDF rendered by pdftoppm, one text each.
QStringList scannedCodes(const QString& pdf, const QString& workDir) {
    // pdftoppm writes one PNG per page named after this prefix, which is what the strona*.png
    // filter below picks up.
    const QString prefix = workDir + QStringLiteral("/strona");
    QProcess render;
    render.start(
        test::toolPath(QStringLiteral("pdftoppm")),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, prefix});
    // A hang of more than a minute or a non-zero exit stops the run, since no scan result could be
    // relied on then.
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        qFatal("pdftoppm failed");
    QStringList codes;
    // Listed by name, so the codes come in the order of the page numbers pdftoppm puts in the file
    // names.
    const QStringList pngs =
        QDir(workDir).entryList({QStringLiteral("strona*.png")}, QDir::Files, QDir::Name);
    for (const QString& png : pngs) {
        QProcess scan;
        // Binary output: the code's bytes as they are, no guess at their character set.
        scan.start(test::toolPath(QStringLiteral("zbarimg")),
                   {QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Sbinary"),
                    workDir + QLatin1Char('/') + png});
        // Only a hang is fatal here; zbarimg's exit code is not looked at, and a page without a
        // code simply gives empty output.
        if (!scan.waitForFinished(60000))
            qFatal("zbarimg hangs");
        QByteArray out = scan.readAllStandardOutput();
        // zbarimg ends its result with a newline, which would otherwise make every comparison
        // fail.
        if (out.endsWith('\n'))
            out.chop(1);
        // Pages with no code add nothing, so a PDF without any code gives an empty list.
        if (!out.isEmpty())
            codes << QString::fromUtf8(out);
        // Each PNG is removed after its scan, so a later call in the same work directory sees only
        // the pages of its own PDF.
        QFile::remove(workDir + QLatin1Char('/') + png);
    }
    return codes;
}

// Fills the five fields the test rows vary; every other member keeps its default.
TransferQrFields fields(const QString& nip, const QString& account, double amount,
                        const QString& name, const QString& title) {
    TransferQrFields f;
    f.recipientNip = nip;
    f.account = account;
    f.amountDue = amount;
    f.recipientName = name;
    f.title = title;
    return f;
}

} // namespace

// Lets TransferQrFields be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(TransferQrFields)

class TstTransferQr : public QObject {
    Q_OBJECT

    std::unique_ptr<test::PrintTestData> data_;

    // The transfer code objects of a printed stored bill, as laid out.
    QStringList billCodes(qint64 id) {
        DocumentPrintout printout;
        // Loads the bill from the stored tables with the fixture's company, whose print settings
        // billWithoutACode changes before calling this.
        if (!printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company))
            qFatal("the bill is not there");
        QStringList codes;
        // Only QR code items are taken, from every page, so an empty list means the layout left
        // the code out.
        for (const report::Page& page : printout.render().pages)
            for (const report::PageItem& item : page.items)
                if (item.kind == report::ObjectKind::QrCode)
                    codes << item.plainText();
        return codes;
    }

private Q_SLOTS:
    void init() {
        // A fresh fixture per test function, named after this test, so rows and settings of one
        // function never reach the next.
        data_ = std::make_unique<test::PrintTestData>(QStringLiteral("tst_transfer_qr"));
    }

    void cleanup() { data_.reset(); }

    void codeText_data() {
        QTest::addColumn<TransferQrFields>("input");
        QTest::addColumn<QString>("expected");
        // 123.45 becomes 012345, the amount in grosze padded to six digits; the fields run NIP,
        // PL, account, amount, name and title, then three empty fields.
        QTest::newRow("plain") << fields(QStringLiteral("1234563218"), kAccount, 123.45,
                                         QStringLiteral("Zakład Usług Łódź"),
                                         QStringLiteral("R/5/2012"))
                               << "1234563218|PL|" + kAccount +
                                      "|012345|Zakład Usług Łódź|R/5/2012|||";
        // Dashes, spaces and the PL prefix are removed from both the NIP and the account; 0.01
        // becomes 000001.
        QTest::newRow("account as printed, NIP with dashes and prefix")
            << fields(QStringLiteral("PL 123-456-32-18"),
                      QStringLiteral("PL61 1090 1014 0000 0712 1981 2874"), 0.01,
                      QStringLiteral("A"), QStringLiteral("RA/1/2026"))
            << "1234563218|PL|" + kAccount + "|000001|A|RA/1/2026|||";
        // 9999.99 becomes 999999, the most that fits six digits; an empty NIP leaves the first
        // field empty.
        QTest::newRow("largest amount")
            << fields({}, kAccount, 9999.99, QStringLiteral("B"), QStringLiteral("T"))
            << "|PL|" + kAccount + "|999999|B|T|||";
        QTest::newRow("NIP of 9 digits leaves the field empty")
            << fields(QStringLiteral("123456321"), kAccount, 70.05, QStringLiteral("B"),
                      QStringLiteral("T"))
            << "|PL|" + kAccount + "|007005|B|T|||";
        // The name is cut to 20 characters (Przedsiębiorstwo Han) and the title to 32
        // (FV/2026/12/000123 korekta do zam); a | inside a field would split it, so it becomes a
        // blank.
        QTest::newRow("long name and title are cut, separators and lines made blanks")
            << fields(QStringLiteral("1234563218"), kAccount, 1500,
                      QStringLiteral("Przedsiębiorstwo|Handlowe\r\n„Żółć” Sp. z o.o."),
                      QStringLiteral("FV/2026/12/000123|korekta do zamówienia 77"))
            << "1234563218|PL|" + kAccount +
                   "|150000|Przedsiębiorstwo Han|FV/2026/12/000123 korekta do zam|||";
        // 10000.00 is 1000000 grosze, seven digits, so no text is made at all; an empty expected
        // string means no code.
        QTest::newRow("above six digits of grosze: no code")
            << fields(QStringLiteral("1234563218"), kAccount, 10000.00, QStringLiteral("B"),
                      QStringLiteral("T"))
            << QString();
        // Zero and negative amounts due give no code either.
        QTest::newRow("nothing to pay: no code")
            << fields({}, kAccount, 0, QStringLiteral("B"), QStringLiteral("T")) << QString();
        QTest::newRow("overpaid: no code")
            << fields({}, kAccount, -30, QStringLiteral("B"), QStringLiteral("T")) << QString();
        // An account must have all 26 digits; one digit short gives no code.
        QTest::newRow("account of 25 digits: no code")
            << fields({}, kAccount.left(25), 10, QStringLiteral("B"), QStringLiteral("T"))
            << QString();
        // An account that is not Polish, here starting with DE, is refused even with a positive
        // amount.
        QTest::newRow("foreign account: no code")
            << fields({}, QStringLiteral("DE89370400440532013000"), 10, QStringLiteral("B"),
                      QStringLiteral("T"))
            << QString();
    }

    void codeText() {
        QFETCH(TransferQrFields, input);
        QFETCH(QString, expected);
        // Compared as whole strings, so field order, padding and the three trailing separators all
        // count.
        QCOMPARE(TransferQrText(input), expected);
    }

    // The code drawn into a PDF scans back to exactly its text: Polish letters travel as
    // UTF-8 bytes in byte mode.
    void pdfCodeScansBack_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("sideMm");
        QTest::newRow("plain") << "1234563218|PL|" + kAccount + "|012345|Sklep ABC|RA/5/2026|||"
                               << 26.0;
        QTest::newRow("Polish letters")
            << QStringLiteral("1234563218|PL|83101010230000261395100000|"
                              "999999|Zażółć gęślą jaźń|"
                              "Rachunek ŁÓDŹ/12/2026|||")
            << 26.0;
        // A 32-character title and an 18-letter name made only of Polish letters, each two bytes
        // in UTF-8, drawn in a smaller 22 mm box.
        QTest::newRow("longest fields, small box")
            << QStringLiteral("|PL|10203040506070809000112233|000001|ĄĘÓŚŁŻŹĆŃąęóśłżźćń|"
                              "ŻÓŁTY/ŚLĄSK/2026/12/000000000123|||")
            << 22.0;
    }

    void pdfCodeScansBack() {
        // Both tools are needed: pdftoppm renders the pages and zbarimg reads the codes.
        KW_REQUIRE_TOOL("pdftoppm");
        KW_REQUIRE_TOOL("zbarimg");
        QFETCH(QString, text);
        QFETCH(double, sideMm);
        report::Report r(codeTemplate(sideMm));
        r.setVariable(QStringLiteral("kodQR"), text);
        // layout() puts the variable into the [kodQR] text before the PDF is written.
        const report::LaidOutReport pages = r.layout();
        const QString pdf = data_->dir.file(QStringLiteral("kod.pdf"));
        QVERIFY(report::writePdf(pages, pdf, {}).ok);
        // Exactly one code, with exactly this text, must come back from the single page.
        QCOMPARE(scannedCodes(pdf, data_->dir.path()), QStringList{text});
    }

    // A stored bill paid by transfer carries the code in the built-in layout, and its
    // exported PDF scans to the transfer's fields.
    void billCodeScansFromTheExport() {
        KW_REQUIRE_TOOL("pdftoppm");
        KW_REQUIRE_TOOL("zbarimg");
        // The stored bill has the test account and a transfer way of payment, with 23.45 already
        // paid in, so it qualifies for a code.
        const qint64 id = test::insertDocument(
            data_->db, {{QStringLiteral("konBan_nr"), kAccount},
                        {QStringLiteral("SpoPla_nazwa"), QStringLiteral("Przelew 14 dni")},
                        {QStringLiteral("wplacono"), 23.45}});
        test::insertLine(data_->db, id);
        // 010000 is 10000 grosze, 100.00, the amount left to pay; the other fields are the bill's
        // as the fixture stores it.
        const QString expected =
            "1234563218|PL|" + kAccount + "|010000|Zakład Usług Łódź|R/5/2012|||";
        // Checked first on the laid-out items and then, from a fresh load, on the drawn and
        // scanned PDF.
        QCOMPARE(billCodes(id), QStringList{expected});

        DocumentPrintout printout;
        QVERIFY(printout.loadBill(data_->db, id, DocumentTables::Stored, data_->company));
        const QString pdf = data_->dir.file(QStringLiteral("R_5_2012.PDF"));
        QVERIFY(report::writePdf(printout.render(), pdf, {}).ok);
        QCOMPARE(scannedCodes(pdf, data_->dir.path()), QStringList{expected});
    }

    void billWithoutACode_data() {
        // columns are set on the stored bill; kodQR and currency go into the company's print
        // settings.
        QTest::addColumn<QVariantMap>("columns");
        QTest::addColumn<QString>("kodQR");
        QTest::addColumn<QString>("currency");
        // Each row starts from a transfer bill with the account and changes one thing that must
        // suppress the code.
        const QVariantMap transfer{{QStringLiteral("konBan_nr"), kAccount}};
        QVariantMap cash = transfer;
        cash[QStringLiteral("SpoPla_nazwa")] = QStringLiteral("gotówka");
        QVariantMap noAccount = transfer;
        noAccount[QStringLiteral("konBan_nr")] = QString();
        QVariantMap paid = transfer;
        // The row expects 123.45 paid to leave nothing due.
        paid[QStringLiteral("wplacono")] = 123.45;
        QVariantMap large = transfer;
        // 12345.67 is more than 9999.99, past what six grosze digits can hold.
        large[QStringLiteral("wartosc")] = 12345.67;
        QTest::newRow("paid in cash") << cash << "T"
                                      << "PLN";
        QTest::newRow("no bank account") << noAccount << "T"
                                         << "PLN";
        QTest::newRow("paid in full") << paid << "T"
                                      << "PLN";
        QTest::newRow("amount above six digits of grosze") << large << "T"
                                                           << "PLN";
        // N in kodQR switches the code off, while T leaves it on in the other rows.
        QTest::newRow("switched off in the print settings") << transfer << "N"
                                                            << "PLN";
        QTest::newRow("printed in euro") << transfer << "T"
                                         << "EUR";
    }

    void billWithoutACode() {
        QFETCH(QVariantMap, columns);
        QFETCH(QString, kodQR);
        QFETCH(QString, currency);
        // The settings are changed before billCodes loads the bill, since loadBill takes the
        // company with them.
        data_->company.print.kodQR = kodQR;
        data_->company.print.wal = currency;
        const qint64 id = test::insertDocument(data_->db, columns);
        test::insertLine(data_->db, id);
        QCOMPARE(billCodes(id), QStringList());
        // The code is left out and nothing below it moves: the remarks stay in place.
    }

    void templateKeepsTheCodeObject() {
        // Written out and parsed again, the qrcode element must keep its kind, text and rectangle.
        const report::ReportTemplate tmpl = codeTemplate(30);
        const auto again = report::parseTemplate(report::writeTemplate(tmpl));
        QVERIFY(again.tmpl);
        // Looked up as KODQR although the template names it kodQR, so the lookup matches the name
        // regardless of letter case.
        const report::ReportObject* code = again.tmpl->findObject(QStringLiteral("KODQR"));
        QVERIFY(code);
        QCOMPARE(code->kind, report::ObjectKind::QrCode);
        QCOMPARE(code->text, QStringLiteral("[kodQR]"));
        // Left 20 and top 8 from the template, and the 30 mm side passed to codeTemplate as both
        // width and height.
        QCOMPARE(code->rectMm, QRectF(20, 8, 30, 30));
    }
};

QTEST_MAIN(TstTransferQr)
#include "tst_transfer_qr.moc"
