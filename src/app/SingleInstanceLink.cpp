#include "app/SingleInstanceLink.h"

#include <cerrno>
#include <cstring>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/commands/InstanceMessage.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr char kTaken = 'k';
constexpr char kRefused = 'r';

std::string errnoText() { return std::strerror(errno); }

}  // namespace

fs::path SingleInstanceLink::defaultSocketPath() {
    return foundation::locations().runtimeDir / foundation::bundleIdentifier() / "instance";
}

std::expected<void, std::string> ensurePrivateFolder(const fs::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::unexpected("can't make " + folder.string() + ": " + errnoText());
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) {
        return std::unexpected("can't read " + folder.string() + ": " + errnoText());
    }
    if (!S_ISDIR(info.st_mode)) return std::unexpected(folder.string() + " is not a folder");
    if (info.st_uid != ::geteuid()) {
        return std::unexpected(folder.string() + " belongs to another user");
    }
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        return std::unexpected("can't make " + folder.string() + " private: " + errnoText());
    }
    return {};
}

bool peerIsSameUser(qintptr socketDescriptor) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return false;
    }
    return credentials.uid == ::geteuid();
}

SingleInstanceLink::ForwardResult SingleInstanceLink::forward(const fs::path& socketPath,
                                                              const QStringList& arguments,
                                                              int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath.string()));
    if (!socket.waitForConnected(timeoutMs)) return ForwardResult::noInstance;
    if (!peerIsSameUser(socket.socketDescriptor())) {
        foundation::log::notice("The program's socket is held by another user; not using it");
        return ForwardResult::failed;
    }
    const QByteArray message = encodeInstanceMessage(arguments);
    // The running instance would refuse it; it isn't sent at all.
    if (message.size() - 4 > kMaximumMessageBytes) return ForwardResult::refused;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) return ForwardResult::failed;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs)) return ForwardResult::failed;
    }
    char answer = 0;
    socket.getChar(&answer);
    switch (answer) {
        case kTaken:
            return ForwardResult::delivered;
        case kRefused:
            return ForwardResult::refused;
        default:
            return ForwardResult::failed;
    }
}

// The socket's end in the running instance: accepts later starts, reads their messages and
// answers them. Lives on the link's thread; hands each message to the main thread through
// argumentsReceived, a queued connection.
class SingleInstanceLink::Listener : public QObject {
    Q_OBJECT

public:
    std::expected<void, std::string> listen(const QString& name) {
        // Only reached under the lock: whoever made a socket file left there has ended.
        QLocalServer::removeServer(name);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server->listen(name)) {
            auto message = "can't listen on " + name.toStdString() + ": " +
                           m_server->errorString().toStdString();
            delete m_server;
            m_server = nullptr;
            return std::unexpected(std::move(message));
        }
        connect(m_server, &QLocalServer::newConnection, this, &Listener::accept);
        return {};
    }

    // Takes the socket file away, so the next start doesn't find a dead instance.
    void close() {
        if (m_server) m_server->close();
    }

signals:
    void argumentsReceived(const QStringList& arguments);

private:
    void accept() {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            if (!peerIsSameUser(socket->socketDescriptor())) {
                foundation::log::notice("Refused a connection from another user");
                socket->abort();
                socket->deleteLater();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            read(socket);
        }
    }

    // Answers that the message is refused and ends the connection.
    static void refuse(QLocalSocket* socket, std::string_view why) {
        foundation::log::notice(why);
        socket->putChar(kRefused);
        socket->disconnectFromServer();
    }

    void read(QLocalSocket* socket) {
        if (socket->state() != QLocalSocket::ConnectedState) return;
        if (socket->bytesAvailable() < 4) return;
        char header[4];
        socket->peek(header, 4);
        const qint64 length = qFromBigEndian<quint32>(header);
        if (length > kMaximumMessageBytes) {
            refuse(socket, "Refused an oversized message from another start");
            return;
        }
        if (socket->bytesAvailable() < 4 + length) return;
        socket->skip(4);
        const std::optional<QStringList> arguments = decodeInstanceMessage(socket->read(length));
        if (!arguments) {
            refuse(socket, "Refused an unreadable message from another start");
            return;
        }
        socket->putChar(kTaken);
        socket->flush();
        emit argumentsReceived(*arguments);
    }

    QLocalServer* m_server = nullptr;
};

