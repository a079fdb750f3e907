#pragma once

#include "data/table_rewrite.h"
#include "util/result.h"

#include <QByteArray>

// Setting, changing or removing the program password: the main table and the blob store are
// re-encrypted under the new table password first, each through a new file that is verified to
// open with the new key only, and the options beside them; all of them are then put in place as
// one step (TableRewrite), so that a process killed at any moment leaves either the old password
// or the new one in force, in the tables and the options alike. A failure changes nothing and
// leaves the old password in force.
namespace tovik {

class TFormModuloDatos;

// newTableForm: the table form of the new password, or empty to remove the password.
// stepHook: see RewriteStepHook (for tests).
Result<void> changeProgramPassword(TFormModuloDatos& module, QByteArrayView newTableForm,
                                   const RewriteStepHook& stepHook = {});

} // namespace tovik
