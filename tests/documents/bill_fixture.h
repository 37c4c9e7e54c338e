/*
 * Sets up what the bill editor's tests rely on: EditorTestEnvironment owns a LocalTestDatabase,
 * sets prices to 0,01 and installs a FixedClock. StoredBill and StoredLine describe rows that
 * addStoredBill writes straight into rachunki and rachunki_pozycje, with unit and payment ids
 * found through dictionaryId. addGoods and addClient insert single goods and client rows.
 * storedProForma and storedReceipt return preset bills. Every helper writes through the global
 * db().
 */
#pragma once

#include "core/clock.h"
#include "core/values.h"
#include "db/database.h"
#include "support/local_test_database.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// Stored documents, clients and goods for the bill editor's tests.
namespace kw::test {

// The fixed day that the environment's clock reports and that tests compare new documents' dates
// against.
inline const QDate kToday(2024, 5, 20);

// What an editor test starts from: prices to 0,01, a fresh local database and the clock
// at 9:00 of kToday, all undone when it goes.
class EditorTestEnvironment {
public:
    // 9 * 3600 seconds after the start of kToday gives 9:00 that day. The clock is registered with
    // setClock only after clock_ has been built.
    EditorTestEnvironment()
        : clock_(kToday.startOfDay().addSecs(9 * 3600)) {
        SetPricePrecision(QStringLiteral("0,01"));
        setClock(&clock_);
    }
    // The destructor body runs before the members are destroyed, so the global clock is cleared
    // while clock_ still exists.
    ~EditorTestEnvironment() { setClock(nullptr); }
    // Copying is deleted because the global clock points at this object's clock_, and a copy's
    // destructor would clear it.
    EditorTestEnvironment(const EditorTestEnvironment&) = delete;
    EditorTestEnvironment& operator=(const EditorTestEnvironment&) = delete;

