// Makes the pictures of the user's guide: starts the program on a sample database in a
// private data folder, on an offscreen screen of 1024x768 pixels, opens each window in a
// chosen state and saves what it shows (QWidget::grab) as a PNG file named after the
// window's section of the guide. scripts/guide-pictures.sh builds and runs it.
//
//   guide_pictures <folder>     writes <folder>/<section>.png; exits 1 when a window
//                               did not show up
#include "../printing/print_fixture.h"
#include "app/startup.h"
#include "catalogues/clients.h"
#include "catalogues/goods.h"
#include "catalogues/tfklienciLista.h"
#include "catalogues/tfklienci_import.h"
#include "catalogues/tfklientdodaj.h"
#include "catalogues/tfkonban_add.h"
#include "catalogues/tfslownikadd.h"
#include "catalogues/tftowardodaj.h"
#include "catalogues/tftowary_lista.h"
#include "core/app_context.h"
#include "core/clock.h"
#include "core/ini_file.h"
#include "core/messages.h"
#include "corrections/tftowar_dodaj_do_korekty.h"
#include "db/database.h"
#include "documents/tfparagon_kasa.h"
#include "guide_sources.h"
#include "mail/mail_settings.h"
#include "printing/tfpodglad.h"
#include "printing/tfszablon_edytor.h"
#include "register/tfrachunek.h"
#include "support/scripted_prompter.h"
#include "support/test_env.h"
#include "support/test_screen.h"
#include "ui/tfkomunikat.h"
#include "ui/user_guide.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>
#include <functional>

using namespace kw;
using namespace kw::test;

