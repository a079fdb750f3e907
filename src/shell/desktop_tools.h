#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>

class QProcess;

// The desktop's own calculator and text editor, started on request. Only processes started here
// are ever ended, and politely.
//
// Which program serves a tool is read from the window-position file (windowPositionsPath()),
// section [DesktopTools], keys Calculator and TextEditor: a program name looked for on the PATH,
// or a full path; without it, or when it is not installed, the first of the usual programs that
// is installed. The program is started directly, with no arguments and never through a shell.
namespace tovik {

enum class DesktopTool { Calculator, TextEditor };

class DesktopTools : public QObject {
    Q_OBJECT
public:
    explicit DesktopTools(QObject* parent = nullptr);
    ~DesktopTools() override;

    // True when a program for the tool is installed (the setting, else the known defaults).
    bool available(DesktopTool tool) const;
    // Starts the tool in the working folder. While the copy started earlier still runs, no
    // other is started: it is left where it is, as bringing another program's window forward
    // is not possible on every desktop (Wayland refuses it). False, with the reason reported,
    // when it could not be started.
    bool launch(DesktopTool tool, const QString& workingFolder = QString());
    // Whether a copy this program started is still running (fCalculadoraAbierta,
    // fBlocNotasAbierto).
    bool started(DesktopTool tool) const;
    // Asks the copies this program started to end; never touches other programs' windows.
    // A copy that has not ended after a short wait is left running.
    void endStarted();

    // The program that would serve the tool, as a full path; empty when none is installed.
    static QString programFor(DesktopTool tool);
    // The usual programs tried, in order, when the setting names none that is installed.
    static QStringList knownPrograms(DesktopTool tool);

private:
    QPointer<QProcess>& slot(DesktopTool tool);
    const QPointer<QProcess>& slot(DesktopTool tool) const;
    static void release(QProcess* process);

    std::array<QPointer<QProcess>, 2> m_started;
};

} // namespace tovik
