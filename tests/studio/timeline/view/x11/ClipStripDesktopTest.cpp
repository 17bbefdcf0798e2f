// The clip strip on a real X server with its real filmstrip and waveform beside the player's
// picture, driven by fake input: a split from the menu, a trim, a join and a scrub reach a test
// host that applies them to its cut list as the Studio does, and the final cut plays for its
// output length, its sound going to a private PulseAudio server when one can start here.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeAudioOutput.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/FfmpegMovieSoundReader.h"
#include "platform/linux/PulseAudioOutput.h"
#include "studio/document/RecordingCompositionBuilder.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/RecordingTimelineWaveformStore.h"
#include "studio/timeline/view/RecordingClipTimelineControl.h"
#include "support/PrivateSoundServer.h"
#include "support/QtTestApplication.h"
#include "support/X11Settle.h"

// Xlib last: its macros would break Qt's headers.
// clang-format off
#include "support/X11TestDesktop.h"
#include <X11/extensions/XTest.h>
// clang-format on

namespace studio {
namespace {

namespace fs = std::filesystem;

class FakeInput {
public:
    FakeInput() : m_display(XOpenDisplay(nullptr)) {}
    ~FakeInput()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    bool open() const { return m_display != nullptr; }
    void moveTo(QPoint global)
    {
        XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
        settle();
    }
    void button(int number, bool down)
    {
        XTestFakeButtonEvent(m_display, unsigned(number), down ? True : False, CurrentTime);
        settle();
    }
    void click(QPoint global, int number = 1)
    {
        moveTo(global);
        button(number, true);
        button(number, false);
    }

private:
    void settle()
    {
        XSync(m_display, False);
        ASSERT_TRUE(testing_support::qtHasEventsFrom(m_display)) << "the fake input never arrived";
    }
    Display* m_display;
};

// The Studio's part in a few lines: applies the strip's requests to its cut list, rebuilds
// the playback composition and hands the strip its new state.
class TestHost : public QWidget {
public:
    TestHost(const fs::path& movie, double length)
        : m_movie(movie),
          m_length(length),
          m_player(platform::mainThreadPoster(), m_scheduler,
                   [this]() -> std::unique_ptr<platform::AudioOutput> {
                       if (m_sound.running()) return std::make_unique<platform::PulseAudioOutput>();
                       return std::make_unique<platform::FakeAudioOutput>();
                   },
                   {}),
          m_thumbnails(RecordingTimelineThumbnailStore::movieImageMaker(m_reader), platform::mainThreadPoster(),
                       m_scheduler),
          m_waveform(m_soundReader, platform::mainThreadPoster())
    {
        auto* layout = new QVBoxLayout(this);
        m_picture = new QLabel(this);
        m_picture->setFixedSize(320, 180);
        m_picture->setScaledContents(true);
        m_strip = new RecordingClipTimelineControl(this);
        m_strip->setFixedSize(1001, 64);
        layout->addWidget(m_picture);
        layout->addWidget(m_strip);
        m_player.setFrameHandler([this] {
            if (auto frame = m_player.currentFrame()) m_picture->setPixmap(QPixmap::fromImage(*frame));
        });
        m_state.timeline = RecordingClipTimeline::wholeSource(length);
        m_state.sourceDuration = length;
        m_thumbnails.configure(movie, length);
        m_waveform.load(movie);
        apply();
    }

    RecordingClipTimelineControl& strip() { return *m_strip; }
    platform::FfmpegMoviePlayer& player() { return m_player; }
    const RecordingClipTimelineHostState& state() const { return m_state; }
    const RecordingTimelineThumbnailStore& thumbnails() const { return m_thumbnails; }
    const RecordingTimelineWaveformStore& waveform() const { return m_waveform; }
    bool soundServerRunning() const { return m_sound.running(); }

private:
    void apply()
    {
        m_state.timeline = m_state.timeline.sanitized(m_length);
        const platform::MovieAsset asset{
            m_movie,
            {platform::MovieAssetTrack{m_movie, 0, 1, platform::MovieTrackKind::video, 0, platform::compositionTicks(m_length), 0},
             platform::MovieAssetTrack{m_movie, 1, 2, platform::MovieTrackKind::audio, 0, platform::compositionTicks(m_length), 0}}};
        const auto playable = RecordingCompositionBuilder::build(asset, m_state.timeline, {}, {}, m_length);
        if (const auto* composition = std::get_if<platform::MovieComposition>(&playable))
            m_player.replaceItem(*composition);
        else
            m_player.replaceItem(m_movie);
        RecordingClipTimelineCallbacks callbacks;
        callbacks.selectionDidChange = [this](const foundation::Uuid& id) {
            m_state.selectedClipID = id;
            refresh();
        };
        callbacks.playheadDidChange = [this](double t) {
            m_player.pause();
            m_state.playheadTime = t;
            m_player.seek(t, {});
            refresh();
        };
        callbacks.splitRequested = [this](double t) {
            if (auto edited = m_state.timeline.split(t)) m_state.timeline.segments = edited->segments;
            apply();
        };
        callbacks.joinRequested = [this](const foundation::Uuid& id) {
            m_state.selectedClipID = id;
            if (auto edited = m_state.timeline.join(id)) m_state.timeline.segments = edited->segments;
            apply();
        };
        callbacks.trimDidCommit = [this](const RecordingClipSegment& segment) {
            for (auto& s : m_state.timeline.segments)
                if (s.id == segment.id) s = segment;
            apply();
        };
        callbacks.deleteRequested = [this] {
            if (m_state.selectedClipID)
                if (auto left = m_state.timeline.deleting(*m_state.selectedClipID)) m_state.timeline.segments = *left;
            apply();
        };
        m_callbacks = callbacks;
        refresh();
    }
    void refresh() { m_strip->updateFromHost(m_state, this, m_callbacks, &m_thumbnails, &m_waveform); }

