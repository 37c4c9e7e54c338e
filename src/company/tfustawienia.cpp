/*
 * Edits the program settings in three tabs: register numbering and printout options, the fiscal
 * printer connection with its reports and clock, and the e-mail settings page. The widgets are
 * built once in the constructor. Each showing reloads them from the company, fiscal and
 * application settings and starts a timer that polls the fiscal link to refresh the status panel
 * and enable or disable the printer controls. save() stores the mail page, then the numbering and
 * print options, then the fiscal settings, and reloads the company settings. loading_ marks the
 * reload so the price-rounding list does not warn about its own programmatic change.
 */
#include "company/tfustawienia.h"

#include "company/company_data.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/messages.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "fiscal/fiscal_link.h"
#include "mail/mail_settings_page.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kw {
namespace {

const QString kCaption = QStringLiteral("UWAGA");
// Polling period of the printer status while the window is shown.
constexpr int kStatusIntervalMs = 200;
// How long the connect button stays disabled, with a busy cursor, after a connect or disconnect.
constexpr int kConnectPauseMs = 500;
// Maximum characters in each receipt footer line.
constexpr int kFiscalFooterWidth = 40;
// Print options are stored as "T"/"N" strings; flagOf and setFlag convert them to and from check
// boxes.
const QString kYes = QStringLiteral("T");
const QString kNo = QStringLiteral("N");
// Shared by the report date fields and, with a time appended, the printer clock field.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QLabel* htmlLabel(const QString& html = QString()) {
    auto* label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

QCheckBox* checkBox(const QString& caption) {
    return new QCheckBox(caption);
}

// A check box whose caption is HTML: the box without text beside a rich-text label.
QWidget* htmlCheckRow(QCheckBox* box, const QString& html) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 0, Qt::AlignTop);
    auto* label = htmlLabel(html);
    layout->addWidget(label, 1);
    return row;
}

QString flagOf(const QCheckBox* box) {
    return box->isChecked() ? kYes : kNo;
}

// Any value other than "T", including an empty one, leaves the box unticked.
void setFlag(QCheckBox* box, const QString& flag) {
    box->setChecked(flag == kYes);
}

// The note is inserted into HTML unescaped; the callers pass only constant texts.
QString vatNote(const QString& note) {
    return QStringLiteral(
               "To pole należy zaznaczyć, jeżeli na wydruku ma pojawić się tekst:<BR><B>") +
           note + QStringLiteral("</B>");
}

} // namespace

