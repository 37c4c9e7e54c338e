/*
 * Edits the company's own record (name, tax numbers, address, contacts, default bank account) and
 * the logo file kept in the data directory. The widgets are built once. On each showing, load()
 * clears them, has CompanyDataLogic read the record and copies it in; save() copies the widgets
 * back, checks the required fields, writes through the same logic and reloads the company
 * settings. lineFields() pairs each single-line edit with a CompanyData member, so filling and
 * reading walk one list. While no company row exists, reject and closeEvent refuse to close,
 * leaving saving or ending the program with EndProgram as the ways out.
 */
#include "company/tfdanefirmy.h"

#include "catalogues/clients.h"
#include "company/company_logo.h"
#include "company/company_settings.h"
#include "company/program_company_settings.h"
#include "core/app_context.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "core/values.h"
#include "db/database.h"
#include "db/failure_message.h"
#include "ui/form_fields.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {
namespace {

// Base colour of the five required fields. kInvalidNipColour replaces it on the NIP field while a
// NIP check answers Invalid.
const QColor kMandatoryColour(251, 242, 181);
const QColor kInvalidNipColour(255, 125, 129);
const QString kCaption = QStringLiteral("UWAGA");
const QString kLogoFilter =
    QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)");

// Only the Base role of the widget's own palette changes, so text and selection colours stay as
// they were.
void paintBase(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, colour);
    widget->setPalette(palette);
}

QLineEdit* limitedEdit(int width) {
    auto* edit = new QLineEdit;
    LimitTextLength(edit, width);
    return edit;
}

// The field's length limit comes from the width of the named company column.
QLineEdit* companyEdit(const char* column) {
    return limitedEdit(CompanyColumnWidth(column));
}

// No external link opening is set, so a click emits linkActivated with the href ("ADD", "DEL",
// "NET") for the slots to dispatch on.
QLabel* linkLabel(const QString& html) {
    auto* label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

// Runs a database step and shows its error; false when it failed.
template <typename Step> bool showingDbErrors(DbTask task, Step step) {
    // Only DbError is caught and shown; any other exception passes through to the caller.
    try {
        step();
        return true;
    } catch (const DbError& error) {
        ShowDbFailure(error, task);
        return false;
    }
}

// Queried afresh on every close attempt, so a row saved a moment before lets the window close at
// once.
bool companyRowExists() {
    bool exists = true; // a failed query must not trap the user in the window
    showingDbErrors(DbTask::Read, [&] { exists = CompanyRowExists(db()); });
    return exists;
}

} // namespace

// logic_ is bound to the application's database and company settings, which load() and save() then
// use.
TFDaneFirmy::TFDaneFirmy(QWidget* parent)
    : QDialog(parent)
    , logic_(db(), companySettings()) {
    setObjectName(QStringLiteral("TFDaneFirmy"));
    setWindowTitle(QStringLiteral("Dane twojej firmy"));
    auto* heading = new QLabel(QStringLiteral(
        "<B><font size=\"+2\">Dane twojej firmy</font></B><BR>Tutaj podajemy dane firmy "
        "(Wymagane by rozpocząć prace z programem)"));
    auto* columns = new QHBoxLayout;
    columns->addWidget(buildCompanyGroup(), 3);
    auto* right = new QVBoxLayout;
    right->addWidget(buildBankGroup());
    right->addWidget(buildLogoGroup());
    right->addStretch();
    columns->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(columns, 1);
    layout->addWidget(buildBottomRow());

    // These five fields get the mandatory colour once here; load() repaints only the NIP field,
    // the only one whose colour changes.
    for (QWidget* w : std::initializer_list<QWidget*>{Mnazwa, Enip, Eadres, Ekod, Emiasto})
        paintBase(w, kMandatoryColour);
    // textEdited fires only on typing, so filling the form in load() does not trigger the city
    // lookup. The current city is passed in so the help can decide whether to keep it.
    connect(Ekod, &QLineEdit::textEdited, this, [this](const QString& code) {
        Emiasto->setText(postcodeHelp_.cityAfterPostcode(app().dataDir(), code, Emiasto->text()));
    });
    // Two checks apply: a lenient one while typing and a final one when focus leaves. Either
    // paints red only on Invalid and otherwise restores the mandatory colour.
    connect(Enip, &QLineEdit::textEdited, this, [this](const QString& nip) {
        paintBase(Enip, NipMarkWhileTyping(nip) == NipMark::Invalid ? kInvalidNipColour
                                                                    : kMandatoryColour);
    });
    connect(Enip, &QLineEdit::editingFinished, this, [this] {
        paintBase(Enip, NipMarkOnLeaving(Enip->text()) == NipMark::Invalid ? kInvalidNipColour
                                                                           : kMandatoryColour);
    });
    // The name is a multi-line field; it keeps to its column like the single-line ones.
    LimitTextLength(Mnazwa, CompanyColumnWidth("nazwa"));
    resize(860, 560);
}

