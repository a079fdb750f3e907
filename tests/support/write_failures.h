#pragma once

#include <QFileDevice>
#include <QString>
#include <sys/resource.h>

// Ways to make writing fail that hold for every user, root included: permission bits do not stop
// root, so a test that needs a refused write uses one of these.
namespace tovik::test {

// Limits the size of the files this process may write, as a full disk would: a write past the
// limit fails (EFBIG) instead of raising SIGXFSZ. The previous limit comes back at the end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    bool m_limited = false;
};

// Makes a file or folder refuse writing for the length of a scope. Clearing the write bits does
// that for an ordinary user; for root, who ignores them, the path is bind-mounted read-only onto
// itself and unmounted at the end. failure() says why neither could be done, for a QSKIP.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString& path);
    ~ReadOnlyPath();
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    bool active() const { return m_failure.isEmpty(); }
    const QString& failure() const { return m_failure; }

private:
    bool refusesWriting() const;
    QString mountReadOnly();

    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_mounted = false;
    QString m_failure;
};

} // namespace tovik::test