SingleInstanceLink::SingleInstanceLink(QObject* parent) : QObject(parent) {}

SingleInstanceLink::~SingleInstanceLink() {
    if (!m_thread) {
        releaseLock();
        return;
    }
    stopListening();
    m_thread->quit();
    m_thread->wait();
}

void SingleInstanceLink::stopListening() {
    if (m_thread) {
        QMetaObject::invokeMethod(m_listener, [listener = m_listener] { listener->close(); },
                                  Qt::BlockingQueuedConnection);
    }
    // The socket is gone: the next start may become the instance.
    releaseLock();
}

void SingleInstanceLink::releaseLock() {
    if (m_lock < 0) return;
    ::close(m_lock);
    m_lock = -1;
}

SingleInstanceLink::ForwardResult SingleInstanceLink::forwardOrListen(const fs::path& socket,
                                                                      const QStringList& arguments,
                                                                      int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    while (true) {
        const ForwardResult forwarded = forward(socket, arguments);
        if (forwarded != ForwardResult::noInstance) return forwarded;
        std::string error;
        switch (claim(socket, error)) {
            case Claim::listening:
                return ForwardResult::noInstance;
            case Claim::failed:
                foundation::log::notice("Running without the single-instance link: " + error);
                return ForwardResult::noInstance;
            case Claim::heldByAnother:
                break;
        }
        // Another start holds the lock and is about to listen.
        if (deadline.hasExpired()) return ForwardResult::failed;
        QThread::msleep(20);
    }
}

std::expected<void, std::string> SingleInstanceLink::listen(const fs::path& socketPath) {
    std::string error;
    if (claim(socketPath, error) == Claim::listening) return {};
    return std::unexpected(std::move(error));
}

SingleInstanceLink::Claim SingleInstanceLink::claim(const fs::path& socketPath, std::string& error) {
    if (m_thread) {
        error = "already listening";
        return Claim::failed;
    }
    if (auto folder = ensurePrivateFolder(socketPath.parent_path()); !folder) {
        error = folder.error();
        return Claim::failed;
    }
    if (m_lock < 0) {
        const fs::path lockPath = socketPath.string() + ".lock";
        const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock < 0) {
            error = "can't open " + lockPath.string() + ": " + errnoText();
            return Claim::failed;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            error = held ? "another start holds " + lockPath.string()
                         : "can't lock " + lockPath.string() + ": " + errnoText();
            ::close(lock);
            return held ? Claim::heldByAnother : Claim::failed;
        }
        m_lock = lock;
    }

    auto* thread = new QThread(this);
    thread->setObjectName(QStringLiteral("SingleInstanceLink"));
    auto* listener = new Listener;
    listener->moveToThread(thread);
    connect(thread, &QThread::finished, listener, &QObject::deleteLater);
    // Queued onto the main thread, in the order the messages were taken.
    connect(listener, &Listener::argumentsReceived, this, &SingleInstanceLink::argumentsReceived,
            Qt::QueuedConnection);
    thread->start();

    std::expected<void, std::string> listening;
    const QString name = QString::fromStdString(socketPath.string());
    QMetaObject::invokeMethod(
        listener, [&listening, listener, name] { listening = listener->listen(name); },
        Qt::BlockingQueuedConnection);
    if (!listening) {
        thread->quit();
        thread->wait();
        delete thread;
        // Kept: an instance running without the link is still the one instance.
        error = listening.error();
        return Claim::failed;
    }
    m_thread = thread;
    m_listener = listener;
    return Claim::listening;
}

}  // namespace app

#include "SingleInstanceLink.moc"
