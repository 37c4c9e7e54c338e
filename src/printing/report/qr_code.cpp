/*
 * Turns bytes into a matrix of QR modules with libqrencode, and draws such a matrix as a one-bit
 * image with its quiet zone around it.
 */
#include "printing/report/qr_code.h"

#include <qrencode.h>

#include <memory>

namespace kw::report {

std::optional<QrMatrix> encodeQr(const QByteArray& data) {
    if (data.isEmpty())
        return std::nullopt;
    // Version 0 lets the library pick the smallest version that holds the data. The deleter frees
    // the code on every return.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(data.size()),
                          reinterpret_cast<const unsigned char*>(data.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    QrMatrix qr;
    qr.size = code->width;
    qr.modules.resize(static_cast<size_t>(qr.size) * qr.size);
    for (size_t i = 0; i < qr.modules.size(); ++i)
        qr.modules[i] = (code->data[i] & 1) != 0; // bit 0: dark module
    return qr;
}

QImage qrImage(const QrMatrix& qr) {
    // Each module is one pixel; for example, a 21-module code gives 21 + 2·4 = 29 pixels per side.
    const int side = qr.size + 2 * kQrQuietZone;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    // Index 0 is white, so the quiet zone and light modules stay light. Dark modules are set at an
    // offset of the quiet zone.
    image.fill(0);
    for (int row = 0; row < qr.size; ++row)
        for (int column = 0; column < qr.size; ++column)
            if (qr.dark(row, column))
                image.setPixel(column + kQrQuietZone, row + kQrQuietZone, 1);
    return image;
}

} // namespace kw::report