    fs::path m_movie;
    double m_length;
    testing_support::PrivateSoundServer m_sound;
    platform::QtScheduler m_scheduler;
    platform::FfmpegMovieReader m_reader;
    platform::FfmpegMovieSoundReader m_soundReader;
    platform::FfmpegMoviePlayer m_player;
    RecordingTimelineThumbnailStore m_thumbnails;
    RecordingTimelineWaveformStore m_waveform;
    RecordingClipTimelineHostState m_state;
    RecordingClipTimelineCallbacks m_callbacks;
    QLabel* m_picture = nullptr;
    RecordingClipTimelineControl* m_strip = nullptr;
};

class ClipStripDesktopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testing_support::ensureApplication();
        windowManager = new x11_test::WindowManager;
    }
    static void TearDownTestSuite()
    {
        delete windowManager;
        windowManager = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(input.open()) << "no X display";
        char pattern[] = "/tmp/kc-strip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        movie = folder / "screen.mp4";
        const std::string command = "ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=640x360:rate=30:duration=6 "
                                    "-f lavfi -i sine=frequency=440:duration=6 -c:v mpeg4 -c:a aac '" +
                                    movie.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    static void shoot(QWidget& widget, const char* name)
    {
        if (const char* shots = std::getenv("KC_SCREENSHOT_DIR"))
            widget.grab().save(QString::fromUtf8(shots) + "/" + name + ".png");
    }

    static inline x11_test::WindowManager* windowManager = nullptr;
    FakeInput input;
    fs::path folder;
    fs::path movie;
};

TEST_F(ClipStripDesktopTest, SplitTrimJoinAndScrubThenTheFinalCutPlaysForItsLength)
{
    TestHost host(movie, 6);
    host.move(40, 40);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        return host.windowHandle() && host.windowHandle()->isExposed() && host.isActiveWindow();
    })) << "the host never became the active window";
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        return host.thumbnails().images().size() >= 32 && !host.waveform().peaks().empty();
    })) << "the filmstrip or the waveform never arrived";
    auto& strip = host.strip();
    const auto at = [&](double x, double y = 32) { return strip.mapToGlobal(QPoint(qRound(x), qRound(y))); };

    // "Split Here" from the menu at 3 s.
    input.click(at(500.5), 3);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return strip.openMenu() && strip.openMenu()->isVisible(); }));
    QMenu* menu = strip.openMenu();
    QAction* split = menu->actions().front();
    ASSERT_EQ(split->text(), "Split Here");
    input.click(menu->mapToGlobal(menu->actionGeometry(split).center()));
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return host.state().timeline.segments.size() == 2; }));
    EXPECT_NEAR(host.state().timeline.segments[0].sourceEnd, 3.0, 0.01);
    shoot(host, "desktop-split");

    // Trim the last clip's end 100 points inward: 0.6 s.
    const double end = strip.model().clipRect(host.state().timeline.segments[1].id)->right();
    input.moveTo(at(end, 12));
    input.button(1, true);
    input.moveTo(at(end - 50, 12));
    input.moveTo(at(end - 100, 12));
    shoot(host, "desktop-trim-ghost");
    input.button(1, false);
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        return std::abs(host.state().timeline.segments[1].sourceEnd - 5.4) < 0.01;
    })) << "the trim was not committed";

    // The join button on the cut, which appears as the pointer comes near.
    const auto buttons = strip.model().joinButtonRects();
    ASSERT_EQ(buttons.size(), 1u);
    input.moveTo(at(buttons[0].rect.center().x() + 30, 12));
    input.click(at(buttons[0].rect.center().x(), buttons[0].rect.center().y()));
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return host.state().timeline.segments.size() == 1; }));
    EXPECT_NEAR(host.state().timeline.duration(), 5.4, 0.01);

    // Scrub from 1 s to 2 s of the 5.4 s cut: the player follows.
    input.moveTo(at(1000.0 / 5.4 + 0.5, 40));
    input.button(1, true);
    input.moveTo(at(2000.0 / 5.4 + 0.5, 40));
    input.button(1, false);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return std::abs(host.state().playheadTime - 2.0) < 0.01; }));
    EXPECT_NEAR(host.player().currentTime(), 2.0, 0.01);
    // Its picture is shown before a seek reports back.
    bool landed = false;
    host.player().seek(host.player().currentTime(), {}, [&](platform::SeekOutcome) { landed = true; });
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return landed; }));
    shoot(host, "desktop-selection");

    // The final cut plays to its end, once.
    int ends = 0;
    double lastTick = 0;
    host.player().setEndHandler([&] { ++ends; });
    host.player().setTickHandler(0.02, [&](double t) { lastTick = t; });
    host.player().seek(0, {});
    host.player().play();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return ends == 1; })) << "the cut never ended";
    EXPECT_NEAR(host.player().duration(), 5.4, 0.01);
    EXPECT_GT(lastTick, 5.0);
    EXPECT_DOUBLE_EQ(host.player().currentTime(), host.player().duration());
    if (!host.soundServerRunning()) std::cerr << "played without a sound server: pulseaudio could not start here\n";
}

}  // namespace
}  // namespace studio