namespace {

// The offscreen screen that main sets up before the QApplication exists; every picture is taken at
// this size, so the windows fit the same way at each run.
const QSize kScreen(1024, 768);
// Long enough for a window to show itself; a window that never comes is named.
constexpr int kWaitMs = 8000;

// Answers the questions a closing window may ask ("Zamknąć bez zapisywania zmian?") with
// yes, so that every window closes after its picture; records the rest in silence.
class PicturePrompter : public ScriptedPrompter {
public:
    // Answers yes whatever the text, icon or default, so a close that asks first still closes and
    // ends the dialog's exec().
    bool yesNo(const QString&, const QString&, MessageIcon, bool) override { return true; }
};

// The sample office: a company, clients, goods and a few documents of May 2026.
struct SampleData {
    // Id of the first sample bill, -1 until fillSampleDatabase stores it; the bill editor,
    // payment, correction, print preview and mail shots all open this one document.
    qint64 bill = -1;
};

// One sample client record; an empty nip stands for a client without a tax number.
struct SampleClient {
    QString name;
    QString nip;
    QString address;
    QString postcode;
    QString city;
    QString mail;
};

// A function-local static, built once, so addClients and addBill read the same list; addBill's
// client index depends on this order.
const QList<SampleClient>& sampleClients() {
    static const QList<SampleClient> clients{
        {QStringLiteral("Przedsiębiorstwo Handlowe „Żuraw” Sp. z o.o."),
         QStringLiteral("526-104-08-28"), QStringLiteral("ul. Długa 5"), QStringLiteral("00-238"),
         QStringLiteral("Warszawa"), QStringLiteral("biuro@zuraw.pl")},
        {QStringLiteral("Szkoła Podstawowa nr 3"), QStringLiteral("732-100-20-30"),
         QStringLiteral("ul. Szkolna 3"), QStringLiteral("91-100"), QStringLiteral("Łódź"),
         QStringLiteral("sekretariat@sp3.lodz.pl")},
        {QStringLiteral("Jan Kowalski"), QString(), QStringLiteral("ul. Polna 1"),
         QStringLiteral("95-100"), QStringLiteral("Zgierz"), QString()},
    };
    return clients;
}

void addClients() {
    for (const SampleClient& sample : sampleClients()) {
        ClientData client;
        client.name = sample.name;
        // The country prefix is set only where there is a NIP, so the third client gets neither
        // prefix nor number.
        client.nipPrefix = sample.nip.isEmpty() ? QString() : QStringLiteral("PL");
        client.nip = sample.nip;
        client.address = sample.address;
        client.postcode = sample.postcode;
        client.city = sample.city;
        client.email = sample.mail;
        StoreClient(db(), -1, client);
    }
}

// Every sample item gets the same unit: the dictionary entry of type JedMia with the lowest ID.
void addGoods(const QString& name, double price, const QString& pkwiu) {
    GoodsData goods;
    goods.name = name;
    goods.price = price;
    goods.pkwiu = pkwiu;
    goods.unitId = db().scalar(QStringLiteral("SELECT ID FROM slowniki WHERE typ='JedMia' "
                                              "ORDER BY ID LIMIT 1"))
                       .toLongLong();
    StoreGoods(db(), -1, goods);
}

// Shared by the bank account dictionary entry and every sample bill, so the bills show the same
// account the dictionary holds.
const QString kPayment = QStringLiteral("przelew 14 dni");
const QString kBank = QStringLiteral("Bank Spółdzielczy w Łodzi");
const QString kAccount = QStringLiteral("PL61 1090 1014 0000 0712 1981 2874");

struct SampleBill {
    QString kind;
    int number;
    QDate issued;
    int client; // index into sampleClients(), stored as client id + 1
    QList<std::pair<QString, double>> lines;
    double paid;
};

// The value is the plain sum of the line prices: the first bill, 2450.00 + 150.00, is stored as
// 2600.00 with 0 paid. The year and two-digit month are cut from the issue date as text, and the
// payment date falls 14 days after issue, matching dni and the payment method's name.
qint64 addBill(const SampleBill& bill) {
    const SampleClient& client = sampleClients().at(bill.client);
    double total = 0;
    for (const auto& line : bill.lines)
        total += line.second;
    const qint64 id = insertDocument(
        db(), {{QStringLiteral("TypDok"), bill.kind},
               {QStringLiteral("Rej"), bill.kind},
               {QStringLiteral("Nr"), bill.number},
               {QStringLiteral("Rok"), bill.issued.toString(QStringLiteral("yyyy"))},
               {QStringLiteral("mc"), bill.issued.toString(QStringLiteral("MM"))},
               {QStringLiteral("firma_nazwa"), QStringLiteral("Pracownia Stolarska Dąb")},
               {QStringLiteral("firma_nip"), QStringLiteral("725-000-12-46")},
               {QStringLiteral("firma_adres"), QStringLiteral("ul. Piotrkowska 12")},
               {QStringLiteral("firma_kod"), QStringLiteral("90-001")},
               {QStringLiteral("firma_miasto"), QStringLiteral("Łódź")},
               {QStringLiteral("firma_miejsceWystawienia"), QStringLiteral("Łódź")},
               {QStringLiteral("klient_nazwa"), client.name},
               {QStringLiteral("klient_nip"), client.nip},
               {QStringLiteral("klient_adres"), client.address},
               {QStringLiteral("klient_kod"), client.postcode},
               {QStringLiteral("klient_miasto"), client.city},
               {QStringLiteral("ID_klienta"), bill.client + 1},
               {QStringLiteral("data_wystawienia"), bill.issued},
               {QStringLiteral("data_sprzedazy"), bill.issued},
               {QStringLiteral("data_platnosci"), bill.issued.addDays(14)},
               {QStringLiteral("SpoPla_nazwa"), kPayment},
               {QStringLiteral("dni"), 14},
               {QStringLiteral("konBan_nazwa"), kBank},
               {QStringLiteral("konBan_nr"), kAccount},
               {QStringLiteral("wartosc"), total},
               {QStringLiteral("wplacono"), bill.paid}});
    // Each line keeps the same price before and after discount, so no discount shows.
    for (const auto& line : bill.lines)
        insertLine(db(), id,
                   {{QStringLiteral("nazwa"), line.first},
                    {QStringLiteral("cena"), line.second},
                    {QStringLiteral("cena_przedrabatem"), line.second}});
    return id;
}

// Opens the file with the schema, then stores the company, the bank account, the clients, the
// goods and four documents. Clients come before the bills because each bill stores its client as
// index + 1. Only the first bill's id is returned.
SampleData fillSampleDatabase(const QString& file) {
    openSqliteWithSchema(db(), file);
    db().insert(QStringLiteral("INSERT INTO firmy (nazwa, \"nip-prefix\", nip, regon, adres, kod, "
                               "miasto, nrtel, mail, www) VALUES (?,?,?,?,?,?,?,?,?,?)"),
                {QStringLiteral("Pracownia Stolarska Dąb\nAnna Nowak"), QStringLiteral("PL"),
                 QStringLiteral("725-000-12-46"), QStringLiteral("123456785"),
                 QStringLiteral("ul. Piotrkowska 12"), QStringLiteral("90-001"),
                 QStringLiteral("Łódź"), QStringLiteral("42 630 11 22"),
                 QStringLiteral("biuro@stolarnia-dab.pl"), QStringLiteral("www.stolarnia-dab.pl")});
    // This is the only KonBan entry, which matters to the konto-bankowe shot: it picks its account
    // by type alone.
    db().insert(QStringLiteral("INSERT INTO slowniki (typ, nazwa, nrkonta, domyslny) "
                               "VALUES ('KonBan', ?, ?, -1)"),
                {kBank, kAccount});
    addClients();
    addGoods(QStringLiteral("Stół dębowy 160 × 90 cm"), 2450.00, QStringLiteral("31.01.12"));
    addGoods(QStringLiteral("Krzesło dębowe"), 480.00, QStringLiteral("31.01.11"));
    addGoods(QStringLiteral("Renowacja mebli (godzina)"), 95.00, QString());
    addGoods(QStringLiteral("Transport i montaż"), 150.00, QString());

    // The same name is used for the lines of two bills, so it must match the goods entry stored
    // above.
    const QString table = QStringLiteral("Stół dębowy 160 × 90 cm");
    SampleData sample;
    // Only this bill's id is kept; the other three documents just fill the lists and reports.
    sample.bill = addBill({QStringLiteral("RA"),
                           1,
                           QDate(2026, 5, 4),
                           0,
                           {{table, 2450.00}, {QStringLiteral("Transport i montaż"), 150.00}},
                           0});
    addBill({QStringLiteral("RA"),
             2,
             QDate(2026, 5, 8),
             1,
             {{QStringLiteral("Renowacja mebli (godzina)"), 95.00}},
             95.00});
    addBill({QStringLiteral("PAR"),
             1,
             QDate(2026, 5, 11),
             2,
             {{QStringLiteral("Krzesło dębowe"), 480.00}},
             480.00});
    addBill({QStringLiteral("RAPRO"), 1, QDate(2026, 5, 12), 2, {{table, 2450.00}}, 0});
    // Closed so the program's own start opens it again; main then waits for db().isOpen() to know
    // the start got that far.
    db().close();
    return sample;
}

// A new visible window that was not there before.
QWidget* newWindow(const QSet<QWidget*>& before) {
    // While a dialog runs exec(), it is the active modal widget and is taken first. Otherwise the
    // first visible top-level window not in `before` is taken, in whatever order Qt lists them.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && !before.contains(modal))
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !before.contains(window))
            return window;
    }
    return nullptr;
}

