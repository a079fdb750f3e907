#pragma once

#include <QString>
#include <sys/types.h>

// What a failed read or write of a file means to the person who asked for it. The system's own
// texts leave the common cases vague, and Qt's file classes lose the cause of a short write
// altogether ("Unknown error").
namespace tovik {

// A sentence, without its final full stop, for an errno value of a file operation.
QString fileErrorText(int error);

// What an entry of the given st_mode is, for a sentence: "a folder", "a device", "a pipe (FIFO)",
// "a socket", "a regular file", "a symbolic link".
QString fileKindText(mode_t mode);

} // namespace tovik
