#include "capture/OverlayKeyCommands.h"

namespace capture {

KeySet keySet(Phase phase, BarStep barStep, Qt::KeyboardModifiers modifiers) {
    const bool superOrAlt = modifiers.testAnyFlags(Qt::MetaModifier | Qt::AltModifier);
    return phase == Phase::adjusting && !superOrAlt && barStep == BarStep::actions
               ? KeySet::fullSet
               : KeySet::shortSet;
}

KeyCommand keyCommand(std::optional<int> code, KeySet set) {
    if (!code) return KeyCommand::nothing;
    for (const auto& binding : kOverlayKeyBindings) {
        if (binding.code == *code) return set == KeySet::fullSet ? binding.fullSet : binding.shortSet;
    }
    return KeyCommand::nothing;
}

ShiftState shiftState(Qt::KeyboardModifiers modifiers, bool capsLock) {
    if (!modifiers.testFlag(Qt::ShiftModifier)) return ShiftState::up;
    return modifiers == Qt::ShiftModifier && !capsLock ? ShiftState::downAlone
                                                       : ShiftState::downWithOthers;
}

namespace {

void keyDown(const OverlayKeyEvent& event, OverlayKeyTarget& target) {
    const double pixels =
        event.modifiers.testFlag(Qt::ShiftModifier) ? kShiftNudgePixels : kNudgePixels;
    const double step = pixels / target.nudgePixelScale();
    const KeySet set = keySet(target.phase(), target.barStep(), event.modifiers);

    switch (keyCommand(event.keyCode, set)) {
        case KeyCommand::nothing:
            break;
        case KeyCommand::performScroll:
            target.perform(CaptureAction::scroll);
            break;
        case KeyCommand::performGif:
            target.perform(CaptureAction::gif);
            break;
        case KeyCommand::performRecord:
            target.perform(CaptureAction::record);
            break;
        case KeyCommand::performText:
            target.perform(CaptureAction::text);
            break;
        case KeyCommand::pickWholeDisplay:
            target.pickWholeDisplay();
            break;
        case KeyCommand::confirm:
            target.confirm();
            break;
        case KeyCommand::holdSpace:
            if (!event.isAutoRepeat) target.setSpaceHeld(KeyState::down);
            break;
        case KeyCommand::stepBackOrCancel:
            if (target.barStep() == BarStep::recordSetup) {
                target.leaveRecordSetup();
                target.refreshCanvases();  // the camera bubble leaves the selection
            } else {
                target.cancel();
            }
            break;
        // y grows downwards, so Down adds the step.
        case KeyCommand::nudgeLeft:
            target.nudge(-step, 0);
            break;
        case KeyCommand::nudgeRight:
            target.nudge(step, 0);
            break;
        case KeyCommand::nudgeDown:
            target.nudge(0, step);
            break;
        case KeyCommand::nudgeUp:
            target.nudge(0, -step);
            break;
    }
}

}  // namespace

KeyDisposition handleKeyEvent(const OverlayKeyEvent& event, OverlayKeyTarget& target) {
    switch (event.type) {
        case OverlayKeyEvent::Type::keyDown:
            target.spoilShiftTap();
            // Ctrl shortcuts reach the panels untouched.
            if (event.modifiers.testFlag(Qt::ControlModifier)) return KeyDisposition::passed;
            keyDown(event, target);
            return KeyDisposition::consumed;
        case OverlayKeyEvent::Type::keyUp:
            if (event.keyCode != kSpaceKeyCode) return KeyDisposition::passed;
            // A held key can repeat as a release and a press, both marked: only a real release lets go.
            if (!event.isAutoRepeat) target.setSpaceHeld(KeyState::up);
            return KeyDisposition::consumed;
        case OverlayKeyEvent::Type::modifiersChanged:
            target.shiftChanged(shiftState(event.modifiers, event.capsLock));
            return KeyDisposition::passed;
    }
    return KeyDisposition::passed;
}

}  // namespace capture
