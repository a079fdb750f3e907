#include "shell/desktop_tools.h"

#include "options/ini_text.h"
#include "options/window_positions.h"
#include "util/message_dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace tovik {

namespace {

constexpr int kStartWaitMs = 5000;
// How long the copies started here get to end before they are left running.
constexpr int kEndWaitMs = 2000;
// Far more than the settings file ever holds.
constexpr qint64 kMaxSettingsSize = 1024 * 1024;

QString settingKey(DesktopTool tool) {
    return tool == DesktopTool::Calculator ? QStringLiteral("Calculator")
                                           : QStringLiteral("TextEditor");
}

QString toolName(DesktopTool tool) {
    return tool == DesktopTool::Calculator ? QStringLiteral("calculator")
                                           : QStringLiteral("text editor");
}

QString configuredProgram(DesktopTool tool) {
    QFile file(windowPositionsPath());
    if (file.size() > kMaxSettingsSize || !file.open(QIODevice::ReadOnly))
        return QString();
    const IniText ini = IniText::parse(QString::fromUtf8(file.readAll()));
    return ini.value(QStringLiteral("DesktopTools"), settingKey(tool))
        .value_or(QString())
        .trimmed();
}

// A full path is used as it stands; a name is looked for on the PATH.
QString installedProgram(const QString& program) {
    if (program.isEmpty())
        return QString();
    if (program.contains(QLatin1Char('/'))) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(program);
}

} // namespace

DesktopTools::DesktopTools(QObject* parent)
    : QObject(parent) {}

DesktopTools::~DesktopTools() {
    // The tools outlive the program unless endStarted asked them to end.
    for (QPointer<QProcess>& process : m_started) {
        if (process && process->state() != QProcess::NotRunning)
            release(process);
    }
}

QStringList DesktopTools::knownPrograms(DesktopTool tool) {
    if (tool == DesktopTool::Calculator)
        return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
                QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
    return {QStringLiteral("gnome-text-editor"),
            QStringLiteral("gedit"),
            QStringLiteral("kate"),
            QStringLiteral("kwrite"),
            QStringLiteral("mousepad"),
            QStringLiteral("pluma"),
            QStringLiteral("xed"),
            QStringLiteral("featherpad")};
}

QString DesktopTools::programFor(DesktopTool tool) {
    if (const QString chosen = installedProgram(configuredProgram(tool)); !chosen.isEmpty())
        return chosen;
    for (const QString& name : knownPrograms(tool)) {
        if (const QString found = installedProgram(name); !found.isEmpty())
            return found;
    }
    return QString();
}

bool DesktopTools::available(DesktopTool tool) const {
    return !programFor(tool).isEmpty();
}

bool DesktopTools::started(DesktopTool tool) const {
    const QPointer<QProcess>& process = slot(tool);
    return process && process->state() != QProcess::NotRunning;
}

bool DesktopTools::launch(DesktopTool tool, const QString& workingFolder) {
    if (started(tool))
        return true;
    const QString program = programFor(tool);
    if (program.isEmpty()) {
        Mostrar_Aviso(QString(),
                      QStringLiteral("No %1 was found on this computer.\r\rInstall one of these "
                                     "programs: %2.")
                          .arg(toolName(tool), knownPrograms(tool).join(QStringLiteral(", "))),
                      MessageKind::Warning);
        return false;
    }
    auto* process = new QProcess(this);
    process->setProgram(program);
    if (!workingFolder.isEmpty())
        process->setWorkingDirectory(workingFolder);
    // Nothing is read from the tool: its output goes nowhere rather than filling a pipe.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(kStartWaitMs)) {
        const QString reason = process->errorString();
        delete process; // never started, so nothing to end
        Mostrar_Aviso(QString(),
                      QStringLiteral("The %1 could not be started:\r\r%2\r\r%3")
                          .arg(toolName(tool), program, reason),
                      MessageKind::Warning);
        return false;
    }
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    slot(tool) = process;
    return true;
}

void DesktopTools::endStarted() {
    for (QPointer<QProcess>& process : m_started) {
        if (process && process->state() != QProcess::NotRunning)
            process->terminate();
    }
    for (QPointer<QProcess>& process : m_started) {
        if (!process || process->state() == QProcess::NotRunning)
            continue;
        if (!process->waitForFinished(kEndWaitMs))
            release(process);
        process = nullptr;
    }
}

// A copy that would not end is left running: QProcess ends its process when it is destroyed,
// so the object is let go of instead (it lives until the program ends).
void DesktopTools::release(QProcess* process) {
    process->disconnect();
    process->setParent(nullptr);
}

QPointer<QProcess>& DesktopTools::slot(DesktopTool tool) {
    return m_started[tool == DesktopTool::Calculator ? 0 : 1];
}

const QPointer<QProcess>& DesktopTools::slot(DesktopTool tool) const {
    return m_started[tool == DesktopTool::Calculator ? 0 : 1];
}

} // namespace tovik
