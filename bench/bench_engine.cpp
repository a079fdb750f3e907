// Measures the table engine against the sqlcipher shell on the same file in the same run: the
// machine is shared, so only the ratio between the two means anything.
//
//   bench_engine [FOLDER] [--records N] [--runs R] [--only open|filter|locate|insert|memory]
//
// FOLDER (default /tmp/tovik-bench) keeps the generated table file between runs.

#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/sql_dialect.h"
#include "engine/table.h"
#include "fixture.h"
#include "measures.h"
#include "sqlcipher_shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tovik;
using namespace tovik::bench;
using engine::Database;
using engine::Query;
using engine::Session;
using engine::Table;

namespace {

// The number of records each insert run adds; measureInsert stops the program unless the engine
// reports exactly this many and the shell's file ends with the fixture's records plus this many.
constexpr int kInsertCount = 1000;

struct Options {
    QString folder = QStringLiteral("/tmp/tovik-bench");
    int records = 100000;
    int runs = 5;
    // Any non-empty value makes main run only probeMemory on that folder and return.
    QString probeFolder; // set in the child that measures memory
    QString only;        // one of open, filter, locate, insert, memory; empty for all
};

[[noreturn]] void die(const QString& message) {
    std::fprintf(stderr, "bench_engine: %s\n", qPrintable(message));
    std::exit(1);
}

// Unwraps a result or ends the program with its message, so callers never see a failed result; the
// value is moved out of it.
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

// ---- the engine's side: every run starts a fresh session, so it derives the key as the shell
// does.

struct EngineRun {
    // ms covers everything from before the Session is made; locateMs covers only the locate call;
    // locatedRow stays -1 when the name is not found.
    double ms = 0;
    int rows = 0;
    double locateMs = 0;
    int locatedRow = -1;
};

// The timer starts before the Session and Database exist, so the key derivation and the attach are
// counted, as the shell counts them by starting a new process per run.
EngineRun engineQuery(const Fixture& fixture, const QString& sql) {
    QElapsedTimer timer;
    timer.start();
    Session session(QStringLiteral("Bench"));
    session.addPassword(kBenchKey);
    Database database(session, QStringLiteral("DbBench"), fixture.dataFolder);
    Query query(database);
    query.setSql(sql);
    must(query.open());
    EngineRun run;
    run.rows = query.recordCount();
    run.ms = msSince(timer);
    return run;
}

// Opens every row of BdPpal, then finds the name ignoring case; the locate is timed on its own so
// measureLocate can show it apart from the open. The note adds one to recNo when it reports the
// row.
EngineRun engineLocate(const Fixture& fixture, const QString& name) {
    QElapsedTimer timer;
    timer.start();
    Session session(QStringLiteral("Bench"));
    session.addPassword(kBenchKey);
    Database database(session, QStringLiteral("DbBench"), fixture.dataFolder);
    Query query(database);
    query.setSql(QStringLiteral("select * from BdPpal"));
    must(query.open());
    QElapsedTimer locateTimer;
    locateTimer.start();
    engine::LocateOptions options;
    options.caseInsensitive = true;
    const bool found = query.locate(QStringLiteral("sNombre"), {name}, options);
    EngineRun run;
    run.locateMs = msSince(locateTimer);
    run.ms = msSince(timer);
    run.locatedRow = found ? query.recNo() : -1;
    run.rows = found ? 1 : 0;
    return run;
}

// A fresh copy of a file for one insert run, so that every run inserts into the same table.
QString freshCopy(const QString& fromFolder, const QString& toFolder) {
    // The target folder is removed and made again before copying, because QFile::copy does not
    // overwrite an existing file.
    QDir(toFolder).removeRecursively();
    if (!QDir().mkpath(toFolder))
        die(QStringLiteral("The folder %1 could not be made.").arg(toFolder));
    const QString from = QDir(fromFolder).filePath(QStringLiteral("BdPpal.dat"));
    const QString to = QDir(toFolder).filePath(QStringLiteral("BdPpal.dat"));
    if (!QFile::copy(from, to))
        die(QStringLiteral("The file %1 could not be copied.").arg(from));
    return to;
}

QList<BenchRecord> newRecords() {
    // A fixed seed makes every call produce the same records, so each run and both sides insert
    // identical data, with numbers from 900000 on.
    RecordMaker maker(777u);
    QList<BenchRecord> records;
    for (int i = 0; i < kInsertCount; ++i)
        records.append(maker.make(900000 + i));
    return records;
}

// The table is opened on a filter that holds no row: the measurement is the attach (with its
// key derivation) and the inserts, not the reading of the rows already there.
EngineRun engineInsert(const QString& folder, const QList<BenchRecord>& records) {
    // Each record is appended, filled and posted on its own, so each post is a separate commit in
    // the engine, matched by the shell's autocommit statements. measureInsert expects recordCount
    // here to equal kInsertCount.
    QElapsedTimer timer;
    timer.start();
    Session session(QStringLiteral("Bench"));
    session.addPassword(kBenchKey);
    Database database(session, QStringLiteral("DbBench"), folder);
    Table table(database, kBdPpal);
    table.setFilter(QStringLiteral("Id < 0"));
    table.setFiltered(true);
    must(table.open());
    for (const BenchRecord& r : records) {
        must(table.append());
        must(table.setValue(u"sNombre", r.sNombre));
        must(table.setValue(u"pGrupo", r.pGrupo));
        must(table.setValue(u"mPasswords", r.mPasswords));
        must(table.setValue(u"mNotas", r.mNotas));
        must(table.setValue(u"FechaCreacion", r.FechaCreacion));
        must(table.setValue(u"FechaModif", r.FechaModif));
        must(table.setValue(u"sCreadoPor", QStringLiteral("bench")));
        must(table.setValue(u"sModificadoPor", QStringLiteral("bench")));
        must(table.setValue(u"fPrueba", false));
        must(table.post());
    }
    EngineRun run;
    run.ms = msSince(timer);
    run.rows = table.recordCount();
    return run;
}

// ---- the shell's side

QByteArray sqlText(const QString& text) {
    // Quoting goes through the engine's own SQL dialect, so the shell receives strings escaped the
    // way the program escapes them.
    return engine::sqlQuote(text).toUtf8();
}

// Unbatched, each INSERT autocommits in the shell, the counterpart of the engine's post per
// record; batched, the same statements are wrapped in BEGIN and COMMIT. Dates are written in
// storedDateTime's form, and fPrueba is written as 0.
QByteArray insertStatements(const QList<BenchRecord>& records, bool batched) {
    QByteArray text = batched ? QByteArrayLiteral("BEGIN;\n") : QByteArray();
    for (const BenchRecord& r : records) {
        text += "INSERT INTO BdPpal (sNombre, pGrupo, mPasswords, mNotas, FechaModif, "
                "sModificadoPor, FechaCreacion, sCreadoPor, fPrueba) VALUES (" +
                sqlText(r.sNombre) + ", " + QByteArray::number(r.pGrupo) + ", " +
                sqlText(r.mPasswords) + ", " + sqlText(r.mNotas) + ", " +
                sqlText(storedDateTime(r.FechaModif)) + ", 'bench', " +
                sqlText(storedDateTime(r.FechaCreacion)) + ", 'bench', 0);\n";
    }
    if (batched)
        text += "COMMIT;\n";
    return text;
}

// What the shell reads must be what the engine reads: the counts are compared before timing.
int shellCount(const QString& file, const QByteArray& select) {
    // The select is wrapped as a subquery, so any statement can be counted: "select * from BdPpal"
    // becomes "SELECT count(*) FROM (select * from BdPpal);". keepOutput is needed to read the
    // number back, and output that is not a number stops the program.
    const ShellRun run =
        must(runShell(file, "SELECT count(*) FROM (" + select + ");\n", /*keepOutput=*/true));
    bool ok = false;
    const int count = QString::fromUtf8(run.output).trimmed().toInt(&ok);
    if (!ok)
        die(QStringLiteral("The shell's count could not be read: %1")
                .arg(QString::fromUtf8(run.output)));
    return count;
}

// ---- memory: measured in a child process of its own, so nothing else shapes its peak.

struct MemoryFigures {
    // Figures in kB from the VmRSS and VmHWM lines read by statusKb, in the order the probe prints
    // them.
    qint64 rssBeforeKb = 0;
    qint64 hwmBeforeKb = 0;
    qint64 rssAfterKb = 0;
    qint64 hwmAfterKb = 0;
    int rows = 0;
};

// The database is opened before the first reading, so the before figures already include the
// attach and the growth is the query's rows alone. The five numbers go to stdout on one line for
// measureMemory to parse.
int probeMemory(const QString& dataFolder) {
    Session session(QStringLiteral("Bench"));
    session.addPassword(kBenchKey);
    Database database(session, QStringLiteral("DbBench"), dataFolder);
    must(database.open());
    const qint64 rssBefore = statusKb("VmRSS");
    const qint64 hwmBefore = statusKb("VmHWM");
    Query query(database);
    query.setSql(QStringLiteral("select * from BdPpal"));
    must(query.open());
    std::printf("%lld %lld %lld %lld %d\n", rssBefore, hwmBefore, statusKb("VmRSS"),
                statusKb("VmHWM"), query.recordCount());
    return 0;
}

// Starts this same program with --probe-memory and the data folder, which makes main run only
// probeMemory. A crash or a nonzero exit stops the program, and anything other than exactly five
// space-separated fields is rejected.
MemoryFigures measureMemory(const Fixture& fixture) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--probe-memory"), fixture.dataFolder});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        die(QStringLiteral("The memory probe failed: %1")
                .arg(QString::fromUtf8(child.readAllStandardError())));
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 5)
        die(QStringLiteral("The memory probe gave no figures."));
    return MemoryFigures{parts[0].toLongLong(), parts[1].toLongLong(), parts[2].toLongLong(),
                         parts[3].toLongLong(), parts[4].toInt()};
}

