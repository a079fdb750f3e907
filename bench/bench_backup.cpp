// Measures a backup and a restore of a database folder against tar on the same files in the same
// run: the machine is shared, so only the ratios mean anything.
//
//   bench_backup [FOLDER] [--megabytes M] [--runs R]
//
// FOLDER (default /tmp/tovik-bench) keeps the generated database folder between runs.

#include "backup/backup_procedure.h"
#include "backup/restore_procedure.h"
#include "data/catalogue.h"
#include "data/initial_database.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/table_keys.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tovik;

namespace {

struct Options {
    QString folder = QStringLiteral("/tmp/tovik-bench");
    int megabytes = 200;
    int runs = 5;
};

// Ends the process at once with status 1, so nothing after a failed tool, backup or restore runs;
// std::exit does not unwind the stack, so local objects in main are not destroyed.
[[noreturn]] void die(const QString& message) {
    std::fprintf(stderr, "bench_backup: %s\n", qPrintable(message));
    std::exit(1);
}

// Every question answered "Yes", every notice taken: the procedures run as a user who agrees.
class AgreeingDialogs final : public DialogService {
public:
    // Returning true for every kind agrees to each question the procedures ask; errors and
    // warnings are still echoed to stderr so a run that stops shows why.
    bool show(const MessageRequest& request) override {
        if (request.kind == MessageKind::Error || request.kind == MessageKind::Warning)
            std::fprintf(stderr, "bench_backup: %s\n", qPrintable(request.text));
        return true;
    }
};

// Takes the list by value because it sorts it. For {3, 1, 4, 2}: sorted {1, 2, 3, 4}, middle is 2,
// even size, so (2 + 3) / 2 = 2.5; for three values it is the middle one. parse requires at least
// one run, so the lists here are never empty.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Wall time of work in milliseconds from the nanosecond count: 2 500 000 ns gives 2.5.
double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Waits with no timeout; a tool that cannot start, crashes or exits with a nonzero code ends the
// program with its standard error in the message.
void runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        die(QStringLiteral("%1 failed: %2").arg(program, process.readAllStandardError()));
}

// The initial database plus blobs of random bytes (encrypted pages do not compress either way)
// until the folder holds about the size asked for.
void makeDatabase(const QString& folder, int megabytes) {
    // If BdBlobs.dat is already there, the folder counts as made by an earlier run and is reused
    // as it is; main puts the size in the folder's name, so each size gets its own folder.
    const QString tablesFolder = QDir(folder).filePath(QStringLiteral("Datos"));
    if (QFileInfo::exists(QDir(tablesFolder).filePath(QStringLiteral("BdBlobs.dat"))))
        return;
    std::fprintf(stderr, "bench_backup: making a database folder of %d MB in %s\n", megabytes,
                 qPrintable(tablesFolder));
    if (auto made = createInitialDatabase(QStringLiteral(TOVIK_INITIAL_SOURCES), tablesFolder);
        !made)
        die(made.message());
    engine::Session session(QStringLiteral("Fill"));
    session.addPassword(builtinTableKey());
    engine::Database database(session, QStringLiteral("Fill"), tablesFolder);
    engine::Table blobs(database, kBdBlobs);
    if (auto opened = blobs.open(); !opened)
        die(opened.message());
    // One row per megabyte: each blob is 1 << 20 = 1 048 576 bytes, filled as 262 144 random
    // 32-bit words, so --megabytes 200 adds 200 rows and about 200 MiB.
    for (int i = 0; i < megabytes; ++i) {
        QByteArray blob(1 << 20, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(blob.data()),
                                              blob.size() / 4);
        if (!blobs.insert() || !blobs.setValue(u"TipoBlob", 1) || !blobs.setValue(u"pFuncion", 1) ||
            !blobs.setValue(u"pRegistro", i + 1) ||
            !blobs.setValue(u"sNombre", QStringLiteral("blob %1").arg(i)) ||
            !blobs.setValue(u"Blob", blob) || !blobs.post())
            die(QStringLiteral("The blobs could not be written."));
    }
}

