#pragma once

#include "printing/report/page_layout.h"
#include "printing/report/report_output.h"

#include <QSaveFile>
#include <memory>
#include <vector>

namespace kw::report::detail {

// Where a picture item's image goes, in millimetres on the page (may overflow the
// item's box for PictureFit::None; the caller clips).
QRectF pictureTargetMm(const PageItem& item);

// The side of one module of a QR code item: the code and its quiet zone fill the
// shorter side of the item's box, from its top-left corner.
double qrModuleMm(const PageItem& item);

// The Polish message for a file that cannot be written.
QString cannotWriteMessage(const QString& path);

// Files written together: each goes to a temporary file first and all are renamed
// only when every one was written; otherwise none appears.
class FileSet {
public:
    // A new member; nullptr (and `error` set) when it cannot be opened.
    QSaveFile* open(const QString& path);
    bool commitAll();
    WriteResult result() const;
    void fail(const QString& path);
    // Stops the set: no file is written, and no error is reported.
    void stop();

private:
    std::vector<std::unique_ptr<QSaveFile>> files_;
    QStringList paths_;
    QString error_;
    bool stopped_ = false;
};

} // namespace kw::report::detail
