#pragma once

#include <QStringList>

// The looks the program offers: "Default" is the desktop's own style; the others are Qt styles
// with palettes of our own.
namespace tovik {

// The skin names in menu order; index 0 is "Default".
QStringList skinNames();

// The skin shown for a stored index: an index outside the list means "Default" (0).
int validSkinIndex(int index);

// Applies the skin to the whole application and returns the index in force, which the caller
// stores in the options (0 when the index was unknown or its style is missing).
int applySkin(int index);

} // namespace tovik
