#pragma once

#include <QString>

// The steps of the program's start that need no window: the checks between reading the options
// and running the main window, and what the very first start does once.
namespace tovik {

class TFormModuloDatos;

namespace engine {
class Database;
}

// The warning for an options file written by a later release; the version key is the first
// four characters of Version_Programa.
QString obsoleteVersionText();
// Shows it (Warning, caption Titulo_Programa).
void showObsoleteVersionWarning();

// The options were read for the first time ever on this computer: the start count is 1.
bool isFirstStart();

// On the very first start the automatic grid layouts of every user are reset, so that the grids
// open as designed for this release. A failure goes to the error log only.
void resetGridLayoutsOnFirstStart(engine::Database& database);

// The data module's open check: the main table opened with the program password when one is
// set. A damaged main table offers the repair at once (and, after a repair, tries again). Tables
// of an older release are given the keys of this one. False when the start cannot go on; the
// user has been told why.
bool openCheck(TFormModuloDatos& module);

} // namespace tovik
