#pragma once

#include "company/tfdanefirmy.h"
#include "company/tfustawienia.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace kw::test {

// Answers the windows a first start opens on a database without a company: fills in
// and saves "Dane twojej firmy", then saves the program settings that follow.
// `opened` lists the modal windows in the order they appeared.
class FirstStartAnswerer {
public:
    FirstStartAnswerer() {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }

    QStringList opened;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || (!opened.isEmpty() && opened.last() == modal->objectName()))
            return;
        opened << modal->objectName();
        if (auto* company = qobject_cast<TFDaneFirmy*>(modal)) {
            company->Mnazwa->setPlainText(QStringLiteral("Zakład <b>Ćma</b>"));
            company->Enip->setText(QStringLiteral("526-104-08-28"));
            company->Eadres->setText(QStringLiteral("ul. Długa 1"));
            company->Ekod->setText(QStringLiteral("90-001"));
            company->Emiasto->setText(QStringLiteral("Łódź"));
            clickLater(company->Bzapisz);
        } else if (auto* settings = qobject_cast<TFustawienia*>(modal)) {
            clickLater(settings->Bzapisz);
        }
    }

    // The click opens the next modal window; posted, it runs after this timer tick so
    // the timer keeps firing inside that window's event loop.
    static void clickLater(QPushButton* button) {
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
    }

    QTimer timer_;
};

} // namespace kw::test
