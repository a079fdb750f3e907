#pragma once

#include "util/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

// Replacing several files (tables of the database folder, and the options file) as one step.
//
// Each new file is first written complete beside its final one, as `<final>.new`, and synced.
// The commit then writes a journal naming every final file with the size and SHA-256 of its new
// content, syncs it and its folder, renames each new file over its final one, and removes the
// journal. Until the journal is on the disk nothing of the old state has changed, and the next
// start (recoverInterruptedRewrite) removes the new files that were left; once it is on the disk
// the change counts as made, and the next start finishes the renames. Either way the files agree
// with each other: never some old and some new.
//
// One process at a time rewrites in a folder: it holds the rewrite lock from the first new file to
// the end of the commit, and start-up recovery leaves the folder alone meanwhile.
namespace tovik {

namespace engine {
class TableLockFile;
}

// Called before every step of a rewrite that writes, syncs, renames or removes a file; returning
// false stops the rewrite there and leaves every file as a killed process would (for tests).
using RewriteStepHook = std::function<bool()>;

// The journal of a rewrite in the database folder.
QString rewriteJournalPath(const QString& databaseFolder);

class TableRewrite {
public:
    // Takes the rewrite lock of the folder and clears what an earlier rewrite left.
    // `optionsPath` is the one file outside the folder that a rewrite may replace.
    static Result<std::unique_ptr<TableRewrite>>
    begin(const QString& databaseFolder, const QString& optionsPath, RewriteStepHook stepHook = {});
    // Removes the new files unless the rewrite was committed or stopped by the step hook.
    ~TableRewrite();
    TableRewrite(const TableRewrite&) = delete;
    TableRewrite& operator=(const TableRewrite&) = delete;

    // Where the new content of `finalPath` is written: `<finalPath>.new`.
    static QString newPath(const QString& finalPath);

    // Lets `writer` write the new file of `finalPath` at newPath(finalPath), complete and synced
    // (folder included). A writer that leaves no new file leaves that file as it is.
    Result<void> stageWith(const QString& finalPath,
                           const std::function<Result<void>(const QString& newPath)>& writer);

    // Writes `content` as the new file of `finalPath`, owner-only (0600).
    Result<void> stageContent(const QString& finalPath, const QByteArray& content);

    // Puts every staged file in place as one step. The table files are held exclusively
    // meanwhile; one changed by another program since it was staged makes the commit fail
    // without changing anything. A failure after the journal was written finishes the change
    // if it can, and otherwise leaves it to the next start; `committed()` then says whether the
    // new state is the one in force.
    Result<void> commit();
    bool committed() const { return m_committed; }

private:
    struct Entry {
        QString finalPath;
        qint64 size = 0;
        QByteArray sha256;
        qint64 finalSize = -1; // the final file when it was staged, to see a change by others
        qint64 finalModified = 0;
    };

    TableRewrite(QString databaseFolder, QString optionsPath,
                 std::unique_ptr<engine::TableLockFile> lock, RewriteStepHook stepHook);
    Result<void> step();
    Result<void> checkFinalPath(const QString& finalPath) const;
    Result<void> writeJournal();
    Result<void> finishAfterFailure(const Failure& failure);
    void removeNewFiles() const;

    QString m_folder;
    QString m_optionsPath;
    std::unique_ptr<engine::TableLockFile> m_lock;
    RewriteStepHook m_stepHook;
    QList<Entry> m_entries;
    bool m_committed = false;
    bool m_stopped = false;
};

// Finishes the rewrite whose journal is on the disk (each file's new content checked against
// the journal first), and removes the new and temporary files of a rewrite or table rebuild
// that ended before its commit. Does nothing while another process is rewriting. Run before
// the options are read and before any table opens.
Result<void> recoverInterruptedRewrite(const QString& databaseFolder, const QString& optionsPath);

} // namespace tovik
