// Every window of the program on a small screen: it fits, its buttons can be reached,
// its texts, fields and grids show their data whole and the keyboard moves through it.
// The screen is 1024x768 unless KW_TEST_SCREEN names another size; QT_SCALE_FACTOR
// scales it as a desktop set to 125 or 150 % does (tests/app/CMakeLists.txt lists the
// screens CTest runs it on).
#include "../register/register_fixture.h"
#include "catalogues/tfklienci.h"
#include "catalogues/tfklienciLista.h"
#include "catalogues/tfklienci_import.h"
#include "catalogues/tfklientdodaj.h"
#include "catalogues/tfkonban_add.h"
#include "catalogues/tfslownikadd.h"
#include "catalogues/tfslowniki.h"
#include "catalogues/tftowar_import.h"
#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary.h"
#include "catalogues/tftowary_lista.h"
#include "company/tfdanefirmy.h"
#include "company/tfustawienia.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/ini_file.h"
#include "core/window_geometry.h"
#include "corrections/tfdokument_korekta.h"
#include "corrections/tftowar_dodaj_do_korekty.h"
#include "db/database.h"
#include "documents/clients_documents.h"
#include "documents/tfdoksprzedazy.h"
#include "documents/tfnowyrachunek.h"
#include "documents/tfparagon_kasa.h"
#include "documents/tfwplata.h"
#include "printing/tfpodglad.h"
#include "printing/tfszablon_edytor.h"
#include "printing/tfzestawienie.h"
#include "register/register_model.h"
#include "register/tfarchiwum.h"
#include "register/tfkreatorpolaczenia.h"
#include "register/tfrachunek.h"
#include "support/screenshot.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "support/test_screen.h"
#include "ui/grid_columns.h"
#include "ui/tfkomunikat.h"
#include "ui/window_fit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>

using namespace kw;
using namespace kw::test;

using WindowFactory = std::function<QWidget*(QWidget* parent)>;
Q_DECLARE_METATYPE(WindowFactory)
// One field of a window made by a WindowFactory (the same function type, registered
// above).
using FieldOf = std::function<QWidget*(QWidget* window)>;

namespace {

// The screen the windows see, in Qt's (scaled) pixels.
QRect screenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect rect = screen->geometry();
    // At a fractional scale factor the logical screen is rounded down and a maximised
    // window's frame up: the screen gets back the pixel that the rounding took.
    const qreal ratio = screen->devicePixelRatio();
    return ratio == std::floor(ratio) ? rect : rect.adjusted(0, 0, 1, 1);
}

// What the user clicks to reach `button`: the button itself, or the extension button of
// a toolbar too narrow for all its buttons, which shows those it has no room for.
QWidget* clickedFor(QAbstractButton* button) {
    auto* bar = qobject_cast<QToolBar*>(button->parentWidget());
    if (!bar || button->isVisibleTo(bar))
        return button;
    return bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
}

// The buttons of a window whose text (without "&") is `caption`, each as the widget
// that is clicked to reach it.
QList<QWidget*> buttonsNamed(QWidget* window, const QString& caption) {
    QList<QWidget*> found;
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        QWidget* clicked = clickedFor(button);
        if (button->text().remove(QLatin1Char('&')) == caption && clicked &&
            clicked->isVisibleTo(window))
            found << clicked;
    }
    return found;
}

QRect globalRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A button lies inside the screen and is not hidden by the scroll of a parent.
bool reachable(const QWidget* button) {
    if (!screenRect().contains(globalRect(button)))
        return false;
    const QRect shown = button->visibleRegion().boundingRect();
    return shown.size() == button->size();
}

// The width a line field needs to show `text` whole, with the style's frame and margins.
int widthFor(QLineEdit* edit, const QString& text) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    const QSize content(edit->fontMetrics().horizontalAdvance(text), edit->fontMetrics().height());
    return edit->style()
        ->sizeFromContents(QStyle::CT_LineEdit, &option, content + QSize(4, 0), edit)
        .width();
}

// A text a control shows, the width it takes and the room the control gives it.
struct ShownText {
    QString text;
    int width = 0;
    int room = 0;
};

// The width of the widest line of `text`.
int textWidth(const QWidget* widget, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, widget->fontMetrics().horizontalAdvance(line));
    return widest;
}

