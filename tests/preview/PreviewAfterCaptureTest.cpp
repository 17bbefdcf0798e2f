#include "preview/PreviewAfterCapture.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PreviewFixture.h"
#include "library/HistoryFiles.h"
#include "library/VideoExportFolder.h"

namespace preview {
namespace {

using foundation::Uuid;
using testing::FakeUploader;

class AfterCaptureTest : public testing::PreviewFixture {
protected:
    PreviewAfterCapture& afterCapture() { return m_cards->afterCapture(); }

    std::vector<fs::path> exportedFiles() const {
        std::vector<fs::path> files;
        if (!fs::exists(exportFolder())) return files;
        for (const auto& entry : fs::directory_iterator(exportFolder())) files.push_back(entry.path().filename());
        return files;
    }
};

TEST_F(AfterCaptureTest, EveryAfterScreenshotSettingDoesWhatItSays) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;  // "afterCapture.screenshot"; none: absent
        bool endpoint = false;
        bool addsCard = false;
        bool copied = false;          // the picture went to the clipboard
        bool exported = false;        // a file was written into the export folder
        bool annotated = false;       // the editor was asked to open it
        bool uploaded = false;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases{
        {.name = "absent", .addsCard = true, .copied = true},
        {.name = "unknown value", .stored = "copyToClipboard", .addsCard = true, .copied = true},
        {.name = "copyAndShowCard", .stored = "copyAndShowCard", .addsCard = true, .copied = true},
        {.name = "saveToFolder", .stored = "saveToFolder", .exported = true, .notices = {"Saved"}},
        {.name = "openEditor", .stored = "openEditor", .annotated = true},
        {.name = "copyLink without an endpoint", .stored = "copyLink", .addsCard = true, .copied = true,
         .notices = {"Links are coming soon"}},
        {.name = "copyLink with an endpoint", .stored = "copyLink", .endpoint = true, .uploaded = true,
         .notices = {"Uploading…"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUploader uploader;
        uploader.configured = c.endpoint;
        makeCards(uploader);
        m_notices.clear();
        m_panel.annotated.clear();
        fs::remove_all(exportFolder());
        const size_t clipboardBefore = m_pasteboard.writes().size();
        if (c.stored) {
            m_defaults.setString("afterCapture.screenshot", *c.stored);
        } else {
            m_defaults.remove("afterCapture.screenshot");
        }
        const fs::path picture = addScreenshot();
        m_quickLook.visible = true;

        EXPECT_EQ(afterCapture().handleCapturedScreenshot(picture), c.addsCard);
        EXPECT_FALSE(m_quickLook.visible) << "Quick Look closes first";
        EXPECT_EQ(stack().items().size(), c.addsCard ? 1u : 0u);
        if (c.addsCard) {
            const auto& card = stack().items().front();
            EXPECT_EQ(card.url, picture);
            EXPECT_EQ(card.kind, PreviewMediaKind::image);
            EXPECT_EQ(card.announcesCopy, c.copied);
            EXPECT_FALSE(card.autoSavedURL.has_value());
            EXPECT_LE(std::max(card.previewImage.width(), card.previewImage.height()), 640);
            EXPECT_FALSE(card.previewImage.isNull());
        }
        EXPECT_EQ(m_pasteboard.writes().size() - clipboardBefore, c.copied ? 1u : 0u);
        if (c.copied) {
            EXPECT_EQ(m_pasteboard.current()->file, picture);
        }
        EXPECT_EQ(exportedFiles().size(), c.exported ? 1u : 0u);
        EXPECT_EQ(m_panel.annotated, c.annotated ? std::vector{picture} : std::vector<fs::path>{});
        EXPECT_EQ(uploader.uploads, c.uploaded ? std::vector{picture} : std::vector<fs::path>{});
        EXPECT_EQ(noticeTitles(), c.notices);
        if (c.stored == "copyLink" && !c.endpoint) {
            EXPECT_EQ(m_notices.front().detail, "Copied the image instead.");
        }

        m_cards.reset();
    }
}

// A long scrolling capture shrunk whole would be a sliver on the card: its card shows its top
// in the card's shape, as wide as the card, whether the card's picture comes from the file or
// from the pixels the capture still holds. A picture less than twice as tall as wide is shown
// whole, as any other.
TEST_F(AfterCaptureTest, TheCardOfAPictureMuchTallerThanWideShowsItsTop) {
    struct Case {
        const char* name;
        QSize picture;
        bool held;  // handed over with the capture's pixels and its shrunk copy
        QSize shown;
        int greenRows;  // the picture's top rows the card shows, green above red
    };
    const Case cases[] = {
        {"long capture, from its file", {300, 3000}, false, {300, 189}, 189},
        {"long capture, from the pixels held", {300, 3000}, true, {300, 189}, 189},
        {"wide long capture, shrunk", {1300, 5200}, false, {640, 404}, 820},
        {"not quite twice as tall", {300, 590}, false, {300, 590}, 590},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeUploader uploader;
        makeCards(uploader);
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::red);
        for (int y = 0; y < c.greenRows; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(line, line + c.picture.width(), qRgb(0, 255, 0));
        }
        const fs::path source = root() / "tmp" / "long.png";
        fs::create_directories(source.parent_path());
        ASSERT_TRUE(image.save(QString::fromStdString(source.string()), "PNG"));
        const auto picture = m_history->addScreenshot(source);
        ASSERT_TRUE(picture.has_value());

        capture::ScreenshotCapturer::Renditions renditions;
        if (c.held) renditions = {.picture = image, .thumbnail = library::downsampledImage(image, 640)};
        ASSERT_TRUE(afterCapture().handleCapturedScreenshot(*picture, renditions));
        const QImage shown = stack().items().front().previewImage;
        ASSERT_EQ(shown.size(), c.shown);
        for (const QPoint at : {QPoint(1, 1), QPoint(shown.width() - 2, shown.height() - 2)}) {
            EXPECT_EQ(shown.pixelColor(at), QColor(0, 255, 0)) << at.x() << "," << at.y();
        }
        m_cards.reset();
    }
}

TEST_F(AfterCaptureTest, TheLinkFallbackClaimsTheCopyOnlyWhenItHappened) {
    m_defaults.setString("afterCapture.screenshot", "copyLink");
    EXPECT_FALSE(afterCapture().handleCapturedScreenshot(root() / "vanished.png"));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Links are coming soon");
    EXPECT_EQ(m_notices[0].detail, "For now, Save or Copy to share it.");
    EXPECT_TRUE(m_pasteboard.writes().empty());
    EXPECT_TRUE(stack().items().empty());
}

TEST_F(AfterCaptureTest, AFinishedRecordingAlwaysGetsACardThenTheAfterRecordingSetting) {
    const fs::path movie = root() / "Recordings" / "take.mov";
    writeFile(movie, "movie bytes");
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool edits = false;
        bool saved = false;
        std::vector<std::string> notices;
    };
    const std::vector<Case> cases{
        {.name = "absent", .edits = true},
        {.name = "openEditor", .stored = "openEditor", .edits = true},
        {.name = "saveToFolder", .stored = "saveToFolder", .saved = true, .notices = {"Saved"}},
        {.name = "copyLink without an endpoint", .stored = "copyLink", .notices = {"Links are coming soon"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        makeCards(m_noUpload);
        m_notices.clear();
        m_panel.editedVideos.clear();
        fs::remove_all(exportFolder());
        if (c.stored) {
            m_defaults.setString("afterCapture.recording", *c.stored);
        } else {
            m_defaults.remove("afterCapture.recording");
        }

        EXPECT_TRUE(afterCapture().handleFinishedRecording(movie));
        if (c.saved) ASSERT_TRUE(landBackgroundWork()) << "the movie is copied off the main thread";
        ASSERT_EQ(stack().items().size(), 1u);
        const auto& card = stack().items().front();
        EXPECT_EQ(card.kind, PreviewMediaKind::video);
        EXPECT_FALSE(card.announcesCopy);
        EXPECT_EQ(card.previewImage.size(), QSize(520, 390)) << "the placeholder";
        EXPECT_EQ(m_panel.editedVideos, c.edits ? std::vector{movie} : std::vector<fs::path>{});
        EXPECT_EQ(noticeTitles(), c.notices);
        EXPECT_EQ(stack().dismissingItemIDs().contains(card.id), c.saved) << "a saved card leaves";
        if (c.saved) {
            EXPECT_EQ(card.autoSavedURL, exportFolder() / "take.mov");
            EXPECT_EQ(readFile(exportFolder() / "take.mov"), "movie bytes");
        }
        m_cards.reset();
    }
}

TEST_F(AfterCaptureTest, APosterFrameReplacesThePlaceholderOfACardStillThere) {
    std::vector<std::function<void(QImage)>> requests;
    m_cards.reset();
    makeCards(m_noUpload);
    m_cards->services().loadPosterFrame = [&](const fs::path&, int maxPixelSize, std::function<void(QImage)> done) {
        EXPECT_EQ(maxPixelSize, 640);
        requests.push_back(std::move(done));
    };
    afterCapture().handleFinishedRecording(root() / "a.mov");
    afterCapture().handleFinishedRecording(root() / "b.mov");
    ASSERT_EQ(requests.size(), 2u);
    const Uuid gone = stack().items()[1].id;
    stack().remove(gone);

    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    requests[0](frame);  // the card of a.mov is gone: nothing happens
    requests[1](QImage());  // no frame: the placeholder stays
    EXPECT_EQ(stack().items().front().previewImage.size(), QSize(520, 390));
    requests[1](frame);
    EXPECT_EQ(stack().items().front().previewImage.size(), QSize(64, 36));
}

TEST_F(AfterCaptureTest, TheMoviePlaceholderIsBlackWithTheVideoSymbolInItsMiddle) {
    const QImage placeholder = library::videoPlaceholderImage();
    EXPECT_EQ(placeholder.size(), QSize(520, 390));
    EXPECT_EQ(placeholder.pixelColor(10, 10), QColor(Qt::black));
    const QColor middle = placeholder.pixelColor(250, 195);  // inside the camera body
    EXPECT_GT(middle.value(), 100);
    EXPECT_LT(middle.value(), 200) << "drawn at 60 % opacity";
}

TEST_F(AfterCaptureTest, UpdateCardFollowsTheEditedFile) {
    const fs::path before = addScreenshot(40, 30);
    const fs::path after = makePng(before.parent_path() / "edited.png", 80, 20);
    FakeUploader uploader;
    makeCards(uploader);

    EXPECT_FALSE(afterCapture().updateCard(before, after, false));
    EXPECT_TRUE(stack().items().empty());
    EXPECT_EQ(m_panel.showCount, 0);

    EXPECT_FALSE(afterCapture().updateCard(before, after, true)) << "adding still answers false";
    ASSERT_EQ(stack().items().size(), 1u);
    EXPECT_EQ(stack().items().front().url, after);
    EXPECT_EQ(m_panel.showCount, 1);

    const Uuid id = stack().items().front().id;
    uploader.links[id] = "https://example.test/old";
    EXPECT_TRUE(afterCapture().updateCard(after, before, false));
    EXPECT_EQ(stack().items().front().url, before);
    EXPECT_EQ(stack().items().front().previewImage.size(), QSize(40, 30));
    EXPECT_EQ(uploader.forgotten, std::vector{id}) << "the next link uploads the new picture";
}

TEST_F(AfterCaptureTest, BringingBackACaptureOnScreenMovesItsCardUp) {
    const fs::path picture = addScreenshot();
    afterCapture().bringBackImage(picture);
    afterCapture().bringBackVideo(picture);  // a movie card of the same file is another card
    ASSERT_EQ(stack().items().size(), 2u);
    const Uuid imageCard = stack().items()[1].id;
    afterCapture().bringBackImage(picture);
    EXPECT_EQ(stack().items().size(), 2u);
    EXPECT_EQ(stack().items().front().id, imageCard);
    EXPECT_EQ(m_pasteboard.writes().size(), 0u) << "the setting is not applied";

    afterCapture().bringBackImage(root() / "missing.png");
    EXPECT_EQ(stack().items().size(), 2u) << "no picture, no card";
}

TEST_F(AfterCaptureTest, OpenSendsEachKindWhereItBelongs) {
    const fs::path picture = addScreenshot();
    const fs::path gif = makePng(root() / "loop.GIF");
    const fs::path movie = root() / "take.mov";
    stack().add({.url = picture, .kind = PreviewMediaKind::image});
    const Uuid pictureCard = stack().items().front().id;
    stack().add({.url = gif, .kind = PreviewMediaKind::image});
    const Uuid gifCard = stack().items().front().id;
    stack().add({.url = movie, .kind = PreviewMediaKind::video});
    const Uuid movieCard = stack().items().front().id;

    afterCapture().open(pictureCard);
    afterCapture().open(gifCard);
    afterCapture().open(movieCard);
    afterCapture().open(Uuid::make());
    EXPECT_EQ(m_panel.annotated, std::vector{picture});
    EXPECT_EQ(m_quickLook.shown, std::vector{gif}) << "a GIF plays in Quick Look, whatever its case";
    EXPECT_EQ(m_panel.editedVideos, std::vector{movie});

    afterCapture().quickLook(pictureCard);
    EXPECT_EQ(m_quickLook.shown.back(), picture);
}

}  // namespace
}  // namespace preview
