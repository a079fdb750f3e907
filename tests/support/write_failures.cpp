/*
 * Implements the two scoped write blockers. FileSizeLimit lowers the soft RLIMIT_FSIZE and puts
 * the saved limits back. ReadOnlyPath first clears the write bits and probes whether writing is
 * really refused; only when it is not refused does it bind-mount the path read-only over itself.
 * Each destructor undoes only what its constructor managed to do, so each object must outlive the
 * writes it is meant to stop.
 */
#include "write_failures.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tovik::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    // SIGXFSZ is ignored before the limit is set, so that a write past the limit returns EFBIG
    // instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    if (getrlimit(RLIMIT_FSIZE, &m_previous) != 0)
        return;
    // Only the soft limit changes, and the hard limit is copied from the saved one. If setrlimit
    // fails, m_limited stays false and the destructor restores nothing.
    rlimit limited = m_previous;
    limited.rlim_cur = bytes;
    m_limited = setrlimit(RLIMIT_FSIZE, &limited) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    if (m_limited)
        setrlimit(RLIMIT_FSIZE, &m_previous);
}

ReadOnlyPath::ReadOnlyPath(const QString& path)
    : m_path(path)
    , m_permissions(QFile::permissions(path)) {
    if (!QFileInfo::exists(path)) {
        m_failure = QStringLiteral("%1 does not exist").arg(path);
        return;
    }
    QFile::setPermissions(path,
                          m_permissions & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // When the cleared bits alone refuse the write, as they do for an ordinary user, no mount is
    // tried.
    if (refusesWriting())
        return;
    m_failure = mountReadOnly();
    // A mount that succeeded but still lets a write through is reported as a failure too.
    if (m_failure.isEmpty() && !refusesWriting())
        m_failure = QStringLiteral("%1 is still writable when mounted read-only").arg(path);
}

ReadOnlyPath::~ReadOnlyPath() {
    if (m_mounted)
        umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    // The permissions are restored after the unmount, so they land on the underlying path itself.
    QFile::setPermissions(m_path, m_permissions);
}

// A folder refuses a new file in it; a file refuses being opened for writing.
bool ReadOnlyPath::refusesWriting() const {
    if (QFileInfo(m_path).isDir()) {
        // Creating a temporary file in the folder is the probe; the file is removed when probe
        // leaves scope.
        QTemporaryFile probe(m_path + QStringLiteral("/probe-XXXXXX"));
        return !probe.open();
    }
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

QString ReadOnlyPath::mountReadOnly() {
    // Only an effective uid of 0 can mount, and any other user reaching this point was not stopped
    // by the cleared bits.
    if (::geteuid() != 0)
        return QStringLiteral("write permission bits are ignored for this user, who cannot mount");
    const QByteArray target = QFile::encodeName(m_path);
    if (mount(target.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
        return QStringLiteral("root ignores write permission bits and cannot bind-mount here: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    // This is set right after the bind, so the destructor still detaches the mount if the
    // read-only remount below fails.
    m_mounted = true;
    // A bind mount ignores MS_RDONLY when it is created, so read-only takes a second remount call
    // with MS_REMOUNT.
    if (mount(nullptr, target.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return QStringLiteral("root ignores write permission bits and cannot remount read-only: %1")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

} // namespace tovik::test
