/*
 * Pairs a period drop-down with two day fields that are shown only for the custom period.
 * applyIndex keeps the fields' visibility in step with the chosen index. On entering the custom
 * period it fills the days from the range of the period applied before, which appliedIndex_
 * remembers. range reads the day fields for the custom period and otherwise works out the preset
 * from today's date.
 */
#include "ui/period_selector.h"

#include "core/clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>

namespace kw {
namespace {
QDateEdit* makeDayEdit(QWidget* parent) {
    auto* edit = new QDateEdit(parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setDate(clock().today());
    return edit;
}
} // namespace

PeriodSelector::PeriodSelector(QWidget* parent)
    : QWidget(parent)
    , combo_(new QComboBox(this))
    , firstEdit_(makeDayEdit(this))
    , lastEdit_(makeDayEdit(this)) {
    combo_->addItems(PeriodNames());
    combo_->setCurrentIndex(kDefaultPeriodIndex);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(combo_, 1);
    layout->addWidget(firstEdit_);
    layout->addWidget(lastEdit_);
    // appliedIndex_ starts equal to the combo's index here, so building does not fill the custom
    // days from another range.
    applyIndex();

    // activated comes only from the user's pick, so setPeriodIndex from code sends no
    // periodChanged.
    connect(combo_, &QComboBox::activated, this, &PeriodSelector::onPeriodPicked);
    connect(firstEdit_, &QDateEdit::userDateChanged, this, &PeriodSelector::periodChanged);
    connect(lastEdit_, &QDateEdit::userDateChanged, this, &PeriodSelector::periodChanged);
}

int PeriodSelector::periodIndex() const {
    return combo_->currentIndex();
}

void PeriodSelector::setPeriodIndex(int index) {
    // applyIndex follows so the day fields' visibility matches the new index.
    combo_->setCurrentIndex(IsValidPeriodIndex(index) ? index : kDefaultPeriodIndex);
    applyIndex();
}

DateRange PeriodSelector::range() const {
    if (periodIndex() == static_cast<int>(Period::Custom))
        return {firstEdit_->date(), lastEdit_->date()};
    return PeriodRange(periodIndex(), clock().today());
}

void PeriodSelector::setCustomRange(const QDate& first, const QDate& last) {
    // Blocking the edits' signals keeps this change made in code from reaching periodChanged.
    const QSignalBlocker blockFirst(firstEdit_);
    const QSignalBlocker blockLast(lastEdit_);
    // An invalid day falls back to today.
    firstEdit_->setDate(first.isValid() ? first : clock().today());
    lastEdit_->setDate(last.isValid() ? last : clock().today());
}

void PeriodSelector::restoreIndex(const IniFile& ini, const QString& section, const QString& key,
                                  int def) {
    setPeriodIndex(ini.readInteger(section, key, def));
}

void PeriodSelector::storeIndex(IniFile& ini, const QString& section, const QString& key) const {
    ini.writeInteger(section, key, periodIndex());
}

void PeriodSelector::onPeriodPicked() {
    applyIndex();
    Q_EMIT periodChanged();
}

void PeriodSelector::applyIndex() {
    const int index = periodIndex();
    const bool custom = index == static_cast<int>(Period::Custom);
    if (custom && appliedIndex_ != index) {
        // The custom days start from the range that was shown until now.
        const DateRange shown = PeriodRange(appliedIndex_, clock().today());
        setCustomRange(shown.first, shown.last);
    }
    firstEdit_->setVisible(custom);
    lastEdit_->setVisible(custom);
    appliedIndex_ = index;
}

} // namespace kw