// A snapshot taken before a shot. shoot subtracts it afterwards to find and close whatever the
// shot left open.
QSet<QWidget*> visibleWindows() {
    QSet<QWidget*> shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            shown << window;
    }
    return shown;
}

// Several rounds, because handlers run in one round may post further events (layout, resizing,
// repaints) that must finish before a picture is grabbed.
void settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

class PictureMaker {
public:
    // The folder must already exist; main creates it.
    explicit PictureMaker(QString folder)
        : folder_(std::move(folder)) {}

    // Runs `open`, waits for the window it shows (modal or not), lets `prepare` put it in
    // the state the picture shows, saves the picture as <name>.png (nothing for an empty
    // name: a window that only leads to the one pictured) and closes the window.
    void shoot(const QString& name, const std::function<void()>& open,
               const std::function<void(QWidget*)>& prepare = {}) {
        // Taken before open(), so the window that open() shows counts as new.
        const QSet<QWidget*> before = visibleWindows();
        bool done = false;
        // A timer is used because open() may block in a modal dialog's exec(). The timeout then
        // fires inside that dialog's own event loop, takes the picture there and closes the
        // window, and only that lets open() return.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* window = newWindow(before);
            // done is set before anything that processes events, so the timer can never handle the
            // same window twice, even while prepare runs a nested shoot.
            if (!window || done)
                return;
            done = true;
            poll.stop();
            settle();
            if (prepare)
                prepare(window);
            settle();
            if (!name.isEmpty())
                save(window, name);
            // For a modal dialog this ends its exec(), so open() returns and the wait loop below
            // ends at once.
            window->close();
        });
        poll.start();
        open();
        QElapsedTimer waited;
        waited.start();
        // Needed for modeless windows: open() returns straight away, and the timer only fires
        // while events are processed here. The wait gives up after kWaitMs.
        while (!done && waited.elapsed() < kWaitMs)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        // With an empty name the message names nothing, but the failure still counts.
        if (!done) {
            std::fprintf(stderr, "no window for %s\n", qPrintable(name));
            ++failures_;
        }
        // A window that stays (modeless) is closed so the next one is the new one.
        for (QWidget* window : visibleWindows() - before)
            window->close();
        // Lets the closes take effect before the next shot takes its snapshot.
        settle();
    }

    // The main window as it is.
    void shootShown(QWidget* window, const QString& name) {
        // The window is neither opened nor closed here: the main window stays up as the parent of
        // every later shot.
        settle();
        save(window, name);
    }

    int failures() const { return failures_; }

