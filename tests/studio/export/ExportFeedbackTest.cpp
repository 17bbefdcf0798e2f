#include "studio/export/ExportFeedback.h"

#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/fake/FakeNotifier.h"
#include "platform/fake/FakeWorkspace.h"

namespace studio {
namespace {

namespace fs = std::filesystem;

TEST(ExportFeedbackTest, TheTaskbarShowsTheMeanOfTheRunningWork) {
    platform::FakeLauncher launcher;
    DockExportProgressCoordinator dock(launcher);
    const auto first = dock.begin();
    const auto second = dock.begin();
    const auto upload = dock.begin();
    dock.setProgress(0.2, first);
    dock.setProgress(0.6, second);
    dock.setProgress(1.0, upload);
    EXPECT_NEAR(*launcher.shown().back(), 0.6, 1e-12);
    dock.end(second);
    dock.end(upload);
    EXPECT_NEAR(*launcher.shown().back(), 0.2, 1e-12);

    struct Case {
        double reported;
        double shown;
    };
    for (const Case c : {Case{1.7, 1}, Case{-0.2, 0}, Case{std::nan(""), 0}, Case{0.25, 0.25}}) {
        dock.setProgress(c.reported, first);
        EXPECT_EQ(launcher.shown().back(), c.shown) << c.reported;
    }

    const std::size_t updates = launcher.shown().size();
    dock.setProgress(0.5, foundation::Uuid::make());  // never registered
    dock.end(foundation::Uuid::make());
    EXPECT_EQ(launcher.shown().size(), updates);
    dock.end(first);
    EXPECT_EQ(launcher.shown().back(), std::nullopt);
    dock.setProgress(0.9, first);  // a late report of finished work
    EXPECT_EQ(launcher.shown().size(), updates + 1);
    EXPECT_TRUE(dock.progressByTask().empty());
}

TEST(ExportFeedbackTest, TitlesFollowTheFileType) {
    struct Case {
        const char* file;
        const char* title;
    };
    const Case cases[] = {
        {"Clip.GIF", "GIF exported"},     {"Loop.png", "GIF exported"},   {"talk.m4a", "Sound exported"},
        {"take.WAV", "Sound exported"},   {"Demo.mp4", "Video exported"}, {"Demo.mov", "Video exported"},
    };
    for (const Case& c : cases) EXPECT_EQ(exportNotificationTitle(c.file), c.title) << c.file;
    EXPECT_EQ(exportNotificationBody("/home/me/Clip.GIF"), "Clip.GIF has been saved.");
    EXPECT_EQ(exportNotificationBody("/home/me/Demo.mp4"), "Demo.mp4 has been saved.");
}

TEST(ExportFeedbackTest, AClickShowsTheFileOrTheFolderThatHeldIt) {
    const fs::path folder = fs::temp_directory_path() / ("kc-feedback-" + foundation::Uuid::make().toString());
    fs::create_directories(folder);
    std::ofstream(folder / "Demo.mp4") << "movie";
    platform::FakeNotifier notifier;
    platform::FakeWorkspace workspace(folder / "Trash");
    RecordingExportNotificationDelegate notifications(notifier, workspace);
    notifications.postExportNotification(folder / "Demo.mp4");
    notifications.postExportNotification(folder / "Gone.gif");
    ASSERT_EQ(notifier.posted().size(), 2u);
    EXPECT_EQ(notifier.posted()[0].title, "Video exported");
    EXPECT_EQ(notifier.posted()[0].body, "Demo.mp4 has been saved.");

    notifier.click(1);
    notifier.click(2);
    notifier.click(7);  // not ours
    EXPECT_EQ(workspace.shownInFiles(), std::vector<fs::path>{folder / "Demo.mp4"});
    EXPECT_EQ(workspace.openedFolders(), std::vector<fs::path>{folder}) << "the folder that held it, opened";

    notifier.available = false;  // no notification service: nothing shows, nothing breaks
    notifications.postExportNotification(folder / "Demo.mp4");
    EXPECT_EQ(notifier.posted().size(), 3u);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace studio
