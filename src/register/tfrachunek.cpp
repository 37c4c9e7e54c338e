#include "register/tfrachunek.h"

#include "core/app_context.h"
#include "core/version.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>

namespace kw {
namespace {
const QString kGridSection = QStringLiteral("grid_rachunek");
}

int TFrachunek::builtInColumnWidth(int column) {
    static const int widths[] = {80, 131, 80, 65, 70, 80, 80, 25, 80, 0, 0, 0, 0, 0, 80};
    return column >= 0 && column < 15 ? widths[column] : 0;
}

TFrachunek::TFrachunek(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TFrachunek"));
    setWindowTitle(QStringLiteral("Kwitolan v.") + ProgramVersionText());
    SGrachunki = new QTableView(this);
    SGrachunki->setObjectName(QStringLiteral("SGrachunki"));
    model_ = new QStandardItemModel(0, kColumnCount, this);
    SGrachunki->setModel(model_);
    setCentralWidget(SGrachunki);
    readColumnWidths();
}

void TFrachunek::readColumnWidths() {
    const IniFile grid(app().gridIniPath());
    for (int n = 0; n < 15; ++n)
        SGrachunki->setColumnWidth(
            n, grid.readInteger(kGridSection, QStringLiteral("Col%1").arg(n), builtInColumnWidth(n)));
}

void TFrachunek::storeColumnWidths() {
    IniFile grid(app().gridIniPath());
    for (int n = 0; n < kColumnCount; ++n)
        grid.writeInteger(kGridSection, QStringLiteral("Col%1").arg(n), SGrachunki->columnWidth(n));
}

void TFrachunek::afterDatabaseOpened() {}

void TFrachunek::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Q_EMIT activated();
}

void TFrachunek::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        // Platforms without window activation (offscreen) still get the first activation.
        QTimer::singleShot(0, this, &TFrachunek::activated);
    }
}

void TFrachunek::closeEvent(QCloseEvent* event) {
    storeColumnWidths();
    QMainWindow::closeEvent(event);
}

} // namespace kw
