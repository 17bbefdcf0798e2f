// Showing a file in the file manager on the desktop's own terms, on a private session bus: the
// file manager's ShowItems when one answers, else the desktop's handler for folders (xdg-open,
// here stand-ins of the test's making on PATH), and a reported failure when neither starts.
#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/linux/QtWorkspace.h"
#include "support/PrivateSessionBus.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace {

namespace fs = std::filesystem;
using testing_support::processEventsUntil;

class FileManagerService final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    std::vector<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

class QtWorkspaceShowTest : public testing_support::TempStorage {
protected:
    static void SetUpTestSuite() {
        s_bus = new testing_support::PrivateSessionBus;
        testing_support::ensureApplication();
    }
    static void TearDownTestSuite() {
        delete s_bus;
        s_bus = nullptr;
    }
    void SetUp() override {
        TempStorage::SetUp();
        ASSERT_TRUE(s_bus->running()) << "no private session bus";
        m_path = qgetenv("PATH");
        fs::create_directories(root() / "bin");
        qputenv("PATH", QByteArray::fromStdString((root() / "bin").string()));
        m_workspace.setShowFailure([this](const fs::path& folder) { m_failed.push_back(folder); });
        m_file = root() / "Pictures" / "shot.png";
        writeFile(m_file, "picture");
    }
    void TearDown() override {
        qputenv("PATH", m_path);
        TempStorage::TearDown();
    }

    // An xdg-open that notes its process and the folder it was handed, and ends with `status`.
    void standInOpener(int status) {
        const fs::path opener = root() / "bin" / "xdg-open";
        writeFile(opener, "#!/bin/sh\necho $$ > '" + (root() / "pid").string() + "'\nprintf '%s' \"$1\" > '" +
                              (root() / "opened").string() + "'\nexit " + std::to_string(status) + "\n");
        fs::permissions(opener, fs::perms::owner_all);
    }
    std::string opened() const { return readFile(root() / "opened"); }
    // The stand-in has ended and the workspace has taken its status: its process is reaped.
    bool openerGone() const {
        std::string pid = readFile(root() / "pid");
        while (!pid.empty() && pid.back() == '\n') pid.pop_back();
        return !pid.empty() && !opened().empty() && !fs::exists("/proc/" + pid);
    }

    static testing_support::PrivateSessionBus* s_bus;
    QByteArray m_path;
    platform::QtWorkspace m_workspace;
    std::vector<fs::path> m_failed;
    fs::path m_file;
};

testing_support::PrivateSessionBus* QtWorkspaceShowTest::s_bus = nullptr;

// No file manager on the bus: the folder goes to the desktop's handler; only a handler that
// fails, or none at all, is reported, with the folder.
TEST_F(QtWorkspaceShowTest, WithoutAFileManagerTheFolderOpensOrTheFailureIsTold) {
    struct Case {
        const char* name;
        std::optional<int> opener;  // none: no xdg-open on PATH
        bool fails;
    };
    for (const Case& c : {Case{"a handler opens it", 0, false}, Case{"the handler fails", 4, true},
                          Case{"no handler to run", std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        m_failed.clear();
        fs::remove(root() / "opened");
        fs::remove(root() / "pid");
        fs::remove(root() / "bin" / "xdg-open");
        if (c.opener) standInOpener(*c.opener);
        m_workspace.showInFiles(m_file);
        if (c.opener) {
            ASSERT_TRUE(processEventsUntil([&] { return openerGone(); })) << "the handler never ended";
            EXPECT_EQ(opened(), m_file.parent_path().string());
        }
        if (c.fails) ASSERT_TRUE(processEventsUntil([&] { return !m_failed.empty(); })) << "the failure was never told";
        EXPECT_EQ(m_failed, c.fails ? std::vector<fs::path>{m_file.parent_path()} : std::vector<fs::path>{});
    }
}

// A file manager on the bus is asked to show the file itself, and nothing else runs.
TEST_F(QtWorkspaceShowTest, AFileManagerOnTheBusShowsTheFile) {
    FileManagerService service;
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/FileManager1", &service, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
    standInOpener(4);
    m_workspace.showInFiles(m_file);
    ASSERT_TRUE(processEventsUntil([&] { return !service.shown.empty(); }));
    EXPECT_EQ(service.shown.front(), QStringList{QUrl::fromLocalFile(QString::fromStdString(m_file.string())).toString()});
    bus.unregisterService("org.freedesktop.FileManager1");
    bus.unregisterObject("/org/freedesktop/FileManager1");
    EXPECT_EQ(opened(), "");
    EXPECT_TRUE(m_failed.empty());
}

}  // namespace

#include "QtWorkspaceShowTest.moc"
