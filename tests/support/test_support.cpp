#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace tovik::test {

std::optional<SecretBytes> ScriptedEntry::ask(const QString& caption) {
    captions.append(caption);
    if (answers.isEmpty())
        return std::nullopt;
    const std::optional<QString> answer = answers.takeFirst();
    if (!answer)
        return std::nullopt;
    return secretUtf8(*answer);
}

QString outputPath(const QString& fileName) {
    QString folder = qEnvironmentVariable("TOVIK_TEST_OUTPUT");
    if (folder.isEmpty())
        folder = QDir::currentPath() + QStringLiteral("/test-output");
    QDir().mkpath(folder);
    return QDir(folder).filePath(fileName);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

QMap<QString, QByteArray> folderSnapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        if (relative.startsWith(QLatin1String(".locks/")) ||
            relative.startsWith(QLatin1String(".restore/")))
            continue;
        files.insert(relative, readFile(it.filePath()));
    }
    return files;
}

} // namespace tovik::test
