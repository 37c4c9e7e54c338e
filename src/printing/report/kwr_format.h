#pragma once

#include "printing/report/report_template.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The .kwr template file: UTF-8 XML, documented in docs/report-templates.md.
namespace kw::report {

struct TemplateLoadResult {
    // Empty when the file could not be read at all (missing, not XML, not a
    // template); `error` then says why in Polish and the caller falls back.
    std::optional<ReportTemplate> tmpl;
    QString error;
    // What was skipped in a template that was read: unknown elements and values,
    // damaged parts. The rest renders.
    QStringList warnings;
};

TemplateLoadResult parseTemplate(const QByteArray& xml);
TemplateLoadResult readTemplateFile(const QString& path);

QByteArray writeTemplate(const ReportTemplate& tmpl);
// Writes through a temporary file; false with a Polish `error` when it cannot.
bool saveTemplateFile(const ReportTemplate& tmpl, const QString& path, QString* error);

} // namespace kw::report
