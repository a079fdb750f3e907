/*
 * Tests DesktopTools, which finds a calculator or text editor on PATH or through a setting, starts
 * at most one copy of each, and ends only the copies it started. init sets PATH to a temporary bin
 * folder, so only the scripts written there can be found. It also points the data folder at a
 * temporary folder, where setSetting writes the settings file; cleanup restores PATH. Every script
 * adds its process id and working folder to a shared log. The tests poll that log to count starts
 * and to tell their own process from another.
 */
#include "shell/desktop_tools.h"
#include "test_support.h"
#include "util/program_folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace tovik;

namespace {

// A stand-in for a desktop program: notes each start (its process number and folder) in a log
// beside it, then waits to be ended.
bool writeFakeProgram(const QString& path, const QString& log) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // "$$" is the shell's process id; exec makes sleep take over that same process, so the logged
    // id is the one that later has to end.
    file.write(QStringLiteral("#!/bin/sh\necho \"$$ $(pwd)\" >> '%1'\nexec /bin/sleep 60\n")
                   .arg(log)
                   .toUtf8());
    file.close();
    // The owner execute bit is needed for the script to be found and run as a program.
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ExeOwner);
}

QStringList logLines(const QString& log) {
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, so the count equals the number
    // of starts.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool waitForLines(const QString& log, int lines) {
    // Polls for up to 5000 ms and processes events in between, because the scripts write to the
    // log on their own schedule.
    return QTest::qWaitFor([&] { return logLines(log).size() >= lines; }, 5000);
}

bool running(qint64 pid) {
    // Checks for the process's entry under /proc, which exists while that process id is in use.
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

} // namespace

class TestDesktopTools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void nothingInstalled();
    void usualProgramsAndTheSetting();
    void launchStartsOneCopyAndEndsOnlyIt();

private:
    void setSetting(const QString& text);

    std::unique_ptr<QTemporaryDir> m_temp;
    QString m_bin;
    QString m_log;
    // The PATH value from before init, put back in cleanup so later tests see the real programs.
    QByteArray m_path;
    test::ScriptedDialogs m_dialogs;
    std::unique_ptr<ScopedService<DialogService>> m_dialogService;
};

void TestDesktopTools::init() {
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_bin = m_temp->filePath(QStringLiteral("bin"));
    QVERIFY(QDir().mkpath(m_bin));
    QVERIFY(QDir().mkpath(m_temp->filePath(QStringLiteral("data"))));
    m_log = m_temp->filePath(QStringLiteral("starts.log"));
    setDirectorioDatosPrograma(m_temp->filePath(QStringLiteral("data")));
    // Only the fake programs are installed.
    m_path = qgetenv("PATH");
    // PATH is replaced rather than extended, so a calculator installed on the test machine cannot
    // be found.
    qputenv("PATH", m_bin.toUtf8());
    m_dialogs.clear();
    m_dialogService = std::make_unique<ScopedService<DialogService>>(m_dialogs);
}

void TestDesktopTools::cleanup() {
    qputenv("PATH", m_path);
    m_dialogService.reset();
    m_temp.reset();
}

