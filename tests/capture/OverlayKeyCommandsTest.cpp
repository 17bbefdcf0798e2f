#include "capture/OverlayKeyCommands.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/KeyCodes.h"

namespace capture {
namespace {

// Records what the keys asked for, one line per call.
class RecordingTarget : public OverlayKeyTarget {
public:
    Phase currentPhase = Phase::adjusting;
    BarStep currentStep = BarStep::actions;
    double scale = 2;
    std::vector<std::string> calls;
    int spoiledTaps = 0;

    Phase phase() const override { return currentPhase; }
    BarStep barStep() const override { return currentStep; }
    double nudgePixelScale() const override { return scale; }
    void spoilShiftTap() override { ++spoiledTaps; }
    void perform(CaptureAction action) override {
        calls.push_back("perform " + std::string(rawValue(action)));
    }
    void pickWholeDisplay() override { calls.emplace_back("pickWholeDisplay"); }
    void confirm() override { calls.emplace_back("confirm"); }
    void nudge(double dx, double dy) override {
        calls.push_back("nudge " + number(dx) + " " + number(dy));
    }
    void setSpaceHeld(KeyState state) override {
        calls.emplace_back(state == KeyState::down ? "space down" : "space up");
    }
    void leaveRecordSetup() override { calls.emplace_back("leaveRecordSetup"); }
    void refreshCanvases() override { calls.emplace_back("refreshCanvases"); }
    void cancel() override { calls.emplace_back("cancel"); }
    void shiftChanged(ShiftState state) override {
        calls.emplace_back(state == ShiftState::up          ? "shift up"
                           : state == ShiftState::downAlone ? "shift alone"
                                                            : "shift with others");
    }

private:
    static std::string number(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
};

// The stored key code of the key that types this Qt key on the US layout.
std::optional<int> code(int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    return platform::macKeyCodeForQtKey(qtKey, modifiers.testFlag(Qt::KeypadModifier));
}

OverlayKeyEvent press(int qtKey, Qt::KeyboardModifiers modifiers = {}) {
    return {OverlayKeyEvent::Type::keyDown, code(qtKey, modifiers), modifiers};
}

TEST(OverlayKeyCommandsTest, KeyPressesDependOnTheState) {
    struct Case {
        const char* name;
        Phase phase;
        BarStep step;
        double scale;
        OverlayKeyEvent event;
        const char* call;  // nullptr: nothing called
        KeyDisposition disposition;
        const char* thenCall = nullptr;  // a second call after `call`
    };
    const auto A = Phase::adjusting;
    const auto actions = BarStep::actions;
    const auto setup = BarStep::recordSetup;
    const auto consumed = KeyDisposition::consumed;
    const auto passed = KeyDisposition::passed;
    const Case cases[] = {
        {"S scrolls", A, actions, 2, press(Qt::Key_S), "perform scroll", consumed},
        {"G makes a GIF", A, actions, 2, press(Qt::Key_G), "perform gif", consumed},
        {"R records", A, actions, 2, press(Qt::Key_R), "perform record", consumed},
        {"T reads text", A, actions, 2, press(Qt::Key_T), "perform text", consumed},
        {"Shift-T still reads text", A, actions, 2, press(Qt::Key_T, Qt::ShiftModifier),
         "perform text", consumed},
        {"S while idle", Phase::idle, actions, 2, press(Qt::Key_S), nullptr, consumed},
        {"G while dragging", Phase::dragging, actions, 2, press(Qt::Key_G), nullptr, consumed},
        {"R in record setup", A, setup, 2, press(Qt::Key_R), nullptr, consumed},
        {"Alt-T", A, actions, 2, press(Qt::Key_T, Qt::AltModifier), nullptr, consumed},
        {"Super-S", A, actions, 2, press(Qt::Key_S, Qt::MetaModifier), nullptr, consumed},
        {"F while idle", Phase::idle, actions, 2, press(Qt::Key_F), "pickWholeDisplay", consumed},
        {"Alt-F", A, actions, 2, press(Qt::Key_F, Qt::AltModifier), "pickWholeDisplay", consumed},
        {"Return while idle", Phase::idle, actions, 2, press(Qt::Key_Return), "confirm", consumed},
        {"Return in record setup", A, setup, 2, press(Qt::Key_Return), "confirm", consumed},
        {"keypad Enter", A, actions, 2, press(Qt::Key_Enter, Qt::KeypadModifier), "confirm",
         consumed},
        {"Escape in record setup steps back", A, setup, 2, press(Qt::Key_Escape),
         "leaveRecordSetup", consumed, "refreshCanvases"},
        {"Escape otherwise cancels", Phase::dragging, actions, 2, press(Qt::Key_Escape), "cancel",
         consumed},
        {"Ctrl-S passes on", A, actions, 2, press(Qt::Key_S, Qt::ControlModifier), nullptr, passed},
        {"Ctrl-Escape passes on", A, actions, 2, press(Qt::Key_Escape, Qt::ControlModifier),
         nullptr, passed},
        {"an unbound key is swallowed", A, actions, 2, press(Qt::Key_A), nullptr, consumed},
        // One pixel, ten with Shift, in points of the display; y grows downwards.
        {"Right at scale 2", A, actions, 2, press(Qt::Key_Right), "nudge 0.5 0", consumed},
        {"Shift-Right at scale 2", A, actions, 2, press(Qt::Key_Right, Qt::ShiftModifier),
         "nudge 5 0", consumed},
        {"Left at scale 1", A, actions, 1, press(Qt::Key_Left), "nudge -1 0", consumed},
        {"Shift-Up at scale 1", A, actions, 1, press(Qt::Key_Up, Qt::ShiftModifier), "nudge 0 -10",
         consumed},
        {"Down in record setup", A, setup, 1, press(Qt::Key_Down), "nudge 0 1", consumed},
        {"Space", Phase::dragging, actions, 2, press(Qt::Key_Space), "space down", consumed},
        {"Space repeating", Phase::dragging, actions, 2,
         {OverlayKeyEvent::Type::keyDown, code(Qt::Key_Space), {}, true}, nullptr, consumed},
        {"Space released", Phase::dragging, actions, 2,
         {OverlayKeyEvent::Type::keyUp, code(Qt::Key_Space)}, "space up", consumed},
        // A held key can repeat as a release and a press, both marked as repeats.
        {"Space's repeated release", Phase::dragging, actions, 2,
         {OverlayKeyEvent::Type::keyUp, code(Qt::Key_Space), {}, true}, nullptr, consumed},
        {"another key released", A, actions, 2, {OverlayKeyEvent::Type::keyUp, code(Qt::Key_S)},
         nullptr, passed},
        {"Shift alone", A, actions, 2,
         {OverlayKeyEvent::Type::modifiersChanged, std::nullopt, Qt::ShiftModifier}, "shift alone", passed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingTarget target;
        target.currentPhase = c.phase;
        target.currentStep = c.step;
        target.scale = c.scale;
        EXPECT_EQ(handleKeyEvent(c.event, target), c.disposition);
        std::vector<std::string> expected;
        if (c.call) expected.emplace_back(c.call);
        if (c.thenCall) expected.emplace_back(c.thenCall);
        EXPECT_EQ(target.calls, expected);
    }
}

TEST(OverlayKeyCommandsTest, EveryKeyPressSpoilsAShiftTapEvenWithCtrl) {
    RecordingTarget target;
    handleKeyEvent(press(Qt::Key_A), target);
    handleKeyEvent(press(Qt::Key_S, Qt::ControlModifier), target);
    handleKeyEvent({OverlayKeyEvent::Type::keyUp, code(Qt::Key_A)}, target);
    EXPECT_EQ(target.spoiledTaps, 2);
}

TEST(OverlayKeyCommandsTest, ShiftCountsAsATapOnlyAlone) {
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool capsLock;
        ShiftState state;
    };
    const Case cases[] = {
        {"nothing", {}, false, ShiftState::up},
        {"Alt only", Qt::AltModifier, false, ShiftState::up},
        {"Shift", Qt::ShiftModifier, false, ShiftState::downAlone},
        {"Shift and Ctrl", Qt::ShiftModifier | Qt::ControlModifier, false,
         ShiftState::downWithOthers},
        {"Shift and Super", Qt::ShiftModifier | Qt::MetaModifier, false,
         ShiftState::downWithOthers},
        {"Shift on the keypad", Qt::ShiftModifier | Qt::KeypadModifier, false,
         ShiftState::downWithOthers},
        {"Shift with Caps Lock on", Qt::ShiftModifier, true, ShiftState::downWithOthers},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shiftState(c.modifiers, c.capsLock), c.state);
    }
}

}  // namespace
}  // namespace capture