QWidget* TFDaneFirmy::buildCompanyGroup() {
    auto* group = new QGroupBox(QStringLiteral("Dane firmy"));
    auto* form = new QFormLayout(group);
    // Tab moves to the next field instead of inserting a tab character into the name.
    Mnazwa = new QPlainTextEdit;
    Mnazwa->setObjectName(QStringLiteral("Mnazwa"));
    Mnazwa->setTabChangesFocus(true);
    Mnazwa->setFixedHeight(60);
    Eprefix = companyEdit("nip-prefix");
    Eprefix->setMaximumWidth(50);
    Enip = companyEdit("nip");
    ShowCharacters(Enip, kNipCharacters);
    Eregon = companyEdit("regon");
    Eadres = companyEdit("adres");
    Ekod = companyEdit("kod");
    Ekod->setMaximumWidth(80);
    Emiasto = companyEdit("miasto");
    EnrTel = companyEdit("nrtel");
    EnrFax = companyEdit("nrfax");
    Email = companyEdit("mail");
    Ewww = companyEdit("www");
    EmiejsceWystawienia = companyEdit("miejsceWystawienia");
    // Prefix and NIP share one form row, separated by a slash label.
    auto* nipRow = new QHBoxLayout;
    nipRow->addWidget(Eprefix);
    nipRow->addWidget(new QLabel(QStringLiteral("/")));
    nipRow->addWidget(Enip, 1);
    form->addRow(QStringLiteral("Nazwa:"), Mnazwa);
    form->addRow(QStringLiteral("Prefix/NIP:"), nipRow);
    form->addRow(QStringLiteral("Regon:"), Eregon);
    form->addRow(QStringLiteral("Adres:"), Eadres);
    form->addRow(QStringLiteral("Kod pocz.:"), Ekod);
    form->addRow(QStringLiteral("Miasto:"), Emiasto);
    form->addRow(QStringLiteral("Nr tel.:"), EnrTel);
    form->addRow(QStringLiteral("Nr fax:"), EnrFax);
    form->addRow(QStringLiteral("E-mail:"), Email);
    form->addRow(QStringLiteral("www:"), Ewww);
    // The long caption stands over its field: beside it, it would widen the caption
    // column and squeeze the fields.
    form->addRow(new QLabel(QStringLiteral("Miejscowość wystawienia rachunku:")));
    form->addRow(EmiejsceWystawienia);
    return group;
}

QWidget* TFDaneFirmy::buildBankGroup() {
    auto* group = new QGroupBox(QStringLiteral("Dane konta bankowego"));
    auto* form = new QFormLayout(group);
    // The bank fields take their limits from the account widths, not from company columns.
    EKonBanNazwa = limitedEdit(BankAccountNameWidth());
    EKonBanNr = limitedEdit(BankAccountNumberWidth());
    ShowCharacters(EKonBanNr, kAccountNumberCharacters);
    form->addRow(QStringLiteral("Nazwa:"), EKonBanNazwa);
    form->addRow(QStringLiteral("Nr konta:"), EKonBanNr);
    return group;
}

