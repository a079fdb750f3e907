#pragma once

#include "options/display_metrics.h"
#include "options/options_record.h"

// The default contents of the options record. Some defaults depend on the width of the active
// monitor, which the caller gives.
namespace tovik {

enum class AppearancePart { FontsAndColours = 0, FontsOnly = 1, ColoursOnly = 2 };

// Every byte of the record: zeros, then the defaults of every field.
void Opciones_Defecto(OptionsRecord& record, const DisplayMetrics& display);

// The defaults button of the options dialog: keeps bytes 0 to 697 (version key, security
// switches, counters, password flags and times) and resets everything after them.
void Opciones_Defecto_Sin_Seguridad(OptionsRecord& record, const DisplayMetrics& display);

// Resets the font fields, the colour fields or both.
void Apariencia_Defecto(OptionsRecord& record, AppearancePart what, const DisplayMetrics& display);

// The general window font of the defaults: Arial, 8 points, no style, black, default set.
FontRecord defaultWindowFont();

} // namespace tovik
