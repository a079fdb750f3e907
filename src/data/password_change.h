#pragma once

#include "util/result.h"

#include <QByteArray>

// Setting, changing or removing the program password: the main table and the blob store are
// re-encrypted under the new table password first, each through a new file that is verified to
// open with the new key only; only then does the program take the new password and write the
// options. A failure changes nothing and leaves the old password in force.
namespace tovik {

class TFormModuloDatos;

// newTableForm: the table form of the new password, or empty to remove the password.
Result<void> changeProgramPassword(TFormModuloDatos& module, QByteArrayView newTableForm);

} // namespace tovik