QWidget* TFDaneFirmy::buildLogoGroup() {
    auto* group = new QGroupBox(QStringLiteral("Logo firmy"));
    auto* layout = new QVBoxLayout(group);
    auto* note = new QLabel(QStringLiteral(
        "Tutaj możesz dodać logo, które będzie widoczne na wydruku rachunku. <br><br>Wstawiane "
        "logo nie może przekraczać wymiarów <B>340x130 pikseli</B>"));
    note->setWordWrap(true);
    Ilogo = new QLabel;
    Ilogo->setObjectName(QStringLiteral("Ilogo"));
    // The preview is fixed to the largest logo size allowed, so an accepted picture fits without
    // resizing the layout.
    Ilogo->setFixedSize(kLogoMaxWidth, kLogoMaxHeight);
    Ilogo->setAlignment(Qt::AlignCenter);
    Ilogo->setFrameShape(QFrame::StyledPanel);
    auto* links = new QHBoxLayout;
    auto* remove =
        linkLabel(QStringLiteral("<a href=\"DEL\"><font color=\"#FF0000\">Usuń Logo</font></a>"));
    auto* load = linkLabel(
        QStringLiteral("<a href=\"ADD\"><font color=\"#008000\">Wczytaj Logo</font></a>"));
    // Both links go to one slot, which tells them apart by their href.
    for (QLabel* link : {remove, load})
        connect(link, &QLabel::linkActivated, this, &TFDaneFirmy::logoLink);
    links->addWidget(remove);
    links->addStretch();
    links->addWidget(load);
    layout->addWidget(note);
    layout->addWidget(Ilogo, 0, Qt::AlignHCenter);
    layout->addLayout(links);
    return group;
}

QWidget* TFDaneFirmy::buildBottomRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    LpodlaczSiec = linkLabel(QStringLiteral("<a href=\"NET\">Podłącz do bazy sieciowej</a>"));
    connect(LpodlaczSiec, &QLabel::linkActivated, this, &TFDaneFirmy::openConnectionWizard);
    Bzapisz = new QPushButton(QStringLiteral("Zapisz"));
    Bzapisz->setDefault(true);
    Banuluj = new QPushButton(QStringLiteral("Anuluj"));
    // With autoDefault off, Enter in a field triggers the default "Zapisz" rather than the focused
    // "Anuluj".
    Banuluj->setAutoDefault(false);
    connect(Bzapisz, &QPushButton::clicked, this, &TFDaneFirmy::save);
    connect(Banuluj, &QPushButton::clicked, this, &TFDaneFirmy::reject);
    layout->addWidget(LpodlaczSiec);
    layout->addStretch();
    layout->addWidget(Bzapisz);
    layout->addWidget(Banuluj);
    return row;
}

void TFDaneFirmy::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The network-database link is offered only when the database is not in server mode.
    LpodlaczSiec->setVisible(!db().serverMode());
    // When app().companyId() is -1, the window is also raised and activated.
    if (app().companyId() == -1) {
        raise();
        activateWindow();
    }
    // Reloaded on every showing, so edits left unsaved by an earlier showing are discarded.
    load();
}

void TFDaneFirmy::load() {
    ClearFormFields(this, true, true);
    // Clearing does not repaint, so a NIP field left red is reset to the mandatory colour here.
    paintBase(Enip, kMandatoryColour);
    Mnazwa->setFocus();
    // A read error is shown, and the fields are still filled from whatever data logic_ holds.
    showingDbErrors(DbTask::Read, [this] { logic_.load(); });
    fillFields(logic_.data());
    showLogo();
}

// SetWholeText is used so a stored value is not cut by the field's length limit.
void TFDaneFirmy::fillFields(const CompanyData& d) {
    Mnazwa->setPlainText(d.name);
    // A value stored before its field was limited is shown whole; the save names it.
    for (const auto& [edit, value] : lineFields())
        SetWholeText(edit, d.*value);
    // The postcode help is reset after the fields are filled, so it starts over for each loaded
    // record.
    postcodeHelp_.reset();
}

// Only the name and the members listed in lineFields are taken from the form; every other
// CompanyData member keeps its default.
CompanyData TFDaneFirmy::fieldData() const {
    CompanyData d;
    d.name = Mnazwa->toPlainText();
    for (const auto& [edit, value] : lineFields())
        d.*value = edit->text();
    return d;
}

// Pointers to members let fillFields and fieldData share these pairs. A new single-line field
// needs one entry here and no other change to loading or saving.
std::vector<std::pair<QLineEdit*, QString CompanyData::*>> TFDaneFirmy::lineFields() const {
    return {{Eprefix, &CompanyData::nipPrefix},
            {Enip, &CompanyData::nip},
            {Eregon, &CompanyData::regon},
            {Eadres, &CompanyData::address},
            {Ekod, &CompanyData::postcode},
            {Emiasto, &CompanyData::city},
            {EnrTel, &CompanyData::phone},
            {EnrFax, &CompanyData::fax},
            {Email, &CompanyData::email},
            {Ewww, &CompanyData::www},
            {EmiejsceWystawienia, &CompanyData::placeOfIssue},
            {EKonBanNazwa, &CompanyData::bankName},
            {EKonBanNr, &CompanyData::bankNumber}};
}

