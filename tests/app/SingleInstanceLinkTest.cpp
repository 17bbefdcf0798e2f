#include "app/SingleInstanceLink.h"

#include <atomic>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace {

namespace fs = std::filesystem;
using app::SingleInstanceLink;
using Result = SingleInstanceLink::ForwardResult;

class SingleInstanceLinkTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
    }

    // Forwards from another thread (as another process would) while this one runs events.
    Result forwardWhileServing(const fs::path& socket, const QStringList& arguments) {
        auto result = std::async(std::launch::async, [&] {
            return SingleInstanceLink::forward(socket, arguments, 5000);
        });
        while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        return result.get();
    }

    static unsigned mode(const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return info.st_mode & 0777;
    }
};

TEST_F(SingleInstanceLinkTest, ALaterStartHandsItsArgumentsToTheFirst) {
    const fs::path socket = root() / "run" / "com.quorvian.kestrelcapture" / "instance";
    EXPECT_EQ(SingleInstanceLink::forward(socket, {"kestrelcapture://library"}, 500),
              Result::noInstance);

    SingleInstanceLink link;
    std::vector<QStringList> received;
    QObject::connect(&link, &SingleInstanceLink::argumentsReceived,
                     [&](const QStringList& arguments) { received.push_back(arguments); });
    ASSERT_TRUE(link.listen(socket));
    EXPECT_EQ(mode(socket.parent_path()), 0700u);

    EXPECT_EQ(forwardWhileServing(socket, {"kestrelcapture://LIBRARY", "file:///tmp/a b.png"}),
              Result::delivered);
    EXPECT_EQ(forwardWhileServing(socket, {}), Result::delivered);
    // Answered on the link's thread; handed out on the main thread's next turns, in order.
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return received.size() >= 2; }));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], (QStringList{"kestrelcapture://LIBRARY", "file:///tmp/a b.png"}));
    EXPECT_TRUE(received[1].isEmpty());
}

// A program that is ending takes nothing more: a start then becomes the instance itself rather
// than hand over what the ending one would drop.
TEST_F(SingleInstanceLinkTest, AfterStopListeningALaterStartIsTheFirst) {
    const fs::path socket = root() / "run" / "com.quorvian.kestrelcapture" / "instance";
    SingleInstanceLink ending;
    ASSERT_TRUE(ending.listen(socket));
    ASSERT_EQ(forwardWhileServing(socket, {}), Result::delivered);
    ending.stopListening();
    EXPECT_EQ(SingleInstanceLink::forward(socket, {"kestrelcapture://library"}, 500), Result::noInstance);

    SingleInstanceLink next;
    ASSERT_TRUE(next.listen(socket));
    EXPECT_EQ(forwardWhileServing(socket, {}), Result::delivered);
}

// Two starts at the same moment both find nobody listening; the one that comes second to the
// lock must leave the first one's socket alone and hand over to it.
TEST_F(SingleInstanceLinkTest, AStartThatFindsTheLockTakenLeavesTheSocketAloneAndHandsOver) {
    const fs::path socket = root() / "run" / "kc" / "instance";
    SingleInstanceLink first;
    std::vector<QStringList> received;
    QObject::connect(&first, &SingleInstanceLink::argumentsReceived,
                     [&](const QStringList& arguments) { received.push_back(arguments); });
    ASSERT_TRUE(first.listen(socket));

    SingleInstanceLink second;
    EXPECT_FALSE(second.listen(socket));
    EXPECT_EQ(forwardWhileServing(socket, {"kestrelcapture://library"}), Result::delivered);
    EXPECT_EQ(second.forwardOrListen(socket, {"kestrelcapture://capture"}), Result::delivered);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return received.size() >= 2; }));
    EXPECT_EQ(received[0], QStringList{"kestrelcapture://library"});
    EXPECT_EQ(received[1], QStringList{"kestrelcapture://capture"});

    // Once the first has stopped, the next start becomes the instance.
    first.stopListening();
    EXPECT_EQ(second.forwardOrListen(socket, {}), Result::noInstance);
    EXPECT_EQ(forwardWhileServing(socket, {}), Result::delivered);
}

