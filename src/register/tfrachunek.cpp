/*
 * Builds the main window with the document register. A RegisterModel shown in SGrachunki sits
 * beside side link panels, with a menu bar and a tool bar above. Every command goes either to
 * runAnchor, by its anchor name, or to a RegisterCommands entry in commands_ through runCommand.
 * LoadRegister turns the filters in currentQuery into model rows and totals. The RefreshPoller
 * stops during each load and asks for a reload when the refresh table changes. Column widths are
 * read from the grid ini file at construction and written back on close. layingOut_ marks width
 * changes made by code, so the drag limits apply only to the user's own drags.
 */
#include "register/tfrachunek.h"

#include "catalogues/dictionaries_combo.h"
#include "core/app_context.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "core/version.h"
#include "corrections/correction_store.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "db/schema_tables.h"
#include "db/send_log.h"
#include "register/register_delegate.h"
#include "register/register_model.h"
#include "ui/busy_cursor.h"
#include "ui/form_fields.h"
#include "ui/grid_columns.h"
#include "ui/period_selector.h"
#include "ui/program_icons.h"
#include "ui/window_fit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kw {
namespace {

const QString kGridSection = QStringLiteral("grid_rachunek");
const QString kWindowSection = QStringLiteral("Frachunek");
// The index of the period selector is stored in the window's settings section under this key, and
// restored after the database opens.
const QString kPeriodKey = QStringLiteral("VDDataSelect1_index");
// Table the poller watches for changes made by other users.
const QString kRefreshTable = QStringLiteral("rachunki");
constexpr int kStoredWidthColumns = 15;     // columns 0 to 14 take their widths from the file
const QColor kNoMatchColour(255, 125, 129); // a search box whose text matches no row

// Pixel bounds for a dragged column width.
struct WidthLimit {
    int min;
    int max;
};

// How far the user may drag a column; columns without limits give nothing.
std::optional<WidthLimit> dragLimit(int column) {
    // Columns with no entry here may be dragged to any width. For example, ColDays may span only
    // 25 to 30 pixels, unless its content needs more.
    switch (column) {
    case ColNumber:
        return WidthLimit{65, 90};
    case ColClientName:
        // The client column has a lower bound only.
        return WidthLimit{100, std::numeric_limits<int>::max()};
    case ColClientNip:
        return WidthLimit{80, 100};
    case ColValue:
    case ColUnpaid:
        return WidthLimit{50, 100};
    case ColIssueDate:
        return WidthLimit{65, 100};
    case ColPaymentMethod:
        return WidthLimit{50, 120};
    case ColDays:
        return WidthLimit{25, 30};
    case ColDueDate:
        return WidthLimit{72, 100};
    case ColOptions:
        return WidthLimit{80, 90};
    default:
        return std::nullopt;
    }
}

// Column 3 gives the ini key "Col3".
QString columnKey(int column) {
    return QStringLiteral("Col%1").arg(column);
}

// A side panel: a caption and a list of links whose anchors name the commands.
QWidget* linkPanel(const QString& caption, const QString& linksHtml, QWidget* parent,
                   const std::function<void(const QString&)>& onLink) {
    // The link label's object name is the trimmed caption, so " Opcje" becomes "Opcje".
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(panel);
    auto* title = new QLabel(caption, panel);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* links = new QLabel(linksHtml, panel);
    links->setObjectName(caption.trimmed());
    links->setTextFormat(Qt::RichText);
    links->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The panel is the connection's context, so the connection ends when the panel is destroyed.
    QObject::connect(links, &QLabel::linkActivated, panel, onLink);
    layout->addWidget(title);
    layout->addWidget(links);
    return panel;
}

QString link(const QString& anchor, const QString& text) {
    // ("RA", "Nowy Rachunek") gives <a href="RA">Nowy Rachunek</a>. The two-argument arg fills %1
    // and %2 in one pass, so a % in the text is not replaced again.
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(anchor, text);
}

// Tool buttons show their icon with the caption under it; captions break lines where
// they hold "\r\n".
QToolButton* toolButton(const QString& caption, const QString& icon, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(QString(caption).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    button->setIcon(ProgramIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

int TFrachunek::builtInColumnWidth(int column) {
    return RegisterModel::builtInWidth(column);
}

TFrachunek::TFrachunek(QWidget* parent)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("TFrachunek"));
    setWindowTitle(QStringLiteral("Kwitolan v.") + ProgramVersionText());
    model_ = new RegisterModel(this);
    delegate_ = new RegisterDelegate(this);
    // The poller is created before the menus and grid, because LoadRegister and the
    // connection-lost message use it.
    poller_ = new RefreshPoller(db(), kRefreshTable, kRefreshIntervalMs, this);
    // A change seen by the poller reloads the whole register with the current filters.
    connect(poller_, &RefreshPoller::reloadNeeded, this, &TFrachunek::LoadRegister);
    connect(poller_, &RefreshPoller::connectionLost, this, [] {
        prompter().message(QStringLiteral("UWAGA"), ConnectionWatch::lostMessage(),
                           MessageIcon::Warning);
    });

    // The order matters. The actions must exist before buildMenus adds them to the Dokument menu
    // and setUpGrid attaches actDelete to the grid. SGrachunki from buildRegisterArea must exist
    // before setUpGrid. The model must be on the grid before readColumnWidths, so that the columns
    // exist to take their widths.
    buildActions();
    buildMenus();
    buildToolBar();
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->addWidget(buildSidePanels());
    layout->addWidget(buildRegisterArea(), 1);
    setCentralWidget(central);
    setUpGrid();
    readColumnWidths();
    // Tab leaves the grid for the search fields, then the filters.
    setTabOrder(SGrachunki, EszNazwa);
    setTabOrder(EszNazwa, EszNip);
    setTabOrder(EszNip, CBRej);
    setTabOrder(CBRej, VDDataSelect1);
}

TFrachunek::~TFrachunek() = default;

void TFrachunek::buildActions() {
    // The grid's context menu; its show, edit and delete actions are shared with the Dokument
    // menu.
    PMrachunki = new QMenu(this);
    PMrachunki->setObjectName(QStringLiteral("PMrachunki"));
    actShow = PMrachunki->addAction(QStringLiteral("Pokaż"), this, &TFrachunek::showDocument);
    actEdit = PMrachunki->addAction(QStringLiteral("Edytuj"), this, &TFrachunek::editDocument);
    actDelete = PMrachunki->addAction(QStringLiteral("Usuń"), this, &TFrachunek::deleteDocument);
    PMrachunki->addSeparator();
    actFromProForma = PMrachunki->addAction(QStringLiteral("Wystaw Rachunek z Pro-formy"), this,
                                            &TFrachunek::billFromProForma);
    actFromReceipt = PMrachunki->addAction(QStringLiteral("Wystaw Rachunek z Paragonu"), this,
                                           &TFrachunek::billFromReceipt);
    actClone =
        PMrachunki->addAction(QStringLiteral("Klonuj Rachunek"), this, &TFrachunek::cloneDocument);
    PMrachunki->addSeparator();
    actSendEmail =
        PMrachunki->addAction(QStringLiteral("Wyślij e-mailem"), this, &TFrachunek::sendEmail);
    actColor =
        PMrachunki->addAction(QStringLiteral("Zaznacz kolorem"), this, &TFrachunek::markWithColor);
}

void TFrachunek::buildMenus() {
    // The lambda keeps a pointer to the member, not the function, and reads commands_.*member at
    // click time. Entries filled after the menus are built, such as the wizard and archive
    // commands, are therefore still the ones that run.
    auto hook = [this](std::function<void()> RegisterCommands::*member) {
        return [this, member] { runCommand(commands_.*member); };
    };
    // "&" marks each entry's Alt+letter; the shortcuts show beside the entries (the
    // README lists them).
    auto add = [this](QMenu* menu, const QString& caption, const QKeySequence& keys,
                      const std::function<void()>& action) {
        QAction* entry = menu->addAction(caption, this, action);
        entry->setShortcut(keys);
        return entry;
    };
    QMenu* program = menuBar()->addMenu(QStringLiteral("&Program"));
    add(program, QStringLiteral("&Dane twojej Firmy"), {}, hook(&RegisterCommands::companyData));
    add(program, QStringLiteral("&Wybór bazy sieciowej"), {},
        hook(&RegisterCommands::connectionWizard));
    add(program, QStringLiteral("&Koniec pracy"), QKeySequence(QStringLiteral("Ctrl+Q")),
        [this] { close(); });

    QMenu* newDocumentMenu = menuBar()->addMenu(QStringLiteral("&Nowy dokument"));
    // Each entry gives a caption, a shortcut and the anchor that runAnchor receives, the same
    // anchors the side panel links use.
    const struct {
        const char* caption;
        const char* keys;
        const char* anchor;
    } newDocuments[] = {
        {"Nowy &Rachunek", "Ctrl+N", "RA"},
        {"Rachunek &Korygujący", "Ctrl+Shift+K", "RAKOR"},
        {"Rachunek &PRO-forma", "Ctrl+Shift+F", "RAPRO"},
        {"P&aragon fiskalny", "Ctrl+Shift+P", "PAR"},
        {"&Dowód Sprzedaży", "Ctrl+Shift+D", "DS"},
    };
    for (const auto& entry : newDocuments) {
        // The anchor is copied into a QString so the lambda owns its own value.
        const QString anchor = QLatin1String(entry.anchor);
        // The captions hold Polish letters, so they are read as UTF-8.
        add(newDocumentMenu, QString::fromUtf8(entry.caption),
            QKeySequence(QLatin1String(entry.keys)), [this, anchor] { runAnchor(anchor); });
    }

    // The chosen document's commands, also in the grid's own menu.
    QMenu* documentMenu = menuBar()->addMenu(QStringLiteral("&Dokument"));
    add(documentMenu, QStringLiteral("&Wprowadź wpłatę"),
        QKeySequence(QStringLiteral("Ctrl+Shift+W")), [this] { enterPayment(); });
    actShow->setShortcut(QKeySequence(Qt::Key_F3));
    actEdit->setShortcut(QKeySequence(Qt::Key_F4));
    // Delete works in the grid only: in the search fields it deletes text.
    actDelete->setShortcut(QKeySequence(QKeySequence::Delete));
    // With a widget context, the key works only while a widget holding the action has focus;
    // setUpGrid adds actDelete to the grid for this.
    actDelete->setShortcutContext(Qt::WidgetShortcut);
    // The shared actions appear in both menus, so F3 and F4 work from the menu bar as well as from
    // the context menu.
    for (QAction* action : {actShow, actEdit, actDelete})
        documentMenu->addAction(action);

    QMenu* registers = menuBar()->addMenu(QStringLiteral("&Kartoteki"));
    add(registers, QStringLiteral("Kartoteka &Towarów i usług"),
        QKeySequence(QStringLiteral("Ctrl+T")), hook(&RegisterCommands::goods));
    add(registers, QStringLiteral("Kartoteka &Klientów"), QKeySequence(QStringLiteral("Ctrl+K")),
        hook(&RegisterCommands::clients));
    QMenu* reports = menuBar()->addMenu(QStringLiteral("&Zestawienia"));
    add(reports, QStringLiteral("&Ewidencja sprzedaży"), QKeySequence(QStringLiteral("Ctrl+L")),
        hook(&RegisterCommands::salesStatement));
    add(reports, QStringLiteral("&Raport ilościowy sprzedanych towarów"),
        QKeySequence(QStringLiteral("Ctrl+Shift+L")), hook(&RegisterCommands::goodsSalesReport));
    QMenu* settings = menuBar()->addMenu(QStringLiteral("&Ustawienia"));
    add(settings, QStringLiteral("&Słowniki"), {}, hook(&RegisterCommands::dictionaries));
    add(settings, QStringLiteral("&Ustawienia programu"), {}, hook(&RegisterCommands::settings));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Po&moc"));
    add(help, QStringLiteral("&Podręcznik użytkownika"), QKeySequence(Qt::Key_F1),
        hook(&RegisterCommands::userGuide));
    add(help, QStringLiteral("&O programie"), {}, hook(&RegisterCommands::about));
    add(help, QStringLiteral("&Strona producenta"), {}, hook(&RegisterCommands::makerWebPage));
    add(help, QStringLiteral("&Lokalizacja bazy"), {}, hook(&RegisterCommands::databaseLocation));
    // F10 opens the first menu, as in the desktop's own programs.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this,
            [this] { menuBar()->setActiveAction(menuBar()->actions().constFirst()); });
}

void TFrachunek::buildToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Narzędzia"));
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    // The lambda captures `bar` by reference; it is used only inside this function, while `bar` is
    // alive.
    auto add = [&](const QString& caption, const QString& icon,
                   const std::function<void()>& action) {
        QToolButton* button = toolButton(caption, icon, bar);
        connect(button, &QToolButton::clicked, this, action);
        bar->addWidget(button);
        return button;
    };
    auto hook = [this](std::function<void()> RegisterCommands::*member) {
        return [this, member] { runCommand(commands_.*member); };
    };
    add(QStringLiteral("Nowy\r\nRachunek"), QStringLiteral("nowy_rachunek"),
        [this] { newDocument(QStringLiteral("RA")); });
    add(QStringLiteral("Wyślij\r\ne-mailem"), QStringLiteral("email"), [this] {
        sendEmail();
    })->setObjectName(QStringLiteral("btWyslijEmail"));
    add(QStringLiteral("Klienci"), QStringLiteral("klienci"), hook(&RegisterCommands::clients));
    add(QStringLiteral("Towary\r\ni Usługi"), QStringLiteral("towary"),
        hook(&RegisterCommands::goods));
    add(QStringLiteral("Słowniki"), QStringLiteral("slowniki"),
        hook(&RegisterCommands::dictionaries));
    add(QStringLiteral("Ustawienia"), QStringLiteral("ustawienia"),
        hook(&RegisterCommands::settings));
    add(QStringLiteral("Dane twojej \r\nFirmy"), QStringLiteral("firma"),
        hook(&RegisterCommands::companyData));
    add(QStringLiteral("Aktualizacja"), QStringLiteral("aktualizacja"),
        hook(&RegisterCommands::update));
    // The archive button and its tool bar action are both kept, because setArchiveVisible must
    // hide both.
    btKopia = add(QStringLiteral("Archiwum"), QStringLiteral("archiwum"),
                  hook(&RegisterCommands::archive));
    btKopia->setObjectName(QStringLiteral("btKopia"));
    // addWidget has just appended the action that carries btKopia, so the last action of the bar
    // is that one.
    actKopia = bar->actions().constLast();

