/*
 * Builds the guide window from a contents tree and a text browser side by side, with a tool row
 * above them for history and search. openGuide loads a local HTML file; when the path differs from
 * the one last loaded, it rebuilds the contents from the document's level 1 and 2 headings that
 * carry an anchor and fits the pictures to the page width. Each contents entry keeps its heading's
 * anchor under kAnchorRole. Opening an entry loads htmlPath_ with that fragment, and each source
 * change selects the entry whose anchor matches the new fragment. A resize of the browser's
 * viewport refits the pictures through the event filter.
 */
#include "ui/help_viewer.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>

namespace kw {
namespace {

// The anchor name of an entry's heading, kept in column 0: fillContents writes it, and
// showPlaceInContents and openContentsItem read it.
constexpr int kAnchorRole = Qt::UserRole;
// Chapters and their sections; deeper headings would crowd the contents.
constexpr int kDeepestContentsLevel = 2;

QToolButton* toolButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The first anchor name of a heading block ("" when it has none).
QString blockAnchor(const QTextBlock& block) {
    // Goes through the block's fragments in order. fillContents leaves out a heading for which
    // this gives "".
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QStringList names = it.fragment().charFormat().anchorNames();
        if (!names.isEmpty())
            return names.constFirst();
    }
    return QString();
}

} // namespace

HelpViewer::HelpViewer(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Podręcznik użytkownika"));
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("guidePage"));
    // Links to web pages go to the desktop's browser; the guide's own stay here.
    browser_->setOpenExternalLinks(true);
    contents_ = new QTreeWidget(this);
    contents_->setObjectName(QStringLiteral("guideContents"));
    contents_->setHeaderHidden(true);
    contents_->header()->setStretchLastSection(true);
    // Keyboard activation and a plain click both open the entry, so the keyboard and the mouse
    // reach the same place.
    connect(contents_, &QTreeWidget::itemActivated, this, &HelpViewer::openContentsItem);
    connect(contents_, &QTreeWidget::itemClicked, this, &HelpViewer::openContentsItem);
    // Every source change, whether from the contents, a link, back, forward or home, moves the
    // contents mark to the matching heading.
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpViewer::showPlaceInContents);
    // The filter sees viewport resizes, so the pictures are refitted whenever the page width
    // changes.
    browser_->viewport()->installEventFilter(this);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(contents_);
    splitter->addWidget(browser_);
    // Only the page grows when the window is widened; setSizes gives the starting widths of 260
    // and 640.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});

    auto* layout = new QVBoxLayout(this);
    // buildToolBar connects its buttons to browser_, so it must run after browser_ has been
    // created above.
    layout->addWidget(buildToolBar());
    layout->addWidget(splitter, 1);
    resize(920, 660);

    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

QWidget* HelpViewer::buildToolBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    back_ = toolButton(QStringLiteral("◀ Wstecz"), QStringLiteral("Wstecz (Alt+←)"), bar);
    forward_ = toolButton(QStringLiteral("Dalej ▶"), QStringLiteral("Dalej (Alt+→)"), bar);
    QToolButton* home = toolButton(QStringLiteral("Początek"),
                                   QStringLiteral("Początek podręcznika (Alt+Home)"), bar);
    back_->setShortcut(QKeySequence(QKeySequence::Back));
    forward_->setShortcut(QKeySequence(QKeySequence::Forward));
    home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    // The buttons start disabled and then follow backwardAvailable and forwardAvailable, so each
    // is enabled only while the browser has history in its direction.
    back_->setEnabled(false);
    forward_->setEnabled(false);
    connect(back_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, browser_, &QTextBrowser::home);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QWidget::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QWidget::setEnabled);

    auto* label = new QLabel(QStringLiteral("&Szukaj:"), bar);
    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("guideSearch"));
    search_->setClearButtonEnabled(true);
    search_->setPlaceholderText(QStringLiteral("słowo lub tekst komunikatu"));
    // The buddy lets the label's mnemonic (Alt+S from "&Szukaj") move the focus to the search
    // field.
    label->setBuddy(search_);
    QToolButton* next = toolButton(QStringLiteral("Znajdź następne"), QStringLiteral("F3"), bar);
    QToolButton* previous =
        toolButton(QStringLiteral("Poprzednie"), QStringLiteral("Shift+F3"), bar);
    next->setShortcut(QKeySequence(Qt::Key_F3));
    previous->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    searchNote_ = new QLabel(bar);
    // Enter in the field and the next button search forward; the previous button searches
    // backward.
    connect(search_, &QLineEdit::returnPressed, this, [this] { findText(); });
    // Any edit of the search text wipes an earlier "Nie znaleziono", so the note never refers to
    // an older text.
    connect(search_, &QLineEdit::textChanged, searchNote_, &QLabel::clear);
    connect(next, &QToolButton::clicked, this, [this] { findText(); });
    connect(previous, &QToolButton::clicked, this, [this] { findText(true); });
    // The standard Find key focuses the field and selects its text, so typing replaces the old
    // search.
    auto* focusSearch = new QShortcut(QKeySequence(QKeySequence::Find), this);
    connect(focusSearch, &QShortcut::activated, this, [this] {
        search_->setFocus();
        search_->selectAll();
    });

    // Only the search field gets a stretch factor (1), so it takes the row's spare width.
    for (QWidget* widget : std::initializer_list<QWidget*>{back_, forward_, home, label, search_,
                                                           next, previous, searchNote_})
        row->addWidget(widget, widget == search_ ? 1 : 0);
    return bar;
}

