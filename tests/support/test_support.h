#pragma once

#include "util/system_services.h"

#include <QDateTime>
#include <QMap>
#include <QString>

// Small fakes and helpers shared by the test suites.
namespace tovik::test {

class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime now = QDateTime(QDate(2018, 9, 24), QTime(10, 30, 15)))
        : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void set(const QDateTime& now) { m_now = now; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }

private:
    QDateTime m_now;
};

class FakeHostInfo final : public HostInfo {
public:
    QString user = QStringLiteral("ana");
    QString computer = QStringLiteral("DESKTOP");
    QString userName() const override { return user; }
    QString computerName() const override { return computer; }
};

// A folder under the build tree where tests leave pictures and other output to look at.
QString outputPath(const QString& fileName);

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// Every file under the folder (relative path -> bytes), leaving out the hidden work folders of
// the engine and of a restore, so that "the folder is as it was" is one comparison.
QMap<QString, QByteArray> folderSnapshot(const QString& folder);

} // namespace tovik::test