    QToolButton* reports =
        toolButton(QStringLiteral("Zestawienia\r\nAnalizy"), QStringLiteral("zestawienia"), bar);
    reports->setToolTip(QStringLiteral("Zestawienia / Analizy (Ctrl+L, Ctrl+Shift+L)"));
    // A click opens the reports menu at once; the button has no action of its own.
    reports->setPopupMode(QToolButton::InstantPopup);
    auto* reportsMenu = new QMenu(reports);
    reportsMenu->addAction(QStringLiteral("Ewidencja sprzedaży"), this,
                           hook(&RegisterCommands::salesStatement));
    reportsMenu->addAction(QStringLiteral("Raport ilościowy sprzedanych towarów za dany okres"),
                           this, hook(&RegisterCommands::goodsSalesReport));
    reports->setMenu(reportsMenu);
    bar->addWidget(reports);

    add(QStringLiteral("Koniec \r\npracy"), QStringLiteral("koniec"), [this] { close(); });
}

QWidget* TFrachunek::buildSidePanels() {
    auto* side = new QWidget(this);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    // Every side panel link passes its anchor to runAnchor.
    const auto onLink = [this](const QString& anchor) { runAnchor(anchor); };
    const QString br = QStringLiteral("<br>");
    layout->addWidget(
        linkPanel(QStringLiteral(" Opcje"),
                  link(QStringLiteral("WPLATA"), QStringLiteral("Wprowadź wpłatę")) + br +
                      link(QStringLiteral("SHOW"), QStringLiteral("Pokaż rachunek")) + br +
                      link(QStringLiteral("EDIT"), QStringLiteral("Edytuj dokument")) + br +
                      link(QStringLiteral("DEL"), QStringLiteral("Usuń dokument")),
                  side, onLink));
    layout->addWidget(linkPanel(
        QStringLiteral(" Wystaw"),
        QStringLiteral("<b>") + link(QStringLiteral("RA"), QStringLiteral("Nowy Rachunek")) +
            QStringLiteral("</b>") + br +
            link(QStringLiteral("RAKOR"), QStringLiteral("Rachunek Korygujący")) + br +
            link(QStringLiteral("RAPRO"), QStringLiteral("Rachunek PRO-forma")) + br +
            link(QStringLiteral("PAR"), QStringLiteral("Paragon fiskalny")),
        side, onLink));
    layout->addWidget(linkPanel(QStringLiteral("Inne dokumenty"),
                                link(QStringLiteral("DS"), QStringLiteral("Dowód Sprzedaży")), side,
                                onLink));
    auto* statement = new QPushButton(QStringLiteral("Zestawienie sprzedaży"), side);
    // The button reaches the same command as the Ctrl+L menu entry.
    connect(statement, &QPushButton::clicked, this,
            [this] { runCommand(commands_.salesStatement); });
    layout->addWidget(statement);
    layout->addStretch(1);
    return side;
}

