#include "capture/StillCapturer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include "capture/OwnWindowHider.h"
#include "foundation/TempFolder.h"
#include "library/HistoryFiles.h"
#include "platform/fake/FakeScreenSource.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace capture {
namespace {

namespace fs = std::filesystem;
using CaptureError = ScreenshotCapturer::CaptureError;

constexpr std::uint32_t kPlainDisplay = 1;   // 1920 × 1080 at scale 1, on the left
constexpr std::uint32_t kRetinaDisplay = 2;  // 1512 × 982 at scale 2, to its right
constexpr std::uint32_t kWindowID = 0x2600007;

// Every pixel a colour of its own within the display, so a shifted or scaled cut shows.
QImage numberedPicture(int width, int height, int blue) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = qRgb(x % 256, y % 256, blue + x / 256 + y / 256);
    }
    return image;
}

// Records when the own windows go and come back, counted in grabs made so far, so the order
// hide → grab → show can be checked.
class RecordingHider final : public OwnWindowHider {
public:
    explicit RecordingHider(const platform::FakeScreenSource& source) : m_source(source) {}
    void hide(const QRectF& grabbed) override {
        events.push_back("hide@" + std::to_string(m_source.grabs().size()));
        hidden.push_back(grabbed);
    }
    void show() override { events.push_back("show@" + std::to_string(m_source.grabs().size())); }

    std::vector<std::string> events;
    std::vector<QRectF> hidden;  // what each hide() was told the grab covers

private:
    const platform::FakeScreenSource& m_source;
};

class StillCapturerTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        m_source.setDisplays({
            {.displayID = kPlainDisplay,
             .name = "HDMI-1",
             .frame = QRectF(0, 0, 1920, 1080),
             .visibleFrame = QRectF(0, 0, 1920, 1080),
             .scaleFactor = 1},
            {.displayID = kRetinaDisplay,
             .name = "eDP-1",
             .frame = QRectF(1920, 0, 1512, 982),
             .visibleFrame = QRectF(1920, 0, 1512, 982),
             .scaleFactor = 2},
        });
        m_source.setPicture(kPlainDisplay, numberedPicture(1920, 1080, 0));
        m_source.setPicture(kRetinaDisplay, numberedPicture(3024, 1964, 100));
        m_source.setWindows({{.info = {.windowID = kWindowID,
                                       .title = "Notes",
                                       .frame = QRectF(1950, 40, 200, 120)},
                              .ownerName = "Notes"}});
    }
    void TearDown() override {
        m_capturer.reset();
        foundation::removePrivateTempFolder();
        TempStorage::TearDown();
    }

    // Every regular file under the temporary folder, the private one included.
    std::vector<fs::path> temporaryFiles() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root() / "tmp")) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        return files;
    }

    platform::FakeScreenSource m_source;
    RecordingHider m_hider{m_source};
    std::unique_ptr<ScreenshotCapturer> m_capturer =
        std::make_unique<ScreenshotCapturer>(m_source, m_hider);
};

enum class Target { area, window, display };

struct ShotCase {
    const char* name;
    Target target;
    std::uint32_t id;  // display, or window for a window target
    QRectF rect;       // display-local, area targets only
    std::uint32_t expectedDisplay;
    QRect expectedPixels;  // in that display's picture; beyond it transparent
    double expectedScale;
};

const ShotCase kShotCases[] = {
    {"wholePlainDisplay", Target::display, kPlainDisplay, {}, kPlainDisplay, {0, 0, 1920, 1080}, 1},
    {"wholeRetinaDisplay",
     Target::display,
     kRetinaDisplay,
     {},
     kRetinaDisplay,
     {0, 0, 3024, 1964},
     2},
    {"areaOnPlainDisplay",
     Target::area,
     kPlainDisplay,
     {10, 20, 300, 40},
     kPlainDisplay,
     {10, 20, 300, 40},
     1},
    // 100 × 50 points at scale 2 are 200 × 100 pixels, cut at twice the offset.
    {"areaOnRetinaDisplay",
     Target::area,
     kRetinaDisplay,
     {100, 50, 100, 50},
     kRetinaDisplay,
     {200, 100, 200, 100},
     2},
    // Past the display's corner nothing is read: those pixels stay transparent.
    {"areaOverTheEdge",
     Target::area,
     kPlainDisplay,
     {1900, 1070, 40, 20},
     kPlainDisplay,
     {1900, 1070, 40, 20},
     1},
    {"windowOnRetinaDisplay", Target::window, kWindowID, {}, kRetinaDisplay, {60, 80, 400, 240}, 2},
};

void PrintTo(const ShotCase& c, std::ostream* os) { *os << c.name; }