Options parse(const QStringList& arguments) {
    Options options;
    // Index 0 is the program's name. An option given last with no value starts with '-' and so
    // falls to the unknown-option error. toInt gives 0 for a non-number, which the check below
    // rejects. A later bare argument replaces an earlier folder.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--megabytes") && i + 1 < arguments.size())
            options.megabytes = arguments.at(++i).toInt();
        else if (argument == QLatin1String("--runs") && i + 1 < arguments.size())
            options.runs = arguments.at(++i).toInt();
        else if (!argument.startsWith(QLatin1Char('-')))
            options.folder = argument;
        else
            die(QStringLiteral("unknown option %1").arg(argument));
    }
    if (options.megabytes < 1 || options.runs < 1)
        die(QStringLiteral("--megabytes and --runs take positive numbers"));
    return options;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options options = parse(app.arguments());
    const QString base =
        QDir(options.folder).filePath(QStringLiteral("backup-%1").arg(options.megabytes));
    const QString data = QDir(base).filePath(QStringLiteral("data"));
    const QString work = QDir(base).filePath(QStringLiteral("work"));
    // Only the work folder is emptied on each start, so the tar file, the extraction folder and
    // the archive start fresh while the generated data stays.
    QDir(work).removeRecursively();
    QDir().mkpath(work);
    setDirectorioDatosPrograma(data);
    optionsStore().reset(QDir(work).filePath(QStringLiteral("bench.opc")));
    AgreeingDialogs dialogs;
    // The agreeing dialogs stay installed for as long as dialogScope lives, which is the whole of
    // main.
    const ScopedService<DialogService> dialogScope(dialogs);
    makeDatabase(data, options.megabytes);

    const QString tablesFolder = Directorio_Bases_Datos();
    const QStringList tables =
        QDir(tablesFolder).entryList({QStringLiteral("Bd*.dat")}, QDir::Files);
    // Only the Bd*.dat files are counted, and only these are handed to tar, so both sides handle
    // the same files.
    qint64 bytes = 0;
    for (const QString& table : tables)
        bytes += QFileInfo(QDir(tablesFolder).filePath(table)).size();
    const QString tarFile = QDir(work).filePath(QStringLiteral("tables.tar"));
    const QString untarFolder = QDir(work).filePath(QStringLiteral("untar"));
    // The archive's name is its title, which the restore checks: the program's own name.
    const QString archive = backupArchivePath(work, true, QDate::currentDate());

    QList<double> tarC, backup, tarX, restore;
    // Each run times tar cf, the backup, tar xf and the restore, in that order; the restore reads
    // the archive the same run's backup has just written, and the extraction folder is emptied
    // before every tar xf.
    for (int run = 0; run < options.runs; ++run) {
        tarC.append(timed([&] {
            runTool(QStringLiteral("tar"), QStringList{"cf", tarFile, "-C", tablesFolder} + tables);
        }));
        backup.append(timed([&] {
            if (!performBackup(nullptr, archive, {}))
                die(QStringLiteral("The backup failed."));
        }));
        QDir(untarFolder).removeRecursively();
        QDir().mkpath(untarFolder);
        tarX.append(timed([&] {
            runTool(QStringLiteral("tar"), {"xf", tarFile, "-C", untarFolder});
        }));
        restore.append(timed([&] {
            RestoreProcedure procedure(nullptr, archive, {});
            if (procedure.run() != RestoreOutcome::Restored)
                die(QStringLiteral("The restore failed."));
        }));
    }

    // A ratio above 1 means the program took longer than tar: a backup of 300 ms against tar cf at
    // 120 ms prints 2.50x.
    const double c = median(tarC), b = median(backup), x = median(tarX), r = median(restore);
    std::printf("%d tables, %.1f MiB, medians of %d runs\n", int(tables.size()),
                double(bytes) / (1 << 20), options.runs);
    std::printf("| operation | program | tar | ratio |\n|---|---:|---:|---:|\n");
    std::printf("| backup (vs tar cf) | %.0f ms | %.0f ms | %.2fx |\n", b, c, b / c);
    std::printf("| restore with its checks (vs tar xf) | %.0f ms | %.0f ms | %.2fx |\n", r, x,
                r / x);
    return 0;
}