QWidget* TFrachunek::buildRegisterArea() {
    auto* area = new QWidget(this);
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);

    Linfo = new QLabel(area);
    Linfo->setObjectName(QStringLiteral("Linfo"));
    Linfo->setTextFormat(Qt::RichText);
    layout->addWidget(Linfo);

    // The register and period filters, then the searches; on a narrow screen the
    // searches stand under the filters.
    auto* filters = new QHBoxLayout();
    filters->addWidget(new QLabel(QStringLiteral("Rejestr:"), area));
    CBRej = new QComboBox(area);
    CBRej->setObjectName(QStringLiteral("CBRej"));
    // The first entry is the "all registers" choice, which stays when the dictionary cannot be
    // read.
    CBRej->addItem(kAllRegisters);
    filters->addWidget(CBRej);
    VDDataSelect1 = new PeriodSelector(area);
    VDDataSelect1->setObjectName(QStringLiteral("VDDataSelect1"));
    filters->addWidget(VDDataSelect1);
    filters->addStretch(1);
    auto* searches = new QHBoxLayout();
    searches->addWidget(new QLabel(QStringLiteral("Szukaj klienta"), area));
    EszNazwa = new QLineEdit(area);
    EszNazwa->setObjectName(QStringLiteral("EszNazwa"));
    // Typing is limited to the width the schema gives for rachunki.klient_nazwa; the NIP box below
    // uses klient_nip.
    LimitTextLength(EszNazwa,
                    schema::textWidth(QStringLiteral("rachunki"), QStringLiteral("klient_nazwa")));
    searches->addWidget(EszNazwa, 1);
    searches->addWidget(new QLabel(QStringLiteral("Szukaj NIP klienta"), area));
    EszNip = new QLineEdit(area);
    ShowCharacters(EszNip, kNipCharacters);
    EszNip->setObjectName(QStringLiteral("EszNip"));
    LimitTextLength(EszNip,
                    schema::textWidth(QStringLiteral("rachunki"), QStringLiteral("klient_nip")));
    searches->addWidget(EszNip);
    auto* filtersAndSearches = new QHBoxLayout();
    filtersAndSearches->addLayout(filters);
    filtersAndSearches->addLayout(searches, 1);
    AllowStacking(filtersAndSearches);
    layout->addLayout(filtersAndSearches);

    SGrachunki = new QTableView(area);
    SGrachunki->setObjectName(QStringLiteral("SGrachunki"));
    layout->addWidget(SGrachunki, 1);

    auto* bottom = new QHBoxLayout();
    Lilosc = new QLabel(area);
    Lilosc->setObjectName(QStringLiteral("Lilosc"));
    Lilosc->setTextFormat(Qt::RichText);
    Lsuma = new QLabel(area);
    Lsuma->setObjectName(QStringLiteral("Lsuma"));
    Lsuma->setTextFormat(Qt::RichText);
    bottom->addWidget(Lilosc);
    bottom->addStretch(1);
    bottom->addWidget(Lsuma);
    layout->addLayout(bottom);

    // activated fires only on a user's choice, so filling the list in fillRegisterFilter does not
    // trigger loads.
    connect(CBRej, &QComboBox::activated, this, [this] { LoadRegister(); });
    connect(VDDataSelect1, &PeriodSelector::periodChanged, this, &TFrachunek::periodPicked);
    // textEdited fires only on typing, so the clear() calls in showEvent and enterSearchBox start
    // no search.
    connect(EszNazwa, &QLineEdit::textEdited, this,
            [this](const QString& text) { searchTyped(ColClientName, text); });
    connect(EszNip, &QLineEdit::textEdited, this,
            [this](const QString& text) { searchTyped(ColClientNip, text); });
    // The filter catches focus-in and the Down, Return and Enter keys of both search boxes; see
    // eventFilter.
    EszNazwa->installEventFilter(this);
    EszNip->installEventFilter(this);
    return area;
}