class StillCapturerShotTest : public StillCapturerTest,
                              public testing::WithParamInterface<ShotCase> {};

TEST_P(StillCapturerShotTest, PNGHoldsExactlyTheTargetsPixelsAtItsScale) {
    const ShotCase& c = GetParam();
    const auto shot = c.target == Target::display ? m_capturer->captureDisplay(c.id)
                      : c.target == Target::area  ? m_capturer->captureArea(c.id, c.rect)
                                                  : m_capturer->captureWindow(c.id);
    ASSERT_TRUE(shot.has_value()) << describe(shot.error());
    EXPECT_EQ(shot->scale, c.expectedScale);
    EXPECT_EQ(m_hider.events, (std::vector<std::string>{"hide@0", "show@1"}));
    // Only our windows over what is grabbed need to leave the screen: the hider is told the
    // target's rectangle in global coordinates.
    const auto displays = m_source.displays();
    const auto display = std::ranges::find(displays, c.id, &platform::Screen::displayID);
    const QRectF grabbed = c.target == Target::window ? QRectF(1950, 40, 200, 120)
                           : c.target == Target::area ? c.rect.translated(display->frame.topLeft())
                                                      : display->frame;
    EXPECT_EQ(m_hider.hidden, std::vector<QRectF>{grabbed});

    const auto url = ScreenshotCapturer::temporaryPNGURL();
    ASSERT_TRUE(url.has_value());
    ASSERT_TRUE(ScreenshotCapturer::writePNG(shot->image, *url, shot->scale).has_value());

    QImage written(QString::fromStdString(url->string()));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(written.size(), c.expectedPixels.size());
    QImage expected(c.expectedPixels.size(), QImage::Format_ARGB32);
    expected.fill(Qt::transparent);
    const QImage picture = m_source.picture(c.expectedDisplay);
    const QRect inside = c.expectedPixels.intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            expected.setPixel(x - c.expectedPixels.x(), y - c.expectedPixels.y(),
                              picture.pixel(x, y));
        }
    }
    EXPECT_TRUE(written.convertToFormat(QImage::Format_ARGB32) == expected);
    // 72 DPI per point: 144 DPI at scale 2, in the whole pixels per metre PNG stores.
    const int dotsPerMeter = static_cast<int>(std::lround(72 * c.expectedScale / 0.0254));
    EXPECT_EQ(written.dotsPerMeterX(), dotsPerMeter);
    EXPECT_EQ(written.dotsPerMeterY(), dotsPerMeter);
}

