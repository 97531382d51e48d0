/*
 * Keeps one player per user by combining a lock file with a local socket, both in the user's
 * runtime folder. The instance that wins the lock listens on the socket. A later instance finds
 * the lock held, sends the activate word to the socket and reports that another is running.
 * Incoming connections are checked with SO_PEERCRED against this process's uid. Each connection
 * has two seconds to send exactly the activate word, and then onActivate runs.
 */
#include "shell/SingleInstance.h"

#include "platform/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

namespace sx {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate");

QString RuntimeFolder()
{
    // When there is no runtime folder, the temp folder is used instead.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return WithSlash(dir);
}

// The peer of a local connection runs as this user.
bool PeerIsSameUser(qintptr fd)
{
    struct ucred cred {};
    socklen_t len = sizeof cred;
    // If the credentials cannot be read, the peer counts as a stranger and is rejected.
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

} // namespace

QString SingleInstance::DefaultName()
{
    // The uid in the name keeps the lock and the socket separate for each user.
    return QStringLiteral("sorvex-parser-%1").arg(::getuid());
}

SingleInstance::SingleInstance(const QString& name)
{
    const QString base = RuntimeFolder() + name;
    socketPath_ = base + QStringLiteral(".sock");
    lock_ = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    lock_->setStaleLockTime(0); // a lock is stale only when its process is gone
}

SingleInstance::~SingleInstance()
{
    if (server_) {
        server_->close();
        // This also removes the socket file, so the next run can listen again.
        QLocalServer::removeServer(socketPath_);
    }
    if (lock_ && lock_->isLocked())
        lock_->unlock();
}

bool SingleInstance::AnotherIsRunning()
{
    // With a timeout of 0 this does not wait; it either wins the lock now or reports it held.
    if (lock_->tryLock(0)) {
        // The first one: any socket left behind by a crashed run goes.
        QLocalServer::removeServer(socketPath_);
        server_ = new QLocalServer(this);
        // The socket file is restricted to the user. The peer check in acceptConnection applies on
        // top of that.
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        // If listen fails, false is still returned. The instance runs, but it cannot be activated.
        if (server_->listen(socketPath_))
            connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
        return false;
    }
    // Another one holds the lock: ask it to come to the front (it may still be
    // starting, so give it a moment to listen).
    QElapsedTimer t;
    t.start();
    // Each attempt waits up to 500 ms, and attempts continue for about 3 s. True is returned even
    // if no connection was ever made.
    while (t.elapsed() < 3000) {
        QLocalSocket s;
        s.connectToServer(socketPath_);
        if (s.waitForConnected(500)) {
            s.write(kActivate);
            s.waitForBytesWritten(1000);
            s.disconnectFromServer();
            break;
        }
        QThread::msleep(100);
    }
    return true;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket* s = server_->nextPendingConnection()) {
        if (!PeerIsSameUser(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // The state is shared between the read handler, the timeout and finish. The done flag
        // makes sure each socket is aborted and deleted only once.
        struct Pending {
            QByteArray buffer;
            bool done = false;
        };
        auto state = std::make_shared<Pending>();
        auto finish = [s, state] {
            if (state->done)
                return;
            state->done = true;
            s->abort();
            s->deleteLater();
        };
        connect(s, &QLocalSocket::readyRead, this, [this, s, state, finish] {
            if (state->done)
                return;
            // At most one byte beyond the word is read. Any extra byte therefore makes the buffer
            // neither equal to the word nor a prefix of it, and the connection is dropped.
            // Example: "activ" followed by "ate" matches, while "activateX" does not.
            state->buffer.append(s->read(kActivate.size() + 1 - state->buffer.size()));
            if (state->buffer == kActivate) {
                finish();
                if (onActivate)
                    onActivate();
            } else if (!kActivate.startsWith(state->buffer)) {
                finish(); // not ours
            }
        });
        // The timer uses the socket as its context, so it is dropped along with a socket that has
        // already been deleted.
        QTimer::singleShot(2000, s, [finish] { finish(); });
    }
}

} // namespace sx
