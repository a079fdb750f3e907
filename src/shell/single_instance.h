#pragma once

#include "util/result.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

// One running copy of the program per user. The first copy holds a lock file in the user's
// runtime folder and listens on a local socket beside it; a later copy finds the lock held,
// connects and asks the first one to come forward. A lock or socket left by a process that was
// killed never blocks a start: the lock of a dead process counts as stale and is taken over,
// and the socket file is replaced.
namespace tovik {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    enum class Role { First, Second };

    // The name is unique per user; tests give their own name and folder.
    explicit SingleInstance(QString name = defaultName(), QString folder = runtimeFolder(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // "tovik-passwords-<uid>"
    static QString defaultName();
    // The user's runtime folder, else a private folder of the user's under the temporary folder.
    static QString runtimeFolder();

    // Takes the lock and listens (First), or finds another copy running (Second). A failure
    // means neither could be told, and this copy goes on without the guard.
    Result<Role> start();

    // From a second copy: asks the first one to come forward. False when it could not be told.
    bool activatePrevious();

    QString socketPath() const;
    QString lockPath() const;

Q_SIGNALS:
    // A later copy asked this one to come forward.
    void activationRequested();

private:
    Result<Role> listen();
    void acceptConnections();
    void readRequest(QLocalSocket& socket);

    const QString m_name;
    const QString m_folder;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

// How long the notice of a second copy waits for an answer before it closes by itself.
inline constexpr std::chrono::milliseconds kAlreadyRunningNoticeTimeout{15000};

// What a second copy does before it ends: tells the user that the program is already running,
// then asks the first copy to come forward. The notice closes by itself after `timeout`, so that
// a start nobody answers (no one at the display, a headless session) still ends.
void announceSecondCopy(SingleInstance& instance,
                        std::chrono::milliseconds timeout = kAlreadyRunningNoticeTimeout);

} // namespace tovik