INSTANTIATE_TEST_SUITE_P(Targets, StillCapturerShotTest, testing::ValuesIn(kShotCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    Target target;
    std::uint32_t id;
    std::optional<platform::CaptureError> sourceFailure;  // what the grab itself answers
    CaptureError expected;
    const char* message;
};

const ErrorCase kErrorCases[] = {
    {"displayNotAttached", Target::display, 99, std::nullopt, CaptureError::displayUnavailable,
     "That display isn't available to capture any more."},
    {"areaOnDisplayNotAttached", Target::area, 99, std::nullopt, CaptureError::displayUnavailable,
     "That display isn't available to capture any more."},
    // Unplugged between the lookup and the grab.
    {"displayGoneDuringGrab", Target::area, kRetinaDisplay,
     platform::CaptureError::displayUnavailable, CaptureError::displayUnavailable,
     "That display isn't available to capture any more."},
    {"windowClosed", Target::window, 0x1234, std::nullopt, CaptureError::windowUnavailable,
     "That window closed before it could be captured."},
    {"windowClosedDuringGrab", Target::window, kWindowID, platform::CaptureError::windowUnavailable,
     CaptureError::windowUnavailable, "That window closed before it could be captured."},
    {"grabRefused", Target::display, kPlainDisplay, platform::CaptureError::grabFailed,
     CaptureError::grabFailed, "The screen couldn't be captured."},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class StillCapturerErrorTest : public StillCapturerTest,
                               public testing::WithParamInterface<ErrorCase> {};

TEST_P(StillCapturerErrorTest, FailsWithItsMessageAndBringsOwnWindowsBack) {
    const ErrorCase& c = GetParam();
    if (c.sourceFailure) m_source.failNextGrabWith(*c.sourceFailure);
    const auto shot = c.target == Target::display ? m_capturer->captureDisplay(c.id)
                      : c.target == Target::area  ? m_capturer->captureArea(c.id, {0, 0, 10, 10})
                                                  : m_capturer->captureWindow(c.id);
    ASSERT_FALSE(shot.has_value());
    EXPECT_EQ(shot.error(), c.expected);
    EXPECT_EQ(describe(shot.error()), c.message);
    // A target known to be gone is never grabbed, so the windows are left alone; once a grab
    // is made, they come back whatever it answers.
    const std::vector<std::string> expectedEvents =
        c.sourceFailure ? std::vector<std::string>{"hide@0", "show@1"} : std::vector<std::string>{};
    EXPECT_EQ(m_hider.events, expectedEvents);
    EXPECT_EQ(m_source.grabs().size(), c.sourceFailure ? 1u : 0u);
    EXPECT_TRUE(temporaryFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Failures, StillCapturerErrorTest, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the shadow kept, the window sits unchanged in a transparent margin of 32 points (64
// pixels at scale 2) that holds a soft shadow falling downwards and fading out before the edge.
TEST_F(StillCapturerTest, AWindowWithItsShadowSitsInATransparentMarginAroundIt) {
    const auto plain = m_capturer->captureWindow(kWindowID);
    const auto shadowed =
        m_capturer->captureWindow(kWindowID, ScreenshotCapturer::WindowShadow::kept);
    ASSERT_TRUE(plain.has_value() && shadowed.has_value());
    EXPECT_EQ(shadowed->scale, 2);
    constexpr int kMargin = 64;
    const QImage window = plain->image.convertToFormat(QImage::Format_ARGB32);
    const QImage framed = shadowed->image.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(framed.size(), window.size() + QSize(2 * kMargin, 2 * kMargin));
    EXPECT_EQ(framed.copy(QRect(QPoint(kMargin, kMargin), window.size())), window);

    const auto alpha = [&framed](int x, int y) { return qAlpha(framed.pixel(x, y)); };
    const int right = framed.width() - 1;
    const int bottom = framed.height() - 1;
    const int middleX = framed.width() / 2;
    const int middleY = framed.height() / 2;
    // Transparent at the picture's edges, the shadow pure black where it shows.
    for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom),
                                QPoint(right, bottom), QPoint(middleX, 0), QPoint(0, middleY)}) {
        SCOPED_TRACE(corner.x() * 10000 + corner.y());
        EXPECT_EQ(alpha(corner.x(), corner.y()), 0);
    }
    EXPECT_LE(alpha(middleX, bottom), 1);
    const QRgb under = framed.pixel(middleX, kMargin + window.height() + 4);
    EXPECT_EQ(qRed(under) | qGreen(under) | qBlue(under), 0);
    // Beside the window on both sides alike; heavier under it than over it.
    EXPECT_GT(alpha(kMargin - 4, middleY), 40);
    EXPECT_EQ(alpha(kMargin - 4, middleY), alpha(right - kMargin + 4, middleY));
    EXPECT_GT(alpha(middleX, kMargin + window.height() + 8), alpha(middleX, kMargin - 9) + 30);

    // The PNG keeps the transparency.
    const auto url = ScreenshotCapturer::temporaryPNGURL();
    ASSERT_TRUE(url.has_value());
    ASSERT_TRUE(ScreenshotCapturer::writePNG(shadowed->image, *url, shadowed->scale).has_value());
    const QImage written(QString::fromStdString(url->string()));
    ASSERT_EQ(written.size(), framed.size());
    EXPECT_TRUE(written.hasAlphaChannel());
    EXPECT_EQ(qAlpha(written.pixel(0, 0)), 0);
}

TEST_F(StillCapturerTest, ADisplayWithAHousingLosesTheDarkBandUnderIt) {
    // The display reports a 32-point housing; its picture is black in the top 64 pixel rows.
    auto displays = m_source.displays();
    displays[1].safeAreaTopInset = 32;
    m_source.setDisplays(displays);
    QImage picture(3024, 1964, QImage::Format_RGB32);
    picture.fill(QColor(200, 200, 200));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(0, 0, 0));
    m_source.setPicture(kRetinaDisplay, picture);

    const auto shot = m_capturer->captureDisplay(kRetinaDisplay);
    ASSERT_TRUE(shot.has_value()) << describe(shot.error());
    EXPECT_EQ(shot->image.height(), 1964 - 66);
    // A display without a housing keeps every row.
    const auto plain = m_capturer->captureDisplay(kPlainDisplay);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->image.height(), 1080);
}

