// The program worked from the keyboard alone, as a user who never touches the mouse: a
// bill, a correction and a sales document issued from the main window with key presses
// only, stored and shown in the preview; Escape asks before typed work is thrown away.
// Under a real X server (KW_SCREENSHOTS names a folder) each step leaves a picture.
#include "app/startup.h"
#include "catalogues/tftowardodaj.h"
#include "core/messages.h"
#include "corrections/tfdokument_korekta.h"
#include "corrections/tftowar_dodaj_do_korekty.h"
#include "db/database.h"
#include "documents/bill_items_model.h"
#include "documents/tfdoksprzedazy.h"
#include "documents/tfnowyrachunek.h"
#include "printing/tfpodglad.h"
#include "register/register_model.h"
#include "register/tfrachunek.h"
#include "support/first_start_answerer.h"
#include "support/screenshot.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "support/test_screen.h"
#include "ui/keyboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

using namespace kw;
using namespace kw::test;

using WindowFactory = std::function<QWidget*(QWidget* parent)>;
using Chain = std::function<QList<QWidget*>(QWidget* window)>;
Q_DECLARE_METATYPE(WindowFactory)
Q_DECLARE_METATYPE(Chain)

namespace {

// Where a key goes on a real desktop: the open drop-down, else the focused widget, else
// the active window.
QWidget* keyTarget() {
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = keyTarget();
    QVERIFY2(target, "no window has the keyboard");
    QTest::keyClick(target, key, modifiers);
}

void type(const QString& text) {
    for (const QChar c : text) {
        QWidget* target = keyTarget();
        QVERIFY2(target, "no window has the keyboard");
        QTest::keyClicks(target, QString(c));
    }
}

// The field that has the keyboard: a spin or date field rather than its inner line.
QWidget* focusedField() {
    QWidget* focus = QApplication::focusWidget();
    if (focus && qobject_cast<QAbstractSpinBox*>(focus->parentWidget()))
        return focus->parentWidget();
    return focus;
}

// Presses Tab until `widget` has the keyboard; false when it never comes.
bool tabTo(const QWidget* widget) {
    for (int presses = 0; presses < 80; ++presses) {
        if (focusedField() == widget)
            return true;
        QTest::keyClick(keyTarget(), Qt::Key_Tab);
    }
    return focusedField() == widget;
}

void picture(const QString& name) {
    QWidget* window = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                        : QApplication::activeWindow();
    if (qEnvironmentVariableIsEmpty("KW_SCREENSHOTS") || !window)
        return;
    QTest::qWait(100);
    SaveScreenshot(window, name);
}

// Runs the steps of a road one after another, each when its modal window is the active
// one. A step ends with the key that opens the next window (which blocks until that
// window closes), so every step starts from a timer of its own.
class Road {
public:
    struct Step {
        std::function<bool(QWidget* modal)> ready;
        std::function<void(QWidget* modal)> run;
    };

    explicit Road(QList<Step> steps)
        : steps_(std::move(steps)) {
        poll_.setInterval(40);
        QObject::connect(&poll_, &QTimer::timeout, [this] { next(); });
        poll_.start();
        started_.start();
    }
    // Every step ran, or the road was given up (a failed check, a minute without progress).
    bool finished() const { return failed_ || done_ == steps_.size(); }

private:
    void next() {
        if (finished() && !failed_)
            return;
        if (failed_ || QTest::currentTestFailed() || started_.hasExpired(60000)) {
            if (!failed_ && !QTest::currentTestFailed()) {
                QWidget* modal = QApplication::activeModalWidget();
                const QByteArray where = QByteArray("the road stopped before step ") +
                                         QByteArray::number(done_ + 1) + ", in " +
                                         (modal ? modal->metaObject()->className() : "no window");
                QTest::qFail(where.constData(), __FILE__, __LINE__);
            }
            failed_ = true;
            giveUp();
            return;
        }
        if (running_)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !steps_[done_].ready(modal))
            return;
        // The window manager hands the keyboard to the modal window on top.
        if (!modal->isActiveWindow()) {
            modal->activateWindow();
            return;
        }
        running_ = true;
        QTimer::singleShot(0, [this, modal] {
            const int step = done_++;
            running_ = false;
            steps_[step].run(modal);
        });
    }

