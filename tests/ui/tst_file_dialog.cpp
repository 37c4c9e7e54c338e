/*
 * Checks that a file dialog prepared by PrepareFileDialog lists files whose extension differs from
 * the filter only in letter case. It does so by reading the enabled entries of the dialog's
 * QFileSystemModel.
 */
#include "ui/widget_prompter.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace kw;

class TstFileDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The filter matches without regard to letter case: files saved as "A.PDF" by
    // another program show under "Plik PDF (*.pdf)".
    void filterMatchesAnyLetterCase() {
        QTemporaryDir dir;
        for (const char* name : {"A.PDF", "b.pdf", "c.Pdf", "d.txt"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFileDialog dialog(nullptr, QStringLiteral("Zapisz"), dir.path());
        PrepareFileDialog(dialog, QStringLiteral("Plik PDF (*.pdf)"));
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Plik PDF (*.pdf)")});
        // The check reads the dialog's own file model; when there is none, QVERIFY stops the test
        // here.
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        dialog.setDirectory(dir.path());
        auto shown = [&] {
            QStringList names;
            const QModelIndex root = model->index(dir.path());
            for (int row = 0; row < model->rowCount(root); ++row) {
                const QModelIndex index = model->index(row, 0, root);
                // Depending on the model's nameFilterDisables setting, files that do not match may
                // stay in the model as disabled entries, so only enabled entries count as shown;
                // d.txt must not be among them.
                if (model->flags(index).testFlag(Qt::ItemIsEnabled))
                    names << model->fileName(index);
            }
            names.sort();
            return names;
        };
        // QTRY_COMPARE polls because QFileSystemModel fills its rows from a background thread
        // after setDirectory.
        QTRY_COMPARE(shown(), (QStringList{QStringLiteral("A.PDF"), QStringLiteral("b.pdf"),
                                           QStringLiteral("c.Pdf")}));
    }
};

QTEST_MAIN(TstFileDialog)
#include "tst_file_dialog.moc"