// The pages must be built before the date lines below, because buildFiscalPage creates DraportOd
// and DraportDo.
TFustawienia::TFustawienia(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TFustawienia"));
    setWindowTitle(QStringLiteral("Ustawienia programu"));
    auto* heading = htmlLabel(QStringLiteral(
        "<B><font size=\"+2\">Ustawienia programu</font></B><BR>Tutaj możesz dostosować "
        "program do twoich potrzeb"));
    Bzakoncz = new QPushButton(QStringLiteral("Zakończ"));
    Bzakoncz->setAutoDefault(false);
    connect(Bzakoncz, &QPushButton::clicked, this, &TFustawienia::reject);
    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(Bzakoncz, 0, Qt::AlignTop);

    pages = new QTabWidget;
    pages->addTab(buildGeneralPage(), QStringLiteral("Ustawienia ogólne"));
    pages->addTab(buildFiscalPage(), QStringLiteral("Drukarki fiskalne"));
    mailPage = new MailSettingsPage;
    pages->addTab(mailPage, QStringLiteral("E-mail"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pages, 1);
    layout->addWidget(buildBottomRow());

    // The timer is only configured here; showEvent starts it and done stops it.
    statusTimer_.setInterval(kStatusIntervalMs);
    connect(&statusTimer_, &QTimer::timeout, this, &TFustawienia::refreshStatus);
    const QDate today = clock().today();
    // The report range defaults to the five days before today, up to today.
    DraportOd->setDate(today.addDays(-5));
    DraportDo->setDate(today);
    resize(900, 690);
}

QWidget* TFustawienia::buildGeneralPage() {
    auto* page = new QWidget;
    auto* left = new QVBoxLayout;
    left->addWidget(buildNumberingGroup());
    left->addWidget(buildPrintGroup(), 1);
    auto* right = new QVBoxLayout;
    right->addWidget(buildFooterGroup(), 1);
    // On a narrow screen the footer stands under the numbering and the printout.
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    AllowStacking(layout);
    return page;
}

QWidget* TFustawienia::buildNumberingGroup() {
    auto* group = new QGroupBox(QStringLiteral("Ustawienie wyglądu rejestru"));
    auto* layout = new QVBoxLayout(group);
    // Both buttons sit in the same group box, so Qt keeps them mutually exclusive.
    CBROK = new QRadioButton(QStringLiteral("Numeracja w ramach roku (rejestr / nr / rok)"));
    CBMC =
        new QRadioButton(QStringLiteral("Numeracja w ramach miesiąca (rejestr / nr / rok / mc)"));
    Erejestr = new QLineEdit;
    // A width of 0 or less sets no limit, leaving QLineEdit's default maximum.
    const int templateWidth = CompanyColumnWidth("Def_UkladRej");
    if (templateWidth > 0)
        Erejestr->setMaxLength(templateWidth);
    // Choosing a numbering mode replaces the whole template with the standard one for that mode,
    // discarding any typed template.
    connect(CBROK, &QRadioButton::clicked, this,
            [this] { Erejestr->setText(NumberTemplateFor(false)); });
    connect(CBMC, &QRadioButton::clicked, this,
            [this] { Erejestr->setText(NumberTemplateFor(true)); });
    auto* templateRow = new QFormLayout;
    templateRow->addRow(QStringLiteral("Układ rejestru:"), Erejestr);
    layout->addWidget(CBROK);
    layout->addWidget(CBMC);
    layout->addLayout(templateRow);
    layout->addWidget(htmlLabel(QStringLiteral(
        "<U>Objaśnienie do układu rejestru:</U><br><br><B>[rej] </B>– rejestr dokumentu<br><B>"
        "[nr] </B>– numer dokumentu<br><B>[rok]</B> – rok wystawienia dokumentu<br><B>[mc]</B> "
        "– miesiąc wystawienia dokumentu")));
    return group;
}

QWidget* TFustawienia::buildPrintGroup() {
    auto* group = new QGroupBox(QStringLiteral("Ustawienie wyglądu wydruku rachunku"));
    auto* layout = new QVBoxLayout(group);
    CBdataSprzedazy = checkBox(QStringLiteral("Pokaż datę sprzedaży na wydruku"));
    CBTerZap = checkBox(QStringLiteral("Pokaż termin zapłaty na wydruku"));
    // Created without text, because their captions are rich-text labels placed beside them by
    // htmlCheckRow.
    CBzwolniony = new QCheckBox;
    CBniejestplatnikiem = new QCheckBox;
    CBPodOdb = checkBox(QStringLiteral("Drukuj miejsce na podpis odbierającego rachunek"));
    CBPozDoZapl =
        checkBox(QStringLiteral("Drukuj informacje na rachunku ile pozostało do zapłaty"));
    CBDrukNrKat = checkBox(QStringLiteral("Drukuj nr katalogowy na rachunku"));
    CBkodQR = checkBox(QStringLiteral("Drukuj kod QR do zapłaty przelewem na rachunku"));
    // The two VAT notes exclude each other; both may stay unticked.
    connect(CBzwolniony, &QCheckBox::toggled, this, [this](bool on) {
        // toggled also fires on setChecked, so when loading finds both flags "T", the later call
        // unticks the first box and only "nie jest płatnikiem" stays ticked.
        if (on)
            CBniejestplatnikiem->setChecked(false);
    });
    connect(CBniejestplatnikiem, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CBzwolniony->setChecked(false);
    });
    CBCenZaok = new QComboBox;
    CBCenZaok->addItems(kPricePrecisions);
    // Programmatic index changes during loading also reach priceChanged, which returns early while
    // loading_ is set.
    connect(CBCenZaok, &QComboBox::currentIndexChanged, this, &TFustawienia::priceChanged);
    CBwaluta = new QComboBox;
    CBwaluta->addItems(kCurrencies);
    // The caption is kept as a member so showEvent can hide it together with the currency list.
    Lwaluta = new QLabel(QStringLiteral("Rachunek drukowany w walucie:"));
    auto* lists = new QFormLayout;
    lists->addRow(QStringLiteral("Zaokrąglanie cen sprzedaży:"), CBCenZaok);
    lists->addRow(Lwaluta, CBwaluta);

    layout->addWidget(CBdataSprzedazy);
    layout->addWidget(CBTerZap);
    layout->addWidget(htmlCheckRow(
        CBzwolniony,
        vatNote(QStringLiteral(
            "Sprzedawca zwolniony podmiotowo z podatku VAT (podatku od towarów i usług)"))));
    layout->addWidget(
        htmlCheckRow(CBniejestplatnikiem,
                     vatNote(QStringLiteral("Sprzedawca nie jest płatnikiem podatku VAT"))));
    layout->addWidget(CBPodOdb);
    layout->addWidget(CBPozDoZapl);
    layout->addWidget(CBDrukNrKat);
    layout->addWidget(CBkodQR);
    layout->addLayout(lists);
    layout->addStretch();
    return group;
}

