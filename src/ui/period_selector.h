#pragma once

#include "core/ini_file.h"
#include "core/periods.h"

#include <QWidget>

class QComboBox;
class QDateEdit;

namespace kw {

// A drop-down of the ten date periods that yields a first and a last day. The custom
// period shows two date fields that give both days. Preset periods are worked out
// from kw::clock() each time they are read, so a window left open over midnight
// still gets today's range.
class PeriodSelector : public QWidget {
    Q_OBJECT
public:
    explicit PeriodSelector(QWidget* parent = nullptr);

    int periodIndex() const;
    // An index outside the list selects the default period (the current year).
    void setPeriodIndex(int index);

    DateRange range() const;
    QDate firstDay() const { return range().first; }
    QDate lastDay() const { return range().last; }
    // The days of the custom period (shown while index 0 is chosen).
    void setCustomRange(const QDate& first, const QDate& last);

    // The stored choice: `def` when the key is missing or holds an index outside the list.
    void restoreIndex(const IniFile& ini, const QString& section, const QString& key,
                      int def = kDefaultPeriodIndex);
    void storeIndex(IniFile& ini, const QString& section, const QString& key) const;

    QComboBox* comboBox() const { return combo_; }
    QDateEdit* firstDayEdit() const { return firstEdit_; }
    QDateEdit* lastDayEdit() const { return lastEdit_; }

Q_SIGNALS:
    // The user picked another period or changed a day of the custom period.
    void periodChanged();

private:
    void onPeriodPicked();
    // Shows or hides the custom day fields for the chosen index.
    void applyIndex();

    QComboBox* combo_;
    QDateEdit* firstEdit_;
    QDateEdit* lastEdit_;
    int appliedIndex_ = kDefaultPeriodIndex;
};

} // namespace kw
