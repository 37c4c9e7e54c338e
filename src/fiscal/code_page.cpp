/*
 * Converts between QString and the single-byte Windows-1250 code page, and translates Windows-1250
 * bytes into Mazovia. Encoding first looks each code point up in the upper-half table. Failing
 * that, it uses the unaccented letter found by Unicode decomposition, and otherwise writes
 * kUnmappableByte, so the output has one byte per code point. Decoding reads the same table and
 * turns unused bytes into the replacement character. ToMazovia expects bytes already in
 * Windows-1250, so text goes through ToWindows1250 first.
 */
#include "fiscal/code_page.h"

#include <QList>
#include <array>

namespace kw {
namespace {
// Unicode code points of the Windows-1250 bytes 0x80 to 0xFF; 0 where the byte is unused.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// Pairs of Windows-1250 and Mazovia bytes for the Polish letters.
constexpr std::array<std::pair<unsigned char, unsigned char>, 18> kMazovia = {{
    {0xA5, 0x8F},
    {0xC6, 0x95},
    {0xCA, 0x90},
    {0xA3, 0x9C},
    {0xD1, 0xA5},
    {0xD3, 0xA3},
    {0x8C, 0x98},
    {0x8F, 0xA0},
    {0xAF, 0xA1},
    {0xB9, 0x86},
    {0xE6, 0x8D},
    {0xEA, 0x91},
    {0xB3, 0x92},
    {0xF1, 0xA4},
    {0xF3, 0xA2},
    {0x9C, 0x9E},
    {0x9F, 0xA6},
    {0xBF, 0xA7},
}};

// A linear search of the 128 entries. Zero entries are skipped so they never match, and -1 means
// the code point has no Windows-1250 byte.
int byteOf(char32_t codePoint) {
    if (codePoint < 0x80)
        return int(codePoint);
    for (int i = 0; i < int(kUpperHalf.size()); ++i) {
        if (kUpperHalf[i] != 0 && kUpperHalf[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

// The plain letter of an accented Latin letter ("ñ" -> "n"), when there is one.
int plainLetterOf(char32_t codePoint) {
    const QString decomposed =
        QString::fromUcs4(&codePoint, 1).normalized(QString::NormalizationForm_D);
    // More than one unit after decomposition means a base letter followed by combining marks, and
    // only an ASCII letter base is taken. A character that does not decompose, such as a CJK
    // ideograph, stays unmapped.
    if (decomposed.size() > 1 && decomposed.at(0).unicode() < 0x80 && decomposed.at(0).isLetter())
        return decomposed.at(0).unicode();
    return -1;
}
} // namespace

QByteArray ToWindows1250(const QString& text) {
    QByteArray bytes;
    // One byte per UTF-16 unit is an upper bound, because toUcs4 joins a surrogate pair into one
    // code point and so one byte.
    bytes.reserve(text.size());
    for (const char32_t codePoint : text.toUcs4()) {
        int byte = byteOf(codePoint);
        if (byte < 0)
            byte = plainLetterOf(codePoint);
        bytes.append(byte < 0 ? kUnmappableByte : char(byte));
    }
    return bytes;
}

QString FromWindows1250(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        const char16_t unicode = value < 0x80 ? value : kUpperHalf[value - 0x80];
        text.append(QChar(unicode != 0 ? unicode : char16_t(QChar::ReplacementCharacter)));
    }
    return text;
}

QByteArray ToMazovia(const QByteArray& windows1250) {
    QByteArray bytes = windows1250;
    for (char& byte : bytes) {
        for (const auto& [from, to] : kMazovia) {
            if (static_cast<unsigned char>(byte) == from) {
                byte = char(to);
                // The break matters: a byte already turned into 0x8F by the first pair would
                // otherwise match the later pair that starts at 0x8F and be turned again.
                break;
            }
        }
    }
    return bytes;
}

} // namespace kw
