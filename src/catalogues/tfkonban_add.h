#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kw {

// The bank account editor. The caller sets the account id (-1 for a new one); after OK
// the id is the saved account's ID and the two fields still hold what was saved.
class TFKonBan_Add : public QDialog {
    Q_OBJECT
public:
    explicit TFKonBan_Add(QWidget* parent = nullptr);

    void setAccountId(qint64 id) { id_ = id; }
    qint64 accountId() const { return id_; }
    QString accountName() const;
    QString accountNumber() const;

    // Stores the account; on a problem the user is told and the window stays open.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void prepare();

    qint64 id_ = -1;
    QLabel* heading_;
    QLineEdit* Enazwa;
    QLineEdit* Enr;
    QPushButton* Bzapisz;
    QPushButton* Banuluj;
};

} // namespace kw
