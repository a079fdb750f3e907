// Measures the records grid's work on a data set in grid mode against the sqlcipher shell
// running the same statements with a LIMIT of one screen, on the same rows in the same run: the
// machine is shared, so only the ratio between the two means anything.
//
//   bench_grid [FOLDER] [--records N] [--runs R]
//
// FOLDER (default /tmp/tovik-bench) keeps the generated table file between runs (the same file
// as bench_engine's).

#include "engine/data_set_model.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/sql_dialect.h"
#include "fixture.h"
#include "grids/grid_services_state.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "measures.h"
#include "sqlcipher_shell.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

using namespace tovik;
using namespace tovik::bench;
using engine::Database;
using engine::DataSetModel;
using engine::Query;
using engine::Session;

namespace {

constexpr int kScreenRows = 40;
// What the user typed into the name filter: one keystroke, two letters.
const QString kTyped = QStringLiteral("ca");

struct Options {
    QString folder = QStringLiteral("/tmp/tovik-bench");
    int records = 100000;
    int runs = 5;
    QString probeFolder; // set in the child that measures memory
    bool probeGrid = true;
};

[[noreturn]] void die(const QString& message) {
    std::fprintf(stderr, "bench_grid: %s\n", qPrintable(message));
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

// ---- the statements, as the program writes them and as the shell can run them

QString mainSql() {
    return QStringLiteral("select * from BdPpal order by sNombre NOCASE");
}

// The name filter as the grid rebuilds the statement for it: the typed text escaped for LIKE.
QString nameCondition() {
    return QStringLiteral("upper(sNombre) like %1%2")
        .arg(engine::sqlQuote(engine::sqlLikeEscaped(kTyped.toUpper()) + QLatin1Char('%')),
             QLatin1String(engine::kLikeEscape));
}

QString filteredSql() {
    return QStringLiteral("select * from BdPpal where %1 order by sNombre NOCASE")
        .arg(nameCondition());
}

QString groupSortedSql() {
    return QStringLiteral("select * from BdPpal order by pGrupo, sNombre NOCASE");
}

// The shell has no TOVIK_NOCASE: its copy of the file indexes the name with NOCASE instead.
QByteArray shellSelect(const QString& where, const QString& order) {
    QString sql = QStringLiteral("SELECT * FROM BdPpal");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return (sql + QStringLiteral(" ORDER BY ") + order).toUtf8();
}

const QString kByName = QStringLiteral("sNombre COLLATE NOCASE");
const QString kByGroup = QStringLiteral("pGrupo, sNombre COLLATE NOCASE");

QByteArray screen(const QByteArray& select, int offset = 0) {
    QByteArray sql = select + " LIMIT " + QByteArray::number(kScreenRows);
    if (offset > 0)
        sql += " OFFSET " + QByteArray::number(offset);
    return sql + ";\n";
}

// ---- the engine's side

// The painting step: the grid lays out and paints what it shows.
void paint(QWidget& grid) {
    const QPixmap shot = grid.grab();
    if (shot.isNull())
        die(QStringLiteral("The grid could not be painted."));
}

// A records grid as a window builds it: a table view over the query, with the grid services
// attached (so it runs in grid mode, counts and summarises in SQL, and rebuilds the query when
// the sort or the window's filter changes).
struct Grid {
    explicit Grid(const QString& dataFolder)
        : database(session, QStringLiteral("DbBench"), dataFolder)
        , query(database)
        , model(query)
        , aux(database)
        , scope(services) {
        session.addPassword(kBenchKey);
        query.objectName = QStringLiteral("QryPpal"); // its table for the counts: BdPpal
        query.setSql(mainSql());
        window.setObjectName(QStringLiteral("FormBench"));
        grid = new grids::GridWidget(&window);
        grid->setObjectName(QStringLiteral("cxGrid"));
        view = new grids::GridTableView;
        view->setObjectName(QStringLiteral("TableView"));
        QList<grids::ColumnDesign> columns(4);
        columns[0] = {"ColName", "sNombre", "Name", 300};
        columns[1] = {"ColGroup", "pGrupo", "Group", 80, grids::HorizontalAlignment::Right};
        columns[2] = {"ColModified", "FechaModif", "Modified", 160};
        columns[3] = {"ColNotes", "mNotas", "Notes", 500};
        view->setColumns(columns);
        grid->addLevel(QStringLiteral("Records"), view);
        window.setCentralWidget(grid);
        window.resize(1200, 34 * (kScreenRows + 8));
        services.auxQuery = &aux;
        services.Callback_Construir_Query = [this](engine::DataSet&) { return rebuild(); };
    }

    // Opens the records query and sets the grid up for it.
    // The grid is set up as the window is built, before the query opens, so that the query
    // opens in grid mode.
    void open() {
        grid->setSource(&query, &model);
        grids::GridSetup setup;
        setup.window = &window;
        setup.grid = grid;
        setup.title = QStringLiteral("Records");
        setup.defaultSortList = QStringLiteral("SNombre");
        grids::Configurar_cxGrid(setup);
        must(query.open());
        window.show();
    }

    // What the data module does for the records query: the statement from the window's name
    // filter and the grid's sort order, reopened on the record it was on.
    Result<void> rebuild() {
        const QList<QPair<QString, grids::SortOrder>> sorting = view->sorting();
        const bool byGroup = !sorting.isEmpty() && sorting.first().first == u"pGrupo";
        const QString sql =
            byGroup ? groupSortedSql() : (nameFilter.isEmpty() ? mainSql() : filteredSql());
        const qint64 id = query.isOpen() && !query.isEmpty() ? query.value(u"Id").toLongLong() : 0;
        query.close();
        query.setSql(sql);
        if (auto opened = query.open(); !opened)
            return opened;
        if (id > 0)
            query.locate(QStringLiteral("Id"), {id});
        return {};
    }

    // One keystroke in the window's name filter.
    void typeName(const QString& text) {
        nameFilter = text;
        must(rebuild());
    }

    Session session{QStringLiteral("Bench")};
    Database database;
    Query query;
    DataSetModel model;
    Query aux; // counts and summaries
    grids::GridServices services;
    ScopedService<grids::GridServices> scope;
    QMainWindow window;
    grids::GridWidget* grid = nullptr;
    grids::GridTableView* view = nullptr;
    QString nameFilter;
};

int rowsShown(const grids::GridTableView& view) {
    const QTreeView* tree = view.treeView();
    const QModelIndex top = tree->indexAt(QPoint(1, 1));
    if (!top.isValid())
        return 0;
    const int rowHeight = tree->visualRect(top).height();
    return rowHeight > 0 ? tree->viewport()->height() / rowHeight : 0;
}

struct EngineRun {
    double openMs = 0;
    double keystrokeMs = 0;
    double lastMs = 0;
    double sortMs = 0;
    int mainRows = 0;
    int filteredRows = 0;
    int shownRows = 0;
    int heldRows = 0; // rows in memory at the end
    QString lastName;
};

// The user's session: the records window opens (a fresh session, so the key is derived as the
// shell derives it), jumps to the last record, types into the name filter, sorts by group.
EngineRun engineRun(const Fixture& fixture) {
    EngineRun run;
    QElapsedTimer timer;
    timer.start();
    Grid grid(fixture.dataFolder);
    grid.open();
    paint(grid.window);
    run.openMs = msSince(timer);
    run.mainRows = grid.query.recordCount();
    run.shownRows = rowsShown(*grid.view);

    timer.restart();
    grid.view->navigate(grids::NavigateStep::Last);
    paint(grid.window);
    run.lastMs = msSince(timer);
    run.lastName = grid.query.value(u"sNombre").toString();

    timer.restart();
    grid.typeName(kTyped);
    paint(grid.window);
    run.keystrokeMs = msSince(timer);
    run.filteredRows = grid.query.recordCount();

    timer.restart();
    grid.view->clickHeader(QStringLiteral("pGrupo"), false);
    paint(grid.window);
    run.sortMs = msSince(timer);
    run.heldRows = grid.query.fetchedRowCount();
    return run;
}

// ---- the shell's side

struct ShellRuns {
    double openMs = 0;
    double keystrokeMs = 0;
    double lastMs = 0;
    double sortMs = 0;
};

ShellRuns shellRuns(const Fixture& fixture) {
    const QString file = QDir(fixture.shellBaseFolder).filePath(QStringLiteral("BdPpal.dat"));
    ShellRuns runs;
    runs.openMs = must(runShell(file, screen(shellSelect({}, kByName)))).ms;
    runs.lastMs =
        must(runShell(file, screen(shellSelect({}, kByName), fixture.records - kScreenRows))).ms;
    runs.keystrokeMs = must(runShell(file, screen(shellSelect(nameCondition(), kByName)))).ms;
    runs.sortMs = must(runShell(file, screen(shellSelect({}, kByGroup)))).ms;
    return runs;
}

int shellCount(const Fixture& fixture, const QString& where) {
    const QString file = QDir(fixture.shellBaseFolder).filePath(QStringLiteral("BdPpal.dat"));
    QByteArray sql = "SELECT count(*) FROM BdPpal";
    if (!where.isEmpty())
        sql += " WHERE " + where.toUtf8();
    const ShellRun run = must(runShell(file, sql + ";\n", /*keepOutput=*/true));
    bool ok = false;
    const int count = QString::fromUtf8(run.output).trimmed().toInt(&ok);
    if (!ok)
        die(QStringLiteral("The shell's count could not be read: %1")
                .arg(QString::fromUtf8(run.output)));
    return count;
}

// ---- memory: each figure in a child process of its own, so nothing else shapes its peak.

struct MemoryFigures {
    qint64 rssBeforeKb = 0;
    qint64 hwmBeforeKb = 0;
    qint64 rssAfterKb = 0;
    qint64 hwmAfterKb = 0;
    int rows = 0;
    int heldRows = 0;
};

// The tables open and an empty view painted (so that the window machinery is not counted as
// the grid's), then the records query opened (in grid mode or with every row) and painted.
int probeMemory(const QString& dataFolder, bool gridMode) {
    Session session(QStringLiteral("Bench"));
    session.addPassword(kBenchKey);
    Database database(session, QStringLiteral("DbBench"), dataFolder);
    must(database.open());
    must(database.attach(QStringLiteral("BdPpal")));
    QMainWindow window;
    window.resize(1200, 34 * (kScreenRows + 8));
    window.show();
    paint(window);
    const qint64 rssBefore = statusKb("VmRSS");
    const qint64 hwmBefore = statusKb("VmHWM");

    Query query(database);
    query.setGridMode(gridMode);
    query.setSql(mainSql());
    must(query.open());
    DataSetModel model(query);
    auto* view = new grids::GridTableView;
    view->setColumns({{"ColName", "sNombre", "Name", 300},
                      {"ColGroup", "pGrupo", "Group", 80},
                      {"ColNotes", "mNotas", "Notes", 500}});
    auto* grid = new grids::GridWidget;
    grid->addLevel(QStringLiteral("Records"), view);
    view->setGridMode(gridMode);
    grid->setSource(&query, &model);
    window.setCentralWidget(grid);
    paint(window);
    std::printf("%lld %lld %lld %lld %d %d\n", rssBefore, hwmBefore, statusKb("VmRSS"),
                statusKb("VmHWM"), query.recordCount(), query.fetchedRowCount());
    return 0;
}

MemoryFigures measureMemory(const Fixture& fixture, bool gridMode) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--probe-memory"), fixture.dataFolder,
                 gridMode ? QStringLiteral("grid") : QStringLiteral("all")});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        die(QStringLiteral("The memory probe failed: %1")
                .arg(QString::fromUtf8(child.readAllStandardError())));
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 6)
        die(QStringLiteral("The memory probe gave no figures."));
    return MemoryFigures{parts[0].toLongLong(), parts[1].toLongLong(), parts[2].toLongLong(),
                         parts[3].toLongLong(), parts[4].toInt(),      parts[5].toInt()};
}