// ---- the runs

// Runs both sides R times after one warm-up each, alternating which goes first so that neither
// always meets a cache the other has just warmed.
void alternate(int runs, const std::function<double()>& engineSide,
               const std::function<double()>& shellSide, Row& row) {
    // The first call to each side is a warm-up whose time is discarded. With runs = 3 the timed
    // order is engine then shell, shell then engine, engine then shell.
    engineSide();
    shellSide();
    for (int r = 0; r < runs; ++r) {
        if (r % 2 == 0) {
            row.engineMs.append(engineSide());
            row.shellMs.append(shellSide());
        } else {
            row.shellMs.append(shellSide());
            row.engineMs.append(engineSide());
        }
    }
}

Row measureRead(const Options& options, const Fixture& fixture, const QString& label,
                const QString& sql) {
    Row row{label, {}, {}, {}};
    // Both counts are taken once before timing and only written into the note, so a reader can see
    // whether the two sides read the same rows.
    const int engineRows = engineQuery(fixture, sql).rows;
    const int shellRows = shellCount(fixture.filePath, sql.toUtf8());
    row.note = QStringLiteral("%1 rows (shell %2)").arg(engineRows).arg(shellRows);
    alternate(
        options.runs, [&] { return engineQuery(fixture, sql).ms; },
        [&] { return must(runShell(fixture.filePath, sql.toUtf8() + ";\n")).ms; }, row);
    return row;
}

