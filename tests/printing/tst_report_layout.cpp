#include "report_fixture.h"

#include <QTest>

using namespace kw::report;

class TstReportLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void smoke() {
        Report report(sampleTemplate());
        report.setVariable(QStringLiteral("typdok"), QStringLiteral("Rachunek"));
        report.setRows(sampleRows(3));
        const LaidOutReport pages = report.layout();
        QCOMPARE(pages.pageCount(), 1);
        qDebug().noquote() << pages.pageText(0);
    }
};

QTEST_MAIN(TstReportLayout)
#include "tst_report_layout.moc"
