// Measures the records window at a screen's work: the program's start until the records window
// has painted its first screen, and one keystroke in the name filter until the window has
// painted again, against the sqlcipher shell running the same statements with a LIMIT of one
// screen, on the same rows in the same run: the machine is shared, so only ratios mean anything.
//
//   bench_records [FOLDER] [--records N] [--runs R]
//
// FOLDER (default /tmp/tovik-bench) keeps the generated table file between runs (the same file
// as bench_engine's) and a data folder of the program around it.

#include "data/initial_database.h"
#include "data/modulo_datos.h"
#include "engine/session.h"
#include "engine/sql_dialect.h"
#include "fixture.h"
#include "grids/grid_services_state.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "measures.h"
#include "options/options_defaults.h"
#include "options/options_store.h"
#include "records/form_bd_ppal.h"
#include "sqlcipher_shell.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <cstdio>

using namespace tovik;
using namespace tovik::bench;

namespace {

constexpr int kScreenRows = 40;
// What the user typed into the name filter: one keystroke, two letters.
const QString kTyped = QStringLiteral("ca");

struct Options {
    QString folder = QStringLiteral("/tmp/tovik-bench");
    int records = 100000;
    int runs = 5;
    QString childFolder; // set in the child that runs the program's side
};

[[noreturn]] void die(const QString& message) {
    std::fprintf(stderr, "bench_records: %s\n", qPrintable(message));
    std::exit(1);
}

template <class T>
T must(Result<T> result) {
    if (!result)
        die(result.message());
    return std::move(result.value());
}

void must(const Result<void>& result) {
    if (!result)
        die(result.message());
}

// ---- the program's side, in a child process of its own per run

// Stops the benchmark at any question: nothing should ask anything.
class NoDialogs final : public DialogService {
public:
    bool show(const MessageRequest& request) override {
        die(QStringLiteral("A message was shown: %1").arg(request.text));
    }
};

void paint(QWidget& window) {
    if (window.grab().isNull())
        die(QStringLiteral("The records window could not be painted."));
}

// The program's start as far as the records window: options, data module, the tables opened
// (key derivation included), the window built, shown and painted. Prints "painted" when it has
// painted, then the keystroke's time.
int runChild(const QString& programFolder) {
    setDirectorioDatosPrograma(programFolder);
    OptionsRecord& options = optionsRecord();
    Opciones_Defecto(options, DisplayMetrics{});
    NoDialogs dialogs;
    const ScopedService<DialogService> dialogScope(dialogs);

    TFormModuloDatos module;
    module.SesionBds.addPassword(kBenchKey);
    engine::Session::defaultSession().addPassword(kBenchKey);
    must(module.Conectar_Base_Datos());
    if (!module.Abrir_Bases_Datos_Permanentes(true))
        die(QStringLiteral("The tables could not be opened."));

    QMainWindow host;
    host.resize(1280, 900);
    QPointer<TFormBdPpal> records;
    grids::Iniciar_UtilDevExpress(
        module,
        [&records]() -> std::optional<GridQuery> {
            const grids::tInfocxGrid* info = grids::infoOf(
                records ? records->findChild<grids::GridWidget*>(QStringLiteral("cxGrid"))
                        : nullptr);
            return info ? info->gridQuery() : std::nullopt;
        },
        {}, {});
    records = new TFormBdPpal(module, &host);
    // Docked as the main window docks it in its page.
    records->setDocked(true);
    host.setCentralWidget(records);
    host.show();
    records->show();
    // The window opens its query on its first show.
    QElapsedTimer waited;
    waited.start();
    while (!module.QryPpal.isOpen() && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    paint(host);
    std::printf("painted %d\n", module.QryPpal.recordCount());
    std::fflush(stdout);

    auto* edit = records->findChild<QLineEdit*>(QStringLiteral("edFiltroCampo"));
    auto* delay = records->findChild<QTimer*>(QStringLiteral("TimerFiltro"));
    if (!edit || !delay)
        die(QStringLiteral("The name filter was not found."));
    // The filter waits for typing to pause; that wait is by design and not measured.
    delay->setInterval(0);
    QElapsedTimer timer;
    timer.start();
    edit->setText(kTyped);
    while (delay->isActive())
        QCoreApplication::processEvents();
    paint(host);
    std::printf("keystroke %.3f %d\n", msSince(timer), module.QryPpal.recordCount());
    std::fflush(stdout);
    return 0;
}

// ---- the parent: the data folder, the runs, the shell

struct ChildRun {
    double startMs = 0; // from starting the process to "painted"
    double keystrokeMs = 0;
    int mainRows = 0;
    int filteredRows = 0;
};

// The program's data folder: the initial tables, with the generated BdPpal in place of the
// sample one.
QString prepareProgramFolder(const Options& options, const Fixture& fixture) {
    const QString root =
        QDir(options.folder).filePath(QStringLiteral("program-%1").arg(fixture.records));
    const QString tables = QDir(root).filePath(QStringLiteral("Datos"));
    const QString target = QDir(tables).filePath(QStringLiteral("BdPpal.dat"));
    if (QFile::exists(target) && QFileInfo(target).size() == fixture.fileSize)
        return root;
    QDir(root).removeRecursively();
    if (!QDir().mkpath(tables))
        die(QStringLiteral("The folder %1 could not be made.").arg(tables));
    must(createInitialDatabase(QStringLiteral(TOVIK_INITIAL_SOURCES), tables));
    QFile::remove(target);
    if (!QFile::copy(fixture.filePath, target))
        die(QStringLiteral("The table file could not be copied into %1.").arg(tables));
    return root;
}

ChildRun runProgram(const QString& programFolder) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), programFolder});
    ChildRun run;
    while (child.waitForReadyRead(60000)) {
        while (child.canReadLine()) {
            const QList<QByteArray> words = child.readLine().trimmed().split(' ');
            if (words.value(0) == "painted") {
                run.startMs = msSince(timer);
                run.mainRows = words.value(1).toInt();
            } else if (words.value(0) == "keystroke") {
                run.keystrokeMs = words.value(1).toDouble();
                run.filteredRows = words.value(2).toInt();
            }
        }
    }
    child.waitForFinished(60000);
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || run.startMs <= 0)
        die(QStringLiteral("The program's side failed."));
    return run;
}