    QString file(const QString& name) const { return data_.file(name); }

private:
    // Declared before clock_, so it is built first and destroyed last.
    LocalTestDatabase data_;
    FixedClock clock_;
};

// One row for rachunki_pozycje. Brace initialisers fill name, quantity, price, basePrice, discount
// in that order, as storedProForma does.
struct StoredLine {
    QString name;
    double quantity = 1;
    double price = 0;
    double basePrice = 0;
    double discount = 0;
    QString unit = QStringLiteral("szt");
};

// Defaults give an RA bill number 1 with 7 days and clientId -1. The buyer text holds quotes, a
// semicolon, a percent sign and tag-like markup.
struct StoredBill {
    QString kind = QStringLiteral("RA");
    QString reg = QStringLiteral("RA");
    int nr = 1;
    QDate issued = QDate(2024, 3, 1);
    int days = 7;
    double paid = 0;
    qint64 clientId = -1;
    QString buyer = QStringLiteral("Kowalski \"Sklep\"; 100% <b>Łódź</b>");
    QString paymentMethod = QStringLiteral("przelew 7 dni");
    QVector<StoredLine> lines;
};

// Reads the slowniki row whose typ and nazwa match, and returns its ID as a 64-bit integer.
inline qint64 dictionaryId(const QString& kind, const QString& name) {
    return db()
        .scalar(QStringLiteral("SELECT ID FROM slowniki WHERE typ=? AND nazwa=?"), {kind, name})
        .toLongLong();
}

// Writes the header, then each line pointing at the header's new id, and returns that id. Rok and
// mc come from the issue date formatted "yyyy" and "MM", for example "2024" and "03". The sale
// date equals the issue date and the payment date is the issue date plus days. Dates go through
// the connection's dialect instead of being bound as QDate.
inline qint64 addStoredBill(const StoredBill& bill) {
    Database& base = db();
    const auto date = [&](const QDate& d) { return base.dialect().dateValue(d); };
    const qint64 id = base.insert(
        QStringLiteral(
            "INSERT INTO rachunki (TypDok, Rej, Nr, Rok, mc, Rej_uklad, ID_klienta, klient_nazwa, "
            "klient_adres, klient_kod, klient_miasto, data_wystawienia, data_sprzedazy, "
            "data_platnosci, ID_SpoPla, SpoPla_nazwa, dni, wplacono, uwagi, notatka, "
            "nr_zamowienia) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?)"),
        {bill.kind,
         bill.reg,
         bill.nr,
         bill.issued.toString(QStringLiteral("yyyy")),
         bill.issued.toString(QStringLiteral("MM")),
         QStringLiteral("[rej]/[nr]/[rok]"),
         bill.clientId,
         bill.buyer,
         QStringLiteral("ul. Długa 1"),
         QStringLiteral("90-001"),
         QStringLiteral("Łódź"),
         date(bill.issued),
         date(bill.issued),
         date(bill.issued.addDays(bill.days)),
         dictionaryId(QStringLiteral("SpoPla"), bill.paymentMethod),
         bill.paymentMethod,
         bill.days,
         bill.paid,
         QStringLiteral("uwagi 'x'"),
         QStringLiteral("notatka"),
         QStringLiteral("ZAM/1")});
    // Each line is inserted on its own with id_towaru -1, and its ID_JedMia is looked up from the
    // unit name.
    for (const StoredLine& line : bill.lines)
        base.insert(QStringLiteral("INSERT INTO rachunki_pozycje (ID_rachunki, nazwa, ilosc, cena, "
                                   "cena_przedrabatem, rabat, JedMia_nazwa, ID_JedMia, id_towaru) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {id, line.name, line.quantity, line.price, line.basePrice, line.discount,
                     line.unit, dictionaryId(QStringLiteral("JedMia"), line.unit), -1});
    return id;
}

// Inserts one goods row with fixed nrKat and PKWiU values and returns the new id. The unit
// defaults to "szt".
inline qint64 addGoods(const QString& name, double price,
                       const QString& unit = QStringLiteral("szt")) {
    return db().insert(QStringLiteral("INSERT INTO towary (nazwa, cena, ID_JedMia, nrKat, PKWiU) "
                                      "VALUES (?, ?, ?, ?, ?)"),
                       {name, price, dictionaryId(QStringLiteral("JedMia"), unit),
                        QStringLiteral("K-1"), QStringLiteral("11.22")});
}

// Inserts one client with a fixed address, postcode and nip, and returns the new id.
inline qint64 addClient(const QString& name, const QString& city = QStringLiteral("Kraków")) {
    return db().insert(
        QStringLiteral(
            "INSERT INTO klienci (nazwa, adres, kod, miasto, nip) VALUES (?, ?, ?, ?, ?)"),
        {name, QStringLiteral("Rynek 1"), QStringLiteral("30-001"), city,
         QStringLiteral("5260250274")});
}

// A pro-forma PRO/4/2024 with two lines, one of them discounted.
inline StoredBill storedProForma() {
    // The second line shows the discount: base 10 less 10% gives price 9.
    StoredBill bill;
    bill.kind = QStringLiteral("RAPRO");
    bill.reg = QStringLiteral("PRO");
    bill.nr = 4;
    bill.lines = {{QStringLiteral("Usługa \"A\"; 50%"), 2, 10, 10, 0},
                  {QStringLiteral("Towar <i>B</i>"), 1.5, 9, 10, 10}};
    return bill;
}

// A receipt PAR/2/2024 paid in cash with one line.
inline StoredBill storedReceipt() {
    // With days set to 0 the payment date equals the issue date. The single line is 3 at 5.
    StoredBill bill;
    bill.kind = QStringLiteral("PAR");
    bill.reg = QStringLiteral("PAR");
    bill.nr = 2;
    bill.days = 0;
    bill.paymentMethod = QStringLiteral("gotówka");
    bill.lines = {{QStringLiteral("Kawa"), 3, 5, 5, 0}};
    return bill;
}

} // namespace kw::test