QWidget* TFustawienia::buildFooterGroup() {
    auto* group = new QGroupBox(QStringLiteral("Ustawienie stopki drukowanej na rachunku"));
    auto* layout = new QVBoxLayout(group);
    CBstopka = checkBox(QStringLiteral("Drukuj stopkę na rachunku"));
    auto* lines = new QGridLayout;
    for (int line = 0; line < 5; ++line) {
        Estopka[line] = new QLineEdit;
        // Named "E0" to "E4" after the line index.
        Estopka[line]->setObjectName(QStringLiteral("E") + QString::number(line));
        // Only typing redraws the preview through this signal; chooseFooter and showEvent redraw
        // it themselves because setText does not emit textEdited.
        connect(Estopka[line], &QLineEdit::textEdited, this, &TFustawienia::redrawFooter);
    }
    // The first line has no menu and spans all four columns of row 0.
    lines->addWidget(Estopka[0], 0, 0, 1, 4);
    for (int line = 1; line < 5; ++line) {
        // A push button draws the arrow of its menu beside the caption, at every scale;
        // Enter on it opens the menu.
        auto* button = new QPushButton(QStringLiteral("Wybierz"));
        auto* menu = new QMenu(button);
        for (FooterChoice choice :
             {FooterChoice::CompanyName, FooterChoice::CompanyAddress, FooterChoice::CompanyPhone,
              FooterChoice::Www, FooterChoice::Email}) {
            // A separator divides the company-data choices from the web and e-mail ones.
            if (choice == FooterChoice::Www)
                menu->addSeparator();
            // line and choice are captured by value, so each action keeps its own pair after the
            // loop moves on.
            menu->addAction(FooterChoiceCaption(choice), this,
                            [this, line, choice] { chooseFooter(line, choice); });
        }
        button->setMenu(menu);
        Bwybierz[line - 1] = button;
        // Lines 2 and 4 on the left, 3 and 5 on the right.
        const int row = (line + 1) / 2;
        const int column = (line % 2 == 1) ? 0 : 2;
        lines->addWidget(Estopka[line], row, column);
        lines->addWidget(button, row, column + 1);
    }
    auto* preview =
        new QGroupBox(QStringLiteral("Tak będzie wyglądała twoja stopa na wydruku rachunku"));
    auto* previewLayout = new QVBoxLayout(preview);
    LstopkaPodglad = htmlLabel();
    LstopkaPodglad->setObjectName(QStringLiteral("LstopkaPodglad"));
    LstopkaPodglad->setMinimumHeight(90);
    LstopkaPodglad->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    previewLayout->addWidget(LstopkaPodglad);
    layout->addWidget(CBstopka);
    layout->addLayout(lines);
    layout->addWidget(preview);
    layout->addStretch();
    return group;
}

QWidget* TFustawienia::buildFiscalPage() {
    auto* page = new QWidget;
    auto* right = new QVBoxLayout;
    right->addWidget(buildReportsGroup());
    right->addWidget(buildStatusGroup(), 1);
    // On a narrow screen the reports and the status stand under the connection.
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(buildConnectionGroup(), 1);
    layout->addLayout(right, 1);
    AllowStacking(layout);
    return page;
}

