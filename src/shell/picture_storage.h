#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QString>

class QLabel;

// How a record's picture is stored and shown. The field holds JPEG bytes: a JPEG file goes in as
// it is; any other picture is encoded once, at its own size, as a JPEG of high quality.
namespace tovik {

inline constexpr int kStoredJpegQuality = 90;

// The bytes to store for a picture file's contents; a failure when they are no picture.
Result<QByteArray> pictureBytesForStorage(const QByteArray& fileBytes);
// The same for a file on disk.
Result<QByteArray> pictureFileForStorage(const QString& path);

// Writes the stored bytes to a file exactly as they are, whole or not at all.
Result<void> exportPictureBytes(const QByteArray& bytes, const QString& path);

// Shows the stored bytes in the image control and, when given, their size in the label. Empty or
// unreadable bytes leave the image empty.
void showStoredPicture(QLabel* image, QLabel* sizeLabel, const QByteArray& bytes);

QString pictureHint(qsizetype bytes);     // "Image", "Image (%d bytes)"
QString pictureSizeText(qsizetype bytes); // "Image size: %d bytes"

} // namespace tovik