// Looks only at rows with Id above records - 60, in Id order; max keeps the bound at 0 or more.
// The name is returned lower-cased, so both sides must fold case to find it. If none of these
// names starts with an ASCII letter, the program stops.
QString locateTarget(const Fixture& fixture) {
    // A name near the end whose first letter is ASCII: the shell's NOCASE folds only ASCII.
    Session session(QStringLiteral("BenchTarget"));
    session.addPassword(kBenchKey);
    Database database(session, QStringLiteral("DbBench"), fixture.dataFolder);
    Query query(database);
    query.setSql(QStringLiteral("select sNombre from BdPpal where Id > %1 order by Id")
                     .arg(std::max(0, fixture.records - 60)));
    must(query.open());
    for (query.first(); !query.eof(); query.next()) {
        const QString name = query.value(u"sNombre").toString();
        if (!name.isEmpty() && name.at(0).unicode() < 0x80)
            return name.toLower();
    }
    die(QStringLiteral("No name to locate."));
}

QList<Row> measureLocate(const Options& options, const Fixture& fixture) {
    const QString name = locateTarget(fixture);
    const QByteArray select =
        "SELECT * FROM BdPpal WHERE sNombre = " + sqlText(name) + " COLLATE NOCASE";
    const EngineRun check = engineLocate(fixture, name);
    const int shellRows = shellCount(fixture.filePath, select);
    // The shell must return exactly one row, so a name stored twice stops the run just as a name
    // neither side finds does.
    if (check.locatedRow < 0 || shellRows != 1)
        die(QStringLiteral("The name %1 was not found by both sides.").arg(name));

    Row whole{QStringLiteral("open + Locate by name"), {}, {}, {}};
    Row locateOnly{QStringLiteral("Locate alone (rows in memory)"), {}, {}, {}};
    whole.note = QStringLiteral("row %1 of %2; shell: WHERE sNombre = ... COLLATE NOCASE")
                     .arg(check.locatedRow + 1)
                     .arg(fixture.records);
    locateOnly.note = QStringLiteral("no shell equivalent; shown against the same shell run");
    // The engine lambda also records locateMs, and alternate calls it once more as a warm-up, so
    // locateOnly gets runs + 1 entries; the first, the warm-up's, is dropped below.
    alternate(
        options.runs,
        [&] {
            const EngineRun run = engineLocate(fixture, name);
            locateOnly.engineMs.append(run.locateMs);
            return run.ms;
        },
        [&] { return must(runShell(fixture.filePath, select + ";\n")).ms; }, whole);
    locateOnly.engineMs = locateOnly.engineMs.mid(1); // the warm-up
    // Locate alone has no shell counterpart, so it is shown against the same shell times as the
    // whole open and locate.
    locateOnly.shellMs = whole.shellMs;
    return {whole, locateOnly};
}