// A button's caption: a push button's beside the arrow of its menu; a tool button that
// opens a menu draws the arrow in its bottom corner, so a caption centred on it keeps
// clear of the arrow's width on both sides.
ShownText buttonText(QAbstractButton* button) {
    const QString text = button->text().remove(QLatin1Char('&'));
    const int margins = 8;
    const int arrow = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator);
    int room = button->width() - margins;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        if (push->menu())
            room -= arrow;
    } else {
        auto* tool = static_cast<QToolButton*>(button);
        // A tool button shows its icon alone when it has one and is meant to.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return {};
        // The arrow lies below a caption set under an icon, on a caption set alone.
        if (tool->menu() && tool->popupMode() != QToolButton::MenuButtonPopup &&
            tool->toolButtonStyle() != Qt::ToolButtonTextUnderIcon)
            room -= 2 * arrow;
    }
    return {text, textWidth(button, text), room};
}

// The widest entry of a drop-down list whose entries are the program's own (an editable
// one shows what is typed or picked, as long as it may be) in its text field.
ShownText comboText(QComboBox* combo) {
    QStringList entries{combo->currentText()};
    if (!combo->isEditable()) {
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
    }
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    // The style draws the text one pixel in from each side of the field.
    const int room =
        combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width() -
        2;
    ShownText widest{QString(), -1, room};
    for (const QString& entry : std::as_const(entries)) {
        if (const int width = textWidth(combo, entry); width > widest.width)
            widest = {entry, width, room};
    }
    return widest;
}

// A line field's text or, when empty, its placeholder, in the field less its frame, its
// text margins and the two pixels the field keeps on each side.
ShownText lineText(QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame()
                           ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                           : 0;
    const QMargins margins = edit->textMargins();
    const int room =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
        margins.left() - margins.right() - 4;
    const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    return {text, textWidth(edit, text), room};
}

// The text a control shows: a button's caption, a one-line label's text, a drop-down's
// entries, a line field's text or placeholder. Nothing for other widgets.
ShownText shownText(QWidget* widget) {
    if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget))
        return buttonText(static_cast<QAbstractButton*>(widget));
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
        return {label->text(), label->minimumSizeHint().width(), label->width()};
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return comboText(combo);
    // The line fields of drop-downs, spin boxes and date fields belong to those.
    if (auto* edit = qobject_cast<QLineEdit*>(widget);
        edit && !qobject_cast<QComboBox*>(edit->parentWidget()) &&
        !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
        return lineText(edit);
    return {};
}

// A control with less room than the text it shows (see shownText) shows it cut.
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window || !widget->isVisibleTo(window))
            continue;
        const ShownText shown = shownText(widget);
        if (!shown.text.isEmpty() && shown.room < shown.width)
            cut << shown.text + QStringLiteral(" (%1: %2 wide in %3)")
                                    .arg(QString::fromLatin1(widget->metaObject()->className()))
                                    .arg(shown.width)
                                    .arg(shown.room);
    }
    return cut;
}

// A scroll area the window put around its content scrolls it only up and down: a window
// fitted to the screen is never wider than it.
QString sidewaysScrolled(QWidget* window) {
    for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
        if (area->widgetResizable() && area->isVisibleTo(window) &&
            area->horizontalScrollBar()->isVisibleTo(window))
            return QStringLiteral("%1 wide in %2")
                .arg(area->widget()->minimumSizeHint().width())
                .arg(area->viewport()->width());
    }
    return QString();
}

// The picture of a window whose content scrolls, scrolled to its end, beside the one
// of its start.
void saveScrolledToTheEnd(QWidget* window) {
    for (QScrollArea* area : window->findChildren<QScrollArea*>()) {
        QScrollBar* bar = area->verticalScrollBar();
        if (!area->widgetResizable() || !bar->isVisibleTo(window))
            continue;
        bar->setValue(bar->maximum());
        SaveScreenshot(window,
                       QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(" scrolled"));
        bar->setValue(bar->minimum());
    }
}

const DocumentPrintout& emptyPrintout() {
    static DocumentPrintout printout;
    return printout;
}

} // namespace

