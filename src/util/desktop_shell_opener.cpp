/*
 * Hands the address to QDesktopServices and passes on whether the desktop could open it.
 */
#include "util/desktop_shell_opener.h"

#include <QDesktopServices>

namespace tovik {

bool DesktopShellOpener::open(const QUrl& target) {
    return QDesktopServices::openUrl(target);
}

} // namespace tovik
