// The recent wallpapers: what is kept, in what order, and what is forgotten.
#include "annotation/editor/look/AnnotationWallpaperStore.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "settings/Settings.h"
#include "support/TempStorage.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;

class AnnotationWallpaperStoreTest : public testing_support::TempStorage {
protected:
    fs::path picture(const std::string& name) {
        const fs::path path = root() / "pictures" / name;
        writeFile(path, "not decoded here");
        return path;
    }
    std::vector<std::string> stored() const {
        std::vector<std::string> paths;
        if (const auto list = settings::read(m_defaults, settings::recentWallpaperPaths))
            for (const auto& entry : *list) paths.push_back(entry.get<std::string>());
        return paths;
    }
    std::vector<fs::path> shown(const AnnotationWallpaperStore& store) const {
        std::vector<fs::path> files;
        for (const auto& wallpaper : store.recentWallpapers()) files.push_back(wallpaper.url);
        return files;
    }
    // Runs the store's pending scans to their end.
    void settle(AnnotationWallpaperStore& store) {
        bool done = false;
        const auto connection = QObject::connect(&store, &AnnotationWallpaperStore::refreshed, [&done] { done = true; });
        while (!done) {
            ASSERT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(20))) << "the scan never finished";
            m_poster.drain();
        }
        QObject::disconnect(connection);
        while (m_poster.waitForPending(1, std::chrono::milliseconds(0)) || m_poster.pendingCount() > 0) m_poster.drain();
    }

    platform::Defaults m_defaults;
    platform::FakeMainThreadPoster m_poster;
};

TEST_F(AnnotationWallpaperStoreTest, UsablePicturesByNameAndExtension) {
    struct Case {
        const char* name;
        bool usable;
    } const kCases[] = {
        {"x.png", true},      {"X.PNG", true},  {"a.webp", true}, {"a.TIFF", true}, {"._x.png", false},
        {"__MACOSX/x.png", false}, {"x.svg", false}, {"noextension", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnnotationWallpaperStore::isUsableWallpaperFile(picture(c.name)), c.usable);
    }
    EXPECT_FALSE(AnnotationWallpaperStore::isUsableWallpaperFile(root() / "gone.png"));
}

TEST_F(AnnotationWallpaperStoreTest, FolderScanSortsLikeTheFileManagerAndSkipsHiddenFiles) {
    const fs::path pack = root() / "pack";
    for (const char* name : {"10.jpg", "2.jpg", "b.png", "A.png", ".hidden.png", "sub/1.jpg", ".dot/3.jpg", "x.svg"})
        writeFile(pack / name, "x");
    std::vector<std::string> names;
    for (const fs::path& file : AnnotationWallpaperStore::wallpaperFiles(pack)) names.push_back(file.filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"1.jpg", "2.jpg", "10.jpg", "A.png", "b.png"}));
    EXPECT_TRUE(AnnotationWallpaperStore::wallpaperFiles(root() / "missing").empty());
}

TEST_F(AnnotationWallpaperStoreTest, RemembersAtTheFrontOnceAndKeepsTwentyFour) {
    AnnotationWallpaperStore store(m_defaults, m_poster, root());
    settle(store);
    EXPECT_TRUE(store.installedWallpapersByPackID().empty()) << "no packs are offered";

    const fs::path first = picture("first.png");
    store.rememberRecent(first);
    store.rememberRecent(picture("second.jpg"));
    EXPECT_EQ(stored().front(), (root() / "pictures" / "second.jpg").string());
    // The same picture again, even spelled with dot segments: nothing changes.
    store.rememberRecent(root() / "pictures" / "." / "sub" / ".." / "first.png");
    EXPECT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored().front(), (root() / "pictures" / "second.jpg").string());
    // Refused: nothing written.
    for (const char* name : {"._x.png", "__MACOSX/x.png", "x.svg"}) store.rememberRecent(picture(name));
    store.rememberRecent(picture("X.PNG"));
    EXPECT_EQ(stored().size(), 3u);

    for (int i = 0; i < 21; ++i) store.rememberRecent(picture("p" + std::to_string(i) + ".png"));
    ASSERT_EQ(stored().size(), 24u);
    EXPECT_EQ(stored().back(), first.string()) << "the oldest is still there at 24";
    store.rememberRecent(picture("p21.png"));
    EXPECT_EQ(stored().size(), 24u);
    const std::vector<std::string> now = stored();
    EXPECT_EQ(std::ranges::find(now, first.string()), now.end()) << "the 25th drops the oldest";
    EXPECT_EQ(shown(store).front(), root() / "pictures" / "p21.png");
}

TEST_F(AnnotationWallpaperStoreTest, ARefreshForgetsDeletedPicturesAndSurvivesARestart) {
    const fs::path kept = picture("kept.png");
    const fs::path gone = picture("gone.png");
    {
        AnnotationWallpaperStore store(m_defaults, m_poster, root());
        settle(store);
        store.rememberRecent(kept);
        store.rememberRecent(gone);
        settle(store);
        EXPECT_EQ(shown(store), (std::vector<fs::path>{gone, kept}));
    }
    fs::remove(gone);
    AnnotationWallpaperStore restarted(m_defaults, m_poster, root());
    settle(restarted);
    EXPECT_EQ(shown(restarted), std::vector<fs::path>{kept});
    EXPECT_EQ(stored(), std::vector<std::string>{kept.string()});
}

}  // namespace
}  // namespace annotation