void TFrachunek::setUpGrid() {
    SGrachunki->setModel(model_);
    SGrachunki->setItemDelegate(delegate_);
    SGrachunki->setSelectionBehavior(QAbstractItemView::SelectRows);
    SGrachunki->setSelectionMode(QAbstractItemView::SingleSelection);
    SGrachunki->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The menu is shown from customContextMenuRequested, so the current row's kind can shape it
    // first.
    SGrachunki->setContextMenuPolicy(Qt::CustomContextMenu);
    SGrachunki->addAction(actDelete); // its Delete key works while the grid has the focus
    SGrachunki->verticalHeader()->hide();
    SGrachunki->setWordWrap(false);
    QHeaderView* header = SGrachunki->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // The starting arrow matches the default sort that afterDatabaseOpened sets on the model.
    header->setSortIndicator(ColIssueDate, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    // A zero minimum lets fillClientColumn and stored widths set any width without the header
    // raising it.
    header->setMinimumSectionSize(0);
    connect(header, &QHeaderView::sectionClicked, this, &TFrachunek::headerClicked);
    // sectionResized also fires for widths set by code; limitDraggedWidth tells them apart through
    // layingOut_.
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int newWidth) { limitDraggedWidth(column, newWidth); });
    // Moving the current row recolours the selection after that row's colour mark.
    connect(SGrachunki->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { applySelectionStyle(); });
    connect(SGrachunki, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // Double-clicks in the options column are left to the links the delegate draws there.
        if (index.isValid() && index.column() != ColOptions)
            showDocument();
    });
    connect(SGrachunki, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // With no current row there is no document to act on, so no menu opens.
        if (!selectedRow())
            return;
        prepareGridMenu();
        PMrachunki->popup(SGrachunki->viewport()->mapToGlobal(pos));
    });
    // The delegate reports the clicked row, which is selected before the anchor runs, so the
    // command acts on the row whose link was used.
    connect(delegate_, &RegisterDelegate::linkActivated, this,
            [this](int row, const QString& anchor) {
                selectRow(row);
                runAnchor(anchor);
            });
    // The filter refits the client column when the grid is resized and takes over Return, Enter
    // and Delete.
    SGrachunki->installEventFilter(this);
    // Columns grow to show their headers and data whole; the client column takes the
    // width left over.
    columnFitter_ = new GridColumnFitter(SGrachunki);
    // The fitter leaves the client column alone, because fillClientColumn gives it the remaining
    // width afterwards.
    columnFitter_->leaveColumn(ColClientName);
    columnFitter_->setWrapHeaders(true);
    connect(columnFitter_, &GridColumnFitter::columnsFitted, this, &TFrachunek::fillClientColumn);
}

