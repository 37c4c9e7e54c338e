#include "catalogues/import_table_model.h"
#include "catalogues/import_window.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfklienci_import.h"
#include "catalogues/tftowar_import.h"
#include "db/database.h"
#include "support/local_test_database.h"
#include "support/scripted_prompter.h"
#include "ui/form_fields.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace kw;
using kw::test::ScriptedPrompter;

namespace {
QPushButton* buttonNamed(QWidget* window, const QString& text) {
    for (auto* button : window->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

qint64 clientCount() {
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM klienci")).toLongLong();
}
} // namespace

class TstImportWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<kw::test::LocalTestDatabase> dir_;

    QString writeCsv(const QByteArray& bytes) {
        const QString path = dir_->file(QStringLiteral("klienci.csv"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }

private Q_SLOTS:
    void init() { dir_ = std::make_unique<kw::test::LocalTestDatabase>(); }
    void cleanup() { dir_.reset(); }

    void showingOffersTheLinkAndPaintsMandatoryLists() {
        TFtowar_import window;
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("Import towarów z pliku XLS lub CSV"));
        QVERIFY(window.fileField()->text().isEmpty());
        QVERIFY(!window.grid()->isVisible());
        for (int f = 0; f < ImportFields(ImportKind::Goods).size(); ++f) {
            QComboBox* list = window.mappingList(f);
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->currentText(), kNoColumnItem);
            const bool painted = list->palette().color(QPalette::Button) == kMandatoryFieldColor;
            QCOMPARE(painted, ImportFields(ImportKind::Goods)[f].mandatory);
        }
    }

    void fileChosenFillsGridAndLists() {
        ScriptedPrompter prompter;
        const QString path = writeCsv("Nazwa;Adres;Kod;Miasto\nFirma A;ul. A 1;00-950;Łódź\n");
        prompter.paths.enqueue(path);
        TFklienci_import window;
        window.show();
        QVERIFY(buttonNamed(&window, QStringLiteral("Wybierz")));
        buttonNamed(&window, QStringLiteral("Wybierz"))->click();
        QCOMPARE(prompter.last().kind, QStringLiteral("open"));
        QVERIFY(prompter.last().text.contains(QStringLiteral("*.csv")));
        QCOMPARE(window.fileField()->text(), QDir::toNativeSeparators(path));
        QVERIFY(window.grid()->isVisible());
        QCOMPARE(window.model()->rowCount(), 2);
        QCOMPARE(window.model()->index(1, 3).data().toString(), QStringLiteral("Łódź"));
        QCOMPARE(window.model()->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("D"));
        QCOMPARE(window.mappingList(0)->count(), 5);
        QCOMPARE(window.mappingList(0)->itemText(4), QStringLiteral("Miasto"));

        // A file that cannot be read keeps what was loaded.
        QVERIFY(!window.loadFile(dir_->file(QStringLiteral("brak.xls"))));
        QCOMPARE(prompter.last().kind, QStringLiteral("message"));
        QCOMPARE(window.model()->rowCount(), 2);
    }

    void missingMandatoryMappingShowsNotice() {
        ScriptedPrompter prompter;
        TFklienci_import window;
        window.show();
        QVERIFY(window.loadFile(writeCsv("Nazwa;Adres\nFirma A;ul. A 1\n")));
        window.mappingList(0)->setCurrentIndex(1);
        buttonNamed(&window, QStringLiteral("Importuj"))->click();
        QCOMPARE(prompter.last().kind, QStringLiteral("html"));
        QVERIFY(prompter.last().text.contains(QStringLiteral(
            "Należy wybrać pola obowiązkowe do importu zaznaczone kolorem żółtym.")));
        QVERIFY(window.isVisible());
        QCOMPARE(clientCount(), 0);
    }

    void registerCommandImportsAndReloads() {
        ScriptedPrompter prompter;
        InstallImportWindows();
        const QString path =
            writeCsv("Nazwa;Adres;Kod;Miasto\nFirma A;ul. A 1;00-950;Łódź\nAB;ul. B;00-001;X\n");
        TFklienci clients;
        QTimer::singleShot(0, this, [&] {
            QPushButton* command = buttonNamed(&clients, QStringLiteral("Importuj klientów"));
            QVERIFY(command);
            QTimer::singleShot(0, this, [&] {
                auto* import = qobject_cast<TFklienci_import*>(QApplication::activeModalWidget());
                QVERIFY(import);
                QVERIFY(import->loadFile(path));
                for (int f : {0, 3, 4, 5})
                    import->mappingList(f)->setCurrentIndex(f == 0 ? 1 : f - 1);
                buttonNamed(import, QStringLiteral("Importuj"))->click();
            });
            command->click();
            clients.accept();
        });
        clients.exec();
        QCOMPARE(clientCount(), 1);
        QCOMPARE(prompter.last().caption, QStringLiteral("UWAGA"));
        QVERIFY(prompter.last().text.startsWith(QStringLiteral("Import zakończony sukcesem.")));
        QVERIFY(prompter.last().text.contains(QStringLiteral("wiersz 3: nazwa firmy krótsza")));
    }
};

QTEST_MAIN(TstImportWindows)
#include "tst_import_windows.moc"
