// Reads arbitrary bytes as a .kwr template, lays the result out on pages with a few
// rows and variables, and paints every page onto a device that draws nothing: no
// template may crash, hang or run out of memory there. A refused template must say why.

#include "printing/report/kwr_format.h"
#include "printing/report/report.h"
#include "printing/report/report_output.h"

#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace kw::report;

namespace {
void check(bool condition) {
    if (!condition)
        std::abort();
}

// A paint engine that accepts every drawing and keeps none of it.
class NullPaintEngine : public QPaintEngine {
public:
    NullPaintEngine()
        : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return QPaintEngine::User; }
};

// An A4 page at 96 dots per inch that draws nothing.
class NullPaintDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return 794;
        case PdmHeight:
            return 1123;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    mutable NullPaintEngine engine_;
};

// Pages beyond this are not painted: laying them out is what is being tried.
constexpr int kPaintedPages = 3;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TemplateLoadResult loaded = parseTemplate(bytes);
    if (!loaded.tmpl) {
        check(!loaded.error.isEmpty());
        return 0;
    }
    Report report(*loaded.tmpl);
    report.setVariable(QStringLiteral("rejestr"), QStringLiteral("1/RA/2026"));
    report.setVariable(QStringLiteral("suma"), QStringLiteral("1 234,50"));
    report.setRows({RowRecord{{QStringLiteral("nazwa"), QStringLiteral("Usługa serwisowa")},
                              {QStringLiteral("ilosc"), QStringLiteral("1")}},
                    RowRecord{{QStringLiteral("nazwa"), QStringLiteral("Śruba <b>[x]</b>")},
                              {QStringLiteral("wartosc"), QStringLiteral("2,00")}},
                    RowRecord{{QStringLiteral("nazwa"),
                               QStringLiteral("Towar z bardzo długą nazwą, która nie mieści się w "
                                              "jednym wierszu tabeli")}}});
    const LaidOutReport pages = report.layout();
    NullPaintDevice device;
    QPainter painter(&device);
    for (int page = 0; page < std::min(pages.pageCount(), kPaintedPages); ++page)
        paintPage(painter, pages, page, 96 / 25.4);
    return 0;
}
