#pragma once

#include "printing/statements.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QPushButton;
class QVBoxLayout;

namespace kw {

// What both statement windows share: a heading with "Zakończ", two day fields set to
// the current month on each showing, and "Pokaż" (default) and "Anuluj". "Pokaż" runs
// the statement and closes the window with OK once the preview is closed.
class StatementPeriodWindow : public QDialog {
    Q_OBJECT
public:
    QDateEdit* firstDayEdit() const { return DTPod; }
    QDateEdit* lastDayEdit() const { return DTPdo; }
    QPushButton* showButton() const { return BTpokaz; }

protected:
    StatementPeriodWindow(const QString& title, const QString& line, QWidget* parent);
    // The area between the heading and the buttons.
    QVBoxLayout* body() const { return body_; }
    virtual void showStatement() = 0;
    void showEvent(QShowEvent* event) override;

    QDateEdit* DTPod = nullptr;
    QDateEdit* DTPdo = nullptr;

private:
    QPushButton* BTpokaz = nullptr;
    QVBoxLayout* body_ = nullptr;
};

// The sales register window: a register (or "Wszystkie") and a period.
class TFzestawienie : public StatementPeriodWindow {
    Q_OBJECT
public:
    using ShowStatement = std::function<void(const SalesRegisterQuery& query)>;
    explicit TFzestawienie(ShowStatement show, QWidget* parent = nullptr);

    SalesRegisterQuery query() const;
    QComboBox* registerList() const { return CBrejestr; }

protected:
    void showStatement() override;
    void showEvent(QShowEvent* event) override;

private:
    ShowStatement show_;
    QComboBox* CBrejestr = nullptr;
};

// The goods sales report window: a period, every client.
class TFtowarRaportSprzedazyTowarow : public StatementPeriodWindow {
    Q_OBJECT
public:
    using ShowReport = std::function<void(const GoodsSalesQuery& query)>;
    explicit TFtowarRaportSprzedazyTowarow(ShowReport show, QWidget* parent = nullptr);

    GoodsSalesQuery query() const;

protected:
    void showStatement() override;

private:
    ShowReport show_;
};

} // namespace kw
