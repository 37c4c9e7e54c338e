#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace kw {

struct UpdateInfo;

// "Informacje o nowej wersji": what is new in the published version; OK ("Pobierz
// aktualizacje") downloads it.
class TFaktualizacja_Info : public QDialog {
    Q_OBJECT
public:
    explicit TFaktualizacja_Info(QWidget* parent = nullptr);

    void setInfo(const UpdateInfo& info);
    QString whatsNew() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* caption_;
    QLabel* versions_;
    QPlainTextEdit* Mnowosci;
    QCheckBox* CBAuto_Aktualizacja;
};

// "Twoja wersja programu: <B>1.0.0.0</B><BR>Wersja programu do pobrania: ..."
QString UpdateVersionsText(const QString& installed, const QString& available);

} // namespace kw
