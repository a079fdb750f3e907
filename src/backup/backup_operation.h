#pragma once

#include "backup/backup_file.h"

// What every archive operation shares: the running and cancelled state of its component, the
// first error, the progress events, the question for the next volume and the final report.
namespace tovik::archive {

class BackupOperation {
public:
    // Starts an operation of the component: no error, running, not cancelled.
    explicit BackupOperation(TBackupFile& owner);
    ~BackupOperation();
    BackupOperation(const BackupOperation&) = delete;
    BackupOperation& operator=(const BackupOperation&) = delete;

    const TBackupFile& owner() const { return m_owner; }
    bool running() const { return m_owner.m_running; }
    int errorCode() const { return m_owner.m_errorCode; }
    bool succeeded() const { return errorCode() == kBackupNoError && !m_owner.m_cancelled; }

    // Stops the operation with the code (the first code given is the one reported), and what
    // caused it when that is known.
    void fail(int code, const QString& detail = {});
    // Keeps the code for the report without stopping: the operation goes on with what it can.
    void note(int code, const QString& detail = {});
    void cancel();

    // Fires OnProgress with done × 100 / total (100 when there is no total), held to 0–100.
    // False when the handler cancelled.
    bool progress(const QString& fileName, qint64 done, qint64 total);
    bool progressPercent(const QString& fileName, int percent);
    // Asks for the volume once: OnNeedDisk, or the question. False when cancelled.
    bool askForVolume(int volume);
    // Asks until the file exists; false (and cancelled) when the user gives up.
    bool waitForVolume(int volume, const QString& path);

    // The end of every operation: OnProgress with 100, then the report.
    void finish();
    // The error, if any, through OnError or an error message.
    void report();

private:
    TBackupFile& m_owner;
};

} // namespace tovik::archive
