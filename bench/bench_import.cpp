// Measures an import of chrome-csv rows against the sqlcipher shell inserting the same records in
// one transaction, in the same run on the same machine: only the ratio means anything.
//
//   bench_import [FOLDER] [--records N] [--runs R]
//
// FOLDER (default /tmp/tovik-bench) keeps the generated CSV file between runs.

#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/sqlite_handle.h"
#include "fixture.h"
#include "measures.h"
#include "security/builtin_values.h"
#include "security/site_list.h"
#include "security/table_keys.h"
#include "sqlcipher_shell.h"
#include "transfer/csv_reader.h"
#include "transfer/import_service.h"
#include "transfer/record_mapping.h"
#include "transfer/transfer_readers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

using namespace tovik;
using bench::median;

namespace {

struct Options {
    QString folder = QStringLiteral("/tmp/tovik-bench");
    int records = 100000;
    int runs = 3;
};

[[noreturn]] void die(const QString& message) {
    std::fprintf(stderr, "bench_import: %s\n", qPrintable(message));
    std::exit(1);
}

template <class T>
T need(Result<T> result, const char* what) {
    if (!result)
        die(QStringLiteral("%1: %2").arg(QLatin1String(what), result.message()));
    return std::move(result.value());
}

void need(const Result<void>& result, const char* what) {
    if (!result)
        die(QStringLiteral("%1: %2").arg(QLatin1String(what), result.message()));
}

Options parseOptions(const QStringList& arguments) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--records") && i + 1 < arguments.size())
            options.records = arguments.at(++i).toInt();
        else if (argument == QLatin1String("--runs") && i + 1 < arguments.size())
            options.runs = arguments.at(++i).toInt();
        else if (!argument.startsWith(QLatin1Char('-')))
            options.folder = argument;
        else
            die(QStringLiteral("usage: bench_import [FOLDER] [--records N] [--runs R]"));
    }
    if (options.records < 1 || options.runs < 1)
        die(QStringLiteral("--records and --runs must be positive"));
    return options;
}

// The chrome-csv file: names and notes (with line breaks, so quoted) from the engine bench's
// record maker, an address and a user per row, passwords from the same seeded generator.
QString makeCsv(const QString& folder, int records) {
    // The file name carries the record count, so --records 500 reuses chrome-500.csv while any
    // other count gets a file of its own. An existing file is returned as it is, without being
    // read or checked.
    const QString path = QDir(folder).filePath(QStringLiteral("chrome-%1.csv").arg(records));
    if (QFile::exists(path))
        return path;
    // A fixed seed gives the same names and notes on every generation, so a kept file and a fresh
    // one hold the same records.
    bench::RecordMaker maker(20261214);
    QByteArray bytes = transfer::csvLine({"name", "url", "username", "password", "note"});
    for (int i = 0; i < records; ++i) {
        const bench::BenchRecord record = maker.make(i);
        const QString host = QStringLiteral("site%1.example.com").arg(i);
        // Each row gets its own host and user from its index. The password is the name's qHash
        // with seed 7, written in base 36 with a fixed suffix, so it depends only on the name.
        bytes += transfer::csvLine(
            {record.sNombre, QStringLiteral("https://%1/login").arg(host),
             QStringLiteral("user%1@example.com").arg(i),
             QString::number(quint64(qHash(record.sNombre, 7)), 36) + QStringLiteral("!Aa"),
             record.mNotas});
    }
    QFile file(path);
    // A short write fails the same way as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        die(QStringLiteral("%1 cannot be written").arg(path));
    return path;
}

// Builds an SQL string literal by doubling each single quote, so O'Brien becomes 'O''Brien'.
QByteArray sqlText(const QString& text) {
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return "'" + quoted.toUtf8() + "'";
}

// The shell's statements: the records the import makes of the file, as INSERTs in one
// transaction, with the values the import writes.
QByteArray shellStatements(const QString& csvPath, qsizetype& records) {
    // The statements come from the same reader and mapping the import uses, so both sides write
    // the same records. The records count is the number of mapped records, which main passes to
    // both sides as the expected count.
    const QByteArray bytes = need(transfer::readTransferFile(csvPath), "read");
    const transfer::ReadEntries read =
        need(transfer::readEntries(bytes, transfer::TransferFormat::ChromeCsv), "parse");
    const transfer::RecordMapping mapping = transfer::mapEntries(read.entries);
    records = mapping.records.size();
    // One timestamp, taken once, serves as both the creation and modification time of every row.
    const QByteArray now = sqlText(QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss"));
    // Wrapping every INSERT in one BEGIN/COMMIT makes the shell commit once, not once per row.
    QByteArray sql = "BEGIN;\n";
    for (const transfer::ImportedRecord& record : mapping.records) {
        sql += "INSERT INTO BdPpal (sNombre, mPasswords, mNotas, FechaCreacion, sCreadoPor, "
               "FechaModif, sModificadoPor) VALUES (" +
               sqlText(record.name) + ", " + sqlText(siteListText(record.sites)) + ", " +
               sqlText(record.notes) + ", " + now + ", 'bench', " + now + ", 'bench');\n";
    }
    return sql + "COMMIT;\n";
}

// Empty tables for each side, made once per run: the import's BdPpal and BdGrupos under the
// program's built-in key (the keys the import tries), and the shell's BdPpal under the bench
// passphrase with its name index on NOCASE. Both keys cost the same key derivation.
struct Templates {
    QString engine;
    QString shell;
};

// Each of the three folders is emptied and remade first, so tables left by an earlier invocation
// never carry over. makeShellBase builds the shell template from the freshly created source table,
// and the source folder is then removed.
Templates makeTemplates(const QString& folder) {
    Templates templates{QDir(folder).filePath("import-engine-empty"),
                        QDir(folder).filePath("import-shell-empty")};
    const QString shellSource = QDir(folder).filePath("import-shell-source");
    for (const QString& path : {templates.engine, templates.shell, shellSource}) {
        QDir(path).removeRecursively();
        if (!QDir().mkpath(path))
            die(QStringLiteral("%1 cannot be made").arg(path));
    }
    for (const QString& table : {kBdPpal, kBdGrupos})
        need(engine::Session::createTableFile(templates.engine, table, programTableSchema(table),
                                              builtinTableKey()),
             "create");
    need(engine::Session::createTableFile(shellSource, kBdPpal, programTableSchema(kBdPpal),
                                          bench::kBenchKey),
         "create");
    need(bench::makeShellBase(shellSource, templates.shell), "shell copy");
    QDir(shellSource).removeRecursively();
    return templates;
}

// Replaces `to` with a copy of the plain files directly in `from`; subfolders are not copied.
// Every run starts from empty tables this way.
void copyFolder(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name)))
            die(QStringLiteral("%1 cannot be copied").arg(name));
}

