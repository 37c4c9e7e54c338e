#pragma once

#include <QString>
#include <array>

namespace kw {

// What the printer's replies told about it. Every text is "-" while no printer is
// connected; a rate the last status reply did not fill reads "101".
struct PrinterStatus {
    static constexpr int kLetters = 7; // VAT letters A to G

    bool connected = false;
    QString printerName = QStringLiteral("-");
    QString firmwareVersion = QStringLiteral("-");
    QString fiscalState = QStringLiteral("-"); // "fiskalny" or "niefiskalny"
    QString serialNumber = QStringLiteral("-");
    std::array<QString, kLetters> rates = filled();  // PTU_A .. PTU_G, e.g. "23.00"
    std::array<QString, kLetters> totals = filled(); // TOT_A .. TOT_G, e.g. "1 234.56"

private:
    static std::array<QString, kLetters> filled() {
        std::array<QString, kLetters> texts;
        texts.fill(QStringLiteral("-"));
        return texts;
    }
};

} // namespace kw
