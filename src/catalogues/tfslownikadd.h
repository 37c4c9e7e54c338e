#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kw {

// The entry editor for registers, units and payment methods. The caller sets the kind
// and the entry id (-1 for a new one) before showing it; after OK the id is the saved
// entry's ID.
class TFslownikAdd : public QDialog {
    Q_OBJECT
public:
    explicit TFslownikAdd(QWidget* parent = nullptr);

    void setKind(const QString& kind) { kind_ = kind; }
    const QString& kind() const { return kind_; }
    void setEntryId(qint64 id) { id_ = id; }
    qint64 entryId() const { return id_; }

    // Stores the entry; on a problem the user is told and the window stays open.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepare();

    QString kind_;
    qint64 id_ = -1;
    QLabel* heading_;
    QLabel* subheading_;
    QLabel* daysLabel_;
    QLineEdit* Enazwa;
    QSpinBox* Edni;
    QPushButton* Bzapisz;
    QPushButton* Banuluj;
};

} // namespace kw
