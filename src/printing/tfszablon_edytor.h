#pragma once

#include "printing/tfpodglad.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStatusBar;

namespace kw {

// The template editor: the .kwr text of a template with a live preview of the current
// document rendered through it. "Zapisz" (Ctrl+S) writes the file in the encoding its
// text declares; "Nowy szablon" starts a new template file from a copy of the built-in
// bill layout. A file that could not be read whole (unreadable, too large, not in its
// encoding) is shown read-only and is never written over.
class TFSzablonEdytor : public QDialog {
    Q_OBJECT
public:
    TFSzablonEdytor(QString path, const DocumentPrintout& document, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return Mtekst; }
    QLabel* statusLabel() const { return Lstatus; }
    QStatusBar* statusBar() const { return SBstatus; }
    QPushButton* saveButton() const { return BTzapisz; }
    QPushButton* newTemplateButton() const { return BTnowy; }
    QSplitter* splitter() const { return splitter_; }
    QScrollArea* previewArea() const { return previewArea_; }
    const report::LaidOutReport& previewPages() const { return pages_; }
    // The template file shown now (another one after "Nowy szablon").
    const QString& path() const { return path_; }
    // Whether the text parses into a template that can be printed.
    bool isTemplateValid() const { return valid_; }

    // Parses the text and renders the preview at once.
    void refreshPreview();
    // Writes the text to the file; a template with errors is saved only when the user
    // confirms. False when nothing was written.
    bool save();
    // "Nowy szablon": asks for a name, creates the file and opens it.
    bool createNewTemplate();

protected:
    // Closing with unsaved changes asks whether to save them first.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadFile(const QString& path);
    // Asks about unsaved changes; false when the user cancelled.
    bool settleUnsavedChanges();
    void fitPreviewToWidth();

    QString path_;
    const DocumentPrintout& document_;
    report::LaidOutReport pages_;
    bool valid_ = false;
    bool writable_ = false; // the file was read whole, so it may be written over
    QString loadProblem_;
    QPlainTextEdit* Mtekst = nullptr;
    QLabel* Lstatus = nullptr;
    QStatusBar* SBstatus = nullptr;
    QPushButton* BTzapisz = nullptr;
    QPushButton* BTnowy = nullptr;
    QSplitter* splitter_ = nullptr;
    QScrollArea* previewArea_ = nullptr;
    PageView* preview_ = nullptr;
};

} // namespace kw
