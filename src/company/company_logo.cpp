/*
 * Checks, installs and removes the seller's logo file in the data folder. InstallLogo reads the
 * chosen file into memory once and checks it in rising cost: the byte size, then the picture size
 * from the image header, then a full decode, then the printable size. Only then does it write
 * those same bytes over logo.jpg. LogoProblemText turns the results that leave the old logo in
 * place into messages for the user.
 */
#include "company/company_logo.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

namespace kw {

QString LogoPath(const QString& dataDir) {
    return dataDir + QStringLiteral("logo.jpg");
}

bool LogoExists(const QString& dataDir) {
    return QFileInfo::exists(LogoPath(dataDir));
}

LogoResult InstallLogo(const QString& dataDir, const QString& path) {
    QFile source(path);
    // A file that cannot be opened gets the same answer as one that is not a picture.
    if (!source.open(QIODevice::ReadOnly))
        return LogoResult::NotAPicture;
    // Checked before readAll, so a file over kLogoMaxFileBytes is never loaded into memory.
    if (source.size() > kLogoMaxFileBytes)
        return LogoResult::HugeFile;
    const QByteArray bytes = source.readAll();

    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // size() reads only the image header, without decoding; an invalid size means Qt recognises no
    // image format in the bytes.
    const QSize size = reader.size();
    if (!size.isValid())
        return LogoResult::NotAPicture;
    // Checked before read(), so a picture of, say, 12000 x 50 pixels is refused as HugeFile
    // without being decoded.
    if (size.width() > kLogoMaxPictureSide || size.height() > kLogoMaxPictureSide)
        return LogoResult::HugeFile;
    // Catches a header that reads correctly over image data that does not decode.
    if (reader.read().isNull())
        return LogoResult::NotAPicture;
    // Only a decodable picture gets here: 400 x 100 is TooLarge because 400 > 340, while 340 x 130
    // passes.
    if (size.width() > kLogoMaxWidth || size.height() > kLogoMaxHeight)
        return LogoResult::TooLarge;

    // Written beside the old logo and renamed over it, so a failed copy leaves it whole.
    QSaveFile target(LogoPath(dataDir));
    // The bytes are stored as read, not re-encoded, so logo.jpg holds the picture in whatever
    // format it was chosen in.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() ||
        !target.commit())
        return LogoResult::CopyFailed;
    return LogoResult::Installed;
}

bool RemoveLogo(const QString& dataDir) {
    // A missing logo counts as removed, so this is false only when the file exists and cannot be
    // deleted.
    return !LogoExists(dataDir) || QFile::remove(LogoPath(dataDir));
}

QString LogoProblemText(LogoResult result) {
    const QString kept = QStringLiteral(" Dotychczasowe logo pozostaje bez zmian.");
    switch (result) {
    case LogoResult::NotAPicture:
        return QStringLiteral("Wybrany plik nie jest obrazem, który program potrafi odczytać.") +
               kept;
    case LogoResult::HugeFile:
        return QStringLiteral(
                   "Wybrany plik jest zbyt duży (ponad 10 MB lub ponad 10000 pikseli).") +
               kept;
    case LogoResult::CopyFailed:
        return QStringLiteral("Nie udało się zapisać pliku logo.jpg w folderze danych.") + kept;
    case LogoResult::Installed:
    case LogoResult::TooLarge:
        break;
    }
    return QString();
}

} // namespace kw
