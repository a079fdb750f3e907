#pragma once

#include "util/result.h"

#include <QString>

// Writing a file "whole or not at all" needs its data, and the folder entry of its new name,
// on the disk before the program goes on.
namespace tovik {

// fsync of a file, or of a folder (its entries) with directory set. The failure names the path.
Result<void> syncToDisk(const QString& path, bool directory);

} // namespace tovik
