#include "app/NotchRecordingRelay.h"

#include <gtest/gtest.h>

#include <memory>

namespace app {
namespace {

class Recording final : public notch::NotchRecordingLink {
public:
    notch::NotchRecordingState state() const override { return notch::NotchRecordingState::paused; }
    double elapsedTime() const override { return 12; }
    notch::NotchRecordingPurpose purpose() const override { return notch::NotchRecordingPurpose::gif; }
    std::optional<std::string> sourceLabel() const override { return "Area · 640 × 480"; }
    std::string sourceSymbol() const override { return "rectangle.dashed"; }
    void stop() override { ++stops; }
    void restart() override {}
    void pause() override {}
    void resume() override { ++resumes; }
    void discard() override {}
    void change() { emit recordingChanged(); }
    int stops = 0;
    int resumes = 0;
};

TEST(NotchRecordingRelayTest, ForwardsToTheAttachedRecordingAndStartsWithoutOne) {
    NotchRecordingRelay relay;
    int changes = 0;
    QObject::connect(&relay, &notch::NotchRecordingLink::recordingChanged, [&] { ++changes; });
    EXPECT_EQ(relay.state(), notch::NotchRecordingState::idle);
    EXPECT_FALSE(relay.sourceLabel().has_value());
    relay.stop();  // nothing attached: nothing happens

    auto recording = std::make_unique<Recording>();
    relay.attach(recording.get());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(relay.state(), notch::NotchRecordingState::paused);
    EXPECT_EQ(relay.sourceLabel(), "Area · 640 × 480");
    relay.resume();
    relay.stop();
    EXPECT_EQ(recording->resumes, 1);
    EXPECT_EQ(recording->stops, 1);
    recording->change();
    EXPECT_EQ(changes, 2);

    recording.reset();  // the recorder went away
    EXPECT_EQ(relay.state(), notch::NotchRecordingState::idle);
    relay.stop();
}

}  // namespace
}  // namespace app
