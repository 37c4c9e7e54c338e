/*
 * Decides when a saved document goes to the fiscal printer, and sends that receipt. The predicates
 * build on one another: UsesFiscalPrinter, then AsksForTillCash adds the document kind, then
 * PrintsFiscalReceipt adds the new-document condition. ReadyForFiscalReceipt comes before a save
 * and PrintFiscalReceipt after it. Both use the shared link from fiscalLink(). When that link is
 * not connected, both open it and run a local event loop for a second so its replies can arrive
 * before its state is read again.
 */
#include "documents/fiscal_receipt.h"

#include "core/line_value.h"
#include "core/messages.h"
#include "core/prompter.h"
#include "core/values.h"
#include "fiscal/fiscal_link.h"
#include "fiscal/fiscal_protocol.h"
#include "fiscal/fiscal_settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace kw {
namespace {
// How long to wait after opening the link before its connection state is checked again.
constexpr int kPrinterWaitMs = 1000;
// The seller is not a VAT payer: every line is exempt.
const QString kExemptRate = QStringLiteral("ZW");

// A message box with the program's own caption.
void tellUser(const QString& text) {
    prompter().message(QCoreApplication::applicationName(), text, MessageIcon::Warning);
}

void openAndWait(FiscalLink& link, const FiscalSettings& settings) {
    link.open(settings.port, settings.model, settings.usb);
    WaitHandlingReplies(kPrinterWaitMs);
}
} // namespace

bool UsesFiscalPrinter(const FiscalSettings& settings) {
    return settings.enabled || settings.model == kPosNet || settings.model == kInnovaProfit;
}

bool AsksForTillCash(const FiscalSettings& settings, const QString& documentKind) {
    // For example, "PAR" asks whenever a printer is used, "RA" asks only with receiptForEveryBill,
    // and any other kind never asks.
    return UsesFiscalPrinter(settings) &&
           (documentKind == QStringLiteral("PAR") ||
            (documentKind == QStringLiteral("RA") && settings.receiptForEveryBill));
}

bool PrintsFiscalReceipt(const FiscalSettings& settings, const QString& documentKind,
                         bool newDocument) {
    return newDocument && AsksForTillCash(settings, documentKind);
}

QString UnconnectedPrinterQuestion() {
    return QStringLiteral("Drukarka fiskalna nie jest podłączona. Paragon nie zostanie "
                          "wydrukowany na drukarce fiskalnej. Zapisać dokument mimo to?");
}

bool ReadyForFiscalReceipt(const FiscalSettings& settings, bool* print) {
    FiscalLink& link = fiscalLink();
    // *print is set from the state after the wait, before any question, so the caller learns
    // whether the printer answered whichever way the user replies. The question is asked only when
    // it did not.
    if (!link.isConnected())
        openAndWait(link, settings);
    *print = link.isConnected();
    return *print || ConfirmWarning(UnconnectedPrinterQuestion());
}

void WaitHandlingReplies(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // Keys and clicks stay queued during the wait while timers and socket events still run. The
    // single-shot timer, tied to the loop, ends it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

ReceiptOutcome PrintFiscalReceipt(const FiscalSettings& settings, const QVector<ReceiptItem>& items,
                                  double cash) {
    FiscalLink& link = fiscalLink();
    if (!link.isConnected())
        openAndWait(link, settings);
    if (!link.isConnected()) {
        tellUser(QStringLiteral("Wystąpił problem z fiskalizacją paragonu"));
        return ReceiptOutcome::Unreachable;
    }
    // A connected link may still report its port closed; then the port is opened again before any
    // frame goes out.
    if (!link.isPortOpen())
        openAndWait(link, settings);

    link.send(ErrorModeCommand(1));
    link.send(StatusRequest(settings.model));
    link.send(ReceiptStart());
    QString problems;
    double total = 0;
    int lineNumber = 0;
    for (const ReceiptItem& item : items) {
        // Price and quantity are rounded first, and the line value comes from the rounded pair.
        // The total is rounded after each addition. For example, 2.499 x 1.0004 is sent as 2.50 x
        // 1.000.
        const double price = RoundToStep(2, item.price);
        const double quantity = RoundToStep(3, item.quantity);
        const double value = LineValue(price, quantity);
        // Every line uses the exempt rate, so each line gets the same letter. On "-" the line is
        // still sent, and the problem is collected.
        const QString letter = VatLetterFor(kExemptRate);
        if (letter == QStringLiteral("-"))
            problems += QStringLiteral("Brak stawki VAT: ") + kExemptRate + QStringLiteral("%\n");
        link.send(ReceiptLine(++lineNumber, item.name, letter, value, price, quantity));
        total = RoundToStep(2, total + value);
    }
    const bool complete = problems.isEmpty();
    // With a letter missing, the receipt ends in mode 0 with no cash, and Abandoned is returned.
    // The final status request and the drawer command follow in both cases.
    if (complete) {
        link.send(ReceiptEnd(1, total, RoundToStep(2, cash), settings.model, settings.footerLines));
    } else {
        link.send(ReceiptEnd(0, total, 0.0, settings.model, settings.footerLines));
        tellUser(QStringLiteral("Wystąpił problem z fiskalizacją paragonu!\n") + problems);
    }
    link.send(StatusRequest(settings.model));
    if (settings.openDrawer)
        link.send(DrawerOpen());
    return complete ? ReceiptOutcome::Printed : ReceiptOutcome::Abandoned;
}

} // namespace kw
