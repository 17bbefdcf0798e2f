// A Studio model on fakes: a fake clock for its debounces, fake players, a probe that answers
// with set movie facts (or the real FFmpeg one), and session folders written into a temporary
// folder.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeAudioTranscoder.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieAssetProbe.h"
#include "platform/fake/FakeMoviePlayer.h"
#include "platform/fake/FakeMovieReader.h"
#include "recorder/CaptureManifest.h"
#include "recorder/RecordingSession.h"
#include "recorder/StudioProjectRegistry.h"
#include "studio/model/RecordingStudioModel.h"
#include "support/TempStorage.h"

namespace studio::testing {

namespace fs = std::filesystem;

// Counts renders and writes a small placeholder file the probe then knows: with `failure`
// set, writes nothing and fails with it; with `silent`, a file without sound.
class CountingEffectsRenderer final : public SoundEffectsRenderer {
public:
    explicit CountingEffectsRenderer(platform::FakeMovieAssetProbe& probe) : m_probe(probe) {}
    std::optional<std::string> render(const RecordingSoundEffects::Events& events, const fs::path& file,
                                      double duration) override {
        ++renders;
        last = events;
        if (failure) return failure;
        std::ofstream(file) << "effects";
        m_probe.setFacts(file, platform::FakeMovieAssetProbe::movie(file, duration, 0, 0,
                                                                    silent ? std::vector<int>{} : std::vector{2}));
        return std::nullopt;
    }
    std::atomic<int> renders = 0;
    RecordingSoundEffects::Events last;  // read after the queue drained
    // Set between renders, while the queue is drained.
    std::optional<std::string> failure;
    bool silent = false;

private:
    platform::FakeMovieAssetProbe& m_probe;
};

struct SessionSpec {
    double seconds = 10;
    int width = 1920;
    int height = 1080;
    std::vector<int> audioChannels = {1, 2};
    bool camera = false;
    std::optional<recorder::CaptureManifest> manifest;
};

class StudioModelTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        m_defaults = std::make_unique<platform::Defaults>(root() / "settings.json");
    }
    void TearDown() override {
        model.reset();
        m_queue.drain();
        TempStorage::TearDown();
    }

    // A session folder with "screen.mov" the probe knows.
    fs::path makeSession(const SessionSpec& spec = {}, const std::string& name = "2025-03-05-14-07-09") {
        const fs::path folder = root() / (name + ".zephyrsnaprec");
        writeFile(folder / "screen.mov", "movie");
        probe.setFacts(folder / "screen.mov", platform::FakeMovieAssetProbe::movie(folder / "screen.mov", spec.seconds,
                                                                                   spec.width, spec.height,
                                                                                   spec.audioChannels));
        if (spec.camera) writeFile(folder / "camera.mov", "camera");
        if (spec.manifest) {
            writeFile(folder / "capture.json", recorder::RecordingSession::encode(*spec.manifest).value());
        }
        return folder;
    }

    StudioModelServices services() {
        StudioModelServices made{clock, clock, poster, m_queue, *m_probeInUse, *m_defaults};
        made.registry = &registry;
        made.effectsRenderer = &renderer;
        made.transcoder = m_transcoderInUse;
        made.reading = reading;
        made.reader = &movieReader;
        made.imageAnalysis = imageAnalysis;
        made.showNotice = [this](const std::string& title, const std::string& detail) {
            notices.push_back(title + "|" + detail);
        };
        made.temporaryFolder = root() / "tmp";
        made.isCloudConfigured = [this] { return cloudConfigured; };
        return made;
    }

    platform::Defaults& defaults() { return *m_defaults; }
    void useProbe(const platform::MovieAssetProbe& other) { m_probeInUse = &other; }
    void useTranscoder(const platform::AudioTranscoder& other) { m_transcoderInUse = &other; }

    // `made`: services other than the harness's own (services() with a field changed).
    RecordingStudioModel& open(const fs::path& url, std::optional<StudioModelServices> made = std::nullopt) {
        auto screenPlayer = std::make_unique<platform::FakeMoviePlayer>();
        auto cameraPlayer = std::make_unique<platform::FakeMoviePlayer>();
        screen = screenPlayer.get();
        camera = cameraPlayer.get();
        screen->setFileDuration(url.extension() == ".zephyrsnaprec" ? url / "screen.mov" : url, 10);
        camera->setFileDuration(url / "camera.mov", 10);
        model = std::make_unique<RecordingStudioModel>(url, made ? std::move(*made) : services(), std::move(screenPlayer),
                                                       std::move(cameraPlayer));
        return *model;
    }

    // Runs the queue's work and what it posts back until nothing is left.
    void settle() {
        for (int round = 0; round < 20; ++round) {
            m_queue.drain();
            if (poster.drain() == 0 && poster.pendingCount() == 0) return;
        }
    }

    RecordingStudioModel& openLoaded(const fs::path& url) {
        open(url);
        model->load();
        settle();
        EXPECT_TRUE(model->isLoaded()) << model->loadError().value_or("");
        return *model;
    }

    // Moves the fake clock on and runs the work that falls due, with what it posts.
    void advance(double seconds) {
        clock.advance(seconds);
        settle();
    }

    // A mark of `kind` shown from `start` to `end` seconds of the recording, added at the
    // playhead as the user adds one, then moved there and left unselected.
    render::StudioAnnotation addTimedAnnotation(render::StudioAnnotationKind kind, double start, double end) {
        model->seek(start);
        model->addAnnotation(kind);
        render::StudioAnnotation mark = model->selectedAnnotation().value();
        mark.start = start;
        mark.end = end;
        model->applyAnnotationChange(mark, "Place");
        model->selectAnnotation(std::nullopt);
        settle();
        return storedAnnotation(mark.id);
    }
    render::StudioAnnotation storedAnnotation(const foundation::Uuid& id) const {
        const auto marks = render::decodeAnnotations(model->annotations());
        for (const auto& mark : marks) {
            if (mark.id == id) return mark;
        }
        ADD_FAILURE() << "no mark " << id.toString() << " among " << model->annotations().size();
        return {};
    }

    static void writeDocument(const fs::path& file, const RecordingEditDocument& document) {
        writeFile(file, encodeEditDocument(document).value());
    }

    foundation::FakeClock clock;
    platform::FakeMainThreadPoster poster;
    platform::FakeMovieAssetProbe probe;
    recorder::StudioProjectRegistry registry;
    CountingEffectsRenderer renderer{probe};
    platform::FakeAudioTranscoder transcoder;
    bool cloudConfigured = true;
    const platform::CompositionReading* reading = nullptr;
    platform::FakeMovieReader movieReader;
    platform::ImageAnalysis* imageAnalysis = nullptr;  // none: no person masks
    std::vector<std::string> notices;  // "title|detail"
    platform::FakeMoviePlayer* screen = nullptr;
    platform::FakeMoviePlayer* camera = nullptr;
    std::unique_ptr<RecordingStudioModel> model;

private:
    std::unique_ptr<platform::Defaults> m_defaults;
    const platform::MovieAssetProbe* m_probeInUse = &probe;
    const platform::AudioTranscoder* m_transcoderInUse = &transcoder;
    foundation::SerialQueue m_queue{"studio-model-test"};
};

}  // namespace studio::testing
