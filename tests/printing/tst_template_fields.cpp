/*
 * Checks that the BillTemplateFields list matches what a stored bill's print data really holds,
 * that the built-in bill template uses every listed field, and that the markdown docs equal
 * TemplateFieldsMarkdown(). Each test gets its own temporary folder and named SQLite database.
 * stockedBill stores a bill with one line and loads it through DocumentPrintout. Names are
 * lower-cased and joined in sorted order, so case is ignored and a mismatch shows both full lists.
 */
#include "print_fixture.h"

#include "printing/print_data.h"
#include "printing/print_data_printout.h"
#include "printing/report/row_record.h"
#include "printing/template_fields.h"
#include "support/test_env.h"

#include <QFile>
#include <QSet>
#include <QTest>
#include <memory>

using namespace kw;

namespace {

// Lower-cased names of one kind; names differing only in case collapse into one entry.
QSet<QString> fieldNames(TemplateFieldKind kind) {
    QSet<QString> names;
    for (const TemplateField& field : BillTemplateFields())
        if (field.kind == kind)
            names.insert(field.name.toLower());
    return names;
}

// Empty on failure to open, which exampleUsesEveryField rejects before checking names.
QString builtInBillTemplate() {
    QFile file(QStringLiteral(":/templates/rachunek.kwr"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A sorted, space-joined string lets QCOMPARE print both sets readably on failure.
QString sorted(const QSet<QString>& names) {
    QStringList list(names.begin(), names.end());
    list.sort();
    return list.join(QLatin1Char(' '));
}

} // namespace

// The list of template fields is the one the bill printout hands over, and the docs are
// generated from it.
class TstTemplateFields : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDataDir> dir_;
    // A database of its own with a named connection rather than the shared db().
    std::unique_ptr<Database> db_;

    // A stored bill's print data as the preview hands them over (logo and colour too).
    PrintData stockedBill() {
        const qint64 id = test::insertDocument(*db_, {{QStringLiteral("TypDok"), "RA"}});
        test::insertLine(*db_, id);
        DocumentPrintout printout;
        // qFatal aborts the run instead of letting later checks compare against empty data.
        if (!printout.loadBill(*db_, id, DocumentTables::Stored, test::defaultCompany()))
            qFatal("the fixture bill was not found");
        return printout.data();
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<test::TempDataDir>();
        db_ = std::make_unique<Database>(QStringLiteral("tst_template_fields"));
        test::openSqliteWithSchema(*db_, dir_->file(QStringLiteral("baza.sqlite")));
    }
    void cleanup() {
        db_.reset();
        dir_.reset();
    }

    void listHoldsWhatTheBillPrintoutHandsOver() {
        const PrintData data = stockedBill();
        QSet<QString> variables;
        for (auto it = data.variables().cbegin(); it != data.variables().cend(); ++it)
            variables.insert(it.key().toLower());
        QCOMPARE(sorted(variables), sorted(fieldNames(TemplateFieldKind::Variable)));

        // Row fields are gathered across every row, so at least one row is needed for the
        // comparison to mean anything.
        QVERIFY(!data.rows.isEmpty());
        QSet<QString> elements;
        for (const report::RowRecord& row : data.rows)
            for (const report::RowRecord::Field& field : row.fields())
                elements.insert(field.name.toLower());
        QCOMPARE(sorted(elements), sorted(fieldNames(TemplateFieldKind::RowElement)));

        QSet<QString> objects;
        for (auto it = data.objects().cbegin(); it != data.objects().cend(); ++it)
            objects.insert(it.key().toLower());
        QCOMPARE(sorted(objects), sorted(fieldNames(TemplateFieldKind::Object)));
    }

    // The complete example of the docs uses every name of the list.
    void exampleUsesEveryField() {
        const QString example = builtInBillTemplate();
        QVERIFY(!example.isEmpty());
        for (const TemplateField& field : BillTemplateFields()) {
            // Objects appear in the template as a name attribute, other kinds as the name in
            // square brackets; a field Total must appear as [Total].
            const QString used = field.kind == TemplateFieldKind::Object
                                     ? QStringLiteral("name=\"%1\"").arg(field.name)
                                     : QLatin1Char('[') + field.name + QLatin1Char(']');
            QVERIFY2(example.contains(used, Qt::CaseInsensitive), qPrintable(used));
        }
    }

    void docsAreGeneratedFromTheList() {
        const QString path = QStringLiteral(KW_SOURCE_DIR "/docs/template-fields.md");
        const QString generated = TemplateFieldsMarkdown();
        // With KW_WRITE_DOCS=1 the file is rewritten first, so the comparison passes; otherwise a
        // stale file fails with the command to regenerate it.
        if (qEnvironmentVariableIntValue("KW_WRITE_DOCS") == 1) {
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(generated.toUtf8());
        }
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QVERIFY2(QString::fromUtf8(file.readAll()) == generated,
                 "docs/template-fields.md is out of date: run KW_WRITE_DOCS=1 "
                 "build/tests/printing/tst_template_fields");
    }
};

// No GUI application is needed, since these checks open no widgets.
QTEST_GUILESS_MAIN(TstTemplateFields)
#include "tst_template_fields.moc"