void TestDesktopTools::setSetting(const QString& text) {
    // WriteOnly truncates the file, so each call replaces the whole setting instead of adding to
    // it.
    QFile file(QDir(Directorio_Datos_Programa()).filePath(QStringLiteral("tovik-passwords.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// With an empty PATH nothing is available; launch fails and shows a single warning that names
// gnome-calculator.
void TestDesktopTools::nothingInstalled() {
    DesktopTools tools;
    QVERIFY(!tools.available(DesktopTool::Calculator));
    QVERIFY(!tools.available(DesktopTool::TextEditor));
    QVERIFY(!tools.launch(DesktopTool::Calculator));
    QVERIFY(!tools.started(DesktopTool::Calculator));
    QCOMPARE(m_dialogs.count(), 1);
    QCOMPARE(m_dialogs.last().kind, MessageKind::Warning);
    QVERIFY(m_dialogs.last().text.contains(QStringLiteral("gnome-calculator")));
    // Ending with nothing started does nothing.
    tools.endStarted();
}

void TestDesktopTools::usualProgramsAndTheSetting() {
    QVERIFY(writeFakeProgram(m_bin + QStringLiteral("/xcalc"), m_log));
    QVERIFY(writeFakeProgram(m_bin + QStringLiteral("/kcalc"), m_log));
    QVERIFY(writeFakeProgram(m_bin + QStringLiteral("/my-calc"), m_log));
    DesktopTools tools;
    QVERIFY(tools.available(DesktopTool::Calculator));
    QVERIFY(!tools.available(DesktopTool::TextEditor));
    // The first of the usual ones, in their order.
    QCOMPARE(DesktopTools::programFor(DesktopTool::Calculator), m_bin + QStringLiteral("/kcalc"));

    setSetting(QStringLiteral("[DesktopTools]\nCalculator=my-calc\n"));
    QCOMPARE(DesktopTools::programFor(DesktopTool::Calculator), m_bin + QStringLiteral("/my-calc"));
    // A full path stands as it is; one that is not there falls back to the usual ones.
    setSetting(QStringLiteral("[DesktopTools]\nCalculator=%1/xcalc\n").arg(m_bin));
    QCOMPARE(DesktopTools::programFor(DesktopTool::Calculator), m_bin + QStringLiteral("/xcalc"));
    // This value names a path that does not exist, so the lookup falls back to kcalc from the
    // usual list.
    setSetting(QStringLiteral("[DesktopTools]\nCalculator=/nowhere/calc; rm -rf x\n"));
    QCOMPARE(DesktopTools::programFor(DesktopTool::Calculator), m_bin + QStringLiteral("/kcalc"));
}

void TestDesktopTools::launchStartsOneCopyAndEndsOnlyIt() {
    const QString program = m_bin + QStringLiteral("/gedit");
    QVERIFY(writeFakeProgram(program, m_log));
    const QString folder = m_temp->filePath(QStringLiteral("data"));

    // Another copy of the same program, not started by the tools.
    QProcess other;
    other.start(program, {});
    QVERIFY(other.waitForStarted());
    QVERIFY(waitForLines(m_log, 1));

    DesktopTools tools;
    QVERIFY(!tools.started(DesktopTool::TextEditor));
    QVERIFY(tools.launch(DesktopTool::TextEditor, folder));
    QVERIFY(tools.started(DesktopTool::TextEditor));
    QVERIFY(!tools.started(DesktopTool::Calculator));
    QVERIFY(waitForLines(m_log, 2));
    // The second log line belongs to the copy the tools started: its process id, then its working
    // folder.
    const QStringList start = logLines(m_log).at(1).split(QLatin1Char(' '));
    const qint64 ours = start.at(0).toLongLong();
    // Both paths are made canonical so that a temporary folder reached through a symbolic link
    // still compares equal.
    QCOMPARE(QDir(start.at(1)).canonicalPath(), QDir(folder).canonicalPath());

    // A second launch while it runs starts nothing more.
    QVERIFY(tools.launch(DesktopTool::TextEditor, folder));
    // 200 ms gives a wrongly started second copy time to write its line before the count is
    // checked.
    QTest::qWait(200);
    QCOMPARE(logLines(m_log).size(), 2);

    tools.endStarted();
    QVERIFY(!tools.started(DesktopTool::TextEditor));
    // Ending the copy is asynchronous, so the test waits up to 5 s for its process to go.
    QVERIFY(QTest::qWaitFor([&] { return !running(ours); }, 5000));
    QCOMPARE(other.state(), QProcess::Running);
    QVERIFY(running(other.processId()));
    QCOMPARE(m_dialogs.count(), 0);

    // Once it has ended, a launch starts a new copy.
    QVERIFY(tools.launch(DesktopTool::TextEditor));
    QVERIFY(waitForLines(m_log, 3));
    tools.endStarted();

    other.kill();
    other.waitForFinished();
}

QTEST_MAIN(TestDesktopTools)
#include "tst_desktop_tools.moc"