QString nameCondition() {
    return QStringLiteral("upper(sNombre) like %1%2")
        .arg(engine::sqlQuote(QLatin1Char('%') + engine::sqlLikeEscaped(kTyped.toUpper()) +
                              QLatin1Char('%')),
             QLatin1String(engine::kLikeEscape));
}

QByteArray screenSelect(const QString& where) {
    QString sql = QStringLiteral("SELECT * FROM BdPpal");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY sNombre COLLATE NOCASE LIMIT %1;\n").arg(kScreenRows);
    return sql.toUtf8();
}

int shellCount(const QString& file, const QString& where) {
    QByteArray sql = "SELECT count(*) FROM BdPpal";
    if (!where.isEmpty())
        sql += " WHERE " + where.toUtf8();
    const ShellRun run = must(runShell(file, sql + ";\n", /*keepOutput=*/true));
    return QString::fromUtf8(run.output).trimmed().toInt();
}

Options parseArguments(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        const QString next = arguments.value(i + 1);
        if (a == QLatin1String("--records")) {
            options.records = next.toInt();
            ++i;
        } else if (a == QLatin1String("--runs")) {
            options.runs = next.toInt();
            ++i;
        } else if (a == QLatin1String("--child")) {
            options.childFolder = next;
            ++i;
        } else if (a.startsWith(QLatin1String("--"))) {
            die(QStringLiteral("Unknown option %1. Use: bench_records [FOLDER] [--records N] "
                               "[--runs R]")
                    .arg(a));
        } else {
            options.folder = a;
        }
    }
    if (options.records < 100 || options.runs < 1)
        die(QStringLiteral("Use at least 100 records and one run."));
    return options;
}

QList<Row> measure(const Options& options, const Fixture& fixture, const QString& programFolder) {
    const QString shellFile = QDir(fixture.shellBaseFolder).filePath(QStringLiteral("BdPpal.dat"));
    const ChildRun check = runProgram(programFolder);
    const int shellMain = shellCount(shellFile, {});
    const int shellFiltered = shellCount(shellFile, nameCondition());
    if (check.mainRows != shellMain || check.filteredRows != shellFiltered)
        die(QStringLiteral("The two sides disagree: %1 and %2 rows (program), %3 and %4 (shell).")
                .arg(check.mainRows)
                .arg(check.filteredRows)
                .arg(shellMain)
                .arg(shellFiltered));
    QList<Row> rows = {
        {QStringLiteral("start to the records window painted"),
         {},
         {},
         QStringLiteral("%1 records; shell: key, first screen").arg(check.mainRows)},
        {QStringLiteral("name-filter keystroke to repaint"),
         {},
         {},
         QStringLiteral("%1 rows contain '%2'").arg(check.filteredRows).arg(kTyped)},
        {QStringLiteral("(one key derivation: shell opening the file)"),
         {},
         {},
         QStringLiteral("for the start's goal")},
    };
    const auto programSide = [&] {
        const ChildRun run = runProgram(programFolder);
        rows[0].engineMs.append(run.startMs);
        rows[1].engineMs.append(run.keystrokeMs);
    };
    const auto shellSide = [&] {
        rows[0].shellMs.append(must(runShell(shellFile, screenSelect({}))).ms);
        rows[1].shellMs.append(must(runShell(shellFile, screenSelect(nameCondition()))).ms);
        rows[2].shellMs.append(
            must(runShell(shellFile, "SELECT count(*) FROM sqlite_master;\n")).ms);
    };
    shellSide(); // warm-up (the program's was the check above)
    rows[0].shellMs.clear();
    rows[1].shellMs.clear();
    rows[2].shellMs.clear();
    for (int r = 0; r < options.runs; ++r) {
        if (r % 2 == 0) {
            programSide();
            shellSide();
        } else {
            shellSide();
            programSide();
        }
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    // The windows paint off screen: the benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = parseArguments(app.arguments());
    if (!options.childFolder.isEmpty())
        return runChild(options.childFolder);

    const Fixture fixture = must(prepareFixture(options.folder, options.records));
    const QString programFolder = prepareProgramFolder(options, fixture);
    std::printf("Table file %s: %d records, %.1f MiB%s\n", qPrintable(fixture.filePath),
                fixture.records, fixture.fileSize / 1048576.0,
                fixture.generated ? " (generated now)" : " (found, generated earlier)");
    std::printf("Baseline: %s, a new process per statement, LIMIT %d; the program: a new process "
                "per run, timed from its start.\n",
                qPrintable(shellProgram()), kScreenRows);
    std::fflush(stdout);
    printRows(measure(options, fixture, programFolder), options.runs, QStringLiteral("program"));
    return 0;
}