QList<Row> measureInsert(const Options& options, const Fixture& fixture) {
    const QList<BenchRecord> records = newRecords();
    const QByteArray autocommit = insertStatements(records, false);
    const QByteArray batched = insertStatements(records, true);
    const QString root = QDir(options.folder).filePath(QStringLiteral("work"));
    const QString engineFolder = QDir(root).filePath(QStringLiteral("engine"));
    const QString shellFolder = QDir(root).filePath(QStringLiteral("shell"));

    Row each{QStringLiteral("insert 1 000, one transaction each"), {}, {}, {}};
    Row batch{QStringLiteral("insert 1 000, shell in one transaction"), {}, {}, {}};
    int inserted = 0;
    // Each side copies its own base file before every run, warm-ups included, so every insert run
    // meets the same starting table.
    alternate(
        options.runs,
        [&] {
            freshCopy(fixture.dataFolder, engineFolder);
            const EngineRun run = engineInsert(engineFolder, records);
            inserted = run.rows;
            return run.ms;
        },
        [&] {
            const QString file = freshCopy(fixture.shellBaseFolder, shellFolder);
            return must(runShell(file, autocommit)).ms;
        },
        each);
    // After alternate, shellFolder holds the copy from the last shell run, which is counted to
    // check that the inserts landed: 100 000 fixture records give 101 000.
    const QString shellFile = QDir(shellFolder).filePath(QStringLiteral("BdPpal.dat"));
    const int shellRows = shellCount(shellFile, "SELECT * FROM BdPpal");
    each.note =
        QStringLiteral("engine inserted %1; shell file holds %2 rows").arg(inserted).arg(shellRows);
    if (inserted != kInsertCount || shellRows != fixture.records + kInsertCount)
        die(QStringLiteral("The inserts did not all land: %1").arg(each.note));
    // Runs runs + 1 times; the first pass, r = 0, is a warm-up whose time is discarded, matching
    // alternate's warm-up.
    for (int r = 0; r <= options.runs; ++r) {
        const QString file = freshCopy(fixture.shellBaseFolder, shellFolder);
        const double ms = must(runShell(file, batched)).ms;
        if (r > 0)
            batch.shellMs.append(ms);
    }
    // The engine has no batched form here, so its per-post times are shown again beside the
    // shell's single transaction.
    batch.engineMs = each.engineMs;
    batch.note = QStringLiteral("for information: the engine commits every post");
    return {each, batch};
}

