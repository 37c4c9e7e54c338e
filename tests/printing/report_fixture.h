#pragma once

#include "printing/report/kwr_format.h"
#include "printing/report/report.h"

#include <QTest>

// A small bill-like template: a title, a page header with the page counter, one data
// row of 5 mm, a footer with the total, a summary and a page footer named "stopka".
inline QByteArray sampleTemplateXml() {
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
    if (!loaded.tmpl)
        qFatal("sample template: %s", qPrintable(loaded.error));
    return *loaded.tmpl;
}

inline kw::report::RowRecord itemRow(const QString& name, const QString& value) {
    return {{QStringLiteral("nazwa"), name}, {QStringLiteral("wartosc"), value}};
}

inline kw::report::RowRecords sampleRows(int count) {
    kw::report::RowRecords rows;
    for (int i = 1; i <= count; ++i)
        rows << itemRow(QStringLiteral("Towar %1").arg(i), QStringLiteral("%1,00").arg(i));
    return rows;
}
