#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

namespace kw {

// The user's guide window: the contents (the guide's chapters and sections) beside the
// page, back and forward through the places visited, and a search in the text. It reads
// the guide from local files only.
class HelpViewer : public QWidget {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget* parent = nullptr);

    // Shows the guide at `anchor` (the beginning when empty). A missing guide is said in
    // the page itself; false then.
    bool openGuide(const QString& htmlPath, const QString& anchor);

    // Looks for the search field's text after the cursor (before it when `backwards`),
    // going round the end of the guide once; false and a note when it is nowhere.
    bool findText(bool backwards = false);

    QTextBrowser* browser() const { return browser_; }
    QTreeWidget* contents() const { return contents_; }
    QLineEdit* searchField() const { return search_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildToolBar();
    void fillContents();
    void openContentsItem(QTreeWidgetItem* item);
    // Marks the contents entry of the place shown.
    void showPlaceInContents(const QUrl& url);
    // Pictures wider than the page are shown narrower, keeping their proportions.
    void fitPictures();

    QTextBrowser* browser_ = nullptr;
    QTreeWidget* contents_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* searchNote_ = nullptr;
    QToolButton* back_ = nullptr;
    QToolButton* forward_ = nullptr;
    QString htmlPath_;
};

} // namespace kw
