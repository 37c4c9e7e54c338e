/*
 * Builds the template and rows that the report tests print from, and a list of broken templates
 * made by editing that sample. sampleTemplate parses the XML of sampleTemplateXml and stops the
 * whole run if parsing fails, so every later test starts from a readable template. sampleRows
 * fills the template's data band. hostileTemplates derives each entry from the sample through
 * sampleWith, which also stops the run when the text to replace is not found. An edit of the
 * sample that removes a marker therefore fails loudly instead of quietly producing an unchanged
 * file.
 */
#pragma once

#include "printing/report/kwr_format.h"
#include "printing/report/report.h"

#include <QTest>

// A small bill-like template: a title, a page header with the page counter, one data
// row of 5 mm, a footer with the total, a summary and a page footer named "stopka".
inline QByteArray sampleTemplateXml() {
    // The data band's placeholders [nazwa] and [wartosc] match the keys that itemRow fills. The
    // hostile templates find their edits by exact substrings of this text, such as band openings,
    // the font element and "Pod klientem". Changing spacing or attribute order here makes
    // sampleWith stop the run.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<kwreport version="1" name="próba">
  <page width="210" height="297" left="10" top="10" right="10" bottom="10"/>
  <font family="DejaVu Sans" size="8"/>
  <band kind="title" height="20" grow="1">
    <text name="MRodzajDok" left="100" top="0" width="90" height="5" align="right" bold="1">[TYPDOK] nr: [rejestr]</text>
    <text name="klient" left="0" top="6" width="90" height="5" markup="1">Nabywca</text>
    <text name="pod" left="0" top="12" width="90" height="5">Pod klientem</text>
  </band>
  <band kind="pageheader" height="10">
    <text name="strona" left="130" top="0" width="60" height="5" align="right">Strona [Page#] z [TotalPages#]</text>
    <text left="0" top="5" width="90" height="5">Nazwa towaru</text>
  </band>
  <band kind="data" height="5" grow="1">
    <text left="0" top="0" width="6" height="5" align="right">[Line#]</text>
    <text name="nazwa" left="6" top="0" width="84" height="5" markup="1">[nazwa][PKWIU]</text>
    <text left="160" top="0" width="30" height="5" align="right">[wartosc]</text>
  </band>
  <band kind="footer" height="5">
    <text left="147" top="0" width="13" height="5" bold="1">RAZEM</text>
    <text left="160" top="0" width="30" height="5" align="right">[Suma]</text>
  </band>
  <band kind="summary" height="20" grow="1">
    <text name="Muwagi" left="0" top="0" width="190" height="5" markup="1">Uwagi</text>
    <text name="podpis" left="0" top="10" width="80" height="5">Pieczątka i podpis</text>
  </band>
  <band kind="pagefooter" name="stopka" height="10">
    <line left="0" top="0" width="190" height="0"/>
    <text name="txt0" left="0" top="1" width="190" height="5">[txt0]</text>
  </band>
</kwreport>
)";
}

inline kw::report::ReportTemplate sampleTemplate() {
    const auto loaded = kw::report::parseTemplate(sampleTemplateXml());
    // qFatal ends the process, so a broken sample stops the run instead of leaving later tests
    // with no template.
    if (!loaded.tmpl)
        qFatal("sample template: %s", qPrintable(loaded.error));
    return *loaded.tmpl;
}

inline kw::report::RowRecord itemRow(const QString& name, const QString& value) {
    // The two keys are the field names read by the data band's [nazwa] and [wartosc].
    return {{QStringLiteral("nazwa"), name}, {QStringLiteral("wartosc"), value}};
}

inline kw::report::RowRecords sampleRows(int count) {
    kw::report::RowRecords rows;
    // Numbering starts at 1: sampleRows(3) gives "Towar 1" with "1,00" up to "Towar 3" with
    // "3,00". A count of 0 or less gives no rows.
    for (int i = 1; i <= count; ++i)
        rows << itemRow(QStringLiteral("Towar %1").arg(i), QStringLiteral("%1,00").arg(i));
    return rows;
}

// A template no printout may crash on, with what the program says about it.
struct HostileTemplate {
    // Used as the row name of the data-driven test.
    const char* name;
    // The whole file content, written to disk unchanged before it is read.
    QByteArray bytes;
    // Refused: the file is not read at all; otherwise it is laid out with a problem.
    bool refused;
    QString message; // a part of the message
    int line;        // the line the message names; 0 for none
};

// The line (1-based) of the first `marker` in `bytes`.
inline int lineOf(const QByteArray& bytes, const QByteArray& marker) {
    // Counts the line breaks before the marker, so a marker on the first line gives 1.
    return int(bytes.left(bytes.indexOf(marker)).count('\n')) + 1;
}

// The sample template with the first `from` replaced by `to`.
inline QByteArray sampleWith(const QByteArray& from, const QByteArray& to) {
    QByteArray xml = sampleTemplateXml();
    if (!xml.contains(from))
        qFatal("sample template has no %s", from.constData());
    // Only the first occurrence is replaced, at the position indexOf found.
    return xml.replace(xml.indexOf(from), from.size(), to);
}

inline QList<HostileTemplate> hostileTemplates() {
    QList<HostileTemplate> list;
    // Adds a refused entry. An empty marker means the message names no line; otherwise the
    // expected line is where the marker first stands in the edited bytes.
    const auto refused = [&](const char* name, const QByteArray& bytes, const QString& message,
                             const QByteArray& marker) {
        list.append({name, bytes, true, message, marker.isEmpty() ? 0 : lineOf(bytes, marker)});
    };
    // Entries appended directly are not refused: they must load and report their message among the
    // layout's problems.
    list.append({"page header and footer taller than the page",
                 sampleWith("<band kind=\"pageheader\" height=\"10\"",
                            "<band kind=\"pageheader\" height=\"200\"")
                     .replace("<band kind=\"pagefooter\" name=\"stopka\" height=\"10\"",
                              "<band kind=\"pagefooter\" name=\"stopka\" height=\"150\""),
                 false, QStringLiteral("Szablon nie mieści się na stronie"), 0});
    // The replacement closes a new, empty 200 mm page header just before the sample's own header,
    // which is now also 200 mm tall.
    list.append({"two page headers taller than the page together",
                 sampleWith("<band kind=\"pageheader\" height=\"10\">",
                            "<band kind=\"pageheader\" height=\"200\"/>\n"
                            "  <band kind=\"pageheader\" height=\"200\">"),
                 false, QStringLiteral("Szablon nie mieści się na stronie"), 0});
    list.append(
        {"a band taller than the page",
         sampleWith("<band kind=\"data\" height=\"5\"", "<band kind=\"data\" height=\"400\""),
         false, QStringLiteral("pasmo \"data\""), 0});
    const QByteArray inf = sampleWith("left=\"6\" top=\"0\"", "left=\"inf\" top=\"0\"");
    refused("inf as a position", inf, QStringLiteral("left=\"inf\" jest poza zakresem"),
            "left=\"inf\"");
    const QByteArray nan = sampleWith("<font family=\"DejaVu Sans\" size=\"8\"/>",
                                      "<font family=\"DejaVu Sans\" size=\"nan\"/>");
    refused("nan as a font size", nan, QStringLiteral("size=\"nan\" jest poza zakresem"),
            "size=\"nan\"");
    const QByteArray huge = sampleWith("<band kind=\"summary\" height=\"20\"",
                                       "<band kind=\"summary\" height=\"1e308\"");
    refused("1e308 as a band height", huge, QStringLiteral("height=\"1e308\" jest poza zakresem"),
            "1e308");
    const QByteArray negativeInf = sampleWith("<page width=\"210\"", "<page width=\"-inf\"");
    refused("-inf as the page width", negativeInf,
            QStringLiteral("width=\"-inf\" jest poza zakresem"), "-inf");
    const QByteArray frame = sampleWith("<line left=\"0\" top=\"0\" width=\"190\" height=\"0\"/>",
                                        "<line left=\"0\" top=\"0\" width=\"190\" height=\"0\" "
                                        "thickness=\"1e30\"/>");
    refused("1e30 as a line's thickness", frame, QStringLiteral("thickness=\"1e30\""), "1e30");
    // The comment of kMaxTemplateBytes characters goes before the root element, after the XML
    // declaration. The file is then over the size limit while staying well-formed.
    QByteArray large = sampleTemplateXml();
    large.insert(large.indexOf("<kwreport"),
                 "<!-- " + QByteArray(kw::report::kMaxTemplateBytes, 'x') + " -->\n");
    refused("a file over 1 MB", large, QStringLiteral("za duży"), {});
    QByteArray many;
    // The loop runs kMaxTemplateObjects + 1 times, which is one object past the limit even without
    // the sample's own objects.
    for (int i = 0; i <= kw::report::kMaxTemplateObjects; ++i)
        many += "    <line left=\"0\" top=\"0\" width=\"1\" height=\"0\"/>\n";
    const QByteArray crowded = sampleWith("  <band kind=\"footer\" height=\"5\">\n",
                                          "  <band kind=\"footer\" height=\"5\">\n" + many);
    refused("more than 10 000 objects", crowded, QStringLiteral("więcej niż 10 000 obiektów"), {});
    // The object past the limit counts the sample's own objects above the footer too.
    const QByteArray above = crowded.left(crowded.indexOf("<band kind=\"footer\""));
    const int objectsAbove = int(above.count("<text") + above.count("<line"));
    // The inserted lines start on the line after the footer band's opening. The object past the
    // limit therefore stands at footer line + limit + 1 − objectsAbove. For a limit of 10 000 and
    // the sample's 8 texts above the footer, that is footer line + 9 993.
    list.last().line = lineOf(crowded, "<band kind=\"footer\"") + kw::report::kMaxTemplateObjects +
                       1 - objectsAbove;
    const QByteArray picture =
        sampleWith("<text name=\"pod\"",
                   "<picture name=\"Pobrazek\" left=\"0\" top=\"0\" width=\"9\" "
                   "height=\"9\">bmllIG1hIG9icmF6a2E=</picture>\n    <text name=\"pod\"");
    // Only the picture's name and its line are checked, not what its content holds.
    refused("a picture that is not there", picture, QStringLiteral("obrazka \"Pobrazek\""),
            "<picture name=\"Pobrazek\"");
    // The test expects the two bytes replacing the end of the word to be refused as not UTF-8. The
    // expected line is the one holding the edited text.
    const QByteArray notUtf8 = sampleWith("Pod klientem", "Pod klient\xea\x6d");
    refused("not UTF-8", notUtf8, QStringLiteral("nie jest zapisany w kodowaniu UTF-8"),
            "Pod klient");
    const QByteArray unknownEncoding =
        sampleWith("encoding=\"UTF-8\"", "encoding=\"x-kodowanie-nieznane\"");
    refused("an unknown encoding", unknownEncoding, QStringLiteral("nieznane kodowanie"),
            "encoding=");
    return list;
}
