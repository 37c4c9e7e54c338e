/*
 * Searches a template's bands for an object or band by name, case-insensitively, and converts
 * alignments and band kinds to and from the words used in templates. One table serves both
 * directions of the band kind conversion.
 */
#include "printing/report/report_template.h"

#include <array>
#include <utility>

namespace kw::report {

namespace {

// An empty name never matches, so unnamed objects and bands cannot be found with an empty query.
bool sameName(const QString& a, const QString& b) {
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

constexpr std::array<std::pair<BandKind, const char*>, 6> kBandKindNames{{
    {BandKind::ReportTitle, "title"},
    {BandKind::PageHeader, "pageheader"},
    {BandKind::MasterData, "data"},
    {BandKind::Footer, "footer"},
    {BandKind::Summary, "summary"},
    {BandKind::PageFooter, "pagefooter"},
}};

} // namespace

// Reuses the const search. The const_cast is sound because this overload is called on a non-const
// template.
ReportObject* ReportTemplate::findObject(const QString& wanted) {
    return const_cast<ReportObject*>(std::as_const(*this).findObject(wanted));
}

// With duplicate names, the first match in band order and then object order wins.
const ReportObject* ReportTemplate::findObject(const QString& wanted) const {
    for (const Band& band : bands)
        for (const ReportObject& object : band.objects)
            if (sameName(object.name, wanted))
                return &object;
    return nullptr;
}

Band* ReportTemplate::findBand(const QString& wanted) {
    return const_cast<Band*>(std::as_const(*this).findBand(wanted));
}

const Band* ReportTemplate::findBand(const QString& wanted) const {
    for (const Band& band : bands)
        if (sameName(band.name, wanted))
            return &band;
    return nullptr;
}

QString alignName(HAlign align) {
    switch (align) {
    case HAlign::Right:
        return QStringLiteral("right");
    case HAlign::Center:
        return QStringLiteral("center");
    case HAlign::Left:
        break;
    }
    return QStringLiteral("left");
}

// Returns an empty string for a kind missing from the table.
QString bandKindName(BandKind kind) {
    for (const auto& [k, name] : kBandKindNames)
        if (k == kind)
            return QString::fromLatin1(name);
    return {};
}

// `kind` is written only on a match; on false it is left as it was.
bool bandKindFromName(const QString& name, BandKind* kind) {
    for (const auto& [k, text] : kBandKindNames) {
        if (name.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            *kind = k;
            return true;
        }
    }
    return false;
}

} // namespace kw::report
