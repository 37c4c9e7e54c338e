/*
 * Builds the frameless splash window: a fixed 600×399 panel with an endless busy bar and two
 * captions, held in the middle by stretches above and below, and placed at the centre of the
 * primary screen's free area.
 */
#include "app/tfintro.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace kw {

TFintro::TFintro(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setFixedSize(600, 399);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0); // a turning progress mark
    busy->setTextVisible(false);
    busy->setMaximumWidth(200);
    layout->addWidget(busy, 0, Qt::AlignHCenter);
    auto* title = new QLabel(QStringLiteral("<b>Trwa uruchamianie programu</b>"), this);
    auto* wait = new QLabel(QStringLiteral("Proszę czekać..."), this);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(wait, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Without a primary screen the window keeps its default position; otherwise its centre meets
    // the free area's centre, e.g. an area at (0, 0) sized 1920×1040 has centre (959, 519), the
    // window's own centre is (299, 199), so it moves to (660, 320).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

} // namespace kw