// ---- report

void printMemory(const MemoryFigures& m) {
    // Figures in kB are divided by 1024 to give MiB, and the growth is the RSS after minus the RSS
    // before.
    std::printf("\nMemory of a fresh process opening \"select * from BdPpal\" (%d rows):\n"
                "  RSS before %.1f MiB, after %.1f MiB: growth %.1f MiB\n"
                "  peak RSS (VmHWM) before %.1f MiB, after %.1f MiB\n",
                m.rows, m.rssBeforeKb / 1024.0, m.rssAfterKb / 1024.0,
                (m.rssAfterKb - m.rssBeforeKb) / 1024.0, m.hwmBeforeKb / 1024.0,
                m.hwmAfterKb / 1024.0);
}

Options parseArguments(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // arguments.value gives an empty string past the end, so an option given last reads as 0
        // or empty; 0 fails the check below, while an empty --only selects every operation.
        const QString next = arguments.value(i + 1);
        if (a == QLatin1String("--records")) {
            options.records = next.toInt();
            ++i;
        } else if (a == QLatin1String("--runs")) {
            options.runs = next.toInt();
            ++i;
        } else if (a == QLatin1String("--only")) {
            options.only = next;
            ++i;
        } else if (a == QLatin1String("--probe-memory")) {
            options.probeFolder = next;
            ++i;
        } else if (a.startsWith(QLatin1String("--"))) {
            die(QStringLiteral("Unknown option %1. Use: bench_engine [FOLDER] [--records N] "
                               "[--runs R] [--only open|filter|locate|insert|memory]")
                    .arg(a));
        } else {
            options.folder = a;
        }
    }
    // At least 100 records are required.
    if (options.records < 100 || options.runs < 1)
        die(QStringLiteral("Use at least 100 records and one run."));
    return options;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options options = parseArguments(app.arguments());
    // This is the path taken in the child process that measureMemory starts.
    if (!options.probeFolder.isEmpty())
        return probeMemory(options.probeFolder);

    // prepareFixture reuses the table file found in the folder or generates one; the generated
    // flag and generateMs feed the line printed below.
    const Fixture fixture = must(prepareFixture(options.folder, options.records));
    std::printf("Table file %s: %d records, %.1f MiB%s\n", qPrintable(fixture.filePath),
                fixture.records, fixture.fileSize / 1048576.0,
                fixture.generated ? qPrintable(QStringLiteral(" (generated in %1 s)")
                                                   .arg(fixture.generateMs / 1000.0, 0, 'f', 1))
                                  : " (found, generated earlier)");
    std::printf("Baseline: %s, a new process per run; the engine: a new Session per run.\n",
                qPrintable(shellProgram()));
    std::fflush(stdout);

    // An empty --only selects everything; a value that matches no operation selects nothing, and
    // the program prints only the header lines.
    const auto wanted = [&](const char* operation) {
        return options.only.isEmpty() || options.only == QLatin1String(operation);
    };
    QList<Row> rows;
    if (wanted("open"))
        rows.append(measureRead(options, fixture, QStringLiteral("open main query"),
                                QStringLiteral("select * from BdPpal")));
    if (wanted("filter"))
        rows.append(
            measureRead(options, fixture,
                        QStringLiteral("name filter '%") + filterWord() + QStringLiteral("%'"),
                        QStringLiteral("select * from BdPpal where upper(sNombre) like '%") +
                            filterWord() + QStringLiteral("%'")));
    if (wanted("locate"))
        rows += measureLocate(options, fixture);
    if (wanted("insert"))
        rows += measureInsert(options, fixture);
    // The table is printed only when a timed operation ran, so --only memory prints just the
    // memory figures.
    if (!rows.isEmpty())
        printRows(rows, options.runs);
    if (wanted("memory"))
        printMemory(measureMemory(fixture));
    return 0;
}