bool HelpViewer::openGuide(const QString& htmlPath, const QString& anchor) {
    // A missing file clears htmlPath_ and the contents. After that a contents click does nothing,
    // and the next openGuide with an existing path counts as a new guide.
    if (!QFileInfo::exists(htmlPath)) {
        htmlPath_.clear();
        contents_->clear();
        browser_->setHtml(QStringLiteral("<h2>Nie znaleziono podręcznika</h2><p>Brak pliku "
                                         "<code>%1</code>. Zainstaluj program ponownie albo "
                                         "zbuduj go poleceniem <code>./run.sh</code>.</p>")
                              .arg(htmlPath.toHtmlEscaped()));
        return false;
    }
    QUrl url = QUrl::fromLocalFile(htmlPath);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    // The contents and picture sizes are rebuilt only for another file. Reopening the same path at
    // another anchor only moves there, and sourceChanged marks the entry.
    const bool newGuide = htmlPath_ != htmlPath;
    htmlPath_ = htmlPath;
    browser_->setSource(url);
    if (newGuide) {
        fillContents();
        fitPictures();
        // Scrolls again after the pictures changed size, because resizing them moves the text
        // below them.
        browser_->scrollToAnchor(anchor);
        // The sourceChanged that setSource sent came while the contents still held the previous
        // guide's entries, or none, so the mark is set here once they are filled.
        showPlaceInContents(url);
    }
    return true;
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == browser_->viewport() && event->type() == QEvent::Resize)
        fitPictures();
    return QWidget::eventFilter(watched, event);
}

void HelpViewer::fitPictures() {
    QTextDocument* document = browser_->document();
    // The room is the viewport width less the document margin on both sides and 4 more pixels. For
    // example, a 700 px viewport with a margin of 4 gives 700 - 8 - 4 = 688; with no width yet
    // (room ≤ 0) nothing changes.
    const qreal room = browser_->viewport()->width() - 2 * document->documentMargin() - 4;
    if (room <= 0)
        return;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            // The image is read from the document's resources under the picture's name; a picture
            // with no loaded image is skipped.
            const QImage image =
                document->resource(QTextDocument::ImageResource, QUrl(picture.name()))
                    .value<QImage>();
            if (image.isNull())
                continue;
            // A picture is never widened past its natural width. For example, a 1200×600 image in
            // 688 px of room gets width 688 and height 600·688/1200 = 344.
            const qreal width = std::min<qreal>(image.width(), room);
            // A picture already at that width is left as it is, so a resize that changes nothing
            // does not touch the document.
            if (qFuzzyCompare(picture.width(), width))
                continue;
            picture.setWidth(width);
            picture.setHeight(image.height() * width / image.width());
            // The cursor selects exactly the image fragment and gives it the edited image format,
            // which keeps the name and sets the new size.
            QTextCursor cursor(document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    }
}

void HelpViewer::showPlaceInContents(const QUrl& url) {
    const QString anchor = url.fragment();
    // Goes through every entry depth first and selects the first one whose anchor equals the
    // fragment. An empty fragment or an unknown anchor matches none, because fillContents skips
    // headings without an anchor, so the previous selection stays.
    for (QTreeWidgetItemIterator it(contents_); *it; ++it) {
        if ((*it)->data(0, kAnchorRole).toString() == anchor) {
            contents_->setCurrentItem(*it);
            contents_->scrollToItem(*it);
            return;
        }
    }
}

void HelpViewer::fillContents() {
    contents_->clear();
    QTreeWidgetItem* chapter = nullptr;
    const QTextDocument* document = browser_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        const QString anchor = blockAnchor(block);
        if (level < 1 || level > kDeepestContentsLevel || anchor.isEmpty())
            continue;
        // A level 2 heading goes under the last level 1 entry before it, or becomes a top entry
        // when no chapter came first; only level 1 headings start a new chapter.
        QTreeWidgetItem* item =
            level == 1 || !chapter ? new QTreeWidgetItem(contents_) : new QTreeWidgetItem(chapter);
        if (level == 1)
            chapter = item;
        item->setText(0, block.text().trimmed());
        item->setData(0, kAnchorRole, anchor);
    }
}

void HelpViewer::openContentsItem(QTreeWidgetItem* item) {
    // Before any guide has loaded, htmlPath_ is empty and there is nothing to open.
    if (!item || htmlPath_.isEmpty())
        return;
    QUrl url = QUrl::fromLocalFile(htmlPath_);
    url.setFragment(item->data(0, kAnchorRole).toString());
    browser_->setSource(url);
}

bool HelpViewer::findText(bool backwards) {
    // Surrounding spaces are dropped; an empty text does nothing and leaves the note as it was.
    const QString text = search_->text().trimmed();
    if (text.isEmpty())
        return false;
    // Without FindBackward the search goes forward from the cursor, and it ignores case because
    // FindCaseSensitively is not set.
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool found = browser_->find(text, flags);
    if (!found) {
        // Once round the end: from the other end of the guide.
        QTextCursor cursor = browser_->textCursor();
        // The cursor goes to the start, or to the end when searching backward, so the second find
        // covers the rest of the guide; a second miss means the text is nowhere.
        cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
        browser_->setTextCursor(cursor);
        found = browser_->find(text, flags);
    }
    searchNote_->setText(found ? QString() : QStringLiteral("Nie znaleziono"));
    return found;
}

} // namespace kw