    // Closes what is open, so that the key that opened it returns to the test.
    static void giveUp() {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    }

    QList<Step> steps_;
    QTimer poll_;
    QElapsedTimer started_;
    bool failed_ = false;
    int done_ = 0;
    bool running_ = false;
};

template <typename Window> Road::Step when(std::function<void(Window*)> run) {
    return {[](QWidget* modal) { return qobject_cast<Window*>(modal) != nullptr; },
            [run](QWidget* modal) { run(qobject_cast<Window*>(modal)); }};
}

// The preview shows the stored document; Escape closes it.
Road::Step previewShown(const QString& name, bool* shown) {
    return when<TFPodglad>([name, shown](TFPodglad*) {
        *shown = true;
        picture(name);
        press(Qt::Key_Escape);
    });
}

// Picks the goods name `downs` places below the first entry of the new-item row's list.
void pickGoods(int downs) {
    press(Qt::Key_Return); // opens the list
    QVERIFY(QApplication::activePopupWidget());
    for (int i = 0; i < downs; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Return);
}

int count(const QString& sql) {
    return db().scalar(sql).toInt();
}

} // namespace

class TstKeyboardRoad : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDataDir> data_;
    std::unique_ptr<Startup> startup_;
    std::unique_ptr<ScriptedPrompter> prompter_;

    TFrachunek& mainWindow() { return startup_->mainWindow(); }

    // The main window has the keyboard, in its register grid.
    void backInTheRegister() {
        QTRY_VERIFY(!QApplication::activeModalWidget());
        mainWindow().activateWindow();
        QTRY_VERIFY(mainWindow().isActiveWindow());
        QVERIFY(tabTo(mainWindow().registerGrid()));
    }

