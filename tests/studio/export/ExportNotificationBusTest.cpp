// The notifications and the taskbar progress on a private session bus, with a stand-in for the
// desktop's notification service.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/DBusNotifier.h"
#include "studio/export/ExportFeedback.h"
#include "support/PrivateSessionBus.h"
#include "support/QtTestApplication.h"

namespace studio {
namespace {

namespace fs = std::filesystem;
using testing_support::processEventsUntil;

class NotificationService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Posted {
        QString application;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    std::vector<Posted> posted;

public slots:
    uint Notify(const QString& application, uint, const QString&, const QString& summary, const QString& body,
                const QStringList& actions, const QVariantMap& hints, int) {
        posted.push_back({application, summary, body, actions, hints});
        return 40 + uint(posted.size());
    }
};

class LauncherListener final : public QObject {
    Q_OBJECT

public:
    std::vector<QVariantMap> updates;
    QString application;

public slots:
    void onUpdate(const QString& uri, const QVariantMap& properties) {
        application = uri;
        updates.push_back(properties);
    }
};

// A session bus of the test's own, started before anything in the process touches the bus.
class ExportNotificationBusTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_bus = std::make_unique<testing_support::PrivateSessionBus>();
        ASSERT_TRUE(s_bus->running()) << "dbus-daemon did not start";
        testing_support::ensureApplication();
    }
    static void TearDownTestSuite() { s_bus.reset(); }

    static inline std::unique_ptr<testing_support::PrivateSessionBus> s_bus;
};

TEST_F(ExportNotificationBusTest, TheServiceGetsTheNotificationAndItsClickShowsTheFile) {
    QDBusConnection desktop =
        QDBusConnection::connectToBus(QString::fromStdString(s_bus->address()), QStringLiteral("desktop"));
    ASSERT_TRUE(desktop.isConnected());
    NotificationService service;
    ASSERT_TRUE(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));

    const fs::path folder = fs::temp_directory_path() / ("kc-notify-" + foundation::Uuid::make().toString());
    fs::create_directories(folder);
    std::ofstream(folder / "Demo.mp4") << "movie";
    platform::DBusNotifier notifier(QStringLiteral("Kestrel Capture"));
    platform::FakeWorkspace workspace(folder / "Trash");
    RecordingExportNotificationDelegate notifications(notifier, workspace);
    notifications.postExportNotification(folder / "Demo.mp4");
    ASSERT_TRUE(processEventsUntil([&] { return !service.posted.empty(); })) << "the service got no notification";
    EXPECT_EQ(service.posted[0].application, "Kestrel Capture");
    EXPECT_EQ(service.posted[0].summary, "Video exported");
    EXPECT_EQ(service.posted[0].body, "Demo.mp4 has been saved.");
    EXPECT_TRUE(service.posted[0].actions.contains(QStringLiteral("default")));
    EXPECT_EQ(service.posted[0].hints.value(QStringLiteral("sound-name")).toString(), "message-new-instant")
        << "the notification asks for the desktop's sound";

    // The desktop reports clicks by id and action only. A click on another program's
    // notification, or on another action, shows nothing.
    const auto invoke = [&desktop](uint id, const QString& action) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        desktop.send(signal);
    };
    invoke(99, QStringLiteral("default"));
    invoke(41, QStringLiteral("other"));
    invoke(41, QStringLiteral("default"));
    ASSERT_TRUE(processEventsUntil([&] { return !workspace.shownInFiles().empty(); })) << "the click showed nothing";
    EXPECT_EQ(workspace.shownInFiles(), std::vector<fs::path>{folder / "Demo.mp4"});
    fs::remove_all(folder);
    desktop.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
}

TEST_F(ExportNotificationBusTest, WithoutAServiceNothingShowsAndNothingFails) {
    platform::DBusNotifier notifier(QStringLiteral("Kestrel Capture"));
    std::optional<std::optional<std::uint32_t>> answer;
    notifier.post({"Video exported", "Demo.mp4 has been saved."}, [&answer](auto id) { answer = id; });
    ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, std::nullopt);
}

TEST_F(ExportNotificationBusTest, TheLauncherSignalCarriesTheMeanThenClears) {
    QDBusConnection desktop = QDBusConnection::connectToBus(QString::fromStdString(s_bus->address()), QStringLiteral("dock"));
    LauncherListener listener;
    ASSERT_TRUE(desktop.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                QStringLiteral("Update"), &listener, SLOT(onUpdate(QString, QVariantMap))));
    platform::DBusLauncher launcher(QStringLiteral("com.quorvian.kestrelcapture.desktop"));
    DockExportProgressCoordinator dock(launcher);
    const auto a = dock.begin();
    const auto b = dock.begin();
    dock.setProgress(0.5, a);
    dock.setProgress(0.3, b);
    dock.end(a);
    dock.end(b);
    ASSERT_TRUE(processEventsUntil([&] { return listener.updates.size() >= 6; })) << listener.updates.size();
    EXPECT_EQ(listener.application, "application://com.quorvian.kestrelcapture.desktop");
    EXPECT_NEAR(listener.updates[3].value("progress").toDouble(), 0.4, 1e-12);
    EXPECT_TRUE(listener.updates[3].value("progress-visible").toBool());
    EXPECT_FALSE(listener.updates.back().value("progress-visible").toBool());
}

}  // namespace
}  // namespace studio

#include "ExportNotificationBusTest.moc"
