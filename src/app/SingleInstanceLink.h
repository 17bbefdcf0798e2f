#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include <QObject>
#include <QStringList>

class QThread;

namespace app {

// Keeps the program to one instance per user. The first start listens on a local socket in
// a private folder of the runtime directory; a later start hands its arguments (command URLs
// and files, made absolute) to it and ends. The folder is the user's own with mode 0700, and
// both ends check that the peer runs as the same user, so no other account can send commands.
// The instance holds a lock on a file beside the socket from before it touches the socket
// until it stops listening: of starts at the same moment only the one with the lock listens,
// and the others hand their arguments to it once it answers.
//
// The message is a 4-byte big-endian length and a JSON array of strings; the receiver answers
// one byte once it has taken them, or another when it refuses the message (over the size cap
// or unreadable). The socket is served on a thread of its own, so a later start is answered
// at once however busy the main thread is: what arrives meanwhile queues on the main thread
// and is handed out in the order it was taken. The object itself lives on the main thread.
class SingleInstanceLink : public QObject {
    Q_OBJECT

public:
    // The largest message taken; the arguments of one start never come close.
    static constexpr qint64 kMaximumMessageBytes = 1 << 20;

    // "<runtime directory>/<application identifier>/instance".
    static std::filesystem::path defaultSocketPath();

    enum class ForwardResult {
        delivered,   // a running instance took the arguments
        noInstance,  // nobody listens: this start is the first
        refused,     // the running instance refused them: over the size cap, or unreadable
        failed,      // one listens but did not answer (or is another user's)
    };
    // Hands `arguments` to the instance listening at `socket`, waiting up to `timeoutMs` for
    // its answer.
    static ForwardResult forward(const std::filesystem::path& socket,
                                 const QStringList& arguments, int timeoutMs = 3000);

    explicit SingleInstanceLink(QObject* parent = nullptr);
    ~SingleInstanceLink() override;

    // A start's way in: hands `arguments` to the instance listening at `socket`, or becomes
    // the instance and listens there. While another start holds the lock (it is becoming the
    // instance) this one waits for it to answer, up to `waitMs`, and hands over then.
    // `noInstance`: this start is the instance now; when it couldn't listen it says why in the
    // log and runs on without the link.
    ForwardResult forwardOrListen(const std::filesystem::path& socket, const QStringList& arguments,
                                  int waitMs = 5000);

    // Makes the private folder if needed, checks it, takes the lock, removes a stale socket and
    // listens. Fails, touching no socket, while another start or instance holds the lock.
    [[nodiscard]] std::expected<void, std::string> listen(const std::filesystem::path& socket);
    // Takes the socket away once the program ends: what is handed over from then on could no
    // longer be acted on, so a later start finds no instance and becomes the first.
    void stopListening();

signals:
    // A later start's arguments, in its order (maybe none: the program was started again).
    // Emitted on the main thread.
    void argumentsReceived(const QStringList& arguments);

private:
    class Listener;

    enum class Claim { listening, heldByAnother, failed };
    Claim claim(const std::filesystem::path& socket, std::string& error);
    void releaseLock();

    // Serves the socket; its objects live there. Runs from listen() until destruction.
    QThread* m_thread = nullptr;
    // Lives on m_thread; deleted there when the thread ends.
    Listener* m_listener = nullptr;
    // The lock file's descriptor while this start holds the lock; -1 otherwise.
    int m_lock = -1;
};

// Makes `folder` (mode 0700) when missing; fails unless it is a real folder (not a link) that
// belongs to this user and that nobody else may enter. A folder of ours with wider rights is
// narrowed to 0700.
[[nodiscard]] std::expected<void, std::string> ensurePrivateFolder(
    const std::filesystem::path& folder);

// True when the process at the other end of the connected local socket runs as this user.
bool peerIsSameUser(qintptr socketDescriptor);

}  // namespace app