class TstSmallScreen : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TempDataDir> dir_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    FixedClock clock_{QDateTime(QDate(2026, 5, 15), QTime(12, 0))};

    void insertFixtureDocuments() {
        insertDocument(db(), {.rej = QStringLiteral("RA"),
                              .nr = 118,
                              .issued = QDate(2026, 3, 2),
                              .client = QStringLiteral("Przedsiębiorstwo Handlowe"),
                              .nip = QStringLiteral("526-104-08-28"),
                              .value = 12345.67,
                              .paid = 0,
                              .due = QDate(2026, 3, 16),
                              .layout = QStringLiteral("[nr]/[rej]/[rok]")});
        insertDocument(db(), {.rej = QStringLiteral("RA"),
                              .nr = 119,
                              .issued = QDate(2026, 5, 2),
                              .client = QStringLiteral("Anna"),
                              .value = 10.0,
                              .paid = 10,
                              .kind = QStringLiteral("KOR"),
                              .layout = QStringLiteral("[nr]/[rej]/[rok]")});
        db().ExecuteSql(QStringLiteral("UPDATE rachunki SET SpoPla_nazwa=?, ID_klienta=1"),
                        {QStringLiteral("przelew 14 dni")});
    }

    // Every column shown is at least as wide as its header and its widest value; the
    // column that takes the free width (`fillColumn`) only shows its header whole.
    static void verifyColumnsWhole(const QTableView* view, int fillColumn = -1) {
        for (int c = 0; c < view->model()->columnCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            const QString header = view->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(view->columnWidth(c) >= HeaderWidth(view, c),
                     qPrintable(QStringLiteral("header cut: ") + header));
            if (c == fillColumn)
                continue;
            QVERIFY2(view->columnWidth(c) >= ContentWidth(view, c),
                     qPrintable(QStringLiteral("data cut: ") + header));
        }
    }