QWidget* TFustawienia::buildConnectionGroup() {
    auto* group = new QGroupBox(QStringLiteral("Ustawienie połączenia z drukarką"));
    auto* layout = new QVBoxLayout(group);
    CBDrukFis_nazwa = new QComboBox;
    CBDrukFis_nazwa->addItems(kFiscalModels);
    // The system's ports are offered; any other device path may be typed.
    CBDrukFis_port = new QComboBox;
    // Editable with NoInsert: a typed device path is used as the current text but not added to the
    // list.
    CBDrukFis_port->setEditable(true);
    CBDrukFis_port->setInsertPolicy(QComboBox::NoInsert);
    CBDrukFis_usb = checkBox(QStringLiteral("USB"));
    GBpolacz = new QPushButton(QStringLiteral("Połącz"));
    GBpolacz->setAutoDefault(false);
    connect(GBpolacz, &QPushButton::clicked, this, &TFustawienia::toggleConnection);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Rodzaj drukarki:"), CBDrukFis_nazwa);
    form->addRow(QStringLiteral("Drukarka podłączona do portu:"), CBDrukFis_port);
    auto* connectRow = new QHBoxLayout;
    connectRow->addWidget(CBDrukFis_usb);
    connectRow->addStretch();
    connectRow->addWidget(GBpolacz);
    CBDrukFis_szuflada = checkBox(
        QStringLiteral("Otwórz automatycznie szufladę od kasy (opcja tylko dla kas z szuflada)"));
    CBDrukFis_ParDoFak = checkBox(QStringLiteral("Do każdego Rachunku wystaw paragon fiskalny"));
    auto* footer = new QGroupBox(QStringLiteral("Dodatkowe linie stopki drukowane na paragonie"));
    auto* footerForm = new QFormLayout(footer);
    const QString captions[] = {QStringLiteral("Linia 1:"), QStringLiteral(" Linia 2:"),
                                QStringLiteral(" Linia 3:")};
    // Three receipt footer lines, each limited to kFiscalFooterWidth characters.
    for (int line = 0; line < 3; ++line) {
        EFis_stopka[line] = new QLineEdit;
        EFis_stopka[line]->setMaxLength(kFiscalFooterWidth);
        footerForm->addRow(captions[line], EFis_stopka[line]);
    }
    footerForm->addRow(htmlLabel(
        QStringLiteral("Stopka po zapisaniu zmieni się dopiero po wykonaniu raportu dobowego")));
    layout->addLayout(form);
    layout->addLayout(connectRow);
    layout->addWidget(CBDrukFis_szuflada);
    layout->addWidget(CBDrukFis_ParDoFak);
    layout->addWidget(footer);
    layout->addWidget(htmlLabel(QStringLiteral(
        "Program obsługuje drukarki firmy <B><FONT color=\"#FF0000\">Pos</FONT><FONT "
        "color=\"#000080\">NET</FONT></B> oraz drukarki firmy <B>Innova</B>.<BR>Po połączeniu z "
        "drukarką upewnij się czy stawki PTU zostały prawidłowo odczytane z drukarki.")));
    layout->addStretch();
    return group;
}

QWidget* TFustawienia::buildReportsGroup() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* reports = new QGroupBox(QStringLiteral("Raporty"));
    auto* reportsForm = new QFormLayout(reports);
    DraportOd = new QDateEdit;
    DraportDo = new QDateEdit;
    for (QDateEdit* date : {DraportOd, DraportDo}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(kDateFormat);
    }
    BraportDobowy = new QPushButton(QStringLiteral("Drukuj raport dobowy"));
    BraportOkresowy = new QPushButton(QStringLiteral("Drukuj raport okresowy"));
    connect(BraportDobowy, &QPushButton::clicked, this, &TFustawienia::dailyReport);
    connect(BraportOkresowy, &QPushButton::clicked, this, &TFustawienia::periodReport);
    reportsForm->addRow(QStringLiteral("Raport od:"), DraportOd);
    reportsForm->addRow(QStringLiteral("Raport do:"), DraportDo);
    reportsForm->addRow(BraportDobowy);
    reportsForm->addRow(BraportOkresowy);
    auto* clockGroup = new QGroupBox(QStringLiteral("Ustawienia czasu na drukarce"));
    auto* clockRow = new QHBoxLayout(clockGroup);
    DTczas = new QDateTimeEdit;
    DTczas->setDisplayFormat(kDateFormat + QStringLiteral(" hh:mm:ss"));
    BustawZegar = new QPushButton(QStringLiteral("Ustaw zegar"));
    connect(BustawZegar, &QPushButton::clicked, this, &TFustawienia::setPrinterClock);
    clockRow->addWidget(DTczas, 1);
    clockRow->addWidget(BustawZegar);
    // With autoDefault off, Enter on this page reaches "Zapisz" rather than starting a report or
    // setting the clock.
    for (QPushButton* button : {BraportDobowy, BraportOkresowy, BustawZegar})
        button->setAutoDefault(false);
    layout->addWidget(reports);
    layout->addWidget(clockGroup);
    return box;
}

