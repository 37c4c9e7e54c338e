/*
 * Builds a fixed-size modal message dialog from three stacked parts: a coloured heading band, a
 * rounded panel holding a rich-text label, and a button row aligned to the right. showMessage runs
 * it. setMode only stores the mode string; applyMode turns it into button captions and visibility
 * when the dialog is shown, so a mode set before exec takes effect. Message HTML passes through
 * MessageHtmlForLabel before it reaches the label. keyPressEvent routes Enter and Escape to the
 * buttons, and done puts back the standard size on every close.
 */
#include "ui/tfkomunikat.h"

#include "core/messages.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace kw {
namespace {
const QColor kHeadingColour(30, 66, 84);
constexpr int kHeadingHeight = 44;

QFont pixelFont(const QString& family, int pixels, bool bold = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Auto-default is off so that a focused button does not become the Enter target. Enter is handled
// in keyPressEvent instead. The colour goes into a style sheet, so it must be a valid style-sheet
// colour such as "#008000".
QPushButton* createButton(const QString& caption, const QString& colour, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setAutoDefault(false);
    button->setMinimumWidth(90);
    button->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-weight: bold; }").arg(colour));
    return button;
}
} // namespace

QString MessageHtmlForLabel(const QString& html) {
    // The capture keeps the attribute name, the spacing and the optional quote, so only the colour
    // name is swapped. For example, <font color="clRed"> becomes <font color="#FF0000">, and COLOR
    // = clred becomes COLOR = #FF0000. The pattern is static so it is compiled only once.
    static const QRegularExpression clRed(QStringLiteral("(color\\s*=\\s*\"?)clRed"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString result = html;
    result.replace(clRed, QStringLiteral("\\1#FF0000"));
    return result;
}

TFkomunikat::TFkomunikat(QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Komunikat"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kMessageDialogSize);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createHeading());
    // Stretch 1 gives the message area all the height that the fixed-height heading and the button
    // bar leave over.
    layout->addWidget(createMessageArea(), 1);
    layout->addWidget(createButtonBar());
}

QWidget* TFkomunikat::createHeading() {
    auto* band = new QFrame(this);
    band->setObjectName(QStringLiteral("PNaglowek"));
    band->setFixedHeight(kHeadingHeight);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, kHeadingColour);
    pal.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(pal);

    auto* icon = new QLabel(band);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    auto* title = new QLabel(QStringLiteral("Komunikat"), band);
    title->setObjectName(QStringLiteral("LTytul"));
    title->setFont(pixelFont(QStringLiteral("Tahoma"), 19));
    // The title gets the band's palette as well, so its text is drawn white on the dark band.
    title->setPalette(pal);

    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(10, 0, 10, 0);
    row->addWidget(icon);
    row->addWidget(title, 1);
    return band;
}

QWidget* TFkomunikat::createMessageArea() {
    auto* area = new QWidget(this);
    auto* panel = new QFrame(area);
    panel->setObjectName(QStringLiteral("PKomunikat"));
    // The object-name selector keeps the border and rounding on the panel itself rather than
    // passing them down to the label inside it.
    panel->setStyleSheet(QStringLiteral("#PKomunikat { background: white; border: 1px solid "
                                        "#c8c8c8; border-radius: 8px; }"));
    label_ = new QLabel(panel);
    label_->setObjectName(QStringLiteral("LKomunikat"));
    label_->setTextFormat(Qt::RichText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label_->setFont(pixelFont(QStringLiteral("Arial"), 13));

    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(10, 8, 10, 8);
    panelLayout->addWidget(label_);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(10, 10, 10, 6);
    areaLayout->addWidget(panel);
    return area;
}

QWidget* TFkomunikat::createButtonBar() {
    auto* bar = new QWidget(this);
    confirm_ = createButton(QStringLiteral("OK"), QStringLiteral("#008000"), bar);
    confirm_->setObjectName(QStringLiteral("BTak"));
    // Marking the confirm button as default only shows it as the Enter button. The Enter key
    // itself is handled in keyPressEvent.
    confirm_->setDefault(true);
    cancel_ = createButton(QStringLiteral("Anuluj"), QStringLiteral("#D00000"), bar);
    cancel_->setObjectName(QStringLiteral("BNie"));
    // accept and reject set the result that exec returns. QDialog also rejects when the close box
    // is used.
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 4, 10, 10);
    row->addStretch(1);
    row->addWidget(confirm_);
    row->addWidget(cancel_);
    return bar;
}

void TFkomunikat::setMessage(const QString& html) {
    label_->setText(MessageHtmlForLabel(html));
}

// The size is applied before exec, and done restores kMessageDialogSize after the dialog closes,
// so a later plain exec starts again from the standard size.
bool TFkomunikat::showMessage(const QString& html, const QString& mode, QSize size) {
    setFixedSize(size);
    setMessage(html);
    setMode(mode);
    return exec() == QDialog::Accepted;
}

// Any other mode string changes nothing. The buttons then keep the captions and visibility of the
// last recognised mode, which at first are "OK" and "Anuluj", both visible.
void TFkomunikat::applyMode() {
    if (mode_ == kModeInfo) {
        confirm_->setText(QStringLiteral("OK"));
        cancel_->hide();
    } else if (mode_ == kModeYesNo) {
        confirm_->setText(QStringLiteral("TAK"));
        cancel_->setText(QStringLiteral("NIE"));
        cancel_->show();
    }
}

void TFkomunikat::showEvent(QShowEvent* event) {
    // applyMode runs before the base showEvent so the captions are already set when the window
    // first paints. Focusing confirm lets Space press it too.
    applyMode();
    confirm_->setFocus();
    QDialog::showEvent(event);
}

void TFkomunikat::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter confirms even while the cancel button has focus, because the click always goes to
        // the confirm button.
        confirm_->click();
        return;
    case Qt::Key_Escape:
        // In info mode the cancel button is hidden, so Escape is swallowed and the dialog stays
        // open. The base handler, which would reject, is never called for Escape.
        if (cancel_->isVisible())
            cancel_->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TFkomunikat::done(int result) {
    // Back to the usual size while still shown, so the window system agrees on it.
    setFixedSize(kMessageDialogSize);
    QDialog::done(result);
}

} // namespace kw
