/*
 * Sorts the drive under a path from QStorageInfo. The file system type picks out network, optical
 * and memory drives; for a /dev device, the sysfs entry of its whole disk decides whether it is
 * removable. Anything else is fixed, and a path QStorageInfo cannot resolve is unknown.
 */
#include "util/drive_type.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

namespace tovik {

namespace {

// "/dev/sdb1" -> "sdb", "/dev/nvme0n1p2" -> "nvme0n1", "/dev/mmcblk0p1" -> "mmcblk0".
QString blockDeviceName(const QString& device) {
    QString name = QFileInfo(device).fileName();
    // The first alternative takes a name ending in digit, 'p', digits (nvme0n1p2 gives nvme0n1);
    // the second takes non-digits followed by digits (sdb1 gives sdb). A name matching neither,
    // such as "sdb", is kept whole.
    static const QRegularExpression partitionSuffix(QStringLiteral("^(.*\\d)p\\d+$|^(\\D+)\\d+$"));
    const QRegularExpressionMatch m = partitionSuffix.match(name);
    if (m.hasMatch())
        name = !m.captured(1).isEmpty() ? m.captured(1) : m.captured(2);
    return name;
}

bool sysfsSaysRemovable(const QString& block) {
    QFile flag(QStringLiteral("/sys/block/%1/removable").arg(block));
    // A removable flag of "1" decides at once; a missing or unreadable flag falls through to the
    // link test.
    if (flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1")
        return true;
    // A /sys/block entry whose link target contains "/usb" counts as removable, even when its flag
    // says otherwise.
    const QString target = QFileInfo(QStringLiteral("/sys/block/%1").arg(block)).symLinkTarget();
    return target.contains(QStringLiteral("/usb"));
}

} // namespace

DriveType Tipo_Unidad(const QString& path) {
    const QStorageInfo storage(path);
    if (!storage.isValid())
        return DriveType::Unknown;
    const QByteArray type = storage.fileSystemType();
    // The "fuse.sshfs" prefix also takes in the variants of that type name.
    if (type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type == "sshfs" ||
        type.startsWith("fuse.sshfs"))
        return DriveType::Network;
    if (type == "iso9660" || type == "udf")
        return DriveType::Optical;
    if (type == "tmpfs" || type == "ramfs")
        return DriveType::RamDisk;
    // QStorageInfo gives the device as bytes in the local encoding.
    const QString device = QString::fromLocal8Bit(storage.device());
    if (device.startsWith(QStringLiteral("/dev/")) && sysfsSaysRemovable(blockDeviceName(device)))
        return DriveType::Removable;
    return DriveType::Fixed;
}

} // namespace tovik
