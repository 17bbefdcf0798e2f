// The model with the real players on a private PulseAudio server: open an ffmpeg-made
// recording, play it to the end, change a volume while it plays, split it, and find the draft
// on disk equal to the model's document.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/fake/FakeAudioOutput.h"
#include "platform/linux/FfmpegMovieAssetProbe.h"
#include "platform/linux/FfmpegMoviePlayer.h"
#include "platform/linux/PulseAudioOutput.h"
#include "recorder/RecordingSession.h"
#include "recorder/StudioProjectRegistry.h"
#include "studio/model/RecordingStudioModel.h"
#include "support/PrivateSoundServer.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace studio::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::processEventsUntil;

class StudioEndToEndTest : public testing_support::TempStorage {
protected:
    std::unique_ptr<platform::MoviePlayer> makePlayer() {
        return std::make_unique<platform::FfmpegMoviePlayer>(
            platform::mainThreadPoster(), m_scheduler,
            [this]() -> std::unique_ptr<platform::AudioOutput> { return std::make_unique<platform::PulseAudioOutput>(); },
            platform::FfmpegMoviePlayer::Options{});
    }

    static void ffmpeg(const std::string& arguments) {
        const std::string command = "ffmpeg -nostdin -y -v error " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    testing_support::PrivateSoundServer m_sound;
    platform::QtScheduler m_scheduler;
    foundation::SystemClock m_clock;
    platform::FfmpegMovieAssetProbe m_probe;
    recorder::StudioProjectRegistry m_registry;
    foundation::SerialQueue m_queue{"studio-end-to-end"};
};

TEST_F(StudioEndToEndTest, PlayChangeTheVolumeSplitAndFindTheDraft) {
    testing_support::ensureApplication();
    ASSERT_TRUE(m_sound.running()) << "the private PulseAudio server did not start";
    const fs::path session = root() / "2025-03-05-14-07-09.zephyrsnaprec";
    fs::create_directories(session);
    ffmpeg("-f lavfi -i testsrc=size=320x240:rate=30:duration=1.5 -f lavfi -i sine=frequency=440:duration=1.5 "
           "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \"" + (session / "screen.mov").string() + "\"");
    ffmpeg("-f lavfi -i testsrc=size=160x120:rate=30:duration=1.5 -c:v libx264 -preset ultrafast -pix_fmt yuv420p \"" +
           (session / "camera.mov").string() + "\"");

    platform::Defaults defaults(root() / "settings.json");
    StudioModelServices services{m_clock, m_scheduler, platform::mainThreadPoster(), m_queue, m_probe, defaults};
    services.registry = &m_registry;
    services.temporaryFolder = root();
    RecordingStudioModel model(session, services, makePlayer(), makePlayer());
    model.load();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isLoading(); })) << "the load never ended";
    ASSERT_TRUE(model.isLoaded()) << model.loadError().value_or("");
    EXPECT_TRUE(model.hasCameraVideo());
    EXPECT_TRUE(model.hasRecordedVoice());

    model.play();
    ASSERT_TRUE(processEventsUntil([&] { return !model.isPlaying(); }, std::chrono::seconds(15)))
        << "playback never reached the end";
    EXPECT_DOUBLE_EQ(model.currentTime(), model.duration());

    model.play();
    ASSERT_TRUE(processEventsUntil([&] { return model.screenPlayer().rate() == 1 && model.currentTime() > 0.2; }))
        << "playback did not start again from the beginning";
    model.setAudioVolume(0.4);  // applied live: the player keeps running
    EXPECT_EQ(model.screenPlayer().rate(), 1);
    model.pause();

    const RecordingClipTimeline::Edited split = model.clipTimeline().split(0.7).value();
    model.setClipTimeline(RecordingClipTimeline{split.segments});
    EXPECT_EQ(model.clipTimeline().segments.size(), 2u);
    const fs::path draft = session / "edit.draft.json";
    ASSERT_TRUE(processEventsUntil([&] { return fs::exists(draft); })) << "no draft was written";
    const recorder::RecordingSession files(session);
    EXPECT_EQ(files.readRecord<RecordingEditDocument>("edit.draft.json"), model.makeEditDocument());

    // At quit the registry writes the edit still waiting for its debounce.
    model.setShowsKeystrokes(true);
    m_registry.flushPendingDrafts();
    const auto flushed = files.readRecord<RecordingEditDocument>("edit.draft.json");
    ASSERT_TRUE(flushed);
    EXPECT_EQ(flushed->showsKeystrokes, true);
    EXPECT_EQ(*flushed, model.makeEditDocument());
    model.tearDown();
}

}  // namespace
}  // namespace studio::testing
