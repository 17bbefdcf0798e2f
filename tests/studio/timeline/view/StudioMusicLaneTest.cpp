// The music row over a loaded model with imported music: when the block shows, clicks that select,
// drags that change the music's settings without undo steps, and trims bounded by the song.
#include <gtest/gtest.h>

#include <memory>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioMusicLane.h"
#include "StudioLaneHarness.h"
#include "ui/DesignTokens.h"

namespace studio::testing {
namespace {

// A 20 s recording on a row 1,000 points wide (50 points a second) with a 12 s song.
class MusicLaneTest : public StudioLaneTest {
protected:
    void SetUp() override {
        StudioLaneTest::SetUp();
        transcoder.onWritten = [this](const fs::path& file) {
            writeFile(file, "converted");
            probe.setFacts(file, platform::FakeMovieAssetProbe::movie(file, 12, 0, 0, {2}));
        };
        openLoaded(makeSession({.seconds = 20}));
        m_lane = std::make_unique<StudioMusicLane>(*model);
        m_lane->resize(1000, StudioMusicLane::kHeight);
        m_lane->setTimelineGeometry({{1000, 20, 1}, 0, 20});
        m_lane->show();
    }

    void importSong() {
        const fs::path song = root() / "picked" / "Morning Walk.wav";
        writeFile(song, "song");
        probe.setFacts(song, platform::FakeMovieAssetProbe::movie(song, 12, 0, 0, {2}));
        model->importMusic(song);
        settle();
        ASSERT_TRUE(model->music()) << model->musicError().value_or("");
        advance(1);
    }
    const RecordingMusicSettings& settings() { return model->music()->settings; }

    std::unique_ptr<StudioMusicLane> m_lane;
};

TEST_F(MusicLaneTest, TheBlockShowsWhereTheMusicPlays) {
    EXPECT_EQ(m_lane->block(), nullptr) << "no music";
    importSong();
    StudioMusicLaneBlock* block = m_lane->block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->span(), (TimeRange{0, 12}));
    EXPECT_EQ(block->tip(), "Morning Walk.wav - drag to move where it comes in, drag an end to trim");
    EXPECT_EQ(block->geometry().left(), -StudioMusicLaneBlock::kMargin);
    model->moveMusicBlock(19.97, 0, false);
    EXPECT_EQ(m_lane->block(), nullptr) << "plays for less than 0.05 s";
    model->moveMusicBlock(19.9, 0, false);
    ASSERT_NE(m_lane->block(), nullptr);
    EXPECT_DOUBLE_EQ(m_lane->block()->blockRect().width(), 24) << "a short block is 24 points wide";
    EXPECT_NEAR(m_lane->block()->geometry().left() + m_lane->block()->blockRect().left(), 995, 0.01)
        << "from where it starts";
}

TEST_F(MusicLaneTest, DragsChangeTheSettingsWithoutUndoSteps) {
    importSong();
    StudioPointer pointer(*m_lane);
    const int revision = model->undoRevision();
    pointer.drag(QPointF(300, 20), QPointF(301, 20));
    EXPECT_TRUE(model->isMusicSelected()) << "under 2 points is a click";
    EXPECT_FALSE(settings().videoStart);

    struct Case {
        const char* name;
        QPointF from, to;
        std::optional<double> videoStart, videoEnd;
        double songStart;
    };
    const Case cases[] = {
        // The music had no end: moving leaves it unset.
        {"move 4 s later", {300, 20}, {500, 20}, 4, std::nullopt, 0},
        // The song plays from its beginning, so the leading end cannot go earlier.
        {"leading end out does nothing", {203, 20}, {103, 20}, 4, std::nullopt, 0},
        {"leading end in moves the song with it", {203, 20}, {303, 20}, 6, 16, 2},
        {"trailing end stops at the song's end", {797, 20}, {990, 20}, 6, 16, 2},
        {"trailing end in", {797, 20}, {647, 20}, 6, 13, 2},
        {"move with an end keeps the length", {500, 20}, {400, 20}, 4, 11, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointer.drag(c.from, c.to);
        EXPECT_EQ(settings().videoStart, c.videoStart);
        EXPECT_EQ(settings().videoEnd, c.videoEnd);
        EXPECT_DOUBLE_EQ(settings().songStart, c.songStart);
        EXPECT_FALSE(m_lane->block()->isDragging());
    }
    EXPECT_EQ(model->undoRevision(), revision);
    EXPECT_TRUE(model->hasPendingMusicRebuild());
    advance(0.2);
    EXPECT_FALSE(model->hasPendingMusicRebuild()) << "rebuilt once after the last change";
}

TEST_F(MusicLaneTest, PaintsTheSongWithFadedEnds) {
    importSong();
    model->selectMusic();
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::forceAppearance(m_lane.get(), appearance);
        const QImage picture = m_lane->grab().toImage();
        const QColor middle = picture.pixelColor(300, 30);
        const QColor end = picture.pixelColor(3, 30);
        EXPECT_GT(middle.green(), middle.blue() + 60);
        EXPECT_LT(end.green() - end.blue(), middle.green() - middle.blue()) << "the faded end is fainter";
        keepPicture(picture, appearance == ui::Appearance::light ? "music-lane-light" : "music-lane-dark");
    }
}

}  // namespace
}  // namespace studio::testing
