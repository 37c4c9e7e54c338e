/*
 * Builds the period dialogs that start statements. StatementPeriodWindow supplies a heading, two
 * date pickers, an empty body layout and the Pokaż/Anuluj buttons. Each subclass places the
 * pickers in its own layout and turns them into a query that it hands to its callback. Each
 * showing resets the dates to the current month.
 */
#include "printing/tfzestawienie.h"

#include "catalogues/dictionaries_combo.h"
#include "core/clock.h"
#include "core/periods.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kw {

namespace {

// Created without a parent; the picker is reparented when a subclass adds it to a layout.
QDateEdit* dayEdit() {
    auto* edit = new QDateEdit;
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

} // namespace

// ---- StatementPeriodWindow ----

StatementPeriodWindow::StatementPeriodWindow(const QString& title, const QString& line,
                                             QWidget* parent)
    : QDialog(parent) {
    // Only the window title is trimmed; the heading shows the title as given.
    setWindowTitle(title.trimmed());
    DTPod = dayEdit();
    DTPdo = dayEdit();

    // Both texts are HTML-escaped because they are placed inside rich text, so any markup
    // characters they contain show literally.
    QString text = QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>");
    if (!line.isEmpty())
        text += QStringLiteral("<br>") + line.toHtmlEscaped();
    auto* close = new QPushButton(QStringLiteral("Zakończ"));
    // Not auto-default, so Enter triggers Pokaż, the default button, rather than these.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel(text), 1);
    heading->addWidget(close, 0, Qt::AlignTop);

    BTpokaz = new QPushButton(QStringLiteral("Pokaż"));
    BTpokaz->setDefault(true);
    // The statement is produced before the dialog is accepted and closed.
    connect(BTpokaz, &QPushButton::clicked, this, [this] {
        showStatement();
        accept();
    });
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BTpokaz);
    buttons->addWidget(cancel);

    // Left empty for subclasses to fill through body(). The stretch below keeps the buttons at the
    // bottom.
    body_ = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addLayout(body_);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

// Runs on every showing after the base handling, so a reopened window drops the previously chosen
// dates. The range runs from the first to the last day of the month containing today.
void StatementPeriodWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const DateRange month = PeriodRange(static_cast<int>(Period::CurrentMonth), clock().today());
    DTPod->setDate(month.first);
    DTPdo->setDate(month.last);
}

// ---- TFzestawienie ----

TFzestawienie::TFzestawienie(ShowStatement show, QWidget* parent)
    : StatementPeriodWindow(QStringLiteral("Tworzenie zestawienie sprzedaży"),
                            QStringLiteral("Tutaj możesz dostosować program do twoich potrzeb"),
                            parent)
    , show_(std::move(show)) {
    // DTPod and DTPdo come from the base constructor and are reparented into this form.
    CBrejestr = new QComboBox;
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Dla Rejestru rachunku:"), CBrejestr);
    form->addRow(QStringLiteral("Wystawione od dnia:"), DTPod);
    form->addRow(QStringLiteral("Wystawione do dnia:"), DTPdo);
    body()->addLayout(form);
    resize(420, 220);
}

SalesRegisterQuery TFzestawienie::query() const {
    return {CBrejestr->currentText(), DTPod->date(), DTPdo->date()};
}

void TFzestawienie::showStatement() {
    // With no callback nothing is shown, yet Pokaż still accepts and closes the dialog.
    if (show_)
        show_(query());
}

void TFzestawienie::showEvent(QShowEvent* event) {
    StatementPeriodWindow::showEvent(event);
    // Refilled on every showing, so the list of registers is reread each time the window opens.
    FillDictionaryCombo(CBrejestr, -1, dict::kRegisters, true);
}

// ---- TFtowarRaportSprzedazyTowarow ----

TFtowarRaportSprzedazyTowarow::TFtowarRaportSprzedazyTowarow(ShowReport show, QWidget* parent)
    : StatementPeriodWindow(QStringLiteral("Raport ilościowy sprzedanych towarów "), QString(),
                            parent)
    , show_(std::move(show)) {
    auto* settings = new QGroupBox(QStringLiteral("Ustawienia raportu"));
    auto* period = new QHBoxLayout(settings);
    period->addWidget(new QLabel(QStringLiteral("Okres sprzedaży od:")));
    period->addWidget(DTPod);
    period->addWidget(new QLabel(QStringLiteral("do:")));
    period->addWidget(DTPdo);
    period->addStretch(1);
    body()->addWidget(settings);
    resize(460, 200);
}

GoodsSalesQuery TFtowarRaportSprzedazyTowarow::query() const {
    // Only the period is set; every other field of the query keeps its default.
    GoodsSalesQuery query;
    query.first = DTPod->date();
    query.last = DTPdo->date();
    return query;
}

void TFtowarRaportSprzedazyTowarow::showStatement() {
    if (show_)
        show_(query());
}

} // namespace kw
