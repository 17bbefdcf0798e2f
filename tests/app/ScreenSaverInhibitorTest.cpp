#include "app/ScreenSaverInhibitor.h"

#include <memory>
#include <vector>

#include <QDBusConnection>
#include <QDBusServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/fake/FakeScreenSaverSuspender.h"
#include "support/QtTestApplication.h"

// A screen saver service on the far end of a private peer connection: what it was asked.
class RecordingScreenSaver final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    std::vector<QString> calls;

public slots:
    uint Inhibit(const QString&, const QString&) {
        calls.push_back(QStringLiteral("Inhibit"));
        return 7;
    }
    void UnInhibit(uint cookie) { calls.push_back(QStringLiteral("UnInhibit %1").arg(cookie)); }
};

namespace app {
namespace {

using testing_support::processEventsUntil;

// A bus of the test's own: a peer connection to an in-process server, with or without the
// screen saver service registered at its far end.
class PeerBus {
public:
    explicit PeerBus(bool withService) {
        testing_support::ensureApplication();
        m_server = std::make_unique<QDBusServer>(QStringLiteral("unix:dir=") + m_folder.path());
        QObject::connect(m_server.get(), &QDBusServer::newConnection, m_server.get(),
                         [this, withService](const QDBusConnection& far) {
                             m_far = std::make_unique<QDBusConnection>(far);
                             if (withService) {
                                 m_far->registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       &service, QDBusConnection::ExportAllSlots);
                             }
                         });
        m_name = QStringLiteral("kc-screensaver-%1").arg(++s_count);
        m_near = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToPeer(m_server->address(), m_name));
        processEventsUntil([this] { return m_far != nullptr; });
    }
    ~PeerBus() { QDBusConnection::disconnectFromPeer(m_name); }

    QDBusConnection near() const { return *m_near; }
    bool connected() const { return m_far != nullptr && m_near->isConnected(); }

    RecordingScreenSaver service;

private:
    static inline int s_count = 0;
    QTemporaryDir m_folder;
    QString m_name;
    std::unique_ptr<QDBusServer> m_server;
    std::unique_ptr<QDBusConnection> m_far;
    std::unique_ptr<QDBusConnection> m_near;
};

TEST(ScreenSaverInhibitorTest, TheSessionServiceHoldsTheScreenAndTheServerIsLeftAlone) {
    PeerBus bus(true);
    ASSERT_TRUE(bus.connected());
    platform::FakeScreenSaverSuspender server;
    ScreenSaverInhibitor inhibitor(&server, bus.near());
    inhibitor.begin("Recording the screen");
    ASSERT_TRUE(processEventsUntil([&] { return bus.service.calls.size() == 1; }))
        << "the service was never asked";
    inhibitor.end();
    ASSERT_TRUE(processEventsUntil([&] { return bus.service.calls.size() == 2; }))
        << "the hold was never released";
    EXPECT_EQ(bus.service.calls[1], QStringLiteral("UnInhibit 7"));
    EXPECT_TRUE(server.requests.empty());
}

// Nobody answers on the bus (an error reply), or there is no bus at all: the display server's
// blanking is suspended until the end, and a refusing server leaves nothing to undo.
TEST(ScreenSaverInhibitorTest, WithoutTheServiceTheServerBlankingIsSuspendedUntilTheEnd) {
    PeerBus bus(false);
    ASSERT_TRUE(bus.connected());
    const QDBusConnection none = QDBusConnection(QStringLiteral("kc-no-such-bus"));
    struct Case {
        const char* name;
        QDBusConnection connection;
    };
    for (const Case& c : {Case{"no service on the bus", bus.near()}, Case{"no bus", none}}) {
        SCOPED_TRACE(c.name);
        platform::FakeScreenSaverSuspender server;
        ScreenSaverInhibitor inhibitor(&server, c.connection);
        inhibitor.begin("Recording the screen");
        ASSERT_TRUE(processEventsUntil([&] { return server.isSuspended(); }))
            << "the server's blanking was never suspended";
        EXPECT_TRUE(inhibitor.isSuspendingServer());
        inhibitor.end();
        EXPECT_FALSE(server.isSuspended());
        EXPECT_EQ(server.requests, (std::vector<bool>{true, false}));
    }

    platform::FakeScreenSaverSuspender refusing;
    refusing.setAvailable(false);
    ScreenSaverInhibitor inhibitor(&refusing, none);
    inhibitor.begin("Recording the screen");
    EXPECT_FALSE(inhibitor.isSuspendingServer());
    inhibitor.end();
    EXPECT_EQ(refusing.requests, (std::vector<bool>{true}));
}

// The refusal came after the recording had already ended: nothing is suspended.
TEST(ScreenSaverInhibitorTest, AnAnswerAfterTheEndSuspendsNothing) {
    PeerBus bus(false);
    ASSERT_TRUE(bus.connected());
    platform::FakeScreenSaverSuspender server;
    ScreenSaverInhibitor inhibitor(&server, bus.near());
    inhibitor.begin("Recording the screen");
    inhibitor.end();
    // A second hold, answered too: only its own refusal counts.
    inhibitor.begin("Recording the screen");
    ASSERT_TRUE(processEventsUntil([&] { return server.isSuspended(); }));
    EXPECT_EQ(server.requests, (std::vector<bool>{true}));
    inhibitor.end();
    EXPECT_EQ(server.requests, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace app

#include "ScreenSaverInhibitorTest.moc"