double engineRun(const Templates& templates, const QString& work, const QString& csvPath,
                 qsizetype expected) {
    // Both sides reuse the same work folder; this copy resets it before each run.
    copyFolder(templates.engine, work);
    engine::Session session(QStringLiteral("BenchImport"));
    // The session holds only the built-in key, the one the engine template's tables were created
    // under.
    session.addPassword(builtinTableKey());
    engine::Database database(session, QStringLiteral("BenchImport"), work);
    // Only importFile is timed. The folder copy and session set-up before it, and the count check
    // after it, are left out.
    QElapsedTimer timer;
    timer.start();
    const transfer::ImportSummary summary =
        need(transfer::importFile(database, csvPath, {}), "import");
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    Result<sqlite3*> db = session.connection();
    const qint64 rows =
        need(engine::queryValue(*db, "SELECT count(*) FROM BdPpal.BdPpal", {}, "count"), "count")
            .toLongLong();
    // The summary and the table's own count must both equal the expected number, so a run that
    // wrote the wrong records stops the bench instead of reporting a time.
    if (summary.records != expected || rows != expected)
        die(QStringLiteral("the import wrote %1 records, not %2").arg(rows).arg(expected));
    return ms;
}

double shellRun(const Templates& templates, const QString& work, const QByteArray& statements,
                qsizetype expected) {
    copyFolder(templates.shell, work);
    const QString file = QDir(work).filePath("BdPpal.dat");
    // Only the statements' run is timed. The count is a second shell call that keeps its output so
    // the number can be read back.
    const double ms = need(bench::runShell(file, statements), "shell").ms;
    const QByteArray count =
        need(bench::runShell(file, "SELECT count(*) FROM BdPpal;\n", true), "shell count").output;
    // trimmed drops the trailing newline. Output that is not a number reads as 0 and fails the
    // check.
    if (count.trimmed().toLongLong() != expected)
        die(QStringLiteral("the shell wrote %1 records, not %2")
                .arg(QString::fromLatin1(count.trimmed()))
                .arg(expected));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    if (!QDir().mkpath(options.folder))
        die(QStringLiteral("%1 cannot be made").arg(options.folder));
    const QString csvPath = makeCsv(options.folder, options.records);
    qsizetype records = 0;
    // The statements are built once, before any timing, so the shell side is timed only running
    // them.
    const QByteArray statements = shellStatements(csvPath, records);
    const Templates templates = makeTemplates(options.folder);
    const QString work = QDir(options.folder).filePath("import-work");

    // One warm-up of each side, then the runs, alternating which side goes first.
    engineRun(templates, work, csvPath, records);
    // Both warm-up results are discarded.
    shellRun(templates, work, statements, records);
    QList<double> engineMs;
    QList<double> shellMs;
    for (int run = 0; run < options.runs; ++run) {
        // Even runs put the import first, odd runs the shell. With 3 runs the import leads twice
        // and the shell once.
        if (run % 2 == 0) {
            engineMs.append(engineRun(templates, work, csvPath, records));
            shellMs.append(shellRun(templates, work, statements, records));
        } else {
            shellMs.append(shellRun(templates, work, statements, records));
            engineMs.append(engineRun(templates, work, csvPath, records));
        }
    }
    // Only the work folder goes; the CSV file and the templates stay in FOLDER.
    QDir(work).removeRecursively();
    // Medians come from lists of exactly options.runs entries each.
    const double e = median(engineMs);
    const double s = median(shellMs);
    // The file size is divided by 1024 * 1024 for MiB: a 52 428 800-byte file prints 50.0.
    std::printf("%d chrome-csv rows (%lld records, %.1f MiB), medians of %d runs\n",
                options.records, static_cast<long long>(records),
                double(QFileInfo(csvPath).size()) / (1024 * 1024), options.runs);
    // The bracketed range is the fastest and slowest of the timed runs, without the warm-up.
    std::printf("import     %9.1f ms  (%.1f-%.1f)\n", e,
                *std::min_element(engineMs.begin(), engineMs.end()),
                *std::max_element(engineMs.begin(), engineMs.end()));
    std::printf("shell      %9.1f ms  (%.1f-%.1f)\n", s,
                *std::min_element(shellMs.begin(), shellMs.end()),
                *std::max_element(shellMs.begin(), shellMs.end()));
    // Above 1 means the import took longer than the shell. For example, 900 ms against 600 ms
    // prints 1.50x.
    std::printf("ratio      %9.2fx\n", e / s);
    return 0;
}
