#include "fiscal/fiscal_link.h"

#include "core/app_context.h"

namespace kw {

struct FiscalLink::Private {};

FiscalLink::FiscalLink()
    : d_(std::make_unique<Private>()) {}
FiscalLink::~FiscalLink() = default;

FiscalLink& FiscalLink::instance() {
    static FiscalLink link;
    return link;
}

bool FiscalLink::open(const QString&, const QString&) {
    return false;
}
void FiscalLink::close() {
    status_ = PrinterStatus();
}
void FiscalLink::send(const QByteArray&) {}
bool FiscalLink::isPortOpen() const {
    return false;
}
void FiscalLink::handleOneReply() {}

bool OpenFiscalLink(const QString& port, const QString& model) {
    return fiscalLink().open(port, model);
}
void CloseFiscalLink() {
    fiscalLink().close();
}
void SendFrame(const QByteArray& frame) {
    fiscalLink().send(frame);
}

void ReloadFiscalLink() {
    CloseFiscalLink();
    fiscalSettings() = ReadFiscalSettings(app().settings());
    if (fiscalSettings().enabled)
        OpenFiscalLink(fiscalSettings().port, fiscalSettings().model);
}

} // namespace kw
