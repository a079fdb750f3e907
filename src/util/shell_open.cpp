/*
 * Turns a target text into a URL and opens it with the desktop. withMailtoRule marks e-mail-like
 * text, resolveShellTarget picks how to parse the rest and flags everything but http, https, ftp
 * and mailto, and Abrir_Documento asks the user about flagged targets, opens through the
 * ShellOpener service and tells the user in a dialog when nothing could open it.
 */
#include "util/shell_open.h"

#include "util/message_dialogs.h"
#include "util/system_services.h"

#include <QDir>
#include <QRegularExpression>

namespace tovik {

namespace {

bool startsWithAny(const QString& text, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes) {
        if (text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool opensDirectly(const QUrl& url) {
    // Lowercased first, so "HTTPS" also opens directly; a local path becomes a "file" URL and
    // always needs confirmation.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("ftp") || scheme == QLatin1String("mailto");
}

bool hasExplicitScheme(const QString& text) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:/"));
    return scheme.match(text).hasMatch() ||
           text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

bool userAgrees(const QString& shown) {
    const QString question =
        QStringLiteral("This will open the following file or program on this computer:\r\r%1\r\r"
                       "Open it only if you trust it. Do you want to open it?")
            .arg(shown);
    return Pedir_Confirmacion(QStringLiteral("Open file"), question, true, 0, ButtonSet::YesNo,
                              MessageKind::Warning);
}

} // namespace

QString withMailtoRule(const QString& target) {
    const QString trimmed = target.trimmed();
    if (!trimmed.contains(QLatin1Char('@')) ||
        startsWithAny(trimmed, {"http://", "https://", "ftp://"}))
        return trimmed;
    if (trimmed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return trimmed;
    return QStringLiteral("mailto:") + trimmed;
}

ShellTarget resolveShellTarget(const QString& target, const QString& workingFolder) {
    const QString text = withMailtoRule(target);
    // Empty or blank text gives an empty URL, which Abrir_Documento refuses without asking.
    if (text.isEmpty())
        return {};
    ShellTarget resolved;
    // An absolute path becomes a file URL directly; fromUserInput, below, reads a relative name
    // against the working folder, or the current folder when none is given.
    if (text.startsWith(QLatin1Char('/')))
        resolved.url = QUrl::fromLocalFile(text);
    else if (hasExplicitScheme(text))
        resolved.url = QUrl(text, QUrl::TolerantMode);
    else
        resolved.url = QUrl::fromUserInput(text, workingFolder.isEmpty() ? QDir::currentPath()
                                                                         : workingFolder);
    resolved.needsConfirmation = !opensDirectly(resolved.url);
    return resolved;
}

bool Abrir_Documento(const QString& target, const QString& workingFolder) {
    const ShellTarget resolved = resolveShellTarget(target, workingFolder);
    // Invalid or empty URLs return false before any dialog is shown.
    if (!resolved.url.isValid() || resolved.url.isEmpty())
        return false;
    if (resolved.needsConfirmation) {
        // A local file is shown as its path so the user sees what will run.
        const QString shown = resolved.url.isLocalFile() ? resolved.url.toLocalFile()
                                                         : resolved.url.toDisplayString();
        if (!userAgrees(shown))
            return false;
    }
    // False here means the desktop found no program for the URL.
    if (Service<ShellOpener>::get().open(resolved.url))
        return true;
    // The desktop says why only on the standard error, which nobody sees.
    const QString shown =
        resolved.url.isLocalFile() ? resolved.url.toLocalFile() : resolved.url.toDisplayString();
    Mostrar_Aviso(QString(),
                  QStringLiteral("\"%1\" could not be opened: no program to open it was found "
                                 "on this computer (for an Internet address, a web browser).")
                      .arg(shown),
                  MessageKind::Warning);
    return false;
}

} // namespace tovik
