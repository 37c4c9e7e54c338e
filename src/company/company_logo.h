#pragma once

#include <QString>

namespace kw {

// The seller's logo: the file "logo.jpg" in the data folder, printed on bills.
inline constexpr int kLogoMaxWidth = 340;
inline constexpr int kLogoMaxHeight = 130;
// Files beyond these limits are not even decoded.
inline constexpr qint64 kLogoMaxFileBytes = 10 * 1024 * 1024;
inline constexpr int kLogoMaxPictureSide = 10000;

enum class LogoResult {
    Installed,   // copied over logo.jpg
    NotAPicture, // the file cannot be read as a picture
    HugeFile,    // more than kLogoMaxFileBytes, or more than kLogoMaxPictureSide pixels
    TooLarge,    // larger than kLogoMaxWidth x kLogoMaxHeight
    CopyFailed,  // logo.jpg could not be written
};

// The logo of the data folder `dataDir` (ends with "/"): logo.jpg.
QString LogoPath(const QString& dataDir);
bool LogoExists(const QString& dataDir);

// Checks the picture at `path` and, when it fits, copies it over logo.jpg. The old logo
// stays untouched unless the result is Installed.
LogoResult InstallLogo(const QString& dataDir, const QString& path);
// Deletes logo.jpg; true when no logo is left.
bool RemoveLogo(const QString& dataDir);

// The message (plain text) for a logo that was not installed, or
// empty for Installed and TooLarge (which has its own numbered notice).
QString LogoProblemText(LogoResult result);

} // namespace kw