private:
    // grab() paints the widget offscreen. Conversion to 8-bit indexed colour without dithering
    // keeps flat areas flat, where dithering would add noise.
    void save(QWidget* window, const QString& name) {
        // Screen pictures hold few colours: an indexed image keeps the file small.
        QImage picture = window->grab().toImage().convertToFormat(
            QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
        // What the picture shows, for the guide's test that it is remade with its window.
        const QString anchor = guide::WindowAnchorOfPicture(name + QStringLiteral(".png"));
        // Only pictures whose name leads to a guide section get the fingerprint; the others are
        // saved without it.
        if (!anchor.isEmpty())
            picture.setText(guide::kSourcesKey, guide::SourcesFingerprint(guide::WindowSources(
                                                    QStringLiteral(KW_PROGRAM_SOURCES), anchor)));
        // The name has no extension, so ".png" is added here as in the anchor lookup above.
        const QString path = folder_ + QLatin1Char('/') + name + QStringLiteral(".png");
        // For PNG, quality 0 asks for the strongest compression. A failed write counts as a
        // failure, and the path is not printed.
        if (!picture.save(path, "PNG", 0)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures_;
            return;
        }
        // One path per picture goes to standard output, and errors go to standard error.
        std::printf("%s\n", qPrintable(path));
    }

    QString folder_;
    int failures_ = 0;
};

// The data folder of the pictures: a fixed name, so that the pictures show the same folder
// at each run; emptied before and removed after.
class PictureDataDir {
public:
    // The folder is removed first, so nothing left from an earlier run shows up. KWITOLAN_DATA_DIR
    // must be set before app().initialise, which is meant to use it.
    PictureDataDir()
        : path_(QDir::tempPath() + QStringLiteral("/Kwitolan Biuro Plus/")) {
        QDir(path_).removeRecursively();
        QDir().mkpath(path_);
        qputenv("KWITOLAN_DATA_DIR", path_.toUtf8());
        app().initialise(QCoreApplication::applicationDirPath());
    }
    // Runs when main returns, after the database has been closed.
    ~PictureDataDir() { QDir(path_).removeRecursively(); }
    // path_ ends in a slash, so a name is simply appended.
    QString file(const QString& name) const { return path_ + name; }

private:
    QString path_;
};

