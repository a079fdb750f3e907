#pragma once

#include "util/result.h"

#include <QString>

// Starting the program with the desktop session, through the XDG autostart entry
// "tovik-passwords.desktop" in the user's autostart folder. The options' start setting decides:
// 1 keeps an entry there, 0 and 2 keep none. With 2 the program still comes back once after a
// session that ended while it ran: at the session's end it writes an entry marked as a one-time
// start, and the next start removes it.
namespace tovik {

// The key that marks a one-time entry.
inline constexpr char kRunOnceKey[] = "X-Tovik-RunOnce";

// $XDG_CONFIG_HOME/autostart/tovik-passwords.desktop
QString autostartEntryPath();

// The running executable's full path.
QString currentExecutablePath();

// The path as one argument of an Exec key: always quoted, with the characters that the desktop
// entry format reserves escaped, and written as a string value (so a backslash becomes four).
QString desktopExecArgument(const QString& path);

// The whole entry that starts the executable; runOnce adds the one-time marker.
QByteArray autostartEntryText(const QString& executable, bool runOnce);

// iInicioProg 1 writes the entry, 0 and 2 remove it. The entry is written whole or not at all,
// owner-only.
Result<void> applyAutostartSetting(int iInicioProg,
                                   const QString& executable = currentExecutablePath());

// At the session's end with iInicioProg 2: an entry that starts the program once.
Result<void> registerRunOnce(const QString& executable = currentExecutablePath());

// At start: removes the entry when it is a one-time one; a regular entry stays.
Result<void> removeRunOnceEntry();

} // namespace tovik