QWidget* TFustawienia::buildStatusGroup() {
    auto* group = new QGroupBox(QStringLiteral("Stan drukarki"));
    auto* layout = new QGridLayout(group);
    Lstatus = htmlLabel();
    // Kept unwrapped so the status lines stay aligned with the captions beside them.
    Lstatus->setWordWrap(false);
    Lstatus->setObjectName(QStringLiteral("Lstatus"));
    Lstawki = htmlLabel();
    Lstawki->setObjectName(QStringLiteral("Lstawki"));
    Lsumy = htmlLabel();
    Lsumy->setObjectName(QStringLiteral("Lsumy"));
    layout->addWidget(htmlLabel(kStatusCaptions), 0, 0, 1, 2);
    layout->addWidget(Lstatus, 0, 2, 1, 2);
    layout->addWidget(htmlLabel(RateCaptions()), 1, 0);
    layout->addWidget(Lstawki, 1, 1);
    layout->addWidget(htmlLabel(TotalCaptions()), 1, 2);
    layout->addWidget(Lsumy, 1, 3);
    // Only the last column stretches, keeping the captions and the rates compact on the left.
    layout->setColumnStretch(3, 1);
    return group;
}

QWidget* TFustawienia::buildBottomRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    LlokalizacjaBazy = htmlLabel();
    LlokalizacjaBazy->setWordWrap(true); // a long path wraps between its folders
    Banuluj = new QPushButton(QStringLiteral("Anuluj"));
    Banuluj->setAutoDefault(false);
    Bzapisz = new QPushButton(QStringLiteral("Zapisz"));
    Bzapisz->setDefault(true);
    connect(Banuluj, &QPushButton::clicked, this, &TFustawienia::reject);
    connect(Bzapisz, &QPushButton::clicked, this, &TFustawienia::save);
    layout->addWidget(LlokalizacjaBazy, 1);
    layout->addWidget(Banuluj);
    layout->addWidget(Bzapisz);
    return row;
}

void TFustawienia::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every showing starts on the general tab.
    pages->setCurrentIndex(0);
    // The currency list is shown only when the RACHUNEK/WALUTA setting is on; it defaults to off.
    const bool currencyShown =
        app().settings().readBool(QStringLiteral("RACHUNEK"), QStringLiteral("WALUTA"), false);
    Lwaluta->setVisible(currencyShown);
    CBwaluta->setVisible(currencyShown);
    const QString location = DatabaseLocationText();
    LlokalizacjaBazy->setText(location);
    LlokalizacjaBazy->setToolTip(location);
    // loading_ covers all three page loads, so no change signal raised while filling is taken as a
    // user change.
    loading_ = true;
    loadGeneralPage();
    loadFiscalPage();
    mailPage->load(ReadMailSettings(app().settings()));
    loading_ = false;
    // Run after loading because setText in loadGeneralPage does not emit textEdited.
    redrawFooter();
    statusTimer_.start();
}

