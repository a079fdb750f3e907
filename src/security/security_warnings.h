#pragma once

#include "errors/optional_warning.h"

// The warnings of the security rules that are built from fixed texts.
namespace tovik {

// Shown once the main window is up while the data are not protected by a password; accepting
// it leads to setting a password.
OptionalWarning unprotectedDataNotice();

} // namespace tovik