TEST_F(StillCapturerTest, TemporaryNamesFollowTheCaptureTimeAndNeverReuseAFile) {
    const auto now = foundation::Date::fromUnixSeconds(1'741'183'629);
    const std::string name = library::captureFileName(now, "png");
    const std::string base = name.substr(0, name.size() - 4);
    ASSERT_TRUE(name.starts_with("Kestrel Capture ") && name.ends_with(".png"));

    const auto first = ScreenshotCapturer::temporaryPNGURL(now);
    const auto second = ScreenshotCapturer::temporaryPNGURL(now);
    const auto third = ScreenshotCapturer::temporaryPNGURL(now);
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->filename(), name);
    EXPECT_EQ(second->filename(), base + "-1.png");
    EXPECT_EQ(third->filename(), base + "-2.png");

    // Reserved at once, readable by this user only, in a private folder of its own.
    const fs::path folder = first->parent_path();
    EXPECT_EQ(folder, *foundation::privateTempFolder());
    EXPECT_NE(folder, root() / "tmp");
    struct stat info {};
    ASSERT_EQ(::lstat(first->c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(StillCapturerTest, ALinkInTheWayIsSkippedAndAllNumbersTakenGivesAUUIDName) {
    const auto now = foundation::Date::fromUnixSeconds(1'741'183'629);
    const std::string name = library::captureFileName(now, "png");
    const std::string base = name.substr(0, name.size() - 4);
    const fs::path folder = *foundation::privateTempFolder();
    const fs::path outside = root() / "outside.png";
    writeFile(outside, "keep");
    fs::create_symlink(outside, folder / name);

    const auto url = ScreenshotCapturer::temporaryPNGURL(now);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->filename(), base + "-1.png");
    EXPECT_EQ(readFile(outside), "keep");

    for (int number = 2; number <= 10000; ++number) {
        writeFile(folder / (base + "-" + std::to_string(number) + ".png"), "");
    }
    const auto fallback = ScreenshotCapturer::temporaryPNGURL(now);
    ASSERT_TRUE(fallback.has_value());
    const std::string fallbackName = fallback->filename().string();
    EXPECT_TRUE(fallbackName.starts_with("Kestrelcapture_")) << fallbackName;
    EXPECT_EQ(fallbackName.size(), std::string("Kestrelcapture_.png").size() + 36) << fallbackName;
    EXPECT_TRUE(fs::is_regular_file(*fallback));
}

TEST_F(StillCapturerTest, AFailedWriteLeavesNoFileBehindAndNeverFollowsALink) {
    // A picture that can't be encoded: the empty file reserved for it goes.
    const auto reserved = ScreenshotCapturer::temporaryPNGURL();
    ASSERT_TRUE(reserved.has_value());
    EXPECT_EQ(ScreenshotCapturer::writePNG(QImage(), *reserved, 1),
              std::unexpected(CaptureError::couldNotWrite));
    EXPECT_FALSE(fs::exists(*reserved));

    const QImage picture = numberedPicture(40, 30, 0);
    const auto intoMissingFolder = root() / "gone" / "shot.png";
    EXPECT_EQ(ScreenshotCapturer::writePNG(picture, intoMissingFolder, 1),
              std::unexpected(CaptureError::couldNotWrite));
    EXPECT_FALSE(fs::exists(intoMissingFolder));

    const fs::path outside = root() / "outside.png";
    writeFile(outside, "keep");
    const fs::path link = root() / "link.png";
    fs::create_symlink(outside, link);
    EXPECT_EQ(ScreenshotCapturer::writePNG(picture, link, 1),
              std::unexpected(CaptureError::couldNotWrite));
    EXPECT_EQ(readFile(outside), "keep");
}

TEST_F(StillCapturerTest, BackgroundWriteAnswersOnTheMainThreadUnlessItsReceiverIsGone) {
    testing_support::ensureApplication();
    const QImage picture = numberedPicture(64, 48, 0);
    const auto url = ScreenshotCapturer::temporaryPNGURL();
    ASSERT_TRUE(url.has_value());

    QObject receiver;
    QEventLoop loop;
    std::optional<ScreenshotCapturer::WriteResult> result;
    QThread* answeredOn = nullptr;
    m_capturer->writePNGInBackground(picture, *url, 2, &receiver,
                                     [&](ScreenshotCapturer::WriteResult r) {
                                         result = r;
                                         answeredOn = QThread::currentThread();
                                         loop.quit();
                                     });
    QTimer::singleShot(30'000, &loop,
                       &QEventLoop::quit);  // only so a broken queue can't hang the run
    loop.exec();
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->has_value());
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(QImage(QString::fromStdString(url->string())).size(), picture.size());

    // The receiver goes before the answer arrives: the file is still written, nobody is called.
    const auto second = ScreenshotCapturer::temporaryPNGURL();
    ASSERT_TRUE(second.has_value());
    bool called = false;
    auto doomed = std::make_unique<QObject>();
    m_capturer->writePNGInBackground(picture, *second, 1, doomed.get(),
                                     [&](ScreenshotCapturer::WriteResult) { called = true; });
    doomed.reset();
    m_capturer.reset();  // finishes the queued encode
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_GT(fs::file_size(*second), 0u);
}

}  // namespace
}  // namespace capture
