#include "notch/NotchRecordingPill.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/Clock.h"
#include "notch/NotchGeometry.h"
#include "platform/Defaults.h"
#include "recorder/RecordingAudioMeter.h"
#include "shortcuts/HotkeyShortcut.h"

namespace notch::recording_pill {
namespace {

using State = NotchRecordingState;
using Purpose = NotchRecordingPurpose;

TEST(NotchRecordingPillTest, RowMeasurementsWithAndWithoutAHousing) {
    const NotchGeometry plain{.screenFrame = QRectF(0, 0, 1440, 900)};
    EXPECT_EQ(rowMetrics(plain), (RowMetrics{30, 16, 8}));
    const NotchGeometry housing{.screenFrame = QRectF(0, 0, 1512, 982), .notch = QSizeF(200, 32)};
    const RowMetrics metrics = rowMetrics(housing);
    EXPECT_EQ(metrics.height, 32);
    EXPECT_EQ(metrics.inset, 20);
    EXPECT_GE(metrics.minimumGap, 200);
}

TEST(NotchRecordingPillTest, ElapsedTextAndSpokenSummary) {
    struct Case {
        double seconds;
        const char* text;
    };
    for (const Case& c : {Case{65.9, "1:05"}, Case{3599.5, "59:59"}, Case{3600, "1:00:00"},
                          Case{-3, "0:00"}, Case{0, "0:00"}, Case{36000 + 61, "10:01:01"}}) {
        EXPECT_EQ(elapsedText(c.seconds), c.text) << c.seconds;
    }
    struct Summary {
        State state;
        Purpose purpose;
        const char* text;
    };
    for (const Summary& c : {
             Summary{State::idle, Purpose::video, "Starting the recording"},
             Summary{State::starting, Purpose::gif, "Starting the recording"},
             Summary{State::recording, Purpose::video, "Recording, 0:05 elapsed"},
             Summary{State::recording, Purpose::gif, "Recording a GIF, 0:05 elapsed"},
             Summary{State::paused, Purpose::video, "Recording paused at 0:05"},
             Summary{State::paused, Purpose::gif, "GIF paused at 0:05"},
             Summary{State::finishing, Purpose::video, "Recording, 0:05 elapsed"},
         }) {
        EXPECT_EQ(accessibilitySummary(c.state, c.purpose, 5.4), c.text);
    }
}

TEST(NotchRecordingPillTest, ControlsLockWhileStartingOrFinishing) {
    EXPECT_TRUE(controlsLocked(State::idle));
    EXPECT_TRUE(controlsLocked(State::starting));
    EXPECT_FALSE(controlsLocked(State::recording));
    EXPECT_FALSE(controlsLocked(State::paused));
    EXPECT_TRUE(controlsLocked(State::finishing));
}

TEST(NotchRecordingPillTest, InputsAndShortcutTooltipsFollowTheSettings) {
    platform::Defaults defaults;
    Inputs inputs = readInputs(defaults);
    EXPECT_FALSE(inputs.microphone);
    EXPECT_FALSE(inputs.camera);
    EXPECT_TRUE(inputs.systemSound) << "absent system sound counts as on";
    defaults.setBool("recordingSystemAudio", false);
    defaults.setString("recordingMicrophoneDeviceID", "");
    EXPECT_FALSE(readInputs(defaults).any());
    defaults.setString("recordingMicrophoneDeviceID", "alsa_input.usb");
    defaults.setString("recordingCameraDeviceID", "/dev/video0");
    inputs = readInputs(defaults);
    EXPECT_TRUE(inputs.microphone);
    EXPECT_TRUE(inputs.camera);
    EXPECT_EQ(inputs.microphoneID, "alsa_input.usb");
    EXPECT_EQ(microphoneTooltip(""), "Microphone: Microphone");
    EXPECT_EQ(microphoneTooltip("USB Mic"), "Microphone: USB Mic");

    // Stop names the stored capture shortcut, not a fixed one.
    EXPECT_EQ(stopTooltip(defaults), "Stop and open the recording  Alt+1");
    using Modifiers = shortcuts::HotkeyShortcut::Modifiers;
    const shortcuts::HotkeyShortcut stored{{Modifiers::command | Modifiers::shift}, 1};
    const std::string json = stored.encodedJSON();
    defaults.setData("captureHotkey.area", foundation::Data{json});
    EXPECT_EQ(stopTooltip(defaults), "Stop and open the recording  " + stored.displayString());
    EXPECT_EQ(retakeTooltip(), "Retake: throw this take away and start again  Alt+Shift+1");
}

TEST(NotchRecordingPillTest, MeterBarsFollowTheLevelAndDecay) {
    // Silent or not live: five flat bars.
    for (const double h : meterBarHeights(0, 123.4)) EXPECT_DOUBLE_EQ(h, kMeterBarMinimum);

    foundation::FakeClock clock;
    recorder::RecordingAudioMeter meter(clock);
    meter.update(1.0f);
    const auto now = meterBarHeights(meter.currentLevel(), clock.uptime());
    EXPECT_GE(now[2], 12.7);
    EXPECT_LE(now[2], 14.0);
    clock.advance(1.0);
    for (const double h : meterBarHeights(meter.currentLevel(), clock.uptime())) EXPECT_LT(h, 3.3);
}

TEST(NotchRecordingPillTest, SpinnerAndPulseStayInTheirRanges) {
    for (double t = 0; t < 3; t += 0.037) {
        for (const SpinnerDot& dot : spinnerDots(t)) {
            EXPECT_GE(dot.opacity, 0.3 - 1e-9);
            EXPECT_LE(dot.opacity, 1.0 + 1e-9);
            EXPECT_GE(dot.scale, 0.8 - 1e-9);
            EXPECT_LE(dot.scale, 1.1 + 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(pulseRing(0).scale, 1);
    EXPECT_DOUBLE_EQ(pulseRing(0).opacity, 0.55);
    EXPECT_NEAR(pulseRing(1.2999).scale, 2.4, 1e-3);
    EXPECT_NEAR(pulseRing(1.2999).opacity, 0, 1e-3);
    EXPECT_DOUBLE_EQ(pulseRing(kPulsePeriod).scale, 1);  // the cycle starts again
}

TEST(NotchRecordingPillTest, DiscardStaysArmedForThreeSeconds) {
    foundation::FakeClock clock;
    int changes = 0;
    DiscardArming arming(clock, [&] { ++changes; });
    arming.arm();
    EXPECT_TRUE(arming.isArmed());
    clock.advance(2.9);
    EXPECT_TRUE(arming.isArmed());
    clock.advance(0.1);
    EXPECT_FALSE(arming.isArmed());
    EXPECT_EQ(changes, 2);

    arming.arm();
    clock.advance(1.0);
    EXPECT_TRUE(arming.confirm());
    EXPECT_FALSE(arming.isArmed());
    EXPECT_FALSE(arming.confirm()) << "a click after the reset discards nothing";
    clock.advance(5.0);
    EXPECT_EQ(changes, 4) << "the cancelled reset does not run";
}

}  // namespace
}  // namespace notch::recording_pill
