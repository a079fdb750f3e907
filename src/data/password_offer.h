#pragma once

#include <functional>

// The offer made once the main window is up while no password protects the data.
namespace tovik {

class TFormModuloDatos;

// When no password is known and the warning about unprotected data is on, shows it; on "Enter a
// password" asks for a new one and re-encrypts the protected tables under it before anything
// else changes (the module windows are closed first). Only then are the prompt at
// start-up switched on and, as the user answers, the prompts while the program runs, and the
// options written. A failed re-encryption is reported and changes nothing. True when a password
// was set: the main window refreshes.
bool offerPasswordAtStart(TFormModuloDatos& dataModule);

// "Security while the program is running", asked once a first password is chosen: runtime
// prompts are for a computer that others can reach, and the user says whether it is one. Yes is
// the default.
bool othersCanUseTheComputer();

} // namespace tovik