TEST_F(SingleInstanceLinkTest, ManyStartsAtOnceAreAnsweredWhileTheMainThreadIsBusy) {
    const fs::path socket = root() / "run" / "kc" / "instance";
    SingleInstanceLink link;
    std::vector<QStringList> received;
    QObject::connect(&link, &SingleInstanceLink::argumentsReceived,
                     [&](const QStringList& arguments) { received.push_back(arguments); });
    ASSERT_TRUE(link.listen(socket));

    // The main thread runs no events until every start has its answer: they are taken on the
    // link's own thread and queue for the main thread.
    constexpr int kStarts = 200;
    std::vector<std::future<Result>> starts;
    for (int i = 0; i < kStarts; ++i) {
        starts.push_back(std::async(std::launch::async, [&socket, i] {
            return SingleInstanceLink::forward(socket, {QString::number(i)}, 20'000);
        }));
    }
    int delivered = 0;
    for (auto& start : starts) delivered += start.get() == Result::delivered ? 1 : 0;
    EXPECT_EQ(delivered, kStarts);
    EXPECT_TRUE(received.empty()) << "handed out only when the main thread runs events";

    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return received.size() >= std::size_t(kStarts); }));
    std::set<QString> each;
    for (const auto& arguments : received) {
        ASSERT_EQ(arguments.size(), 1);
        each.insert(arguments[0]);
    }
    EXPECT_EQ(each.size(), std::size_t(kStarts)) << "every start's arguments once";
}

TEST_F(SingleInstanceLinkTest, RefusedMessagesAreReportedAsRefused) {
    const fs::path socket = root() / "run" / "kc" / "instance";
    SingleInstanceLink link;
    int received = 0;
    QObject::connect(&link, &SingleInstanceLink::argumentsReceived, [&] { ++received; });
    ASSERT_TRUE(link.listen(socket));

    // Arguments over the size cap are never sent.
    const QString huge(SingleInstanceLink::kMaximumMessageBytes, QLatin1Char('a'));
    EXPECT_EQ(forwardWhileServing(socket, {huge}), Result::refused);

    // A sender that ignores the cap, or sends no readable list, gets the refusal byte.
    struct Case {
        const char* name;
        QByteArray message;
    };
    const Case cases[] = {
        {"over the cap", QByteArray::fromHex("7fffffff")},
        {"not a JSON array", QByteArray::fromHex("00000005") + "{\"a\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = std::async(std::launch::async, [&] {
            QLocalSocket client;
            client.connectToServer(QString::fromStdString(socket.string()));
            if (!client.waitForConnected(5000)) return QByteArray("not connected");
            client.write(c.message);
            client.waitForBytesWritten(5000);
            while (client.bytesAvailable() < 1 && client.waitForReadyRead(5000)) {
            }
            return client.readAll();
        });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(answer.get(), QByteArray("r"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
    // The link still serves the next start.
    EXPECT_EQ(forwardWhileServing(socket, {"kestrelcapture://capture"}), Result::delivered);
}

TEST_F(SingleInstanceLinkTest, ASocketLeftByACrashedRunIsReplaced) {
    const fs::path folder = root() / "run" / "kc";
    fs::create_directories(folder);
    std::ofstream(folder / "instance") << "stale";
    SingleInstanceLink link;
    ASSERT_TRUE(link.listen(folder / "instance"));
    int received = 0;
    QObject::connect(&link, &SingleInstanceLink::argumentsReceived, [&] { ++received; });
    EXPECT_EQ(forwardWhileServing(folder / "instance", {"kestrelcapture://capture"}),
              Result::delivered);
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return received == 1; }));
}

TEST_F(SingleInstanceLinkTest, ThePrivateFolderIsNarrowedAndALinkIsRefused) {
    const fs::path open = root() / "open";
    fs::create_directories(open);
    fs::permissions(open, fs::perms::all);
    ASSERT_TRUE(app::ensurePrivateFolder(open));
    EXPECT_EQ(mode(open), 0700u);

    // A link planted where the folder should be could point anywhere.
    const fs::path link = root() / "link";
    fs::create_directory_symlink(open, link);
    EXPECT_FALSE(app::ensurePrivateFolder(link));

    const fs::path file = root() / "file";
    std::ofstream(file) << "x";
    EXPECT_FALSE(app::ensurePrivateFolder(file));
}

TEST_F(SingleInstanceLinkTest, AnotherUsersFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    const fs::path theirs = root() / "theirs";
    fs::create_directories(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    ::chmod(theirs.c_str(), 0700);
    EXPECT_FALSE(app::ensurePrivateFolder(theirs));
    SingleInstanceLink link;
    EXPECT_FALSE(link.listen(theirs / "instance"));
}

}  // namespace
