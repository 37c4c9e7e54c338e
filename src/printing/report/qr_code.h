#pragma once

#include <QByteArray>
#include <QImage>
#include <optional>
#include <vector>

// A QR code as a square of dark and light modules, made by libqrencode.
namespace kw::report {

struct QrMatrix {
    int size = 0;              // modules per side, without the quiet zone
    std::vector<bool> modules; // row by row; true is a dark module

    bool isNull() const { return size == 0; }
    bool dark(int row, int column) const {
        return modules[static_cast<size_t>(row) * size + column];
    }
};

// The light border a reader needs around the code, in modules.
inline constexpr int kQrQuietZone = 4;

// The bytes encoded in byte mode (no ECI: readers take UTF-8 text as such), error
// correction level M, the smallest version that holds them. Nothing for empty data or
// data too long for any version.
std::optional<QrMatrix> encodeQr(const QByteArray& data);

// The code with its quiet zone as an image of one pixel per module (for files that
// carry pictures, such as HTML pages).
QImage qrImage(const QrMatrix& qr);

} // namespace kw::report
