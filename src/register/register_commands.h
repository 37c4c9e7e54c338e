#pragma once

#include "documents/document_actions.h"

#include <QString>
#include <functional>

namespace kw {

// What the main window opens in other windows. Each hook is filled by the code that
// creates the window it opens; an empty hook does nothing. Hooks that open a modal
// editor return true when it closed with OK (the register then reloads).
struct RegisterCommands {
    // Bill editor (bills, pro-formas, receipts): `documentId` -1 for a new document,
    // `kind` "RA", "RAPRO" or "PAR" for a new one, `mode` empty, "KLONUJ", "RAZPRO" or "RAZPAR".
    std::function<bool(qint64 documentId, const QString& kind, const QString& mode)> billEditor;
    // Sales document editor: -1 for a new document, else the document to edit or, with
    // `mode` "KLONUJ", to copy.
    std::function<bool(qint64 documentId)> salesDocumentEditor;
    // Correction editor: a new correction of `correctedBillId` (correction id -1), or the
    // stored correction `correctionId` with its kind.
    std::function<bool(qint64 correctedBillId, qint64 correctionId, const QString& kind)>
        correctionEditor;
    // Payment window for a document.
    std::function<bool(qint64 documentId)> payment;

    // Print preview of a stored document in a layout.
    std::function<void(DocumentLayout layout, qint64 documentId)> showPrint;

    // The e-mail window for a stored document; true when it was sent.
    std::function<bool(qint64 documentId)> sendEmail;

    // Other windows.
    std::function<void()> clients;
    std::function<void()> goods;
    std::function<void()> dictionaries;
    std::function<void()> settings;
    std::function<void()> companyData;
    std::function<void()> update;
    std::function<void()> archive;
    std::function<void()> salesStatement;
    std::function<void()> goodsSalesReport;
    std::function<void()> connectionWizard;
    std::function<void()> about;
    // The user's guide, at the main window's section.
    std::function<void()> userGuide;
    std::function<void()> makerWebPage;
    std::function<void()> databaseLocation;
};

// Calls a hook when it is filled; an empty one counts as "not confirmed".
template <typename Hook, typename... Args> auto runCommand(const Hook& hook, Args&&... args) {
    using Result = decltype(hook(std::forward<Args>(args)...));
    if (!hook)
        return Result();
    return hook(std::forward<Args>(args)...);
}

} // namespace kw
