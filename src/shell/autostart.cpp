/*
 * Writes and removes the XDG autostart entry. autostartEntryText assembles the entry, using
 * desktopExecArgument to quote the executable path for the Exec key. writeEntry stores the entry
 * through the private-file helpers, and removeEntry deletes it. applyAutostartSetting chooses
 * between those two by the start setting. registerRunOnce writes an entry that carries the
 * one-time marker, and removeRunOnceEntry deletes the entry only when that marker line is found in
 * it.
 */
#include "shell/autostart.h"

#include "security/builtin_values.h"
#include "util/private_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tovik {

namespace {

constexpr char kEntryFileName[] = "tovik-passwords.desktop";

// Every failure message names the action, the entry's path and the underlying reason.
Failure entryFailure(const QString& what, const QString& reason) {
    return fail(QStringLiteral("The start with the desktop session could not be %1 (%2): %3")
                    .arg(what, autostartEntryPath(), reason));
}

Result<void> writeEntry(const QByteArray& text) {
    const QString path = autostartEntryPath();
    // The autostart folder may not exist yet, so it is created first; a failure at either step
    // stops with its reason.
    if (auto made = makePrivateFolder(QFileInfo(path).absolutePath()); !made)
        return entryFailure(QStringLiteral("set up"), made.message());
    if (auto written = writePrivateFile(path, text); !written)
        return entryFailure(QStringLiteral("set up"), written.message());
    return {};
}

Result<void> removeEntry() {
    const QString path = autostartEntryPath();
    const QFileInfo info(path);
    // No file there counts as success; a dangling symbolic link reports that it does not exist but
    // is still removed, hence the isSymLink check.
    if (!info.exists() && !info.isSymLink())
        return {};
    QFile file(path);
    if (file.remove())
        return {};
    return entryFailure(QStringLiteral("turned off"), file.errorString());
}

bool isRunOnceEntry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // A line that reads X-Tovik-RunOnce=true once surrounding whitespace is trimmed marks the
    // entry; a file that cannot be opened counts as unmarked.
    const QByteArray marker = QByteArray(kRunOnceKey) + "=true";
    while (!file.atEnd()) {
        if (file.readLine().trimmed() == marker)
            return true;
    }
    return false;
}

} // namespace

QString autostartEntryPath() {
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/") + QLatin1String(kEntryFileName));
}

QString currentExecutablePath() {
    return QCoreApplication::applicationFilePath();
}

QString desktopExecArgument(const QString& path) {
    // Inside double quotes the quote, the backquote, the dollar sign and the backslash take a
    // backslash; "%" is doubled since Exec expands field codes; then the value is a string, whose
    // own escapes turn each backslash into two and control characters into \n, \t, \r.
    QString quoted;
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    // Example: /opt/a$b becomes /opt/a\$b after the first loop and /opt/a\\$b after the second,
    // and is then wrapped in double quotes; 50% becomes 50%%.
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QByteArray autostartEntryText(const QString& executable, bool runOnce) {
    const QByteArray name = Nombre_Programa().toUtf8();
    QByteArray text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + name + '\n';
    text += "Comment=Starts " + name + " with the desktop session\n";
    text += "Icon=tovik-passwords\nTerminal=false\n";
    text += "Exec=" + desktopExecArgument(executable).toUtf8() + '\n';
    // The marker is a line of its own, the exact form isRunOnceEntry looks for.
    if (runOnce)
        text += QByteArray(kRunOnceKey) + "=true\n";
    return text;
}

Result<void> applyAutostartSetting(int iInicioProg, const QString& executable) {
    // Only setting 1 keeps an entry; any other value, not just 0 and 2, removes it.
    if (iInicioProg == 1)
        return writeEntry(autostartEntryText(executable, false));
    return removeEntry();
}

Result<void> registerRunOnce(const QString& executable) {
    return writeEntry(autostartEntryText(executable, true));
}

Result<void> removeRunOnceEntry() {
    // An entry written for setting 1 has no marker, so it stays in place.
    if (!isRunOnceEntry(autostartEntryPath()))
        return {};
    return removeEntry();
}

} // namespace tovik