// A semicolon-separated file: a header and three rows of six columns, the second row with no NIP.
// The path is returned even if the file could not be opened.
QString writeSampleImportFile(const PictureDataDir& data) {
    const QString path = data.file(QStringLiteral("klienci.csv"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("Nazwa;NIP;Ulica;Kod;Miasto;Telefon\n"
                   "Hurtownia Drewna Sosna;725-100-11-22;ul. Leśna 4;95-200;Pabianice;42 215 00 "
                   "11\n"
                   "Meble Kowalczyk;;ul. Ogrodowa 19;91-065;Łódź;601 200 300\n"
                   "Tartak „Jodła”;771-200-30-40;Wola Krzysztoporska 7;97-371;Wola "
                   "Krzysztoporska;44 616 20 20\n");
    return path;
}

// The order matters: the main window is taken first, while nothing else is open, and every later
// shot closes what it opened before the next one starts. The settings window is opened three times
// and shows tab 0, 1 and 2 in turn.
void shootAll(PictureMaker& maker, TFrachunek& main, const SampleData& sample,
              const PictureDataDir& data) {
    RegisterCommands& commands = main.commands();
    maker.shootShown(&main, QStringLiteral("okno-glowne"));
    maker.shoot(QStringLiteral("dane-firmy"), [&] { runCommand(commands.companyData); });
    maker.shoot(QStringLiteral("ustawienia"), [&] { runCommand(commands.settings); });
    maker.shoot(
        QStringLiteral("ustawienia-drukarki"), [&] { runCommand(commands.settings); },
        [](QWidget* window) {
            // findChild takes the first tab widget it finds; without one, the picture shows the
            // window as it opened.
            if (auto* pages = window->findChild<QTabWidget*>())
                pages->setCurrentIndex(1);
        });
    maker.shoot(
        QStringLiteral("ustawienia-e-mail"), [&] { runCommand(commands.settings); },
        [](QWidget* window) {
            if (auto* pages = window->findChild<QTabWidget*>())
                pages->setCurrentIndex(2);
        });
    maker.shoot(QStringLiteral("kartoteka-klientow"), [&] { runCommand(commands.clients); });
    maker.shoot(QStringLiteral("dane-klienta"), [&] {
        // Id 1 is the id addBill also gives the first sample client, since the clients were the
        // first records stored.
        TFklientDodaj editor(&main);
        editor.setClientId(1);
        editor.exec();
    });
    maker.shoot(QStringLiteral("kartoteka-towarow"), [&] { runCommand(commands.goods); });
    maker.shoot(QStringLiteral("dane-towaru"), [&] {
        TFtowarDodaj editor(&main);
        editor.setGoodsId(1);
        editor.exec();
    });
    // A temporary dialog whose exec() blocks until the timer closes it.
    maker.shoot(QStringLiteral("wybor-klienta"), [&] { TFklienciLista(&main).exec(); });
    maker.shoot(QStringLiteral("wybor-towaru"), [&] { TFtowary_Lista(&main).exec(); });
    maker.shoot(QStringLiteral("slowniki"), [&] { runCommand(commands.dictionaries); });
    maker.shoot(QStringLiteral("pozycja-slownika"), [&] {
        TFslownikAdd entry(&main);
        entry.setKind(QStringLiteral("SpoPla"));
        entry.exec();
    });
    maker.shoot(QStringLiteral("konto-bankowe"), [&] {
        TFKonBan_Add account(&main);
        // The scalar query works because fillSampleDatabase stores exactly one KonBan entry.
        account.setAccountId(
            db().scalar(QStringLiteral("SELECT ID FROM slowniki WHERE typ='KonBan'")).toLongLong());
        account.exec();
    });
    maker.shoot(QStringLiteral("rachunek"), [&] {
        runCommand(commands.billEditor, sample.bill, QStringLiteral("RA"), QString());
    });
    // 480.00 is the amount of the sample PAR document.
    maker.shoot(QStringLiteral("kasa"), [&] { AskTillCash(&main, 480.00); });
    maker.shoot(QStringLiteral("dowod-sprzedazy"),
                [&] { runCommand(commands.salesDocumentEditor, qint64(-1)); });
    maker.shoot(QStringLiteral("wplaty"), [&] { runCommand(commands.payment, sample.bill); });
    maker.shoot(QStringLiteral("korekta"), [&] {
        runCommand(commands.correctionEditor, sample.bill, qint64(-1), QStringLiteral("KOR"));
    });
    maker.shoot(QStringLiteral("pozycja-korekty"), [&] {
        TFTowarDodajDoKorekty line(&main);
        line.setLine(
            {QStringLiteral("Stół dębowy 160 × 90 cm"), 1, 2450.00, QStringLiteral("31.01.12")});
        line.exec();
    });
    maker.shoot(QStringLiteral("ewidencja-sprzedazy"),
                [&] { runCommand(commands.salesStatement); });
    maker.shoot(QStringLiteral("raport-ilosciowy"), [&] { runCommand(commands.goodsSalesReport); });
    const QString importFile = writeSampleImportFile(data);
    maker.shoot(
        QStringLiteral("import"),
        [&] {
            TFklienci_import window(&main);
            window.exec();
        },
        [&](QWidget* window) {
            // The new window is taken to be the import window, since it is the one open() just
            // showed. Its file is loaded only after it is shown, so the picture shows loaded data.
            auto* import = static_cast<ImportWindow*>(window);
            import->loadFile(importFile);
            // Name, NIP, address, postcode, city, telephone; REGON is not in the file.
            const int columnOfField[] = {1, 2, 0, 3, 4, 5, 6};
            // Each field's list is set to the index at the field's position. Indices 1 to 6 follow
            // the file's six columns in order, and the third field gets 0, the one for the REGON
            // the file lacks.
            for (int field = 0; field < int(std::size(columnOfField)); ++field)
                import->mappingList(field)->setCurrentIndex(columnOfField[field]);
        });
    maker.shoot(QStringLiteral("podglad-wydruku"),
                [&] { runCommand(commands.showPrint, DocumentLayout::Bill, sample.bill); });
    // The template editor opens from the preview, over the document shown there.
    maker.shoot(
        QString(), [&] { runCommand(commands.showPrint, DocumentLayout::Bill, sample.bill); },
        [&](QWidget* window) {
            // The outer shot has an empty name, so the preview itself is not saved; it only serves
            // as the parent and source of the printout for the inner shot.
            auto* preview = qobject_cast<TFPodglad*>(window);
            if (!preview)
                return;
            // A nested shoot: its snapshot already holds the preview, so the new window is the
            // editor. When it returns, the outer shot closes the preview.
            maker.shoot(QStringLiteral("edytor-szablonow"), [&] {
                TFSzablonEdytor editor(data.file(QStringLiteral("wydruki/rachunki/rachunek.kwr")),
                                       preview->printout(), preview);
                editor.exec();
            });
        });
    maker.shoot(QStringLiteral("wysylka-e-mail"),
                [&] { runCommand(commands.sendEmail, sample.bill); });
    maker.shoot(QStringLiteral("archiwum"), [&] { runCommand(commands.archive); });
    maker.shoot(QStringLiteral("kreator-polaczenia"),
                [&] { runCommand(commands.connectionWizard); });
    maker.shoot(QStringLiteral("aktualizacje"), [&] { runCommand(commands.update); });
    maker.shoot(QStringLiteral("komunikaty"), [&] {
        TFkomunikat dialog(&main);
        // A message dialog: the picture shows the notice asking for company data.
        dialog.showMessage(NoticeText(Notice::CompanyDataNeeded), kModeInfo, kMessageDialogSize);
    });
    // The guide at a chapter without pictures, so that it never shows its own picture.
    maker.shoot(QStringLiteral("podrecznik"),
                [&] { OpenUserGuide(&main, QStringLiteral("skroty-klawiszowe")); });
}

} // namespace

// The order matters: the offscreen screen is set before QApplication, the clock and data folder
// before the database, the settings before the start, and the prompter after it. A wrong argument
// count exits with 2, a failed start with 1.
int main(int argc, char* argv[]) {
    UseOffscreenScreen(kScreen);
    // Set only when empty, so the caller can point the guide at another folder.
    if (qEnvironmentVariableIsEmpty("KWITOLAN_GUIDE_DIR"))
        qputenv("KWITOLAN_GUIDE_DIR", KW_GUIDE_HTML_DIR);
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: guide_pictures <folder>\n");
        return 2;
    }
    // Made absolute so picture paths don't depend on the working directory of later code.
    const QString folder = QDir(arguments.at(1)).absolutePath();
    QDir().mkpath(folder);

    // A fixed clock, so every date derived from "now" looks the same at each run.
    const FixedClock clock(QDateTime(QDate(2026, 5, 15), QTime(10, 30)));
    setClock(&clock);
    PictureDataDir data;
    const SampleData sample = fillSampleDatabase(data.file(QStringLiteral("baza.sqlite")));
    // No update server: the check at start stays silent.
    app().settings().writeString(QStringLiteral("Faktualizuj"), QStringLiteral("Serwer"),
                                 QStringLiteral("http://127.0.0.1:9"));
    // Turns off the automatic update check.
    app().settings().writeString(QStringLiteral("Faktualizuj"),
                                 QStringLiteral("CBAuto_Aktualizacja"), QStringLiteral("0"));
    // Filled so the mail window shows a complete sender.
    MailSettings mail;
    mail.senderName = QStringLiteral("Pracownia Stolarska Dąb");
    mail.senderAddress = QStringLiteral("biuro@stolarnia-dab.pl");
    mail.host = QStringLiteral("smtp.stolarnia-dab.pl");
    mail.login = mail.senderAddress;
    StoreMailSettings(app().settings(), mail);

    Startup startup(QApplication::applicationDirPath());
    startup.run();
    PicturePrompter prompter; // after the start, which installs the program's own
    QElapsedTimer waited;
    waited.start();
    // Waits up to kWaitMs for both the database and the main window. After the loop, only the
    // database is checked.
    while (!(db().isOpen() && startup.mainWindow().isVisible()) && waited.elapsed() < kWaitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!db().isOpen()) {
        std::fprintf(stderr, "the program did not open its database\n");
        return 1;
    }
    PictureMaker maker(folder);
    shootAll(maker, startup.mainWindow(), sample, data);
    // The clock pointer is cleared before the local clock it points to is destroyed.
    startup.mainWindow().close();
    db().close();
    setClock(nullptr);
    // Any missing window or unwritten file makes the run exit with 1.
    return maker.failures() == 0 ? 0 : 1;
}
