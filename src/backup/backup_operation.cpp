/*
 * Ties one archive run to its TBackupFile. Construction clears the owner's error and cancel state
 * and marks it running; destruction marks it stopped. Failures, cancellation, progress and volume
 * requests all go through it. It writes the owner's private state and calls the owner's handlers
 * or, without them, the dialog service. finish sends a last progress of 100 and reports the error
 * that was kept.
 */
#include "backup/backup_operation.h"

#include "util/message_dialogs.h"

#include <QFileInfo>
#include <algorithm>

namespace tovik::archive {

BackupOperation::BackupOperation(TBackupFile& owner)
    : m_owner(owner) {
    m_owner.m_errorCode = kBackupNoError;
    m_owner.m_errorDetail.clear();
    m_owner.m_cancelled = false;
    m_owner.m_running = true;
}

BackupOperation::~BackupOperation() {
    m_owner.m_running = false;
}

void BackupOperation::fail(int code, const QString& detail) {
    note(code, detail);
    // Clearing running ends every loop that checks running().
    m_owner.m_running = false;
}

void BackupOperation::note(int code, const QString& detail) {
    // Only the first error is kept, so a later one cannot hide its cause.
    if (m_owner.m_errorCode != kBackupNoError)
        return;
    m_owner.m_errorCode = code;
    m_owner.m_errorDetail = detail;
}

void BackupOperation::cancel() {
    m_owner.m_cancelled = true;
    m_owner.m_running = false;
}

bool BackupOperation::progress(const QString& fileName, qint64 done, qint64 total) {
    // 8 192 done of 16 384 gives 50. A total of 0 gives 100, and a count beyond the total is held
    // at 100.
    const qint64 percent = total > 0 ? std::clamp<qint64>(done * 100 / total, 0, 100) : 100;
    return progressPercent(fileName, static_cast<int>(percent));
}

bool BackupOperation::progressPercent(const QString& fileName, int percent) {
    if (!m_owner.OnProgress)
        return true;
    bool cont = true;
    m_owner.OnProgress(fileName, percent, cont);
    if (!cont)
        cancel();
    return cont;
}

bool BackupOperation::askForVolume(int volume) {
    bool cont = true;
    if (m_owner.OnNeedDisk) {
        m_owner.OnNeedDisk(static_cast<quint16>(volume), cont);
    } else {
        // Cancel is the default answer, so that nobody at the terminal means giving up.
        cont = Pedir_Confirmacion(QString(),
                                  QStringLiteral("Please insert disk %s and click OK to continue.")
                                      .replace(QLatin1String("%s"), QString::number(volume)),
                                  true, 0, ButtonSet::AcceptCancel, MessageKind::Information);
    }
    // A refusal from the handler or from the dialog cancels the operation.
    if (!cont)
        cancel();
    return cont;
}

bool BackupOperation::waitForVolume(int volume, const QString& path) {
    do {
        if (!askForVolume(volume))
            return false;
    } while (!QFileInfo::exists(path));
    return true;
}

void BackupOperation::finish() {
    if (m_owner.OnProgress) {
        bool ignored = true;
        // The handler's answer is ignored: nothing is left to cancel.
        m_owner.OnProgress(QString(), 100, ignored);
    }
    report();
}

void BackupOperation::report() {
    const int code = errorCode();
    if (code == kBackupNoError)
        return;
    QString text = m_owner.errorText();
    // A code with its cause is two sentences.
    if (!m_owner.m_errorDetail.isEmpty())
        text += QLatin1Char('.');
    // The first error is shown only when no OnError handler takes it.
    if (m_owner.OnError)
        m_owner.OnError(code, text);
    else
        Mostrar_Aviso(QString(), text, MessageKind::Error);
}

} // namespace tovik::archive
