/*
 * Maps windows to sections of the HTML user's guide and opens one shared viewer there.
 * GuideSections pairs class names with anchors. GuideAnchorFor searches a window's class and its
 * base classes, then the windows it was opened from, for the first listed name. The GuideKey
 * filter, installed on the application, catches a plain F1 in any widget and calls OpenUserGuide
 * with that window's anchor. OpenUserGuide keeps the viewer in a guarded pointer, creates it on
 * first use or after it was destroyed, and reparents it to the requesting window before loading
 * GuideHtmlPath at the anchor.
 */
#include "ui/user_guide.h"

#include "ui/help_viewer.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace kw {
namespace {

const QString kGuideFile = QStringLiteral("podrecznik.html");

// This is a linear search by exact C-string comparison, so names must match the meta-object's
// class name including the namespace, such as "kw::TFklienci". It returns null when no entry
// matches.
const char* anchorOfClass(const char* className) {
    for (const GuideSection& section : GuideSections()) {
        if (qstrcmp(section.windowClass, className) == 0)
            return section.anchor;
    }
    return nullptr;
}

QString anchorOfWindow(const QWidget* window) {
    // Walks from the window's own class up through its base classes, so a subclass of a listed
    // class gets that class's section unless it is listed itself. Subclasses of QMessageBox reach
    // the "QMessageBox" entry this way.
    for (const QMetaObject* meta = window->metaObject(); meta; meta = meta->superClass()) {
        if (const char* anchor = anchorOfClass(meta->className()))
            return QString::fromLatin1(anchor);
    }
    return QString();
}

// Reads F1 before any window does; the key opens the section of the window it was
// pressed in.
class GuideKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application sees the events of every object. Non-widgets and every event
        // other than a key press pass on untouched.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // F1 held with any modifier, such as Shift+F1, passes on to the widgets.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        // Held-down repeats are swallowed without reopening the guide. F1 pressed inside the
        // viewer is swallowed too and leaves the viewer as it is.
        if (!key->isAutoRepeat()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (!qobject_cast<HelpViewer*>(window))
                OpenUserGuide(window, GuideAnchorFor(window));
        }
        // Returning true keeps every plain F1 from reaching the widgets, so no window handles the
        // key itself.
        return true;
    }
};

QPointer<HelpViewer>& viewer() {
    // The QPointer becomes null once the viewer is deleted, so the next OpenUserGuide builds a new
    // viewer.
    static QPointer<HelpViewer> shown;
    return shown;
}

} // namespace

const std::vector<GuideSection>& GuideSections() {
    // A class missing here opens the section of the window it was opened from.
    static const std::vector<GuideSection> sections{
        {"kw::TFrachunek", "okno-glowne"},
        {"kw::TFDaneFirmy", "dane-firmy"},
        {"kw::TFustawienia", "ustawienia"},
        {"kw::TFklienci", "kartoteka-klientow"},
        {"kw::TFklienciLista", "wybor-klienta"},
        {"kw::TFklientDodaj", "dane-klienta"},
        {"kw::TFtowary", "kartoteka-towarow"},
        {"kw::TFtowary_Lista", "wybor-towaru"},
        {"kw::TFtowarDodaj", "dane-towaru"},
        {"kw::TFslowniki", "slowniki"},
        {"kw::TFslownikAdd", "pozycja-slownika"},
        {"kw::TFKonBan_Add", "konto-bankowe"},
        {"kw::TFnowyRachunek", "rachunek"},
        {"kw::TFparagon_kasa", "kasa"},
        {"kw::TFDokSprzedazy", "dowod-sprzedazy"},
        {"kw::TFwplata", "wplaty"},
        {"kw::TFdokument_Korekta", "korekta"},
        {"kw::TFTowarDodajDoKorekty", "pozycja-korekty"},
        {"kw::TFzestawienie", "ewidencja-sprzedazy"},
        {"kw::TFtowarRaportSprzedazyTowarow", "raport-ilosciowy"},
        {"kw::ImportWindow", "import"},
        {"kw::TFPodglad", "podglad-wydruku"},
        {"kw::TFSzablonEdytor", "edytor-szablonow"},
        {"kw::TFemail", "wysylka-e-mail"},
        {"kw::TFarchiwum", "archiwum"},
        {"kw::TFkreatorPolaczenia", "kreator-polaczenia"},
        {"kw::TFaktualizuj", "aktualizacje"},
        {"kw::TFaktualizacja_Info", "nowa-wersja"},
        {"kw::TFkomunikat", "komunikaty"},
        {"QMessageBox", "komunikaty"},
    };
    return sections;
}

QString GuideAnchorFor(const QWidget* window) {
    // Each step goes to the window of the parent widget, which is the window this one was opened
    // from. For example, an unlisted dialog opened over TFklienci gets "kartoteka-klientow". The
    // walk ends at a window without a parent, and a null window gives an empty anchor at once.
    for (const QWidget* w = window; w;
         w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
        const QString anchor = anchorOfWindow(w);
        if (!anchor.isEmpty())
            return anchor;
    }
    return QString();
}

QString GuideHtmlPath() {
    QString folder = qEnvironmentVariable("KWITOLAN_GUIDE_DIR");
    // An unset variable and one set to an empty string both fall back to the default folder.
    if (folder.isEmpty())
        folder =
            QApplication::applicationDirPath() + QStringLiteral("/../share/kwitolan/podrecznik");
    // cleanPath folds the "..", so "/opt/kw/bin/../share/kwitolan/podrecznik/podrecznik.html"
    // becomes "/opt/kw/share/kwitolan/podrecznik/podrecznik.html". A relative folder taken from
    // the variable is resolved against the current directory.
    return QDir::cleanPath(QDir(folder).absoluteFilePath(kGuideFile));
}

void OpenUserGuide(QWidget* from, const QString& anchor) {
    // A null `from` gives a viewer with no owner window.
    QWidget* owner = from ? from->window() : nullptr;
    QPointer<HelpViewer>& shown = viewer();
    if (!shown) {
        shown = new HelpViewer(owner);
    } else if (shown->parentWidget() != owner) {
        // A window over a modal one stays usable: the viewer moves to the window the
        // user works in, keeping its place, size and history.
        const QRect geometry = shown->geometry();
        // Passing the current flags keeps the viewer a separate top-level window. Without them
        // setParent resets the flags, and it also hides the widget, which the show below undoes.
        shown->setParent(owner, shown->windowFlags());
        shown->setGeometry(geometry);
    }
    shown->openGuide(GuideHtmlPath(), anchor);
    shown->show();
    // raise and activateWindow bring an already open viewer to the front as well.
    shown->raise();
    shown->activateWindow();
}

void InstallGuideKey(QApplication& application) {
    // The filter is a child of the application and is destroyed with it.
    application.installEventFilter(new GuideKey(&application));
}

} // namespace kw
