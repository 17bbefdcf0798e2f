#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <fstream>
#include <set>

#include "../../engine/GuiApplication.h"
#include "LookFixtures.h"
#include "WallpaperRecipes.h"
#include "annotation/editor/look/BundledWallpapers.h"

namespace annotation {
namespace {

namespace bw = BundledWallpapers;

// Points the resource lookup at a folder of empty stand-in files for the test's life.
class Resources {
public:
    explicit Resources(std::initializer_list<std::string> names) : m_before(bw::resourceFolder()) {
        std::filesystem::create_directories(root() / "Wallpapers");
        for (const auto& name : names)
            std::ofstream(root() / "Wallpapers" / (name + ".jpg")) << "x";
        bw::setResourceFolder(root());
    }
    ~Resources() { bw::setResourceFolder(m_before); }
    std::filesystem::path root() const { return m_folder.path().toStdString(); }

private:
    QTemporaryDir m_folder;
    std::filesystem::path m_before;
};

TEST(BundledWallpapers, CatalogueAndSections) {
    EXPECT_EQ(bw::catalogue().size(), 124u);
    EXPECT_EQ(bw::all().size(), 77u);
    EXPECT_EQ(bw::defaultWallpaper().id, "tide");
    std::set<std::string_view> ids;
    for (const auto& row : bw::catalogue()) ids.insert(row.id);
    EXPECT_EQ(ids.size(), 124u);

    const auto& sections = bw::sections();
    ASSERT_EQ(sections.size(), 9u);
    std::vector<std::string_view> titles;
    for (const auto& [category, rows] : sections) {
        titles.push_back(bw::title(category));
        EXPECT_FALSE(rows.empty());
    }
    EXPECT_EQ(titles,
              (std::vector<std::string_view>{"Glow", "Waves", "Vivid", "Orbs", "Marble", "Rays",
                                             "Light", "Glass & Chrome", "Minimal"}));
    std::vector<std::string_view> vivid;
    for (const auto& row : sections[2].second) vivid.push_back(row.id);
    EXPECT_EQ(vivid, (std::vector<std::string_view>{"flare", "riviera", "mango", "ultraviolet",
                                                    "lagoon", "static", "cinder", "matcha"}));
    EXPECT_EQ(bw::wallpaper("/x/wallpaper-mono-glow.jpg")->title, "Moonlight");
    EXPECT_EQ(bw::wallpaper("/x/wallpaper-golden.jpg")->title, "Golden Hour");
    EXPECT_FALSE(foundation::json::enumFromName<bw::Category>("Glass"));
    EXPECT_EQ(foundation::json::enumFromName<bw::Category>("glass"), bw::Category::glass);
}

TEST(BundledWallpapers, RecognitionAndRelocation) {
    Resources resources{"wallpaper-lava", "wallpaper-frost", "wallpaper-tide-thumb",
                        "wallpaper-tide", "wallpaper-drift"};
    const auto lava = bw::resolvedURL("/Applications/Gone.app/Wallpapers/wallpaper-lava.jpg");
    EXPECT_EQ(lava, resources.root() / "Wallpapers" / "wallpaper-lava.jpg");

    const auto frost = bw::wallpaper("/old/wallpaper-frost.jpg");
    ASSERT_TRUE(frost);
    EXPECT_TRUE(frost->isRetired);
    for (const auto& row : bw::all()) EXPECT_NE(row.id, "frost");
    EXPECT_FALSE(bw::wallpaper("/x/wallpaper-tide-thumb.jpg"));

    const std::filesystem::path unknown = "/gone/wallpaper-nothing.jpg";
    EXPECT_EQ(bw::resolvedURL(unknown), unknown);
    const auto user = resources.root() / "wallpaper-lava.jpg";  // the user's own file
    std::ofstream(user) << "mine";
    EXPECT_EQ(bw::resolvedURL(user), user);  // an existing file is kept, whatever its name

    EXPECT_EQ(bw::defaultWallpaper().thumbnailURL(),
              resources.root() / "Wallpapers" / "wallpaper-tide-thumb.jpg");
    const auto drift = *bw::wallpaper("/x/wallpaper-drift.jpg");
    EXPECT_EQ(drift.thumbnailURL(), resources.root() / "Wallpapers" / "wallpaper-drift.jpg");
    ASSERT_TRUE(drift.backgroundStyle());
    EXPECT_FALSE(bw::wallpaper("/x/wallpaper-zest.jpg")->backgroundStyle());
}

QByteArray jpegBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(88);
    writer.write(image);
    return bytes;
}

// One row per category: painted twice to the same bytes, and compared with our golden thumbnail
// of it (looked at once when made).
TEST(BundledWallpapers, RecipesAreStableAndMatchTheirGoldens) {
    ensureGuiApplication();
    for (const char* id : {"tide", "tangerine", "pasture", "sunrise", "flare", "aurora", "reeded",
                           "contour", "aurora-glow", "orbs-blue", "marble-ink"}) {
        SCOPED_TRACE(id);
        const auto row = *bw::wallpaper(std::string("wallpaper-") + id + ".jpg");
        const QImage first = wallpapers::paintWallpaper(row, {320, 200});
        const QImage second = wallpapers::paintWallpaper(row, {320, 200});
        EXPECT_EQ(jpegBytes(first), jpegBytes(second));
        EXPECT_TRUE(matchesGolden(first, std::string("wallpaper-") + id, 8, 0.02));
    }
}

// The largest step between two neighbouring pixels of a row, in any channel.
int largestStepAlongRows(const QImage& image) {
    int largest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 1; x < image.width(); ++x) {
            largest = std::max({largest, std::abs(qRed(row[x]) - qRed(row[x - 1])),
                                std::abs(qGreen(row[x]) - qGreen(row[x - 1])),
                                std::abs(qBlue(row[x]) - qBlue(row[x - 1]))});
        }
    }
    return largest;
}

// A wave crosses the picture on a slant: drawn without antialiasing at the working size and
// scaled up, its edge became a stair of four-pixel treads (steps of 15 between neighbours).
TEST(BundledWallpapers, AWavesEdgeHasNoStairs) {
    ensureGuiApplication();
    const auto row = bw::wallpaper("wallpaper-tide.jpg");
    ASSERT_TRUE(row);
    EXPECT_LE(largestStepAlongRows(wallpapers::paintWallpaper(*row, {1280, 800})), 10);
}

}  // namespace
}  // namespace annotation
