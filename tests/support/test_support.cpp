/*
 * Implements the fakes and file helpers declared beside it. The scripted dialogs and password
 * entry record every request and hand out queued answers in the order they were added. The file
 * helpers read, write and inspect single files, and take a folder snapshot so that two snapshots
 * can be compared as one value.
 */
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <sys/stat.h>

namespace tovik::test {

bool ScriptedDialogs::show(const MessageRequest& request) {
    m_requests.append(request);
    // A notice has one button, and even Esc answers it with that button.
    if (request.buttons == ButtonSet::AcceptOnly)
        return true;
    // With no answer queued, the answer is the default button's: true unless the request marks the
    // other button as the default.
    if (m_answers.isEmpty())
        return !request.defaultIsOther;
    // takeFirst uses the answers in the order answer() appended them, and each queued answer
    // serves exactly one question.
    return m_answers.takeFirst();
}

QStringList ScriptedDialogs::texts() const {
    QStringList result;
    for (const MessageRequest& request : m_requests)
        result.append(request.text);
    return result;
}

std::optional<SecretBytes> ScriptedEntry::ask(const QString& caption) {
    captions.append(caption);
    if (answers.isEmpty())
        return std::nullopt;
    const std::optional<QString> answer = answers.takeFirst();
    // A queued std::nullopt stands for a cancelled question, the same as running out of answers.
    if (!answer)
        return std::nullopt;
    return secretUtf8(*answer);
}

QString outputPath(const QString& fileName) {
    // TOVIK_TEST_OUTPUT chooses the folder. Without it, the folder is test-output under the
    // working directory, and mkpath creates it when it is missing.
    QString folder = qEnvironmentVariable("TOVIK_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-output");
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An absent or unreadable file reads as empty bytes, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

int modeOf(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // 07777 keeps the setuid, setgid and sticky bits with the rwx bits and drops the file-type
    // bits; for example, a regular file with mode 0100644 gives 0644.
    return int(info.st_mode & 07777);
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Success needs every byte to be written; a short write counts as a failure.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QMap<QString, QByteArray> folderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    // QDir::Hidden includes dot files, so the files under .locks/ and .restore/ are reached here
    // and then skipped by their prefix.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative.startsWith(QLatin1String(".locks/")) ||
            relative.startsWith(QLatin1String(".restore/")))
            continue;
        // The map key is the path relative to the folder, so each snapshot stays independent of
        // where the folder sits.
        files.insert(relative, readFile(it.filePath()));
    }
    return files;
}

} // namespace tovik::test
