#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "annotation/editor/AnnotationEditorModel.h"
#include "foundation/Clock.h"
#include "library/ScreenshotHistoryStore.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieAssetProbe.h"
#include "platform/fake/FakeMoviePlayer.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/QtImageCodec.h"
#include "support/GuiApplication.h"
#include "support/TempStorage.h"

namespace motion {

// A Motion session on a fake clock, with an editor model over a real history store in a
// temporary storage root, a planner that proposes `m_proposal`, fake music files and a fake
// preview player. Property changes are recorded.
class MotionSessionTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        test_support::ensureGuiApplication();
        m_history = std::make_unique<library::ScreenshotHistoryStore>(m_movies);
        annotation::AnnotationEditorServices editorServices{m_defaults, m_codec, m_poster};
        editorServices.history = m_history.get();
        m_model = std::make_unique<annotation::AnnotationEditorModel>(std::move(editorServices));
        m_session = makeSession();
    }
    void TearDown() override {
        m_session.reset();
        m_poster.drain();
        m_model.reset();
        m_history.reset();
        TempStorage::TearDown();
    }

    virtual ScreenshotMotionServices services() {
        ScreenshotMotionServices made{m_clock, m_clock, m_poster};
        made.planner = [this](const QImage&, const std::optional<MotionLayout>& layout) {
            ++m_plannerCalls;
            m_plannedLayout = layout;
            return m_proposal;
        };
        made.probe = &m_probe;
        made.makePlayer = [this] {
            auto player = std::make_unique<platform::FakeMoviePlayer>();
            for (const auto& [file, seconds] : m_songLengths) player->setFileDuration(file, seconds);
            m_players.push_back(player.get());
            return player;
        };
        return made;
    }

    std::unique_ptr<ScreenshotMotionSession> makeSession() {
        auto session = std::make_unique<ScreenshotMotionSession>(services());
        QObject::connect(session.get(), &ScreenshotMotionSession::propertyChanged,
                         [this](MotionProperty property) { m_changes.push_back(property); });
        return session;
    }

    // A white picture of the given size in the test's folder, opened in the editor.
    std::filesystem::path openPicture(const std::string& name = "Shot.png", int width = 320,
                                      int height = 200) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        const auto path = root() / "pictures" / name;
        std::filesystem::create_directories(path.parent_path());
        image.save(QString::fromStdString(path.string()), "PNG");
        m_model->load(path);
        return path;
    }

    // A sound file the probe and the player know, `seconds` long.
    std::filesystem::path song(const std::string& name, double seconds) {
        const auto path = root() / "music" / name;
        writeFile(path, "sound");
        m_probe.setFacts(path, platform::FakeMovieAssetProbe::movie(path, seconds, 0, 0, {2}));
        m_songLengths.emplace_back(path, seconds);
        return path;
    }

    // Runs what the session's workers sent back, waiting a bounded time for `count` results.
    void deliver(int count = 1) {
        EXPECT_TRUE(m_poster.waitForPending(count, std::chrono::seconds(20)));
        m_poster.drain();
    }

    int count(MotionProperty property) const {
        return static_cast<int>(std::ranges::count(m_changes, property));
    }

    // A plan of shots with the given holds, nothing around them (no opening), ids kept.
    static MotionPlan plainPlan(std::vector<double> holds) {
        MotionPlan plan;
        plan.opening = MotionOpening::none;
        for (double hold : holds) {
            MotionShot shot;
            shot.hold = hold;
            plan.shots.push_back(shot);
        }
        return plan;
    }

    platform::Defaults m_defaults;
    platform::QtImageCodec m_codec;
    platform::FakeMainThreadPoster m_poster;
    platform::FakeMovieReader m_movies;
    platform::FakeMovieAssetProbe m_probe;
    foundation::FakeClock m_clock;
    std::unique_ptr<library::ScreenshotHistoryStore> m_history;
    std::unique_ptr<annotation::AnnotationEditorModel> m_model;
    MotionPlan m_proposal = MotionPlan::standard();
    int m_plannerCalls = 0;
    std::optional<MotionLayout> m_plannedLayout;  // what the last planning was given (on its worker)
    std::vector<std::pair<std::filesystem::path, double>> m_songLengths;
    std::vector<platform::FakeMoviePlayer*> m_players;
    std::unique_ptr<ScreenshotMotionSession> m_session;
    std::vector<MotionProperty> m_changes;
};

}  // namespace motion
