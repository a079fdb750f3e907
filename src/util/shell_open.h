#pragma once

#include <QString>
#include <QUrl>

// Opening addresses and documents with the desktop, through the ShellOpener service.
namespace tovik {

// What the target text asks to open, before anything is opened.
struct ShellTarget {
    QUrl url;
    bool needsConfirmation = false; // a local file, a program or an unusual kind of address
};

// A text holding "@" that does not begin with "http://", "https://" or "ftp://" (letter case
// ignored, after trimming) is an e-mail address: it gets "mailto:" in front unless it already
// begins with it.
QString withMailtoRule(const QString& target);

// Classifies the target: http, https, ftp and mailto addresses open directly; a text without a
// scheme is read as the user would mean it (relative names found in the working folder, or the
// current folder, are local files); local files and every other scheme need confirmation.
ShellTarget resolveShellTarget(const QString& target, const QString& workingFolder = QString());

// Opens the target with the desktop. A local file or program, or an address of an unusual
// kind, is opened only after the user agrees. True when the desktop accepted it.
bool Abrir_Documento(const QString& target, const QString& workingFolder = QString());

} // namespace tovik
