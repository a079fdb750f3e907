/*
 * Turns off core files for the whole process: SIGXFSZ is ignored, the process is made
 * non-dumpable, and the core size limit is set to zero, with each failure reported alongside the
 * system's error text.
 */
#include "util/process_hardening.h"

#include <QString>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace tovik {

Result<void> preventCoreDumps() {
    std::signal(SIGXFSZ, SIG_IGN);
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        return fail(QStringLiteral("The process could not be made non-dumpable: %1.")
                        .arg(qt_error_string(errno)));
    // Both the soft and the hard limit are zero, so an unprivileged process cannot raise them
    // again.
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_CORE, &none) != 0)
        return fail(
            QStringLiteral("Core files could not be turned off: %1.").arg(qt_error_string(errno)));
    return {};
}

} // namespace tovik
