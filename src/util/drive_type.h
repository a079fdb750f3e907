#pragma once

#include <QString>

namespace tovik {

enum class DriveType { Unknown, Fixed, Removable, Network, Optical, RamDisk };

// The kind of drive a path lies on; a disk on the USB bus counts as removable.
DriveType Tipo_Unidad(const QString& path);

} // namespace tovik