void TFrachunek::readColumnWidths() {
    const IniFile grid(app().gridIniPath());
    layingOut_ = true;
    // Columns 0 to 14 take their stored width, falling back to the built-in one, and later columns
    // always use the built-in width. A width of 0 or less hides the column. layingOut_ is set so
    // that stored widths outside the drag limits are kept as they are.
    for (int n = 0; n < kColumnCount; ++n) {
        const int width = n < kStoredWidthColumns
                              ? grid.readInteger(kGridSection, columnKey(n), builtInColumnWidth(n))
                              : builtInColumnWidth(n);
        SGrachunki->setColumnHidden(n, width <= 0);
        if (width > 0)
            SGrachunki->setColumnWidth(n, width);
    }
    layingOut_ = false;
}

// All columns are written, including those the reader ignores. A hidden column reports width 0, so
// it is stored as 0 and comes back hidden.
void TFrachunek::storeColumnWidths() {
    QVector<IniFile::KeyValue> widths;
    for (int n = 0; n < kColumnCount; ++n)
        widths.append({columnKey(n), QString::number(SGrachunki->columnWidth(n))});
    IniFile(app().gridIniPath()).writeValues(kGridSection, widths);
}

// Only user drags of limited, visible columns are bounded. The upper bound is the larger of the
// designed limit and the width the content needs. For example, dragging ColDays to 40 with content
// needing 28 snaps to 30, while content needing 35 allows 35, and dragging to 10 gives 25.
void TFrachunek::limitDraggedWidth(int column, int newWidth) {
    const auto limit = dragLimit(column);
    if (layingOut_ || !limit || SGrachunki->isColumnHidden(column))
        return;
    // The designed limits are for a smaller font: a column may always be as wide as its
    // header and data need.
    const int most = std::max(limit->max, NeededColumnWidth(SGrachunki, column));
    const int bounded = std::clamp(newWidth, limit->min, most);
    // The corrected width fires sectionResized again, and layingOut_ stops that nested call from
    // clamping a second time.
    if (bounded != newWidth) {
        layingOut_ = true;
        SGrachunki->setColumnWidth(column, bounded);
        layingOut_ = false;
    }
}

// The client column gets the grid width minus all other columns, where hidden ones count 0, minus
// 30. For example, a 1000-pixel grid with 700 taken gives 270. A number column under 65 is reset
// to 80 and a client column under 50 to 100, and the header width is the final floor.
void TFrachunek::fillClientColumn() {
    int others = 0;
    for (int n = 0; n < kColumnCount; ++n) {
        if (n != ColClientName)
            others += SGrachunki->columnWidth(n);
    }
    layingOut_ = true;
    SGrachunki->setColumnWidth(ColClientName, SGrachunki->width() - others - 30);
    if (SGrachunki->columnWidth(ColNumber) < 65)
        SGrachunki->setColumnWidth(ColNumber, 80);
    if (SGrachunki->columnWidth(ColClientName) < 50)
        SGrachunki->setColumnWidth(ColClientName, 100);
    // On a small screen the grid scrolls sideways rather than cut the column's header.
    if (SGrachunki->columnWidth(ColClientName) < HeaderWidth(SGrachunki, ColClientName))
        SGrachunki->setColumnWidth(ColClientName, HeaderWidth(SGrachunki, ColClientName));
    layingOut_ = false;
}

