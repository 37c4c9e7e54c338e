#pragma once

#include <QString>
#include <QVector>

// The fiscal receipt of a saved document: which saves ask for the cash and print a
// receipt, and the run that sends the receipt to the fiscal printer frame by frame.
namespace kw {

struct FiscalSettings;

// One item line of a receipt.
struct ReceiptItem {
    QString name;
    double price = 0;    // sent rounded to 0.01, whatever the price precision
    double quantity = 0; // sent rounded to 0.001
};

// Whether receipts go to a fiscal printer: the link is switched on, or a printer model is
// chosen (a chosen printer that was not connected when the settings were stored still
// is the seller's fiscal printer).
bool UsesFiscalPrinter(const FiscalSettings& settings);
// Whether saving a document of `documentKind` asks for the cash handed over: the printer
// is used and the document is a receipt, or a bill while every bill gets a receipt.
bool AsksForTillCash(const FiscalSettings& settings, const QString& documentKind);
// Whether the save prints a receipt: as AsksForTillCash, and only for a new document.
bool PrintsFiscalReceipt(const FiscalSettings& settings, const QString& documentKind,
                         bool newDocument);

enum class ReceiptOutcome {
    Printed,     // every line had a VAT letter; the receipt was ended normally
    Abandoned,   // a line had no VAT letter; the receipt was ended in mode 0
    Unreachable, // the printer did not answer; nothing of the receipt was sent
};

// The question asked before a receipt is saved while the printer does not answer.
QString UnconnectedPrinterQuestion();
// Before saving a document whose receipt is to be printed: whether the save goes on. A
// link that is not connected is opened and given a second; when the printer still does
// not answer the user is asked whether to save without the printout (No by default).
// `print` tells whether the printer answered.
bool ReadyForFiscalReceipt(const FiscalSettings& settings, bool* print);

// Waits `milliseconds` on the calling thread while its timers keep running (the fiscal
// link keeps taking replies), without taking user input.
void WaitHandlingReplies(int milliseconds);

// Sends the receipt of `items` with `cash` handed over through the fiscal link: opens
// the link when the printer is not connected and waits for it, then the error mode,
// status request, receipt start, one line per item, the receipt end, the status request
// and, when set, the drawer command. Frames are sent without waiting for answers. The
// problems are told to the user: a printer that does not answer, lines without a VAT
// letter.
ReceiptOutcome PrintFiscalReceipt(const FiscalSettings& settings, const QVector<ReceiptItem>& items,
                                  double cash);

} // namespace kw