// ---- report

void printMemory(const MemoryFigures& grid, const MemoryFigures& all) {
    const auto mib = [](qint64 kb) { return kb / 1024.0; };
    std::printf("\nMemory of a fresh process with the tables open and an empty view painted, then "
                "\"%s\" opened and painted:\n",
                qPrintable(mainSql()));
    for (const auto& [label, m] : {std::pair{"grid mode", grid}, std::pair{"every row", all}}) {
        std::printf("  %-9s: RSS %.1f -> %.1f MiB (+%.1f MiB), peak RSS (VmHWM) %.1f -> %.1f MiB "
                    "(+%.1f MiB); %d records, %d held; %.0f bytes per record\n",
                    label, mib(m.rssBeforeKb), mib(m.rssAfterKb), mib(m.rssAfterKb - m.rssBeforeKb),
                    mib(m.hwmBeforeKb), mib(m.hwmAfterKb), mib(m.hwmAfterKb - m.hwmBeforeKb),
                    m.rows, m.heldRows,
                    m.rows > 0 ? (m.rssAfterKb - m.rssBeforeKb) * 1024.0 / m.rows : 0.0);
    }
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
        } else if (a == QLatin1String("--probe-memory")) {
            options.probeFolder = next;
            options.probeGrid = arguments.value(i + 2) != QLatin1String("all");
            i += 2;
        } else if (a.startsWith(QLatin1String("--"))) {
            die(QStringLiteral("Unknown option %1. Use: bench_grid [FOLDER] [--records N] "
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

QList<Row> measureTimes(const Options& options, const Fixture& fixture) {
    const EngineRun check = engineRun(fixture);
    const int shellMain = shellCount(fixture, {});
    const int shellFiltered = shellCount(fixture, nameCondition());
    if (check.mainRows != shellMain || check.filteredRows != shellFiltered)
        die(QStringLiteral("The two sides disagree: %1 and %2 rows (engine), %3 and %4 (shell).")
                .arg(check.mainRows)
                .arg(check.filteredRows)
                .arg(shellMain)
                .arg(shellFiltered));
    if (check.shownRows < kScreenRows)
        die(QStringLiteral("The view shows %1 rows, not a screen.").arg(check.shownRows));

    QList<Row> rows = {
        {QStringLiteral("(a) open records query + paint first screen"),
         {},
         {},
         QStringLiteral("%1 rows, %2 shown").arg(check.mainRows).arg(check.shownRows)},
        {QStringLiteral("(b) name-filter keystroke: reopen + repaint"),
         {},
         {},
         QStringLiteral("%1 rows match '%2'").arg(check.filteredRows).arg(kTyped)},
        {QStringLiteral("(c) jump to the last record + repaint"),
         {},
         {},
         QStringLiteral("\"%1\"; shell: OFFSET %2")
             .arg(check.lastName)
             .arg(fixture.records - kScreenRows)},
        {QStringLiteral("(d) sort by group: reopen + repaint"),
         {},
         {},
         QStringLiteral("%1 rows held at the end").arg(check.heldRows)},
    };
    const auto engineSide = [&] {
        const EngineRun run = engineRun(fixture);
        rows[0].engineMs.append(run.openMs);
        rows[1].engineMs.append(run.keystrokeMs);
        rows[2].engineMs.append(run.lastMs);
        rows[3].engineMs.append(run.sortMs);
    };
    const auto shellSide = [&] {
        const ShellRuns run = shellRuns(fixture);
        rows[0].shellMs.append(run.openMs);
        rows[1].shellMs.append(run.keystrokeMs);
        rows[2].shellMs.append(run.lastMs);
        rows[3].shellMs.append(run.sortMs);
    };
    shellRuns(fixture); // warm-up (the engine's was the check above)
    for (int r = 0; r < options.runs; ++r) {
        if (r % 2 == 0) {
            engineSide();
            shellSide();
        } else {
            shellSide();
            engineSide();
        }
    }
    return rows;
}

} // namespace

int main(int argc, char** argv) {
    // The views paint off screen: the benchmark needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options options = parseArguments(app.arguments());
    if (!options.probeFolder.isEmpty())
        return probeMemory(options.probeFolder, options.probeGrid);

    const Fixture fixture = must(prepareFixture(options.folder, options.records));
    std::printf("Table file %s: %d records, %.1f MiB%s\n", qPrintable(fixture.filePath),
                fixture.records, fixture.fileSize / 1048576.0,
                fixture.generated ? " (generated now)" : " (found, generated earlier)");
    std::printf("Baseline: %s, a new process per statement, LIMIT %d; the engine: a new Session "
                "per run, then the four steps in it.\n",
                qPrintable(shellProgram()), kScreenRows);
    std::fflush(stdout);

    printRows(measureTimes(options, fixture), options.runs);
    printMemory(measureMemory(fixture, true), measureMemory(fixture, false));
    return 0;
}