void TFrachunek::afterDatabaseOpened() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Server mode hides the archive, which copies the database file.
    setArchiveVisible(!db().serverMode());
    fillRegisterFilter();
    fillClientColumn();
    selectRow(0);
    // Each opening of a database starts sorted by issue date ascending, with the header arrow
    // matching.
    model_->setSortColumn(ColIssueDate);
    descending_ = false;
    SGrachunki->horizontalHeader()->setSortIndicator(ColIssueDate, Qt::AscendingOrder);
    SGrachunki->setFocus();
    // The stored period is restored before the load, so the first load uses it.
    VDDataSelect1->restoreIndex(app().settings(), kWindowSection, kPeriodKey);
    QApplication::restoreOverrideCursor();
    LoadRegister();
}

void TFrachunek::fillRegisterFilter() {
    // Without a connection the list keeps its "Wszystkie" and the register stays empty.
    if (!db().isOpen())
        return;
    // A read failure is shown and the filter keeps the entries it already had.
    try {
        FillDictionaryCombo(CBRej, -1, QStringLiteral("RejDok"), true);
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
}

// The sort column comes from the model and the direction from the window, so a reload keeps the
// order the user chose.
RegisterQuery TFrachunek::currentQuery() const {
    RegisterQuery query;
    query.registerText = CBRej->currentText();
    query.firstDay = VDDataSelect1->firstDay();
    query.lastDay = VDDataSelect1->lastDay();
    query.sortColumn = model_->sortColumn();
    query.descending = descending_;
    query.numberTemplate = companySettings().numberTemplate;
    return query;
}

void TFrachunek::LoadRegister() {
    // The poller is stopped so that no refresh starts while this load runs; loaded() below lets it
    // continue.
    poller_->stop();
    // A closed connection leaves the list as it is; on a server the poller opens it
    // again and reloads once the server is back.
    if (!db().isOpen()) {
        poller_->connectionDown();
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The row index, not the document, is kept. After the load, min(kept, rows - 1) picks the
    // nearest line: kept row 12 with 5 rows left gives 4, and 0 rows give -1, which selectRow
    // ignores.
    const int keptRow = std::max(currentRow(), 0);
    try {
        RegisterTotals totals;
        std::vector<RegisterRow> rows = DocumentRegister::load(db(), currentQuery(), &totals);
        model_->setRows(std::move(rows), totals);
        model_->setSentTimes(SentDocuments(db()));
    } catch (const DbError& error) {
        QApplication::restoreOverrideCursor();
        // The poller decides whether this failure is shown, so the user is not shown a message on
        // every failed poll.
        if (poller_->loadFailed(error))
            ShowDbFailure(error, DbTask::Read);
        return;
    }
    // The count and totals labels change only after a successful load, so a failure leaves the
    // last good figures.
    Lilosc->setText(DocumentRegister::countLabel(model_->rowCount()));
    Lsuma->setText(DocumentRegister::totalsLabel(model_->totals()));
    poller_->loaded();
    selectRow(std::min(keptRow, model_->rowCount() - 1));
    applySelectionStyle();
    QApplication::restoreOverrideCursor();
}

void TFrachunek::setArchiveVisible(bool visible) {
    // The tool bar's layout follows the action (it would show a hidden widget again at
    // its next pass); the widget follows at once.
    actKopia->setVisible(visible);
    btKopia->setVisible(visible);
}

void TFrachunek::pollRefreshMark() {
    poller_->poll();
}

QTimer* TFrachunek::refreshTimer() const {
    return poller_->timer();
}

int TFrachunek::sortColumn() const {
    return model_->sortColumn();
}

// A click on the sorted column flips the direction, and a click on another sortable column starts
// it ascending.
void TFrachunek::headerClicked(int column) {
    if (!DocumentRegister::isSortable(column)) {
        // The header flips its arrow on any click; a column that does not sort keeps
        // the arrow where the list is sorted.
        SGrachunki->horizontalHeader()->setSortIndicator(
            model_->sortColumn(), descending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    descending_ = column == model_->sortColumn() ? !descending_ : false;
    SGrachunki->horizontalHeader()->setSortIndicator(column, descending_ ? Qt::DescendingOrder
                                                                         : Qt::AscendingOrder);
    sortRegister(column);
}

void TFrachunek::sortRegister(int column) {
    // The rows held are sorted again; the cursor stays on the same line of the grid.
    const int keptRow = std::max(currentRow(), 0);
    {
        // The busy cursor lasts only for the sort, and is gone before the row is selected again.
        BusyCursor busy;
        model_->sortRows(column, descending_);
    }
    selectRow(std::min(keptRow, model_->rowCount() - 1));
    applySelectionStyle();
}

// -1 means no current cell, which rowAt and the search start (-1 + 1 = 0) rely on.
int TFrachunek::currentRow() const {
    const QModelIndex current = SGrachunki->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFrachunek::selectRow(int row) {
    // Out-of-range rows, including -1 from an empty model, are ignored. The current column is
    // kept, or 0 when there is none, so the view does not jump sideways.
    if (row < 0 || row >= model_->rowCount())
        return;
    const int column = std::max(SGrachunki->currentIndex().column(), 0);
    SGrachunki->setCurrentIndex(model_->index(row, column));
    SGrachunki->selectRow(row);
    SGrachunki->scrollTo(model_->index(row, column));
}

const RegisterRow* TFrachunek::selectedRow() const {
    return model_->rowAt(currentRow());
}

void TFrachunek::applySelectionStyle() {
    const RegisterRow* row = selectedRow();
    // With no current row, colour mark 0 is passed.
    delegate_->setSelectionStyle(DocumentRegister::selectionStyle(row ? row->color : 0));
    SGrachunki->viewport()->update();
}

void TFrachunek::periodPicked() {
    // The choice is saved before the reload, so it survives a restart even when the load fails.
    VDDataSelect1->storeIndex(app().settings(), kWindowSection, kPeriodKey);
    LoadRegister();
}

// Entering one search box clears the other, so that only one search applies. The grid is then
// sorted ascending by that box's column, unless the grid is already sorted by it, in which case
// its direction is kept.
void TFrachunek::enterSearchBox(int column) {
    (column == ColClientName ? EszNip : EszNazwa)->clear();
    if (model_->sortColumn() == column)
        return;
    descending_ = false;
    SGrachunki->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    sortRegister(column);
}

// An emptied box clears its no-match colour and returns to the first row; otherwise the search
// starts at row 0 on every keystroke.
void TFrachunek::searchTyped(int column, const QString& text) {
    if (text.isEmpty()) {
        showSearchMatch(column, true);
        selectRow(0);
        return;
    }
    const int found = DocumentRegister::findRow(model_->rows(), column, text, 0);
    showSearchMatch(column, found >= 0);
    if (found >= 0) {
        selectRow(found);
    } else {
        // Nothing matches: no row stays highlighted as if it did.
        SGrachunki->selectionModel()->clearCurrentIndex();
        SGrachunki->clearSelection();
    }
}

// A match restores the application palette's base colour rather than an earlier saved one.
void TFrachunek::showSearchMatch(int column, bool matched) {
    QLineEdit* box = column == ColClientName ? EszNazwa : EszNip;
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base,
                     matched ? QApplication::palette(box).color(QPalette::Base) : kNoMatchColour);
    box->setPalette(palette);
    box->setToolTip(matched ? QString() : QStringLiteral("Nie znaleziono"));
}

// The search continues from the row after the current one; with no current row it starts at row 0.
// A miss leaves the selection where it was.
void TFrachunek::searchNext(int column) {
    const QString text = (column == ColClientName ? EszNazwa : EszNip)->text();
    const int found = DocumentRegister::findRow(model_->rows(), column, text, currentRow() + 1);
    if (found >= 0)
        selectRow(found);
}

// For the grid, any resize refits the client column, and Return, Enter and Delete are consumed, so
// the view does not handle them too. For the search boxes, focus-in sorts by their column without
// consuming the event, and Down, Return and Enter jump to the next match and are consumed.
bool TFrachunek::eventFilter(QObject* watched, QEvent* event) {
    if (watched == SGrachunki) {
        if (event->type() == QEvent::Resize)
            fillClientColumn();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                showDocument();
                return true;
            }
            if (key == Qt::Key_Delete) {
                deleteDocument();
                return true;
            }
        }
    } else if (watched == EszNazwa || watched == EszNip) {
        const int column = watched == EszNazwa ? ColClientName : ColClientNip;
        if (event->type() == QEvent::FocusIn)
            enterSearchBox(column);
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Down || key == Qt::Key_Return || key == Qt::Key_Enter) {
                searchNext(column);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Only a confirmed editor reloads; a cancelled one leaves the list as it was.
void TFrachunek::afterEditor(bool confirmed) {
    if (confirmed)
        LoadRegister();
}

void TFrachunek::showDocument() {
    const RegisterRow* row = selectedRow();
    if (!row)
        return;
    // The layout follows the row's kind here, while the side panel's "SHOW" link uses only the
    // bill and correction layouts.
    runCommand(commands_.showPrint, LayoutOfKind(row->kind), row->id);
}

void TFrachunek::sendEmail() {
    const RegisterRow* row = selectedRow();
    // The list is reloaded only when sending succeeded, so that the sent times shown by the model
    // are up to date.
    if (row && runCommand(commands_.sendEmail, row->id))
        LoadRegister();
}

void TFrachunek::editDocument() {
    const RegisterRow* row = selectedRow();
    if (!row)
        return;
    const qint64 id = row->id;
    // The kind chooses the editor: "DS" opens the sales document editor; "KOR" opens the
    // correction editor with -1 first and the id second; any other kind opens the bill editor with
    // empty kind and mode.
    if (row->kind == QLatin1String("DS"))
        afterEditor(runCommand(commands_.salesDocumentEditor, id));
    else if (row->kind == QLatin1String("KOR"))
        afterEditor(runCommand(commands_.correctionEditor, qint64(-1), id, row->kind));
    else
        afterEditor(runCommand(commands_.billEditor, id, QString(), QString()));
}

void TFrachunek::deleteDocument() {
    const RegisterRow* row = selectedRow();
    if (!row)
        return;
    const qint64 id = row->id;
    if (!ConfirmWarning(QStringLiteral("Usunąć dokument ") + row->number + QStringLiteral("?")))
        return;
    // The poller is stopped so that no refresh runs between the delete and the reload below.
    poller_->stop();
    // A refused delete changes nothing; the reload shows the document still there.
    if (!DocumentRegister::deleteDocument(db(), id))
        ShowDbFailure(db().lastFailure(), DbTask::Change,
                      QStringLiteral("Nie udało się usunąć dokumentu."));
    LoadRegister();
}

void TFrachunek::markWithColor() {
    const int rowIndex = currentRow();
    const RegisterRow* row = model_->rowAt(rowIndex);
    // Only stored values above 10 are read as a colour; any other value, or no row, opens the
    // dialog on white.
    const QColor initial =
        row && row->color > 10 ? DocumentRegister::colorFromValue(row->color) : QColor(Qt::white);
    const std::optional<QColor> chosen = prompter().chooseColor(initial);
    if (!chosen || !row)
        return;
    const int value = DocumentRegister::colorToValue(*chosen);
    if (!DocumentRegister::setColorMark(db(), row->id, value)) {
        // The row keeps the mark that is stored.
        ShowDbFailure(db().lastFailure(), DbTask::Change,
                      QStringLiteral("Nie udało się zapisać koloru dokumentu."));
        return;
    }
    // On success the model row is updated in place without a reload, and the selection colour
    // follows.
    model_->setRowColor(rowIndex, value);
    applySelectionStyle();
}

void TFrachunek::enterPayment() {
    if (const RegisterRow* row = selectedRow())
        afterEditor(runCommand(commands_.payment, row->id));
}

void TFrachunek::cloneDocument() {
    const RegisterRow* row = selectedRow();
    // Kinds whose menu hides cloning are refused here too.
    if (!row || !DocumentRegister::menuState(row->kind).showClone)
        return;
    afterEditor(runCommand(commands_.billEditor, row->id, QString(), QStringLiteral("KLONUJ")));
}

void TFrachunek::billFromProForma() {
    const RegisterRow* row = selectedRow();
    if (!row)
        return;
    // A pro-forma link longer than 2 characters counts as already billed, and the user must
    // confirm billing it again; an empty link asks nothing. The editor opens in "RAZPRO" mode.
    if (row->proFormaLink.size() > 2 &&
        !AskQuestion(Question::ProFormaAlreadyBilled, row->proFormaLink))
        return;
    afterEditor(runCommand(commands_.billEditor, row->id, QString(), QStringLiteral("RAZPRO")));
}

void TFrachunek::billFromReceipt() {
    const RegisterRow* row = selectedRow();
    if (!row)
        return;
    // Uses the same question with the receipt's link, and opens the editor in "RAZPAR" mode.
    if (row->receiptLink.size() > 2 &&
        !AskQuestion(Question::ProFormaAlreadyBilled, row->receiptLink))
        return;
    afterEditor(runCommand(commands_.billEditor, row->id, QString(), QStringLiteral("RAZPAR")));
}

void TFrachunek::newCorrection() {
    const RegisterRow* row = selectedRow();
    if (!row)
        return;
    const qint64 id = row->id;
    // MayStartCorrection may refuse, which simply stops here, or throw; a read error is shown and
    // no editor opens. The correction editor gets the id first and -1 second, the reverse of
    // editDocument.
    try {
        if (!MayStartCorrection(db(), companySettings(), id, row->kind))
            return;
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
        return;
    }
    afterEditor(runCommand(commands_.correctionEditor, id, qint64(-1), QStringLiteral("KOR")));
}

void TFrachunek::newDocument(const QString& kind) {
    // A new document has id -1. "DS" uses its own editor, and every other kind goes to the bill
    // editor with the kind as its second argument.
    if (kind == QLatin1String("DS"))
        afterEditor(runCommand(commands_.salesDocumentEditor, qint64(-1)));
    else
        afterEditor(runCommand(commands_.billEditor, qint64(-1), kind, QString()));
}

// Both spellings of edit and delete are accepted. "RAKOR" starts a correction of the selected row,
// and anchors not listed are ignored.
void TFrachunek::runAnchor(const QString& anchor) {
    if (anchor == QLatin1String("WPLATA"))
        enterPayment();
    else if (anchor == QLatin1String("SHOW")) {
        // "Pokaż rachunek" prints every kind as a bill, except a correction, which only
        // its own layout can show.
        if (const RegisterRow* row = selectedRow())
            runCommand(commands_.showPrint,
                       row->kind == kCorrectionKind ? DocumentLayout::Correction
                                                    : DocumentLayout::Bill,
                       row->id);
    } else if (anchor == QLatin1String("EDIT") || anchor == QLatin1String("EDYTUJ"))
        editDocument();
    else if (anchor == QLatin1String("DEL") || anchor == QLatin1String("USUN"))
        deleteDocument();
    else if (anchor == QLatin1String("RAKOR"))
        newCorrection();
    else if (anchor == QLatin1String("RA") || anchor == QLatin1String("RAPRO") ||
             anchor == QLatin1String("PAR") || anchor == QLatin1String("DS"))
        newDocument(anchor);
}

// Runs just before the context menu opens, so its entries match the selected row's kind.
void TFrachunek::prepareGridMenu() {
    const RegisterRow* row = selectedRow();
    if (!row)
        return;
    const RegisterMenuState state = DocumentRegister::menuState(row->kind);
    actFromProForma->setVisible(state.showBillFromProForma);
    actFromReceipt->setVisible(state.showBillFromReceipt);
    actClone->setText(state.cloneCaption);
    actClone->setVisible(state.showClone);
}

void TFrachunek::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Emitted on every activation, not only the first.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Q_EMIT activated();
}

void TFrachunek::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Clearing starts no search, because clear() does not emit textEdited.
    EszNazwa->clear();
    EszNip->clear();
    if (!shownOnce_) {
        shownOnce_ = true;
        // Platforms without window activation (offscreen) still get the first activation.
        QTimer::singleShot(0, this, &TFrachunek::activated);
    }
}

void TFrachunek::closeEvent(QCloseEvent* event) {
    // Widths are stored before the base handler runs, while the grid still has its columns.
    storeColumnWidths();
    QMainWindow::closeEvent(event);
}

} // namespace kw
