/*
 * Turns picture files into the JPEG bytes a record stores, and shows them back in labels.
 * pictureFileForStorage reads the file under a size cap and passes the bytes to
 * pictureBytesForStorage. That function detects the format from the content, checks that the
 * picture decodes, keeps JPEG bytes untouched and re-encodes anything else at kStoredJpegQuality.
 * showStoredPicture decodes stored bytes as JPEG only.
 */
#include "shell/picture_storage.h"

#include "util/private_files.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace tovik {

namespace {

// Larger than any picture a record should hold; the file is refused rather than read whole.
constexpr qint64 kMaxPictureFile = 64 * 1024 * 1024;

QByteArray formatOf(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The format comes from the content, not from a file name; an empty result means no installed
    // reader recognised the bytes.
    return QImageReader(&buffer).format().toLower();
}

// JPEG knows no transparency: transparent parts become white rather than black.
QImage opaque(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image;
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.setDevicePixelRatio(image.devicePixelRatio());
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

} // namespace

Result<QByteArray> pictureBytesForStorage(const QByteArray& fileBytes) {
    const QString unreadable = QStringLiteral("Error reading a picture");
    const QByteArray format = formatOf(fileBytes);
    if (format.isEmpty())
        return fail(unreadable);
    QImage image;
    // Decoding the whole image rejects data whose header is recognised but whose body does not
    // load.
    if (!image.loadFromData(fileBytes, format.constData()) || image.isNull())
        return fail(unreadable);
    if (format == "jpeg" || format == "jpg")
        return fileBytes;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!opaque(image).save(&buffer, "JPEG", kStoredJpegQuality))
        return fail(unreadable);
    return jpeg;
}

Result<QByteArray> pictureFileForStorage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Error reading a picture: %1").arg(file.errorString()));
    // Checked before readAll, so an oversized file is never loaded whole; a file of exactly 64 MiB
    // still passes.
    if (file.size() > kMaxPictureFile)
        return fail(QStringLiteral("Error reading a picture: the file is too large."));
    return pictureBytesForStorage(file.readAll());
}

Result<void> exportPictureBytes(const QByteArray& bytes, const QString& path) {
    if (auto written = writePrivateFile(path, bytes); !written)
        return fail(QStringLiteral("The image could not be saved. %1").arg(written.message()));
    return {};
}

void showStoredPicture(QLabel* image, QLabel* sizeLabel, const QByteArray& bytes) {
    if (sizeLabel)
        sizeLabel->setText(pictureSizeText(bytes.size()));
    if (!image)
        return;
    image->setToolTip(pictureHint(bytes.size()));
    QPixmap picture;
    // Bytes that do not decode as JPEG fail to load here and clear the image.
    if (bytes.isEmpty() || !picture.loadFromData(bytes, "JPEG")) {
        image->clear();
        return;
    }
    image->setPixmap(picture);
}

QString pictureHint(qsizetype bytes) {
    if (bytes <= 0)
        return QStringLiteral("Image");
    return QStringLiteral("Image (%1 bytes)").arg(bytes);
}

QString pictureSizeText(qsizetype bytes) {
    return QStringLiteral("Image size: %1 bytes").arg(bytes);
}

} // namespace tovik
