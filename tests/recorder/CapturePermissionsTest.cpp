#include "recorder/CapturePermissions.h"

#include <signal.h>
#include <sys/wait.h>

#include <QProcess>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/fake/FakeCaptureAccess.h"
#include "support/TempStorage.h"
#include "support/WaitUntil.h"

namespace recorder {
namespace {

namespace fs = std::filesystem;

struct AccessFixture {
    platform::FakeCaptureAccess access;
    std::vector<notch::NotchNotice> notices;
    int relaunches = 0;
    ScreenCaptureAccess screen{{
        .access = access,
        .postNotice = [this](notch::NotchNotice notice) { notices.push_back(std::move(notice)); },
        .relaunch = [this] { ++relaunches; },
        .openSettings = [] {},
    }};
};

TEST(CapturePermissionsTest, TheSecondRefusalInARunExplainsWithTheNotice) {
    AccessFixture f;
    EXPECT_FALSE(f.screen.ensureScreenCaptureAccess());
    EXPECT_EQ(f.access.requests, 1);
    EXPECT_EQ(f.access.probes, 0);
    EXPECT_TRUE(f.notices.empty());  // the desktop's own prompt explains the first

    EXPECT_FALSE(f.screen.ensureScreenCaptureAccess());
    EXPECT_EQ(f.access.probes, 1);
    EXPECT_EQ(f.access.requests, 2);
    ASSERT_EQ(f.notices.size(), 1u);
    const notch::NotchNotice& notice = f.notices[0];
    EXPECT_EQ(notice.title, "Allow Screen Recording");
    EXPECT_EQ(notice.symbol, "lock.shield");
    EXPECT_EQ(notice.detail, "Switch Kestrel Capture on in system settings, then relaunch. Already on? "
                             "Select it, remove it with \u2212, and capture again.");
    EXPECT_TRUE(notice.isPrompt);
    EXPECT_FALSE(notice.duration);
    ASSERT_EQ(notice.actions.size(), 2u);
    EXPECT_EQ(notice.actions[0].title, "Relaunch");
    EXPECT_FALSE(notice.actions[0].isPrimary);
    EXPECT_EQ(notice.actions[1].title, "Open Settings");
    EXPECT_TRUE(notice.actions[1].isPrimary);
    notice.actions[0].perform();
    EXPECT_EQ(f.relaunches, 1);

    // A probe that works confirms access for the rest of the run; a declined stream forgets it.
    f.access.probeSucceeds = true;
    EXPECT_TRUE(f.screen.ensureScreenCaptureAccess());
    EXPECT_TRUE(f.screen.checkForRecording());
    EXPECT_EQ(f.access.requests, 2);
    f.screen.reportCaptureFailure("declined", true);
    EXPECT_FALSE(f.screen.isConfirmed());
    EXPECT_EQ(f.notices.size(), 2u);
}

TEST(CapturePermissionsTest, OtherFailuresAreToldWithTheirSentence) {
    AccessFixture f;
    f.access.granted = true;
    f.screen.reportCaptureFailure("That window closed before it could be captured.", false);
    ASSERT_EQ(f.notices.size(), 1u);
    EXPECT_EQ(f.notices[0].title, "Couldn't capture");
    EXPECT_EQ(f.notices[0].detail, "That window closed before it could be captured.");
    EXPECT_EQ(f.notices[0].duration, std::chrono::duration<double>(4));
}

class RelaunchTest : public testing_support::TempStorage {};

TEST_F(RelaunchTest, TheScriptWaitsForTheProcessThenStartsTheProgram) {
    // A path with a space and a quote: it travels as $0 and never enters the script.
    const fs::path folder = root() / "my \"apps\" folder";
    fs::create_directories(folder);
    const fs::path marker = root() / "started";
    const fs::path target = folder / "kestrel capture";
    std::ofstream(target) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    fs::permissions(target, fs::perms::owner_all);

    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());
    QProcess script;
    script.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QString::fromStdString(relaunchScript(sleeper.processId())),
                  QString::fromStdString(target.string())});
    ASSERT_TRUE(script.waitForStarted());
    EXPECT_FALSE(script.waitForFinished(300));  // still waiting for the sleeper
    EXPECT_FALSE(fs::exists(marker));

    sleeper.kill();
    ASSERT_TRUE(sleeper.waitForFinished());
    EXPECT_TRUE(script.waitForFinished(5000));
    EXPECT_TRUE(testing_support::waitUntil([&] { return fs::exists(marker); },
                                           std::chrono::seconds(5)));
}

}  // namespace
}  // namespace recorder