private Q_SLOTS:
    void initTestCase() {
        InstallFocusFrames();
        data_ = std::make_unique<TempDataDir>();
        app().settings().writeString(QStringLiteral("Faktualizuj"), QStringLiteral("Serwer"),
                                     QStringLiteral("http://127.0.0.1:9"));
        startup_ = std::make_unique<Startup>(QCoreApplication::applicationDirPath());
        prompter_ = std::make_unique<ScriptedPrompter>();
        {
            FirstStartAnswerer firstStart; // the new database asks for the company first
            startup_->run();
            QTRY_VERIFY_WITH_TIMEOUT(db().isOpen() && !QApplication::activeModalWidget() &&
                                         firstStart.opened.size() >= 2,
                                     20000);
        }
        db().ExecuteSql(QStringLiteral("INSERT INTO klienci (nazwa, adres, kod, miasto) VALUES "
                                       "('Anna Zając', 'ul. Wąska 2', '90-002', 'Łódź')"));
        const QString goods = QStringLiteral(
            "INSERT INTO towary (nazwa, cena, ID_JedMia) VALUES (?, ?, (SELECT MIN(ID) FROM "
            "slowniki WHERE typ='JedMia'))");
        // Listed in Polish order: Łańcuch, Śruba, Usługa.
        db().ExecuteSql(goods, {QStringLiteral("Usługa montażu"), 100.0});
        db().ExecuteSql(goods, {QStringLiteral("Łańcuch"), 20.0});
        db().ExecuteSql(goods, {QStringLiteral("Śruba"), 0.5});
        QTRY_VERIFY(mainWindow().isVisible());
        picture(QStringLiteral("01_register"));
    }
    void cleanupTestCase() {
        mainWindow().close();
        startup_.reset();
        prompter_.reset();
        db().close();
        data_.reset();
    }

    // Ctrl+N, the buyer from the quick list, three items from the goods list (one with a
    // discount of 10 %), Alt+Z, "Tak" to the printout, the preview, Escape.
    void billFromTheKeyboard() {
        backInTheRegister();
        prompter_->answers.enqueue(true); // print it now
        bool previewed = false;
        Road road({
            when<TFnowyRachunek>([](TFnowyRachunek* editor) {
                QCOMPARE(QApplication::focusWidget(), editor->CBklienci);
                press(Qt::Key_Down); // the first client of the list
                QCOMPARE(editor->Mnazwa->toPlainText(), QStringLiteral("Anna Zając"));
                QVERIFY(tabTo(editor->SG));
                BillItemsModel* model = editor->itemsModel();
                QCOMPARE(editor->SG->currentIndex(), model->index(0, BillItemsModel::ColName));
                pickGoods(1); // Łańcuch, 20,00
                QCOMPARE(editor->SG->currentIndex(), model->index(0, BillItemsModel::ColQuantity));
                QCOMPARE(QApplication::focusWidget(), editor->SG);
                type(QStringLiteral("3"));
                press(Qt::Key_Return); // on to the discount
                type(QStringLiteral("10"));
                press(Qt::Key_Return); // on to the price
                press(Qt::Key_Return); // on to the new-item row
                QCOMPARE(editor->SG->currentIndex(), model->index(1, BillItemsModel::ColName));
                pickGoods(2); // Śruba, 0,50
                type(QStringLiteral("4"));
                press(Qt::Key_Return);
                press(Qt::Key_Return);
                press(Qt::Key_Return);
                pickGoods(3); // Usługa montażu, 100,00
                QCOMPARE(editor->draft().lines.size(), 3);
                QCOMPARE(editor->EDoZaplaty->text(), QStringLiteral("156,00"));
                picture(QStringLiteral("02_bill_editor"));
                press(Qt::Key_Z, Qt::AltModifier); // "Zapisz"
            }),
            previewShown(QStringLiteral("03_bill_preview"), &previewed),
        });
        press(Qt::Key_N, Qt::ControlModifier); // "Nowy Rachunek"; returns when it closes
        QTRY_VERIFY(road.finished());
        QVERIFY(previewed);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE TypDok='RA'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM rachunki_pozycje")), 3);
        QCOMPARE(db().scalar(QStringLiteral("SELECT rabat FROM rachunki_pozycje WHERE "
                                            "nazwa='Łańcuch'"))
                     .toDouble(),
                 10.0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ilosc FROM rachunki_pozycje WHERE "
                                            "nazwa='Śruba'"))
                     .toDouble(),
                 4.0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT klient_nazwa FROM rachunki")).toString(),
                 QStringLiteral("Anna Zając"));
        QTRY_COMPARE(mainWindow().registerModel()->rowCount(), 1);
    }

    // The stored bill chosen in the register, Ctrl+Shift+K, Enter on its first line, the
    // new quantity in the line window, Enter, Ctrl+S, the preview.
    void correctionFromTheKeyboard() {
        backInTheRegister();
        press(Qt::Key_Home, Qt::ControlModifier);
        prompter_->answers.enqueue(true);
        bool previewed = false;
        Road road({
            when<TFdokument_Korekta>([](TFdokument_Korekta* editor) {
                QVERIFY(tabTo(editor->sourceGrid()));
                press(Qt::Key_Home, Qt::ControlModifier);
                press(Qt::Key_Return); // corrects the first line
            }),
            when<TFTowarDodajDoKorekty>([](TFTowarDodajDoKorekty* line) {
                QVERIFY(tabTo(line->quantityField()));
                press(Qt::Key_A, Qt::ControlModifier);
                type(QStringLiteral("2"));
                press(Qt::Key_Return); // "Zapisz", the default button
            }),
            when<TFdokument_Korekta>([](TFdokument_Korekta* editor) {
                QCOMPARE(editor->correctionGrid()->item(0, 2)->text(), QStringLiteral("2"));
                picture(QStringLiteral("04_correction_editor"));
                press(Qt::Key_S, Qt::ControlModifier);
            }),
            previewShown(QStringLiteral("05_correction_preview"), &previewed),
        });
        press(Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(road.finished());
        QVERIFY(previewed);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE TypDok='KOR'")), 1);
    }

    // Ctrl+Shift+D, two items from the goods list, Alt+Z, the preview.
    void salesDocumentFromTheKeyboard() {
        backInTheRegister();
        prompter_->answers.enqueue(true);
        bool previewed = false;
        Road road({
            when<TFDokSprzedazy>([](TFDokSprzedazy* editor) {
                QCOMPARE(QApplication::focusWidget(), editor->SG);
                pickGoods(3); // Usługa montażu
                type(QStringLiteral("2"));
                press(Qt::Key_Return);
                press(Qt::Key_Return);
                press(Qt::Key_Return);
                pickGoods(1); // Łańcuch
                QCOMPARE(editor->EDoZaplaty->text(), QStringLiteral("220,00"));
                picture(QStringLiteral("06_sales_document"));
                press(Qt::Key_Z, Qt::AltModifier);
            }),
            previewShown(QStringLiteral("07_sales_document_preview"), &previewed),
        });
        press(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(road.finished());
        QVERIFY(previewed);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE TypDok='DS'")), 1);
    }

    // Escape closes an untouched editor at once; with a typed change it asks, and "Nie"
    // (the default) keeps the editor open with what was typed.
    void escapeAsksOnlyAboutChanges() {
        backInTheRegister();
        prompter_->clear();
        bool keptOpen = false;
        Road road({
            when<TFnowyRachunek>([](TFnowyRachunek*) { press(Qt::Key_Escape); }),
        });
        press(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(road.finished());
        QVERIFY(prompter_->shown.isEmpty());
        backInTheRegister();

        Road typed({
            when<TFnowyRachunek>([&keptOpen, this](TFnowyRachunek* editor) {
                QVERIFY(tabTo(editor->Mnazwa));
                type(QStringLiteral("Kowalski"));
                prompter_->answers.enqueue(false);
                press(Qt::Key_Escape);
                QCOMPARE(prompter_->shown.size(), 1);
                QCOMPARE(prompter_->last().text, kCloseWithoutSavingQuestion);
                QVERIFY(!prompter_->last().defaultYes);
                keptOpen = editor->isVisible() &&
                           editor->Mnazwa->toPlainText() == QStringLiteral("Kowalski");
                prompter_->answers.enqueue(true);
                press(Qt::Key_Escape);
            }),
        });
        press(Qt::Key_N, Qt::ControlModifier);
        QTRY_VERIFY(typed.finished());
        QVERIFY(keptOpen);
        QCOMPARE(prompter_->shown.size(), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM rachunki WHERE TypDok='RA'")), 1);
    }

    // Tab goes through each editor in reading order and round again; fields that are
    // hidden or disabled in that opening are passed over.
    void focusOrder_data() {
        QTest::addColumn<WindowFactory>("create");
        QTest::addColumn<Chain>("chain");
        QTest::newRow("bill") << WindowFactory([](QWidget* p) { return new TFnowyRachunek(p); })
                              << Chain([](QWidget* w) {
                                     auto* e = static_cast<TFnowyRachunek*>(w);
                                     return QList<QWidget*>{e->CBRej,
                                                            e->EnrRej,
                                                            e->DatWys,
                                                            e->DatSpr,
                                                            e->CBSpoPla,
                                                            e->GBSpoPla,
                                                            e->Edni,
                                                            e->DatPla,
                                                            e->CBKonBan,
                                                            e->GBKonBan,
                                                            e->btDodajNabywce,
                                                            e->btEdytujNabywce,
                                                            e->btSzukajNabywcy,
                                                            e->CBklienci,
                                                            e->Mnazwa,
                                                            e->Eprefix,
                                                            e->Enip,
                                                            e->Eregon,
                                                            e->Eadres,
                                                            e->Ekod,
                                                            e->Emiasto,
                                                            e->ENrZam,
                                                            e->Muwagi,
                                                            e->Mnotatka,
                                                            e->AdvGlowButton4,
                                                            e->AdvGlowButton5,
                                                            e->SG,
                                                            e->Ewplacono,
                                                            e->btPodglad,
                                                            e->Bzapisz,
                                                            e->btZakoncz,
                                                            e->CBRej};
                                 });
        QTest::newRow("receipt") << WindowFactory([](QWidget* p) {
            auto* receipt = new TFnowyRachunek(p);
            receipt->DocKind = QStringLiteral("PAR");
            return receipt;
        }) << Chain([](QWidget* w) {
            auto* e = static_cast<TFnowyRachunek*>(w);
            return QList<QWidget*>{e->CBRej,     e->EnrRej,         e->DatWys,         e->DatSpr,
                                   e->CBSpoPla,  e->GBSpoPla,       e->Edni,           e->DatPla,
                                   e->CBKonBan,  e->GBKonBan,       e->ENrZam,         e->Muwagi,
                                   e->Mnotatka,  e->AdvGlowButton4, e->AdvGlowButton5, e->SG,
                                   e->Ewplacono, e->btPodglad,      e->Bzapisz,        e->btZakoncz,
                                   e->CBRej};
        });
        QTest::newRow("sales document") << WindowFactory([](QWidget* p) {
            return new TFDokSprzedazy(p);
        }) << Chain([](QWidget* w) {
            auto* e = static_cast<TFDokSprzedazy*>(w);
            return QList<QWidget*>{e->CBRej,     e->EnrRej,         e->DatWys,         e->Muwagi,
                                   e->Mnotatka,  e->AdvGlowButton4, e->AdvGlowButton5, e->SG,
                                   e->btPodglad, e->Bzapisz,        e->btZakoncz,      e->CBRej};
        });
        QTest::newRow("correction") << WindowFactory([](QWidget* p) {
            auto* correction = new TFdokument_Korekta(p);
            correction->loadNew(db().scalar(QStringLiteral("SELECT MIN(ID) FROM rachunki WHERE "
                                                           "TypDok='RA'"))
                                    .toLongLong());
            return correction;
        }) << Chain([](QWidget* w) {
            auto* e = static_cast<TFdokument_Korekta*>(w);
            return QList<QWidget*>{
                e->registerList(),      e->numberField(),         e->issueDateField(),
                e->paymentDateField(),  e->daysField(),           e->daysButton(),
                e->paymentMethodList(), e->paymentMethodButton(), e->bankAccountList(),
                e->reasonField(),       e->sourceGrid(),          e->correctionGrid()};
        });
        QTest::newRow("goods editor") << WindowFactory([](QWidget* p) {
            return new TFtowarDodaj(p);
        }) << Chain([](QWidget* w) {
            auto* e = static_cast<TFtowarDodaj*>(w);
            return QList<QWidget*>{e->CBszukaj,     e->Mnazwa, e->Epkwiu, e->EnrKat, e->CBJedMia,
                                   e->BdodajJedMia, e->Ecena,  e->Eil,    e->Bzapisz};
        });
    }
    void focusOrder() {
        QFETCH(WindowFactory, create);
        QFETCH(Chain, chain);
        std::unique_ptr<QWidget> window(create(&mainWindow()));
        window->setWindowFlag(Qt::Window);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QList<QWidget*> expected;
        for (QWidget* widget : chain(window.get()))
            if (widget->isVisible() && widget->isEnabled())
                expected << widget;
        expected.first()->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(focusedField(), expected.first());
        QStringList reached;
        for (qsizetype i = 1; i < expected.size(); ++i) {
            // Tab walks the sections of a date (year, month, day) before it leaves.
            QWidget* focus = focusedField();
            for (int section = 0; section < 3; ++section) {
                press(Qt::Key_Tab);
                if (focusedField() != focus || !qobject_cast<QDateTimeEdit*>(focus))
                    break;
            }
            focus = focusedField();
            reached << (focus ? QString::fromLatin1(focus->metaObject()->className()) +
                                    QLatin1Char(' ') + focus->objectName()
                              : QStringLiteral("nothing"));
            QVERIFY2(focus == expected[i],
                     qPrintable(QStringLiteral("step %1: %2").arg(i).arg(reached.join(", "))));
        }
        static_cast<QDialog*>(window.get())->reject();
    }
};

int main(int argc, char** argv) {
    PrepareTestScreen();
    QApplication app(argc, argv);
    TstKeyboardRoad test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_keyboard_road.moc"