// CompanyMissingFieldMessage returns an empty optional when every required field is filled;
// otherwise its text is shown and nothing is written.
bool TFDaneFirmy::save() {
    const CompanyData typed = fieldData();
    if (const auto message = CompanyMissingFieldMessage(typed)) {
        ShowInfoMessage(*message);
        return false;
    }
    // logic_'s data is replaced only after the check passes, so a refused save leaves it as
    // loaded.
    logic_.data() = typed;
    bool firstSave = false;
    // A failed write keeps the window open with everything typed, so nothing is lost.
    if (!showingDbErrors(DbTask::SaveData, [&] { firstSave = logic_.save(); }))
        return false;
    // The settings are reloaded so other code reads the new data. A failure here is shown, but the
    // save still counts as done.
    showingDbErrors(DbTask::Read, [] { LoadCompanySettings(); });
    // On the first save, with a hook set, this window is hidden before the hook runs so the hook's
    // window is not covered; accept() follows when the hook returns.
    if (firstSave && afterFirstSave_) {
        hide();
        afterFirstSave_();
    }
    accept();
    return true;
}

// Refuses "Anuluj" and Escape with a notice while no company row exists, so first-run data cannot
// be skipped.
void TFDaneFirmy::reject() {
    if (!companyRowExists()) {
        ShowNoticeDialog(Notice::CompanyDataNeeded);
        return;
    }
    QDialog::reject();
}

// Without a company row the close is ignored and a notice shown. If the user then confirms ending,
// done(EndProgram) makes exec() return 2 for the caller to act on.
void TFDaneFirmy::closeEvent(QCloseEvent* event) {
    if (companyRowExists()) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    ShowNoticeDialog(Notice::CompanyDataNeeded);
    if (ConfirmWarning(QStringLiteral("Czy chcesz zakończyć prace z programem?")))
        done(EndProgram);
}

// Targets other than "ADD" and "DEL" are ignored.
void TFDaneFirmy::logoLink(const QString& target) {
    if (target == QLatin1String("ADD"))
        loadLogo();
    else if (target == QLatin1String("DEL"))
        removeLogo();
}

// A logo file that exists but fails to load is treated like no logo: the placeholder is shown and
// logoShown_ is cleared.
void TFDaneFirmy::showLogo() {
    QPixmap picture;
    if (LogoExists(app().dataDir()) && picture.load(LogoPath(app().dataDir()))) {
        logoShown_ = LogoPath(app().dataDir());
        Ilogo->setPixmap(picture);
    } else {
        logoShown_.clear();
        Ilogo->setPixmap(QPixmap());
        Ilogo->setText(QStringLiteral("<font color=\"#808080\">Brak logo</font>"));
    }
}

// An empty path means the file dialog was cancelled, and nothing changes. InstallLogo's result
// picks the message: a notice for a too-large picture, a text for any other failure.
void TFDaneFirmy::loadLogo() {
    const QString path =
        prompter().openFileName(QStringLiteral("Wczytaj Logo"), QString(), kLogoFilter);
    if (path.isEmpty())
        return;
    const LogoResult result = InstallLogo(app().dataDir(), path);
    if (result == LogoResult::TooLarge)
        ShowNoticeDialog(Notice::LogoTooLarge);
    else if (result != LogoResult::Installed)
        ShowInfo(LogoProblemText(result), kCaption);
    // The preview is redrawn in every case, so it always matches the file actually on disk.
    showLogo();
}

void TFDaneFirmy::removeLogo() {
    if (!ConfirmWarning(QStringLiteral("Czy usunąć Logo?")))
        return;
    // The preview is redrawn after the attempt even if removal failed, so it shows whatever file
    // is left.
    if (!RemoveLogo(app().dataDir()))
        ShowInfo(QStringLiteral("Nie udało się usunąć pliku logo.jpg."), kCaption);
    showLogo();
}

// Nothing happens without a wizard hook or when the wizard is not closed with OK. Otherwise the
// program ends through done(EndProgram) so the new connection is used on the next start.
void TFDaneFirmy::openConnectionWizard() {
    if (!connectionWizard_ || !connectionWizard_())
        return;
    ShowInfo(QStringLiteral("Program zostanie zamknięty należy go uruchomić ponownie"), kCaption);
    done(EndProgram);
}

} // namespace kw
