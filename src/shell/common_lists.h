#pragma once

#include "util/colours.h"

#include <QString>
#include <QStringList>

// The small vocabulary the module windows share: fixed word lists, the colour of each function's
// windows and the texts handed to reports as their page header and footer.
namespace tovik {

inline constexpr int kFunctionSlots = 14; // function numbers 0..13

QStringList yesNoNames(); // "Yes", "No"
QStringList sexNames();   // "Male", "Female"

// The background colour of a function's windows; 0xF4F4F4 outside the known functions.
Colour functionColour(int functionNumber);

// The page header of reports: the user's own text when the options ask for it, else the
// program's title.
QString Titulo_Informe();
// The page footer of reports: the user's own text when the options ask for it, else nothing.
QString Pie_Informe();

} // namespace tovik