void TFustawienia::loadGeneralPage() {
    const CompanySettings& company = companySettings();
    const PrintOptions& o = company.print;
    // The radio buttons and the template are set separately, so a stored custom template survives
    // loading.
    CBROK->setChecked(!company.numbersByMonth());
    CBMC->setChecked(company.numbersByMonth());
    Erejestr->setText(company.numberTemplate);
    setFlag(CBdataSprzedazy, o.dataSprze);
    setFlag(CBTerZap, o.terminPlat);
    setFlag(CBzwolniony, o.zwolniony);
    setFlag(CBniejestplatnikiem, o.niejestplatnikiem);
    setFlag(CBPodOdb, o.PodOdb);
    setFlag(CBPozDoZapl, o.PozDoZap);
    setFlag(CBDrukNrKat, o.wydruk_NrKat);
    setFlag(CBkodQR, o.kodQR);
    setFlag(CBstopka, o.stopka);
    CBCenZaok->setCurrentText(ListItemOr(kPricePrecisions, o.CenZaok));
    CBwaluta->setCurrentText(ListItemOr(kCurrencies, o.wal));
    for (int line = 0; line < 5; ++line)
        Estopka[line]->setText(o.txt[line]);
}

// The button's caption follows the current connection; refreshStatus keeps it in step afterwards.
void TFustawienia::loadFiscalPage() {
    const FiscalSettings& fiscal = fiscalSettings();
    GBpolacz->setText(fiscalLink().isConnected() ? QStringLiteral("Odłącz")
                                                 : QStringLiteral("Połącz"));
    // A stored model missing from the list makes findText return -1, which std::max turns into
    // index 0.
    CBDrukFis_nazwa->setCurrentIndex(std::max(0, CBDrukFis_nazwa->findText(fiscal.model)));
    CBDrukFis_port->clear();
    // The port list is rebuilt on each showing. The stored port is then set as text, so it shows
    // even when the system no longer lists it.
    CBDrukFis_port->addItems(FiscalPortList());
    CBDrukFis_port->setCurrentText(fiscal.port);
    CBDrukFis_usb->setChecked(fiscal.usb);
    CBDrukFis_szuflada->setChecked(fiscal.openDrawer);
    CBDrukFis_ParDoFak->setChecked(fiscal.receiptForEveryBill);
    for (int line = 0; line < 3; ++line)
        EFis_stopka[line]->setText(fiscal.footerLines[line]);
    // The clock field starts from the current time, so "Ustaw zegar" sends the time unless the
    // user edits it.
    DTczas->setDateTime(clock().now());
}

// Builds the print options purely from the widgets; nothing is read from the stored settings.
PrintOptions TFustawienia::shownOptions() const {
    PrintOptions o;
    o.dataSprze = flagOf(CBdataSprzedazy);
    o.terminPlat = flagOf(CBTerZap);
    o.zwolniony = flagOf(CBzwolniony);
    o.niejestplatnikiem = flagOf(CBniejestplatnikiem);
    o.stopka = flagOf(CBstopka);
    for (int line = 0; line < 5; ++line)
        o.txt[line] = Estopka[line]->text();
    o.wal = CBwaluta->currentText();
    o.PodOdb = flagOf(CBPodOdb);
    o.PozDoZap = flagOf(CBPozDoZapl);
    o.CenZaok = CBCenZaok->currentText();
    o.wydruk_NrKat = flagOf(CBDrukNrKat);
    o.kodQR = flagOf(CBkodQR);
    return o;
}

FiscalSettings TFustawienia::shownFiscalSettings() const {
    FiscalSettings s;
    s.model = CBDrukFis_nazwa->currentText();
    // The port is trimmed so stray spaces around a typed device path are not stored.
    s.port = CBDrukFis_port->currentText().trimmed();
    s.usb = CBDrukFis_usb->isChecked();
    s.openDrawer = CBDrukFis_szuflada->isChecked();
    s.receiptForEveryBill = CBDrukFis_ParDoFak->isChecked();
    for (int line = 0; line < 3; ++line)
        s.footerLines[line] = EFis_stopka[line]->text();
    return s;
}

void TFustawienia::redrawFooter() {
    std::array<QString, 5> lines;
    for (int line = 0; line < 5; ++line)
        lines[line] = Estopka[line]->text();
    LstopkaPodglad->setText(FooterPreviewHtml(lines));
}

void TFustawienia::chooseFooter(int line, FooterChoice choice) {
    if (line < 1 || line > 4)
        return;
    Estopka[line]->setText(FooterChoiceText(choice, companySettings()));
    redrawFooter();
}

