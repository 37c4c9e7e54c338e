#pragma once

#include "printing/report/page_layout.h"
#include "printing/report/report_template.h"
#include "printing/report/row_record.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

// A report: a template, its named text variables and its row records.
//
//   Report r(template);
//   r.setVariable("rejestr", "R/5/2012");        // [rejestr], [REJESTR] ...
//   r.setRows({RowRecord{{"nazwa", "Śruba"}, {"ilosc", "2"}}, ...});
//   r.setObjectVisible("Mrabat", false);          // a missing object is skipped
//   LaidOutReport pages = r.layout();             // then a painter or an exporter
//
// Text objects resolve [name] against the variables first, then against the tags of
// the fields of the current row record, case-insensitively; an unknown name gives
// empty text.
// [Line#] is the row's number, [Page#] and [TotalPages#] the page's number and count.
namespace kw::report {

namespace detail {
class LayoutEngine;
}

class Report {
public:
    Report() = default;
    explicit Report(ReportTemplate tmpl);

    const ReportTemplate& reportTemplate() const { return tmpl_; }

    // ---- variables (names case-insensitive) ----
    void setVariable(const QString& name, const QString& value);
    QString variable(const QString& name) const;
    bool hasVariable(const QString& name) const;
    void clearVariables();

    // ---- row records: the master data band runs once per record, in order ----
    void setRows(RowRecords records);
    void addRow(RowRecord record);
    const RowRecords& rows() const { return rows_; }

    // ---- named objects and bands (names case-insensitive) ----
    // Each returns false and changes nothing when the template has no such name.
    bool hasObject(const QString& name) const;
    // Replaces the object's text by `text`, printed as written: brackets are not
    // evaluated and "<" is no markup, even in a markup object; "\r" or "\n" break lines.
    bool setObjectText(const QString& name, const QString& text);
    // Replaces the object's source text: markup and [expressions] as in the template.
    bool setObjectSource(const QString& name, const QString& source);
    bool setObjectVisible(const QString& name, bool visible);   // objects and bands
    bool setObjectHeight(const QString& name, double heightMm); // objects and bands
    bool setObjectFontColor(const QString& name, const QColor& color);
    bool setObjectPicture(const QString& name, const QImage& picture);

    LaidOutReport layout() const;

private:
    friend class LayoutRun;
    ReportTemplate tmpl_;
    QHash<QString, QString> variables_; // keys case-folded
    RowRecords rows_;
};

// A layout done a few rows at a time, so that the first pages can be shown (and the
// work shown or stopped) while the rest is still being laid out.
//
//   LayoutRun run(std::move(report));
//   while (!run.step(500)) { show run.pages() up to run.completePages(), run.progress() }
//
// Until the run is finished [TotalPages#] reads "…".
class LayoutRun {
public:
    explicit LayoutRun(Report report);
    ~LayoutRun();
    LayoutRun(const LayoutRun&) = delete;
    LayoutRun& operator=(const LayoutRun&) = delete;

    // Lays out up to `rows` more row records (at least one); true when finished.
    bool step(int rows);

    // Rows read while the report is laid out: appended after the others; while more
    // are coming the run does not finish (the footer waits for the last row).
    void appendRows(const RowRecords& rows);
    void setMoreRowsComing(bool more);
    // A variable known only once every row is read (a total).
    void setVariable(const QString& name, const QString& value);
    const RowRecords& rows() const;
    int rowsDone() const;
    // Keeps complete pages packed, so that a report of thousands of pages stays small.
    void setPackPages(bool pack);

    bool finished() const;
    double progress() const; // 0 to 1, by row records
    // Pages already complete: all of them once finished, else all but the last.
    int completePages() const;
    const LaidOutReport& pages() const;
    // The pages; the run is used up.
    LaidOutReport take();

private:
    std::unique_ptr<Report> report_;
    std::unique_ptr<detail::LayoutEngine> engine_;
};

} // namespace kw::report
