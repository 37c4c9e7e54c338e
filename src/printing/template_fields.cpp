/*
 * Holds the fixed list of names a bill template may use, each tagged with a kind and a
 * description, and turns that list into a Markdown page. TemplateFieldsMarkdown writes one section
 * per kind in a fixed order: a heading from heading(), then a table row for every field of that
 * kind, in list order. BillTemplateFields builds the list once, on its first call, and returns a
 * reference to that same vector every time. A name may appear under two kinds (txt0 to txt4 are
 * both variables and objects), and it then gets a row in each table.
 */
#include "printing/template_fields.h"

namespace kw {

namespace {

using K = TemplateFieldKind;

// Returns the Markdown opening of one kind's section: a level-two heading, a one-paragraph
// explanation and a closing newline. The caller puts a blank line between this and the table
// header.
QString heading(TemplateFieldKind kind) {
    switch (kind) {
    case K::Variable:
        return QStringLiteral("## Variables\n\nWritten `[name]` anywhere in a text object.\n");
    case K::RowElement:
        return QStringLiteral("## Row elements\n\nWritten `[name]` in the `data` band, which "
                              "prints once per item line of the document.\n");
    case K::Counter:
        return QStringLiteral("## Counters\n\nComputed by the report engine.\n");
    case K::Object:
        return QStringLiteral(
            "## Objects the program sets\n\nGive an object (or a band) one of these `name`s "
            "and the program sets it as described; a template without it prints all the "
            "same. Texts the program puts into an object print exactly as given.\n");
    }
    // Reached only for a value outside the four enumerators, for example one cast from an int.
    // That section then has no heading, only the table.
    return {};
}

} // namespace

// A function-local static, initialised once on the first call; C++ makes that initialisation
// thread-safe. Entries are grouped by kind, but TemplateFieldsMarkdown filters by kind, so within
// a kind the order here is the order of that kind's table rows.
const QVector<TemplateField>& BillTemplateFields() {
    // Each description goes unchanged into one Markdown table cell. A '|' or a line break in it
    // would split or end the row.
    static const QVector<TemplateField> fields = {
        {K::Variable, QStringLiteral("TYPDOK"),
         QStringLiteral("the document's title: \"Rachunek\", \"Rachunek PRO-forma\", "
                        "\"Paragon\" or \"Dowód sprzedaży\"")},
        {K::Variable, QStringLiteral("rejestr"),
         QStringLiteral("the document number, e.g. \"118/RA/2026\"")},
        {K::Variable, QStringLiteral("rodzaj"),
         QStringLiteral("\"Oryginał\", \"Kopia\" or \"Duplikat wystawiony dnia: dd.mm.rrrr\", "
                        "as chosen in the preview or printed")},
        {K::Variable, QStringLiteral("miejsceWystawienia"),
         QStringLiteral("the place of issue (the seller's town when none is set)")},
        {K::Variable, QStringLiteral("data_wystawienia"),
         QStringLiteral("the issue date, dd.mm.rrrr")},
        {K::Variable, QStringLiteral("data_sprzedazy"),
         QStringLiteral("the sale date, dd.mm.rrrr")},
        {K::Variable, QStringLiteral("data_zaplaty"),
         QStringLiteral("the payment due date, dd.mm.rrrr")},
        {K::Variable, QStringLiteral("nrZam"), QStringLiteral("the buyer's order number")},
        {K::Variable, QStringLiteral("SpoZap"), QStringLiteral("the payment method")},
        {K::Variable, QStringLiteral("suma"),
         QStringLiteral("the document's total, e.g. \"1 234,50\"")},
        {K::Variable, QStringLiteral("slownie"),
         QStringLiteral("the total in Polish words with the currency")},
        {K::Variable, QStringLiteral("zaplacono"), QStringLiteral("the amount paid so far")},
        {K::Variable, QStringLiteral("dozaplaty"),
         QStringLiteral("the amount still to pay (total less paid)")},
        {K::Variable, QStringLiteral("wal"),
         QStringLiteral("the currency of the print settings, e.g. \"zł\"")},
        {K::Variable, QStringLiteral("KonBan_nazwa"),
         QStringLiteral("the name of the bank of the document's account")},
        {K::Variable, QStringLiteral("KonBan_nr"), QStringLiteral("the bank account number")},
        {K::Variable, QStringLiteral("kodQR"),
         QStringLiteral("the text of the transfer QR code, for a `<qrcode>` object: empty "
                        "(no code) unless the bill is paid by transfer into a 26-digit account, "
                        "in PLN, with 0,01 to 9 999,99 zł to pay, and the print settings "
                        "print the code")},
        {K::Variable, QStringLiteral("txt0"),
         QStringLiteral("footer line 1 of the print settings (empty when the footer is off)")},
        {K::Variable, QStringLiteral("txt1"), QStringLiteral("footer line 2")},
        {K::Variable, QStringLiteral("txt2"), QStringLiteral("footer line 3")},
        {K::Variable, QStringLiteral("txt3"), QStringLiteral("footer line 4")},
        {K::Variable, QStringLiteral("txt4"), QStringLiteral("footer line 5")},

        {K::RowElement, QStringLiteral("nazwa"),
         QStringLiteral("the name of the goods or service")},
        {K::RowElement, QStringLiteral("pkwiu"),
         QStringLiteral(
             "a new line and \"(PKWiU: …)\" when the line has a PKWiU code, else empty")},
        {K::RowElement, QStringLiteral("nrKat"),
         QStringLiteral("a new line and \"(nr katalogowy: …)\" when catalogue numbers are "
                        "printed and the line has one, else empty")},
        {K::RowElement, QStringLiteral("JedMia"), QStringLiteral("the unit, e.g. \"szt.\"")},
        {K::RowElement, QStringLiteral("ilosc"), QStringLiteral("the quantity")},
        {K::RowElement, QStringLiteral("cena"),
         QStringLiteral("the unit price after the discount")},
        {K::RowElement, QStringLiteral("cena_przedrabatem"),
         QStringLiteral("the unit price before the discount")},
        {K::RowElement, QStringLiteral("rabat"), QStringLiteral("the discount")},
        {K::RowElement, QStringLiteral("wartosc"),
         QStringLiteral("the line's value: quantity × price")},

        {K::Counter, QStringLiteral("Line#"),
         QStringLiteral("the number of the current row (1, 2, 3 …), in the data band")},
        {K::Counter, QStringLiteral("Page#"), QStringLiteral("the number of the page")},
        {K::Counter, QStringLiteral("TotalPages#"), QStringLiteral("the number of pages")},

        {K::Object, QStringLiteral("sprzedawca"),
         QStringLiteral("text: the seller's name, address, postcode and town, NIP and REGON")},
        {K::Object, QStringLiteral("klient"),
         QStringLiteral("text: the buyer's name, address, postcode and town, NIP and REGON")},
        {K::Object, QStringLiteral("kontakt"),
         QStringLiteral("text: \"Tel: \" and the seller's telephone, empty without one")},
        {K::Object, QStringLiteral("Muwagi"),
         QStringLiteral("text: the document's remarks; hidden when there are none")},
        {K::Object, QStringLiteral("wydruk_zwolniony"),
         QStringLiteral("text: the VAT exemption note of the print settings; hidden without one")},
        {K::Object, QStringLiteral("wydruk_NrZam"),
         QStringLiteral("shown only when the document has an order number")},
        {K::Object, QStringLiteral("wydruk_dataSprzedazy"),
         QStringLiteral("shown only when the print settings print the sale date")},
        {K::Object, QStringLiteral("wydruk_terminPlatnosci1"),
         QStringLiteral("shown only when the print settings print the due date")},
        {K::Object, QStringLiteral("wydruk_terminPlatnosci2"),
         QStringLiteral("as wydruk_terminPlatnosci1")},
        {K::Object, QStringLiteral("wydruk_MPodOdb"),
         QStringLiteral("shown only when the print settings print the buyer's signature place")},
        {K::Object, QStringLiteral("Mrabat"),
         QStringLiteral("shown only when a line of the document has a discount")},
        {K::Object, QStringLiteral("MDrabat"), QStringLiteral("as Mrabat")},
        {K::Object, QStringLiteral("Mdozaplaty"),
         QStringLiteral("shown only when the print settings print the amount to pay")},
        {K::Object, QStringLiteral("lbank"),
         QStringLiteral("shown only when the document names a bank or an account")},
        {K::Object, QStringLiteral("MRodzajDok"),
         QStringLiteral("its font is red in colour printing and black otherwise, on bills")},
        {K::Object, QStringLiteral("Plogo"),
         QStringLiteral("picture: logo.jpg of the data folder; empty without that file")},
        {K::Object, QStringLiteral("stopka"),
         QStringLiteral("band: shown only when the print settings print the footer")},
        {K::Object, QStringLiteral("txt0"), QStringLiteral("text: footer line 1")},
        {K::Object, QStringLiteral("txt1"), QStringLiteral("text: footer line 2")},
        {K::Object, QStringLiteral("txt2"), QStringLiteral("text: footer line 3")},
        {K::Object, QStringLiteral("txt3"), QStringLiteral("text: footer line 4")},
        {K::Object, QStringLiteral("txt4"), QStringLiteral("text: footer line 5")},
    };
    return fields;
}

QString TemplateFieldsMarkdown() {
    // The whole generated file starts here: its title, a note hidden in an HTML comment, and the
    // introduction. Every later section begins with '\n', so a blank line separates each section
    // from the previous one.
    QString text = QStringLiteral(
        "# What a bill template can use\n\n"
        "<!-- Generated from the program's list of template fields "
        "(src/printing/template_fields.cpp); tst_template_fields fails when this file "
        "differs. To regenerate: KW_WRITE_DOCS=1 build/tests/printing/tst_template_fields -->\n\n"
        "A bill template (a `.kwr` file of the templates folder, see "
        "[report-templates.md](report-templates.md)) prints bills, pro-forma bills and "
        "receipts. These are all the names it can use; letter case does not matter "
        "(`[Suma]` and `[suma]` are the same). Any other name prints nothing.\n");
    // The kinds are listed here rather than taken from the enum, so this list sets the order of
    // the sections. A new enumerator gets no section until it is added here.
    for (TemplateFieldKind kind : {K::Variable, K::RowElement, K::Counter, K::Object}) {
        // For K::Counter this appends "\n## Counters\n\nComputed by the report engine.\n" and then
        // "\n| Name | Value |\n|---|---|\n". Markdown needs that blank line before the table.
        text +=
            QLatin1Char('\n') + heading(kind) + QStringLiteral("\n| Name | Value |\n|---|---|\n");
        // The whole list is scanned once per kind. The two-argument arg() fills %1 and %2 in a
        // single pass, so a "%2" inside a name is not replaced again. Example: ("suma", "the
        // document's total, e.g. \"1 234,50\"") becomes "| `suma` | the document's total, e.g. "1
        // 234,50" |".
        for (const TemplateField& field : BillTemplateFields())
            if (field.kind == kind)
                text += QStringLiteral("| `%1` | %2 |\n").arg(field.name, field.description);
    }
    // The closing section comes after all four tables.
    return text +
           QStringLiteral("\n## A complete example\n\n"
                          "The built-in bill layout, [data/templates/rachunek.kwr]"
                          "(../data/templates/rachunek.kwr), uses every name above. The program "
                          "installs a copy of it as `rachunek.kwr` in the templates folder at its "
                          "first start, and the template editor's \"Nowy szablon\" starts from the "
                          "same copy: change it as you like.\n");
}

} // namespace kw