// Outside loading, every change shows the rounding advice. PriceChangeNeedsWarning's database read
// decides whether the risk question follows; a read error is shown and counts as no warning.
void TFustawienia::priceChanged() {
    if (loading_)
        return;
    ShowNoticeDialog(Notice::RoundingAdvice);
    bool warn = false;
    try {
        warn = PriceChangeNeedsWarning();
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
    if (warn)
        AskQuestion(
            Question::RoundingChangeRisk); // the answer changes nothing: the new choice stays
}

// The mail page is saved first. If it fails, its tab is brought forward with the error and nothing
// else is stored.
bool TFustawienia::save() {
    QString mailError;
    if (!mailPage->save(app().settings(), &mailError)) {
        pages->setCurrentWidget(mailPage);
        ShowInfo(mailError, kCaption);
        return false;
    }
    // A database error here stops the save before the fiscal settings are stored and keeps the
    // window open.
    try {
        StoreProgramSettings(Erejestr->text(), CBMC->isChecked(), shownOptions());
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::SaveData);
        return false;
    }
    StoreFiscalSettings(shownFiscalSettings());
    try {
        // A failed reload is shown, but the dialog still closes as saved.
        LoadCompanySettings();
    } catch (const DbError& error) {
        ShowDbFailure(error, DbTask::Read);
    }
    accept();
    return true;
}

// Every close stops the polling. Closes other than acceptance still store the fiscal settings
// shown; the accepted path already stored them in save().
void TFustawienia::done(int result) {
    statusTimer_.stop();
    if (result != QDialog::Accepted)
        StoreFiscalSettings(shownFiscalSettings());
    QDialog::done(result);
}

// While connected, the model, port and USB fields are locked and the report and clock buttons
// enabled; disconnected, the reverse.
void TFustawienia::refreshStatus() {
    const PrinterStatus& status = fiscalLink().status();
    const bool connected = fiscalLink().isConnected();
    for (QWidget* w :
         std::initializer_list<QWidget*>{CBDrukFis_nazwa, CBDrukFis_port, CBDrukFis_usb})
        w->setEnabled(!connected);
    for (QWidget* w : {BraportDobowy, BraportOkresowy, BustawZegar})
        w->setEnabled(connected);
    GBpolacz->setText(connected ? QStringLiteral("Odłącz") : QStringLiteral("Podłącz"));
    Lstatus->setText(StatusPanelText(status));
    Lstawki->setText(RatesText(status));
    Lsumy->setText(TotalsText(status));
}

void TFustawienia::toggleConnection() {
    const QString model = CBDrukFis_nazwa->currentText();
    // kNoFiscalModel means no printer type is chosen, so connecting is refused with a message.
    if (model == kNoFiscalModel) {
        ShowInfo(QStringLiteral("Wybierz rodzaj drukarki"), kCaption);
        return;
    }
    // The button is disabled before the toggle so it cannot be pressed twice; the timer below
    // re-enables it.
    GBpolacz->setEnabled(false);
    // A port that cannot be opened is told at once, under the normal cursor.
    ToggleFiscalConnection(model, CBDrukFis_port->currentText().trimmed(),
                           CBDrukFis_usb->isChecked());
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // A short pause before the button may be used again; the window stays responsive.
    QTimer::singleShot(kConnectPauseMs, this, [this] {
        GBpolacz->setEnabled(true);
        QApplication::restoreOverrideCursor();
        // After the pause the clock field is refreshed to the current time.
        DTczas->setDateTime(clock().now());
    });
}

// The shown fiscal settings are stored before the daily report is sent, so footer edits are saved
// first.
void TFustawienia::dailyReport() {
    StoreFiscalSettings(shownFiscalSettings());
    SendDailyReport(CBDrukFis_nazwa->currentText());
}

// Sends the period report for the two chosen dates and the selected model; the settings are not
// stored first.
void TFustawienia::periodReport() {
    SendPeriodReport(DraportOd->date(), DraportDo->date(), CBDrukFis_nazwa->currentText());
}

// The time shown in the field is sent, and the user is asked to accept the change on the printer.
void TFustawienia::setPrinterClock() {
    SendClock(DTczas->dateTime());
    ShowInfo(QStringLiteral("Zaakceptuj na drukarce zmianę czasu"), kCaption);
}

} // namespace kw