private Q_SLOTS:
    void initTestCase() {
        const QSize pixels = TestScreenPixels();
        const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
        const QSize seen = QGuiApplication::primaryScreen()->geometry().size();
        // The platform runs its own screen under a real X server.
        if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
            QVERIFY(qAbs(seen.width() - pixels.width() / scale) <= 1);
            QVERIFY(qAbs(seen.height() - pixels.height() / scale) <= 1);
        }
    }
    void init() {
        setClock(&clock_);
        // A deep data folder, as on a machine whose documents live far down: a window that
        // shows the database's path must not grow with it.
        const QString root = qEnvironmentVariable("KW_TEST_TMP", QDir::tempPath());
        const QString deep =
            root + QStringLiteral("/Dokumenty wspólne biura rachunkowego/Kwitolan 2026/"
                                  "bazy danych stanowisk sprzedaży/stanowisko przy kasie");
        QVERIFY(QDir().mkpath(deep));
        qputenv("KW_TEST_TMP", deep.toUtf8());
        dir_ = std::make_unique<TempDataDir>();
        qputenv("KW_TEST_TMP", root.toUtf8());
        prompter_ = std::make_unique<ScriptedPrompter>();
        openSqliteWithSchema(db(), dir_->file(QStringLiteral("baza.sqlite")));
        WindowFitter::install(app().gridIniPath());
    }
    void cleanup() {
        db().Disconnect();
        prompter_.reset();
        dir_.reset();
        setClock(nullptr);
    }

    void windowFitsTheScreen_data() {
        QTest::addColumn<WindowFactory>("create");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<QString>("cancelButton");
        auto row = [](const char* name, WindowFactory create, const QString& ok,
                      const QString& cancel, bool maximized = false) {
            QTest::newRow(name) << create << maximized << ok << cancel;
        };
        const QString zapisz = QStringLiteral("Zapisz");
        const QString anuluj = QStringLiteral("Anuluj");
        const QString zakoncz = QStringLiteral("Zakończ");
        row(
            "main window", [](QWidget*) { return new TFrachunek; }, QString(),
            QStringLiteral("Koniec \npracy"));
        row(
            "print preview", [](QWidget* p) { return new TFPodglad(nullptr, p); }, QString(),
            QStringLiteral("Koniec"), true);
        row(
            "print preview, not maximised", [](QWidget* p) { return new TFPodglad(nullptr, p); },
            QString(), QStringLiteral("Koniec"));
        row(
            "template editor",
            [](QWidget* p) {
                return new TFSzablonEdytor(QDir::tempPath() + QStringLiteral("/brak.kwr"),
                                           emptyPrintout(), p);
            },
            zapisz, QStringLiteral("Zamknij"));
        row(
            "bill editor", [](QWidget* p) { return new TFnowyRachunek(p); }, zapisz, zakoncz);
        row(
            "sales document editor", [](QWidget* p) { return new TFDokSprzedazy(p); }, zapisz,
            zakoncz);
        row(
            "correction editor", [](QWidget* p) { return new TFdokument_Korekta(p); }, zapisz,
            zakoncz);
        row(
            "payment", [](QWidget* p) { return new TFwplata(p); }, zapisz, anuluj);
        row(
            "till cash", [](QWidget* p) { return new TFparagon_kasa(p); }, QStringLiteral("OK"),
            QString());
        row(
            "client register", [](QWidget* p) { return new TFklienci(p); }, QString(), zakoncz,
            true);
        row(
            "client picker", [](QWidget* p) { return new TFklienciLista(p); }, QString(), zakoncz);
        row(
            "client editor", [](QWidget* p) { return new TFklientDodaj(p); }, zapisz, anuluj);
        row(
            "goods register", [](QWidget* p) { return new TFtowary(p); }, QString(), zakoncz, true);
        row(
            "goods picker", [](QWidget* p) { return new TFtowary_Lista(p); }, QString(), zakoncz);
        row(
            "goods editor", [](QWidget* p) { return new TFtowarDodaj(p); }, zapisz, anuluj);
        row(
            "goods for a correction", [](QWidget* p) { return new TFTowarDodajDoKorekty(p); },
            QString(), QString());
        row(
            "dictionaries", [](QWidget* p) { return new TFslowniki(p); }, QString(), zakoncz);
        row(
            "dictionary entry", [](QWidget* p) { return new TFslownikAdd(p); }, zapisz, anuluj);
        row(
            "bank account", [](QWidget* p) { return new TFKonBan_Add(p); }, zapisz, anuluj);
        row(
            "client import", [](QWidget* p) { return new TFklienci_import(p); }, QString(),
            zakoncz);
        row(
            "goods import", [](QWidget* p) { return new TFtowar_import(p); }, QString(), zakoncz);
        row(
            "company data", [](QWidget* p) { return new TFDaneFirmy(p); }, zapisz, anuluj);
        row(
            "program settings", [](QWidget* p) { return new TFustawienia(p); }, zapisz, anuluj);
        row(
            "sales statement",
            [](QWidget* p) { return new TFzestawienie([](const SalesRegisterQuery&) {}, p); },
            QStringLiteral("Pokaż"), anuluj);
        row(
            "goods sales report",
            [](QWidget* p) {
                return new TFtowarRaportSprzedazyTowarow([](const GoodsSalesQuery&) {}, p);
            },
            QStringLiteral("Pokaż"), anuluj);
        row(
            "connection wizard",
            [](QWidget* p) {
                return new TFkreatorPolaczenia(
                    db(), [] {}, p);
            },
            zapisz, anuluj);
        row(
            "archive",
            [](QWidget* p) {
                return new TFarchiwum(
                    db(), [] {}, p);
            },
            QString(), zakoncz);
        row(
            "message dialog", [](QWidget* p) { return new TFkomunikat(p); }, QString(), QString());
    }
    void windowFitsTheScreen() {
        QFETCH(WindowFactory, create);
        QFETCH(bool, maximized);
        QFETCH(QString, defaultButton);
        QFETCH(QString, cancelButton);
        // A company is there, so that its data window may be cancelled too.
        db().ExecuteSql(QStringLiteral("INSERT INTO firmy (nazwa) VALUES ('Firma')"));
        TFrachunek owner;
        std::unique_ptr<QWidget> window(create(&owner));
        window->setWindowFlag(Qt::Window);
        if (maximized)
            window->setWindowState(Qt::WindowMaximized);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(20);

        SaveScreenshot(window.get(), QString::fromLatin1(QTest::currentDataTag()));
        saveScrolledToTheEnd(window.get());
        // A window manager frames the window a moment after it is shown.
        const auto frameText = [&window] {
            const QRect frame = window->frameGeometry();
            return QStringLiteral("frame %1,%2 %3x%4")
                .arg(frame.x())
                .arg(frame.y())
                .arg(frame.width())
                .arg(frame.height());
        };
        QTRY_VERIFY2(screenRect().contains(window->frameGeometry()), qPrintable(frameText()));
        for (const QString& caption : {defaultButton, cancelButton}) {
            if (caption.isEmpty())
                continue;
            const QList<QWidget*> buttons = buttonsNamed(window.get(), caption);
            QVERIFY2(!buttons.isEmpty(), qPrintable(caption));
            for (QWidget* button : buttons)
                QVERIFY2(reachable(button), qPrintable(caption + QStringLiteral(" off screen")));
        }
        // Every caption shows whole.
        const QStringList cut = cutTexts(window.get());
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("text cut: ") + cut.join(", ")));
        const QString sideways = sidewaysScrolled(window.get());
        QVERIFY2(sideways.isEmpty(), qPrintable(QStringLiteral("scrolled sideways: ") + sideways));
        // Escape cancels a dialog.
        if (qobject_cast<QDialog*>(window.get()) && !cancelButton.isEmpty()) {
            window->activateWindow();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget()
                                                        : window.get(),
                            Qt::Key_Escape);
            QTRY_VERIFY2(!window->isVisible(), "Escape left the dialog open");
        }
        window->close();
    }

    // Fields are as wide as the longest value their column holds: REGON, NIP, account
    // numbers, dates and amounts of 12 digits.
    void fieldsShowTheirValuesWhole_data() {
        QTest::addColumn<WindowFactory>("create");
        QTest::addColumn<FieldOf>("field");
        QTest::addColumn<QString>("value");
        const QString regon = QStringLiteral("12345678512347");
        const QString nip = QStringLiteral("526-104-08-28");
        const QString amount = QStringLiteral("999 999 999 999,99");
        const QString account = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");
        const QString date = QStringLiteral("2026-05-15");
        auto row = [](const char* name, WindowFactory create, FieldOf field, const QString& value) {
            QTest::newRow(name) << create << field << value;
        };
        const WindowFactory client = [](QWidget* p) { return new TFklientDodaj(p); };
        const WindowFactory bill = [](QWidget* p) { return new TFnowyRachunek(p); };
        const WindowFactory company = [](QWidget* p) { return new TFDaneFirmy(p); };
        row(
            "client REGON", client,
            [](QWidget* w) { return static_cast<TFklientDodaj*>(w)->Eregon; }, regon);
        row(
            "client NIP", client, [](QWidget* w) { return static_cast<TFklientDodaj*>(w)->Enip; },
            nip);
        row(
            "bill REGON", bill, [](QWidget* w) { return static_cast<TFnowyRachunek*>(w)->Eregon; },
            regon);
        row(
            "bill NIP", bill, [](QWidget* w) { return static_cast<TFnowyRachunek*>(w)->Enip; },
            nip);
        row(
            "bill value", bill,
            [](QWidget* w) { return static_cast<TFnowyRachunek*>(w)->EDoZaplaty; }, amount);
        row(
            "bill paid", bill,
            [](QWidget* w) { return static_cast<TFnowyRachunek*>(w)->Ewplacono; }, amount);
        row(
            "bill issue date", bill,
            [](QWidget* w) { return static_cast<TFnowyRachunek*>(w)->DatWys; }, date);
        row(
            "bill due date", bill,
            [](QWidget* w) { return static_cast<TFnowyRachunek*>(w)->DatPla; }, date);
        row(
            "sales document value", [](QWidget* p) { return new TFDokSprzedazy(p); },
            [](QWidget* w) { return static_cast<TFDokSprzedazy*>(w)->EDoZaplaty; }, amount);
        row(
            "company REGON", company,
            [](QWidget* w) { return static_cast<TFDaneFirmy*>(w)->Eregon; }, regon);
        row(
            "company NIP", company, [](QWidget* w) { return static_cast<TFDaneFirmy*>(w)->Enip; },
            nip);
        row(
            "company account", company,
            [](QWidget* w) { return static_cast<TFDaneFirmy*>(w)->EKonBanNr; }, account);
        row(
            "bank account", [](QWidget* p) { return new TFKonBan_Add(p); },
            [](QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("Enr")); }, account);
        row(
            "payment", [](QWidget* p) { return new TFwplata(p); },
            [](QWidget* w) { return w->findChild<QLineEdit*>(QStringLiteral("Ewplata")); }, amount);
        row(
            "correction value", [](QWidget* p) { return new TFdokument_Korekta(p); },
            [](QWidget* w) { return static_cast<TFdokument_Korekta*>(w)->valueField(); }, amount);
        row(
            "correction date", [](QWidget* p) { return new TFdokument_Korekta(p); },
            [](QWidget* w) { return static_cast<TFdokument_Korekta*>(w)->issueDateField(); },
            QStringLiteral("15.05.2026"));
    }
    void fieldsShowTheirValuesWhole() {
        QFETCH(WindowFactory, create);
        QFETCH(FieldOf, field);
        QFETCH(QString, value);
        db().ExecuteSql(QStringLiteral("INSERT INTO firmy (nazwa) VALUES ('Firma')"));
        TFrachunek owner;
        std::unique_ptr<QWidget> window(create(&owner));
        window->setWindowFlag(Qt::Window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWidget* shown = field(window.get());
        auto* edit = qobject_cast<QLineEdit*>(shown);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(shown))
            edit = spin->findChild<QLineEdit*>();
        QVERIFY(edit);
        QVERIFY2(
            edit->width() >= widthFor(edit, value),
            qPrintable(QStringLiteral("%1 < %2").arg(edit->width()).arg(widthFor(edit, value))));
        window->close();
    }

    // A column the user dragged keeps its width when longer data comes.
    void draggedWidthIsKept() {
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Nazwa"), QStringLiteral("Nip")});
        QTableView view;
        view.setModel(&model);
        GridColumnFitter fitter(&view);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QWidget* header = view.horizontalHeader()->viewport();
        QTest::mousePress(header, Qt::LeftButton, {}, QPoint(2, 2));
        view.horizontalHeader()->resizeSection(0, 40);
        QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(fitter.isUserSized(0));
        model.setItem(0, 0, new QStandardItem(QStringLiteral("Bardzo długa nazwa klienta")));
        model.setItem(0, 1, new QStandardItem(QStringLiteral("526-104-08-28")));
        fitter.fitColumns();
        QCOMPARE(view.columnWidth(0), 40);
        QVERIFY(view.columnWidth(1) >= ContentWidth(&view, 1));
    }

    // A window comes back where and as large as the user left it, moved onto the screen.
    void windowComesBackAsLeft() {
        {
            TFslowniki window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.setGeometry(100, 80, 700, 500);
            window.close();
        }
        const auto stored =
            ReadWindowGeometry(IniFile(app().gridIniPath()), QStringLiteral("TFslowniki"));
        QVERIFY(stored);
        QCOMPARE(stored->normal, QRect(100, 80, 700, 500));

        WriteWindowGeometry(*std::make_unique<IniFile>(app().gridIniPath()),
                            QStringLiteral("TFslowniki"), {QRect(900, 600, 3000, 2000), false});
        TFslowniki again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTRY_VERIFY(screenRect().contains(again.frameGeometry()));
        // As wide as the screen, to the pixel a fractional scale factor rounds away.
        QVERIFY(screenRect().width() - again.frameGeometry().width() <= 1);

        // A window its caller places stays where it was put.
        TFslowniki placed;
        placed.setGeometry(50, 60, 600, 400);
        placed.show();
        QVERIFY(QTest::qWaitForWindowExposed(&placed));
        QCOMPARE(placed.geometry(), QRect(50, 60, 600, 400));
    }

    // Panels side by side stand one under the other only when the window is too wide for
    // the screen and standing them so makes it narrower.
    void rowStacksWhenTooWide_data() {
        QTest::addColumn<int>("leftPercent");
        QTest::addColumn<int>("rightPercent");
        QTest::addColumn<int>("belowPercent"); // a panel under the row
        QTest::addColumn<bool>("stacked");
        QTest::newRow("fits side by side") << 40 << 40 << 10 << false;
        QTest::newRow("too wide") << 60 << 50 << 10 << true;
        QTest::newRow("wider than the screen stacked too") << 110 << 50 << 10 << true;
        QTest::newRow("too wide for another panel") << 30 << 30 << 120 << false;
    }
    void rowStacksWhenTooWide() {
        QFETCH(int, leftPercent);
        QFETCH(int, rightPercent);
        QFETCH(int, belowPercent);
        QFETCH(bool, stacked);
        const int screenWidth = screenRect().width();
        auto panel = [screenWidth](int percent) {
            auto* frame = new QFrame;
            frame->setMinimumSize(screenWidth * percent / 100, 40);
            return frame;
        };
        QDialog window;
        auto* column = new QVBoxLayout(&window);
        auto* row = new QHBoxLayout;
        row->addWidget(panel(leftPercent));
        row->addWidget(panel(rightPercent));
        AllowStacking(row);
        column->addLayout(row);
        column->addWidget(panel(belowPercent));
        column->addWidget(new QPushButton(QStringLiteral("OK")));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(row->direction(), stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        QTRY_VERIFY(screenRect().contains(window.frameGeometry()));
    }

    void fitRectStaysInside_data() {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("fits") << QRect(10, 10, 500, 400) << QRect(10, 10, 500, 400);
        QTest::newRow("too wide") << QRect(0, 0, 1394, 700) << QRect(0, 0, 1024, 700);
        QTest::newRow("past the right edge") << QRect(900, 0, 400, 300) << QRect(624, 0, 400, 300);
        QTest::newRow("above the top") << QRect(10, -50, 400, 300) << QRect(10, 0, 400, 300);
        QTest::newRow("larger both ways") << QRect(-20, -20, 1200, 800) << QRect(0, 0, 1024, 768);
    }
    void fitRectStaysInside() {
        QFETCH(QRect, wanted);
        QFETCH(QRect, fitted);
        QCOMPARE(FitRectInside(wanted, QRect(0, 0, 1024, 768)), fitted);
    }

    // The register shows its numbers, NIPs, bold overdue dates and payment methods whole.
    void registerColumnsShowDataWhole() {
        insertFixtureDocuments();
        TFrachunek window;
        window.showMaximized(); // as the program shows it
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.afterDatabaseOpened();
        QCOMPARE(window.registerModel()->rowCount(), 2);
        verifyColumnsWhole(window.registerGrid(), ColClientName);
        QTest::qWait(50);
        SaveScreenshot(&window, QStringLiteral("register_with_documents"));
    }

    // The goods register shows catalogue numbers, PKWiU, units and prices whole.
    void goodsColumnsShowDataWhole() {
        db().ExecuteSql(QStringLiteral("INSERT INTO towary (nazwa, nrKat, PKWiU, cena, ID_JedMia) "
                                       "VALUES (?, ?, ?, ?, (SELECT MIN(ID) FROM slowniki "
                                       "WHERE typ='JedMia'))"),
                        {QStringLiteral("Usługa serwisowa"), QStringLiteral("KAT-2026/000123"),
                         QStringLiteral("33.12.19.0"), 1234567.89});
        TFtowary window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.grid()->model()->rowCount(), 1);
        verifyColumnsWhole(window.grid(), 1);
        SaveScreenshot(&window, QStringLiteral("goods_with_data"));
    }

    // The bank accounts show their 26-digit numbers whole.
    void dictionaryColumnsShowDataWhole() {
        db().ExecuteSql(QStringLiteral("INSERT INTO slowniki (typ, nazwa, nrkonta, domyslny) "
                                       "VALUES ('KonBan', ?, ?, 0)"),
                        {QStringLiteral("Bank Spółdzielczy w Łodzi"),
                         QStringLiteral("61 1090 1014 0000 0712 1981 2874")});
        TFslowniki window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showView(QStringLiteral("KonBan"));
        QCOMPARE(window.grid()->rowCount(), 1);
        verifyColumnsWhole(window.grid());
        SaveScreenshot(&window, QStringLiteral("bank_accounts"));
    }

    // Tab leaves the register's grid for the search fields.
    void tabLeavesTheRegisterGrid() {
        insertFixtureDocuments();
        TFrachunek window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.afterDatabaseOpened();
        window.activateWindow();
        window.registerGrid()->setFocus();
        QTRY_VERIFY(window.registerGrid()->hasFocus());
        QTest::keyClick(window.registerGrid(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), window.nameSearch());
        QTest::keyClick(window.nameSearch(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), window.nipSearch());
    }

    // The menus answer Alt+letter and F10.
    void menusHaveMnemonics() {
        TFrachunek window;
        for (QAction* menu : window.menuBar()->actions())
            QVERIFY2(menu->text().contains(QLatin1Char('&')), qPrintable(menu->text()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // A window manager gives the keyboard to the window a moment after asked.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F10);
        QTRY_VERIFY(window.menuBar()->activeAction());
    }

    // The main window's commands have shortcuts, each shown beside its menu entry and
    // none given twice; Ctrl+N opens a new bill.
    void commandsHaveShortcutsInTheirMenus() {
        TFrachunek window;
        QHash<QString, QString> entries; // shortcut -> entry
        for (QAction* menu : window.menuBar()->actions()) {
            for (QAction* entry : menu->menu()->actions()) {
                const QString keys = entry->shortcut().toString(QKeySequence::PortableText);
                if (keys.isEmpty())
                    continue;
                QVERIFY2(!entries.contains(keys), qPrintable(keys + QStringLiteral(" twice")));
                entries.insert(keys, entry->text().remove(QLatin1Char('&')));
            }
        }
        const QHash<QString, QString> expected{
            {"Ctrl+N", "Nowy Rachunek"},
            {"Ctrl+Shift+K", "Rachunek Korygujący"},
            {"Ctrl+Shift+F", "Rachunek PRO-forma"},
            {"Ctrl+Shift+P", "Paragon fiskalny"},
            {"Ctrl+Shift+D", "Dowód Sprzedaży"},
            {"Ctrl+Shift+W", "Wprowadź wpłatę"},
            {"F3", "Pokaż"},
            {"F4", "Edytuj"},
            {"Del", "Usuń"},
            {"Ctrl+T", "Kartoteka Towarów i usług"},
            {"Ctrl+K", "Kartoteka Klientów"},
            {"Ctrl+L", "Ewidencja sprzedaży"},
            {"Ctrl+Shift+L", "Raport ilościowy sprzedanych towarów"},
            {"F1", "Podręcznik użytkownika"},
            {"Ctrl+Q", "Koniec pracy"},
        };
        QCOMPARE(entries, expected);

        QStringList opened;
        window.commands().billEditor = [&opened](qint64 id, const QString& kind, const QString&) {
            opened << kind + QString::number(id);
            return false;
        };
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(opened, QStringList({"RA-1", "PAR-1"}));
    }

    // The toolbar shows an icon over every caption.
    void toolButtonsShowIconsAndCaptions() {
        TFrachunek window;
        const QList<QToolButton*> buttons =
            window.findChild<QToolBar*>(QStringLiteral("toolBar"))->findChildren<QToolButton*>();
        int withIcon = 0;
        for (QToolButton* button : buttons) {
            if (button->text().isEmpty())
                continue; // the bar's own extension button
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QVERIFY2(!button->icon().pixmap(32, 32).isNull(), qPrintable(button->text()));
            ++withIcon;
        }
        QVERIFY(withIcon >= 10);
    }

    // The client's documents: columns whole, "Pokaż" in view, Tab order of the fields,
    // and a document opens by double click, Enter and "Pokaż".
    void clientEditorDocuments() {
        insertFixtureDocuments();
        db().ExecuteSql(
            QStringLiteral("INSERT INTO klienci (nazwa, adres, kod, miasto) VALUES "
                           "('Przedsiębiorstwo Handlowe', 'ul. Długa 1', '90-001', 'Łódź')"));
        QVector<QPair<qint64, QString>> opened;
        clientPrintHooks().showDocument = [&opened](qint64 id, const QString& kind) {
            opened.append({id, kind});
        };
        app().settings().writeString(QStringLiteral("FklientDodaj"),
                                     QStringLiteral("VDDataSelect1_index"), QStringLiteral("9"));
        TFklientDodaj editor;
        editor.setClientId(1);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.openTab(1);
        QTableWidget* grid = editor.SGrachunki;
        QTRY_COMPARE(grid->rowCount(), 2);
        verifyColumnsWhole(grid);
        const int show = 10;
        const QRect cell = grid->visualRect(grid->model()->index(0, show));
        QVERIFY(grid->viewport()->rect().contains(cell));
        SaveScreenshot(&editor, QStringLiteral("client_documents"));

        grid->setCurrentCell(0, 2);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(opened.size(), 2);
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // A double click is a press and a release, then the second press.
        const QPoint secondRow = grid->visualRect(grid->model()->index(1, 2)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, secondRow);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, secondRow);
        QCOMPARE(opened.size(), 3);
        // Each opens the row's own document with its kind (the correction as one).
        const auto rowDocument = [grid](int row) {
            return QPair<qint64, QString>(grid->item(row, 0)->text().toLongLong(),
                                          grid->item(row, 1)->text());
        };
        QCOMPARE(opened[0], rowDocument(0));
        QCOMPARE(opened[1], rowDocument(0));
        QCOMPARE(opened[2], rowDocument(1));
        QCOMPARE(QSet<QString>({opened[0].second, opened[2].second}),
                 QSet<QString>({QStringLiteral("RA"), QStringLiteral("KOR")}));
        clientPrintHooks().showDocument = nullptr;
        editor.close();
    }

    void clientEditorTabOrder() {
        TFklientDodaj editor;
        editor.setClientId(-1);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.activateWindow();
        editor.Mnazwa->setFocus();
        QTRY_VERIFY(editor.Mnazwa->hasFocus());
        const QList<QWidget*> expected{editor.Eprefix,       editor.Enip,    editor.Eregon,
                                       editor.Eadres,        editor.Emiasto, editor.Ekod,
                                       editor.EimieNazwisko, editor.EnrTel,  editor.EnrFax,
                                       editor.Email,         editor.Mopis,   editor.Bzapisz};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), next);
        }
        editor.close();
    }
};

// The tests run on an offscreen screen of the size KW_TEST_SCREEN names (1024x768).
int main(int argc, char** argv) {
    PrepareTestScreen();
    QApplication app(argc, argv);
    TstSmallScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_small_screen.moc"
