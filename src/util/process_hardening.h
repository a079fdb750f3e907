#pragma once

#include "util/result.h"

// Keeps the secrets in the process's memory out of core files and away from other processes
// of the same user that could attach to it (ptrace needs the process to be dumpable).
namespace tovik {

// Called first thing in main(): marks the process non-dumpable and sets its core file size
// limit to zero. A write past the file size limit (ulimit -f) fails with EFBIG, to be reported,
// instead of raising SIGXFSZ, which would end the process in the middle of the write and leave
// its temporary file behind.
Result<void> preventCoreDumps();

} // namespace tovik
