/*
 * Qt Test suite that drives the TFrachunek register window against a fresh SQLite database for
 * each test. init fixes the clock, creates a temporary data directory, a scripted prompter and the
 * schema. Each test inserts documents through the fixture helpers, opens the window with
 * openWindow and then checks the model rows, labels, sorting, search, prompts and stored data.
 * cleanup tears everything down again. Because the clock stands still, the period filters and
 * overdue checks give the same result on every run.
 */
#include "core/app_context.h"
#include "core/clock.h"
#include "register/register_delegate.h"
#include "register/register_model.h"
#include "register/tfrachunek.h"
#include "register_fixture.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "ui/grid_columns.h"
#include "ui/period_selector.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

using namespace kw;
using namespace kw::test;

class TstTFrachunek : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDataDir> dir_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<TFrachunek> window_;
    // The fixed moment is 15 May 2024. The standard documents are dated around it: the 2023 one
    // falls outside the current year, and 14 May counts as yesterday.
    FixedClock clock_{QDateTime(QDate(2024, 5, 15), QTime(12, 0))};

    // Replaces any earlier window. The fixed size matters to columnWidths, where the client column
    // takes what is left of the grid width. The window is shown before afterDatabaseOpened loads
    // the register.
    TFrachunek& openWindow() {
        window_ = std::make_unique<TFrachunek>();
        window_->resize(1200, 700);
        window_->show();
        window_->afterDatabaseOpened();
        return *window_;
    }
    QTableView* grid() const { return window_->registerGrid(); }
    RegisterModel* model() const { return window_->registerModel(); }
    // Client names in the order the model currently shows them.
    QStringList shownClients() const {
        QStringList names;
        for (const RegisterRow& row : model()->rows())
            names << row.clientName;
        return names;
    }
    // Gives an empty string when rowAt finds no row, for example when a failed search has set the
    // current row to -1.
    QString currentClient() const {
        const RegisterRow* row = model()->rowAt(window_->currentRow());
        return row ? row->clientName : QString();
    }
    // Clicks 5 px inside the section's left edge, in the header viewport's coordinates, so the
    // click goes through the header's normal handling and lands on that section.
    void clickHeader(int column) {
        QHeaderView* header = grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, 5));
    }
    // setCurrentIndex alone does not emit activated, which Qt reserves for user interaction, so
    // the signal is emitted by hand to act like a user's choice. A failed QVERIFY returns only
    // from this helper.
    void chooseInCombo(QComboBox* combo, const QString& text) {
        const int index = combo->findText(text);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // Types text key by key, Polish letters included.
    static void typeText(QWidget* widget, const QString& text) {
        // Each character is sent as the text of a Key_unknown event, so letters such as ą or Ł
        // reach the widget as typed text.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // In the current-year view these come to a value of 100 + 50 + 10 = 160, with 60 + 50 + 0 =
    // 110 still unpaid.
    void insertStandardDocuments() {
        // Dated 2023, so only the maximum date range shows it.
        insertDocument(db(), {.nr = 1, .issued = QDate(2023, 6, 1), .client = "Ubiegły Rok"});
        insertDocument(db(), {.nr = 5,
                              .issued = QDate(2024, 5, 2),
                              .client = "Zakłady Łódzkie",
                              .value = 100.0,
                              .paid = 40});
        // The only document in register PRO, and a pro-forma (kind RAPRO), so the PRO filter
        // leaves just this one.
        insertDocument(db(), {.rej = "PRO",
                              .nr = 1,
                              .issued = QDate(2024, 5, 3),
                              .client = "Anna Pro",
                              .value = 50.0,
                              .kind = "RAPRO"});
        // Dated one day before the fixed clock and fully paid, so it is the only row in the
        // yesterday period.
        insertDocument(db(), {.nr = 6,
                              .issued = QDate(2024, 5, 14),
                              .client = "bąk i syn",
                              .value = 10.0,
                              .paid = 10});
    }

private Q_SLOTS:
    // The clock is set before anything reads the date, and every test gets its own database file.
    void init() {
        setClock(&clock_);
        dir_ = std::make_unique<TempDataDir>();
        prompter_ = std::make_unique<ScriptedPrompter>();
        openSqliteWithSchema(db(), dir_->file(QStringLiteral("baza.sqlite")));
    }
    // Reverses init: the window goes while the database is still connected, and the clock is
    // restored last.
    void cleanup() {
        window_.reset();
        db().Disconnect();
        prompter_.reset();
        dir_.reset();
        setClock(nullptr);
    }

    // The stored column is the raw period setting. An empty value means nothing is written, so the
    // window falls back to its default, the current year.
    void startShowsStoredPeriod_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("default: current year")
            << QString() << QStringList{"Zakłady Łódzkie", "Anna Pro", "bąk i syn"};
        QTest::newRow("maximum range")
            << QStringLiteral("9")
            << QStringList{"Ubiegły Rok", "Zakłady Łódzkie", "Anna Pro", "bąk i syn"};
        QTest::newRow("yesterday") << QStringLiteral("2") << QStringList{"bąk i syn"};
    }
    void startShowsStoredPeriod() {
        QFETCH(QString, stored);
        QFETCH(QStringList, expected);
        // Written only when given, so the default row tests a window with no stored setting.
        if (!stored.isEmpty())
            app().settings().writeString(QStringLiteral("Frachunek"),
                                         QStringLiteral("VDDataSelect1_index"), stored);
        insertStandardDocuments();
        openWindow();
        QCOMPARE(shownClients(), expected);
        QCOMPARE(window_->registerFilter()->currentText(), QStringLiteral("Wszystkie"));
        // The default sort is by issue date, which is why each expected list is in date order.
        QCOMPARE(window_->sortColumn(), int(ColIssueDate));
        QCOMPARE(window_->currentRow(), 0);
        // The count follows the rows shown, not every document in the file: 3, 4 or 1 here.
        QCOMPARE(window_->countLabel()->text(),
                 QStringLiteral("Ilość pozycji w bazie: <B>%1</b>").arg(expected.size()));
        QVERIFY(window_->archiveButton()->isVisibleTo(window_.get()));
        QVERIFY(!window_->refreshTimer()->isActive()); // the database file is never polled
    }

    // The period choice is persisted under the same section and key that startShowsStoredPeriod
    // writes, so the next window opens on it.
    void registerFilterAndPeriodChoice() {
        insertStandardDocuments();
        openWindow();
        // Checked against > 0 rather than >= 0: PRO must be listed, but not as the first entry.
        QVERIFY(window_->registerFilter()->findText(QStringLiteral("PRO")) > 0);
        chooseInCombo(window_->registerFilter(), QStringLiteral("PRO"));
        QCOMPARE(shownClients(), QStringList{"Anna Pro"});
        chooseInCombo(window_->registerFilter(), QStringLiteral("Wszystkie"));
        // Back to all registers within the current year, so the 2023 document is still missing.
        QCOMPARE(shownClients().size(), 3);

        chooseInCombo(window_->periodSelector()->comboBox(), QStringLiteral("Maks. zakres dat"));
        QCOMPARE(shownClients().size(), 4);
        QCOMPARE(app().settings().readInteger(QStringLiteral("Frachunek"),
                                              QStringLiteral("VDDataSelect1_index"), -1),
                 9);
    }

    // The sums are 160 and 110 from insertStandardDocuments, written with a decimal comma and two
    // places.
    void totalsLabel() {
        insertStandardDocuments();
        openWindow();
        QCOMPARE(window_->totalsLabel()->text(),
                 QStringLiteral("<P align=\"right\">Wartość wszystkich dokumentów: <FONT "
                                "color=\"#004000\"><B>160,00</B></FONT> PLN<BR>Wartość "
                                "niezapłaconych dokumentów: <FONT color=\"#FF0000\"><B>110,00"
                                "</B></FONT> PLN </P>"));
    }

    // A first click sorts ascending, a second click on the same column reverses it, and a click on
    // another column starts ascending again. By value, 10, 50 and 100 give bąk, Anna, Zakłady.
    void headerClickSorts() {
        insertStandardDocuments();
        openWindow();
        clickHeader(ColClientName);
        QCOMPARE(window_->sortColumn(), int(ColClientName));
        QCOMPARE(shownClients().first(), QStringLiteral("Anna Pro"));
        QVERIFY(
            model()->headerData(ColClientName, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        clickHeader(ColClientName);
        QVERIFY(window_->sortDescending());
        QCOMPARE(shownClients().last(), QStringLiteral("Anna Pro"));
        clickHeader(ColValue);
        QVERIFY(!window_->sortDescending());
        QCOMPARE(shownClients(), (QStringList{"bąk i syn", "Anna Pro", "Zakłady Łódzkie"}));
        // "Do zapłaty" sorts by what is still to pay: 0, 50 and 60.
        clickHeader(ColUnpaid);
        QCOMPARE(window_->sortColumn(), int(ColUnpaid));
        QCOMPARE(shownClients(), (QStringList{"bąk i syn", "Anna Pro", "Zakłady Łódzkie"}));
        clickHeader(ColUnpaid);
        QCOMPARE(shownClients(), (QStringList{"Zakłady Łódzkie", "Anna Pro", "bąk i syn"}));
        // "Opcje" does not sort: the arrow stays where the list is sorted.
        clickHeader(ColOptions);
        QCOMPARE(window_->sortColumn(), int(ColUnpaid));
        QCOMPARE(grid()->horizontalHeader()->sortIndicatorSection(), int(ColUnpaid));
        QCOMPARE(grid()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    // A search that matches nothing says so and leaves no row highlighted.
    void searchWithoutMatchIsShown() {
        insertStandardDocuments();
        openWindow();
        QLineEdit* box = window_->nameSearch();
        const QColor normal = box->palette().color(QPalette::Base);
        typeText(box, QStringLiteral("Anna"));
        QCOMPARE(currentClient(), QStringLiteral("Anna Pro"));
        typeText(box, QStringLiteral("xyz"));
        QCOMPARE(window_->currentRow(), -1);
        QVERIFY(grid()->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(box->palette().color(QPalette::Base), QColor(255, 125, 129));
        box->clear();
        typeText(box, QStringLiteral("b"));
        QCOMPARE(currentClient(), QStringLiteral("bąk i syn"));
        QCOMPARE(box->palette().color(QPalette::Base), normal);
    }

    // A write the database refuses is told to the user; the screen keeps what is stored.
    void refusedWritesAreTold_data() {
        QTest::addColumn<bool>("colourMark");
        QTest::newRow("delete") << false;
        QTest::newRow("colour mark") << true;
    }
    // Row 1 in issue-date order is Anna Pro. The prompter is cleared so that last() can only be
    // the error message raised by this write.
    void refusedWritesAreTold() {
        QFETCH(bool, colourMark);
        insertStandardDocuments();
        openWindow();
        window_->selectRow(1);
        const RegisterRow before = *model()->rowAt(1);
        // With the line table gone, deleting a document cannot complete. The trigger aborts every
        // UPDATE on rachunki, which the colour mark needs.
        QVERIFY(db().ExecuteSql(QStringLiteral("DROP TABLE rachunki_pozycje")));
        QVERIFY(db().ExecuteSql(QStringLiteral("CREATE TRIGGER no_colour BEFORE UPDATE ON rachunki "
                                               "BEGIN SELECT RAISE(ABORT, 'zablokowane'); END")));
        prompter_->clear();
        if (colourMark) {
            prompter_->colors.enqueue(QColor(255, 0, 0));
            window_->markWithColor();
        } else {
            // Answers yes to the confirmation so that the delete is actually attempted.
            prompter_->answers.enqueue(true);
            window_->deleteDocument();
        }
        QVERIFY(prompter_->last().text.startsWith(
            colourMark ? QStringLiteral("Nie udało się zapisać koloru")
                       : QStringLiteral("Nie udało się usunąć")));
        QCOMPARE(model()->rowCount(), 3);
        QCOMPARE(model()->rowAt(1)->id, before.id);
        QCOMPARE(model()->rowAt(1)->color, before.color);
    }

    // Due one day before the fixed clock, with 100 - 40 = 60 left to pay, so the row is treated as
    // overdue and unpaid.
    void overdueUnpaidRowColours() {
        insertDocument(
            db(),
            {.nr = 1, .client = "Dłużnik", .value = 100.0, .paid = 40, .due = QDate(2024, 5, 14)});
        openWindow();
        const QModelIndex unpaid = model()->index(0, ColUnpaid);
        QCOMPARE(unpaid.data().toString(), QStringLiteral("60,00"));
        QCOMPARE(unpaid.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
        QVERIFY(unpaid.data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(model()->index(0, ColDueDate).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model()->index(0, ColIssueDate).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 255, 128));
    }

    void searchByNameFragment() {
        insertStandardDocuments();
        // Dated on the fixed clock's day, so it is within the current-year view.
        insertDocument(db(), {.nr = 7, .issued = QDate(2024, 5, 15), .client = "ŁÓDKI sp. z o.o."});
        openWindow();
        window_->nipSearch()->setText(QStringLiteral("123"));
        // Focus only arrives once the window is active, hence the activation and QTRY_VERIFY,
        // which waits for it.
        window_->activateWindow();
        window_->nameSearch()->setFocus();
        QTRY_VERIFY(window_->nameSearch()->hasFocus());
        // Focusing the name search switches the sort to client name and empties the NIP search.
        QCOMPARE(window_->sortColumn(), int(ColClientName));
        QCOMPARE(window_->nipSearch()->text(), QString());
        // Sorted by name in Polish order: "Ł" comes before "Z".
        typeText(window_->nameSearch(), QStringLiteral("łód"));
        QCOMPARE(currentClient(), QStringLiteral("ŁÓDKI sp. z o.o."));
        // Down moves to the next row whose name contains the fragment.
        QTest::keyClick(window_->nameSearch(), Qt::Key_Down);
        QCOMPARE(currentClient(), QStringLiteral("Zakłady Łódzkie"));
        QTest::keyClick(window_->nameSearch(), Qt::Key_Down); // no further match: stays
        QCOMPARE(currentClient(), QStringLiteral("Zakłady Łódzkie"));
        window_->nameSearch()->clear();
        typeText(window_->nameSearch(), QStringLiteral("ĄK"));
        QCOMPARE(currentClient(), QStringLiteral("bąk i syn"));
    }

    // The pro-forma points at the bill through proFormaId and the link text, so it shows as
    // converted until the bill is removed.
    void deleteKeyRemovesDocumentAndFreesProForma() {
        const qint64 bill = insertDocument(db(), {.nr = 5, .client = "Rachunek z proformy"});
        const qint64 proForma = insertDocument(db(), {.rej = "PRO",
                                                      .nr = 1,
                                                      .issued = QDate(2024, 5, 9),
                                                      .client = "Proforma",
                                                      .kind = "RAPRO",
                                                      .proFormaId = bill,
                                                      .proFormaLink = "RA/5/2024"});
        // Gives the bill one line item so the test can check that deleting the bill removes its
        // lines too.
        insertLine(db(), bill, QStringLiteral("Usługa"));
        openWindow();
        QCOMPARE(shownClients(), (QStringList{"Proforma", "Rachunek z proformy"}));
        QVERIFY(model()->rowAt(0)->isConverted());
        window_->selectRow(1);

        // No answer is queued, so the prompter answers no and nothing is deleted.
        QTest::keyClick(grid(), Qt::Key_Delete); // answered "no"
        QCOMPARE(prompter_->last().kind, QStringLiteral("yesNo"));
        QCOMPARE(prompter_->last().caption, QStringLiteral("UWAGA"));
        QCOMPARE(prompter_->last().text, QStringLiteral("Usunąć dokument RA/5/2024?"));
        QVERIFY(!prompter_->last().defaultYes);
        QCOMPARE(shownClients().size(), 2);

        // This time yes is queued: the bill and its lines go, and the pro-forma's link is reset to
        // -1.
        prompter_->answers.enqueue(true);
        QTest::keyClick(grid(), Qt::Key_Delete);
        QCOMPARE(shownClients(), QStringList{"Proforma"});
        QVERIFY(!model()->rowAt(0)->isConverted());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM rachunki_pozycje")).toInt(), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ProForma_IDRachunku FROM rachunki WHERE ID=?"),
                             {proForma})
                     .toInt(),
                 -1);
    }

    // Row 1 is Anna Pro. Red comes back as the integer 255, both in the model and in the kolor
    // column. The selection takes the row's colour and returns to the default colour on the
    // unmarked row 0.
    void colourMarkAndSelection() {
        insertStandardDocuments();
        openWindow();
        window_->selectRow(1);
        prompter_->colors.enqueue(QColor(255, 0, 0));
        window_->markWithColor();
        const qint64 id = model()->rowAt(1)->id;
        QCOMPARE(model()->rowAt(1)->color, 255);
        QCOMPARE(db().scalar(QStringLiteral("SELECT kolor FROM rachunki WHERE ID=?"), {id}).toInt(),
                 255);
        QCOMPARE(window_->gridDelegate()->selectionStyle().color, QColor(255, 0, 0));
        QVERIFY(window_->gridDelegate()->selectionStyle().focusRectangle);
        window_->selectRow(0);
        QCOMPARE(window_->gridDelegate()->selectionStyle().color, QColor(182, 202, 234));
    }

    // The action list is taken once. The second check depends on prepareGridMenu updating the same
    // QAction objects rather than replacing them.
    void contextMenuFollowsKind() {
        insertStandardDocuments();
        openWindow();
        // Row 1 is the pro-forma because of issue-date order.
        window_->selectRow(1); // the pro-forma
        window_->prepareGridMenu();
        QList<QAction*> actions = window_->gridMenu()->actions();
        auto action = [&](const QString& prefix) -> QAction* {
            for (QAction* a : actions)
                if (a->text().startsWith(prefix))
                    return a;
            return nullptr;
        };
        QCOMPARE(action(QStringLiteral("Klonuj"))->text(),
                 QStringLiteral("Klonuj Rachunek PRO-formę"));
        QVERIFY(action(QStringLiteral("Wystaw Rachunek z Pro-formy"))->isVisible());
        QVERIFY(!action(QStringLiteral("Wystaw Rachunek z Paragonu"))->isVisible());
        window_->selectRow(0);
        window_->prepareGridMenu();
        QCOMPARE(action(QStringLiteral("Klonuj"))->text(), QStringLiteral("Klonuj Rachunek"));
        QVERIFY(!action(QStringLiteral("Wystaw Rachunek z Pro-formy"))->isVisible());
    }

    // The hooks replace the editors. billEditor receives an id, a kind and a mode: cloning passes
    // the row id and KLONUJ, the RAPRO anchor asks for a new document (-1) of that kind, and
    // EDYTUJ passes only the current id.
    void commandsGoThroughHooks() {
        insertStandardDocuments();
        openWindow();
        QString called;
        window_->commands().billEditor = [&](qint64 id, const QString& kind, const QString& mode) {
            // The two-argument arg fills %2 and %3 in one pass, so an empty kind leaves two spaces
            // between the id and the mode.
            called = QStringLiteral("bill %1 %2 %3").arg(id).arg(kind, mode);
            return false;
        };
        window_->selectRow(1);
        const qint64 id = model()->rowAt(1)->id;
        window_->cloneDocument();
        QCOMPARE(called, QStringLiteral("bill %1  KLONUJ").arg(id));
        window_->runAnchor(QStringLiteral("RAPRO"));
        QCOMPARE(called, QStringLiteral("bill -1 RAPRO "));
        window_->runAnchor(QStringLiteral("EDYTUJ"));
        QCOMPARE(called, QStringLiteral("bill %1  ").arg(id));
        // salesDocumentEditor is left unset here, so this call must not reach any hook.
        window_->runAnchor(QStringLiteral("DS")); // no sales document editor: nothing happens
    }

    // Sales documents are issued and edited in their own editor; they are not copied.
    void salesDocumentCommandsGoToTheirEditor() {
        insertStandardDocuments();
        insertDocument(db(), {.rej = "DS", .nr = 3, .issued = QDate(2024, 5, 10), .kind = "DS"});
        openWindow();
        QStringList called;
        window_->commands().salesDocumentEditor = [&](qint64 id) {
            called << QStringLiteral("sales %1").arg(id);
            return false;
        };
        window_->commands().billEditor = [&](qint64, const QString&, const QString&) {
            called << QStringLiteral("bill");
            return false;
        };
        int salesRow = -1;
        // The row is found by kind because its position depends on the issue-date sort.
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->rowAt(row)->kind == QLatin1String("DS"))
                salesRow = row;
        QVERIFY(salesRow >= 0);
        window_->selectRow(salesRow);
        const qint64 id = model()->rowAt(salesRow)->id;
        window_->runAnchor(QStringLiteral("DS"));
        window_->runAnchor(QStringLiteral("EDYTUJ"));
        window_->cloneDocument();
        QCOMPARE(called,
                 (QStringList{QStringLiteral("sales -1"), QStringLiteral("sales %1").arg(id)}));
    }

    // The widths are written before the window opens. Col15 is written but, as the check below
    // shows, columns past 14 keep their built-in width, so that column stays hidden.
    void columnWidths() {
        IniFile grid(app().gridIniPath());
        grid.writeInteger(QStringLiteral("grid_rachunek"), QStringLiteral("Col0"), 70);
        grid.writeInteger(QStringLiteral("grid_rachunek"), QStringLiteral("Col15"), 55);
        openWindow();
        // this-> is needed because the local IniFile named grid hides the member function.
        QCOMPARE(this->grid()->columnWidth(ColNumber), 70);
        // A built-in width narrower than the column's header grows to show it whole.
        const int days = std::max(25, HeaderWidth(this->grid(), ColDays));
        QCOMPARE(this->grid()->columnWidth(ColDays), days);
        QVERIFY(this->grid()->isColumnHidden(ColId));
        QVERIFY(this->grid()->isColumnHidden(ColPaid)); // columns past 14 keep their built-in width
        int others = 0;
        for (int n = 0; n < kRegisterColumnCount; ++n)
            others += n == ColClientName ? 0 : this->grid()->columnWidth(n);
        // The client column takes the grid width minus every other column and a further 30 px.
        QCOMPARE(this->grid()->columnWidth(ColClientName), this->grid()->width() - others - 30);

        // Drag limits.
        this->grid()->horizontalHeader()->resizeSection(ColDays, 60);
        // Dragging ColDays out to 60 brings it back to max(30, days), and dragging ColNumber to 10
        // stops at 65.
        QCOMPARE(this->grid()->columnWidth(ColDays), std::max(30, days));
        this->grid()->horizontalHeader()->resizeSection(ColNumber, 10);
        QCOMPARE(this->grid()->columnWidth(ColNumber), 65);

        // Closing the window stores all 20 column keys. Col7 holds the ColDays width and Col19
        // holds 0.
        window_->close();
        const IniFile stored(app().gridIniPath());
        QCOMPARE(stored.keys(QStringLiteral("grid_rachunek")).size(), 20);
        QCOMPARE(stored.readInteger(QStringLiteral("grid_rachunek"), QStringLiteral("Col7"), -1),
                 std::max(30, days));
        QCOMPARE(stored.readInteger(QStringLiteral("grid_rachunek"), QStringLiteral("Col19"), -1),
                 0);
    }
};

// QTEST_MAIN creates the application and runs the private slots. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TstTFrachunek)
#include "tst_tfrachunek.moc"
