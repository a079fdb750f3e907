#include "shell/single_instance.h"

#include "security/builtin_values.h"
#include "util/message_dialogs.h"
#include "util/private_files.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

namespace tovik {

namespace {

constexpr char kActivate[] = "activate\n";
// The first copy may hold the lock before it listens; a second copy waits this long for it.
constexpr int kConnectWaitMs = 3000;
constexpr int kConnectRetryMs = 100;
constexpr int kTransferWaitMs = 1000;
constexpr qint64 kMaxRequestBytes = 64;

} // namespace

SingleInstance::SingleInstance(QString name, QString folder, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name))
    , m_folder(std::move(folder))
    , m_lock(lockPath()) {
    // Only a dead owner makes the lock stale, never its age: a copy may run for weeks.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultName() {
    return QStringLiteral("tovik-passwords-%1").arg(::getuid());
}

QString SingleInstance::runtimeFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    return QDir(QDir::tempPath()).filePath(QStringLiteral("tovik-%1").arg(::getuid()));
}

QString SingleInstance::socketPath() const {
    return QDir(m_folder).filePath(m_name);
}

QString SingleInstance::lockPath() const {
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
}

Result<SingleInstance::Role> SingleInstance::start() {
    if (Result<void> made = makePrivateFolder(m_folder); !made)
        return made.failure();
    // A folder of someone else's (under the shared temporary folder) could be used to stop
    // this copy from starting or to listen in its place.
    if (QFileInfo(m_folder).ownerId() != ::getuid())
        return fail(QStringLiteral("The folder %1 belongs to another user; the program cannot "
                                   "tell whether it is already running.")
                        .arg(m_folder));
    if (m_lock.tryLock(0))
        return listen();
    if (m_lock.error() == QLockFile::LockFailedError)
        return Role::Second;
    return fail(QStringLiteral("The lock file %1 could not be made; the program cannot tell "
                               "whether it is already running.")
                    .arg(lockPath()));
}

Result<SingleInstance::Role> SingleInstance::listen() {
    // The lock is ours, so a socket file left here belongs to a copy that was killed.
    QLocalServer::removeServer(socketPath());
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        const QString reason = m_server->errorString();
        m_server.reset();
        return fail(QStringLiteral("The program could not listen on %1 (%2); a second start will "
                                   "not bring this one forward.")
                        .arg(socketPath(), reason));
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::First;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(*socket); });
        // What came before the connection was set up is not announced again.
        if (socket->bytesAvailable() > 0)
            readRequest(*socket);
    }
}

void SingleInstance::readRequest(QLocalSocket& socket) {
    if (!socket.canReadLine()) {
        // A peer that never ends its line is not kept waiting on.
        if (socket.bytesAvailable() > kMaxRequestBytes)
            socket.abort();
        return;
    }
    const QByteArray request = socket.readLine(kMaxRequestBytes);
    socket.disconnectFromServer();
    if (request == kActivate)
        Q_EMIT activationRequested();
}

bool SingleInstance::activatePrevious() {
    QLocalSocket socket;
    const QDeadlineTimer deadline(kConnectWaitMs);
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(kConnectRetryMs))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(kTransferWaitMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kTransferWaitMs);
    return true;
}

void announceSecondCopy(SingleInstance& instance, std::chrono::milliseconds timeout) {
    // The notice is modal and nobody may be there to answer it: once the time is up the modal
    // window is closed, as though cancelled (checked again in case it was not shown yet).
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(timeout);
    Mostrar_Aviso(Titulo_Programa(), QStringLiteral("The program is already running."),
                  MessageKind::Warning);
    instance.activatePrevious();
}

} // namespace tovik
