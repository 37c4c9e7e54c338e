#pragma once

#include <QDialog>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;

namespace kw {

// The program's message dialog: a dark heading band with "Komunikat", the message
// rendered as simple HTML (b, br, font color incl. clRed, p align) and two buttons.
// Mode "info" shows one "OK" button; mode "tak/nie" shows "TAK" and "NIE". Enter
// presses the confirm button, Escape the cancel button when it is visible; the close
// box counts as cancel. Every close returns the dialog to its usual size.
class TFkomunikat : public QDialog {
    Q_OBJECT
public:
    explicit TFkomunikat(QWidget* parent = nullptr);

    void setMessage(const QString& html);
    void setMode(const QString& mode) { mode_ = mode; }
    const QString& mode() const { return mode_; }

    // Shows `html` modally at `size` in `mode`; true when closed with the confirm button.
    bool showMessage(const QString& html, const QString& mode, QSize size);

    QLabel* messageLabel() const { return label_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyMode();
    QWidget* createHeading();
    QWidget* createMessageArea();
    QWidget* createButtonBar();

    QString mode_;
    QLabel* label_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Message HTML as the Qt rich-text label understands it: colour names of the original
// markup ("clRed") become hexadecimal colours.
QString MessageHtmlForLabel(const QString& html);

} // namespace kw
