#include "studio/inspector/StudioCursorChoices.h"

#include <cstdio>
#include <string>

#include "studio/model/RecordingStudioModel.h"

namespace studio {

std::vector<CursorStyleChoice> offeredCursorStyles(CursorStyle current) {
    std::vector<CursorStyleChoice> offered;
    for (const CursorStyleChoice& choice : kCursorStyleChoices) {
        if (choice.alwaysOffered || choice.style == current) offered.push_back(choice);
    }
    return offered;
}

std::string_view clickSoundTitle(RecordingClickSound sound) {
    switch (sound) {
    case RecordingClickSound::soft: return "Soft";
    case RecordingClickSound::crisp: return "Crisp";
    case RecordingClickSound::mechanical: return "Mechanical";
    }
    return "Crisp";
}

bool cursorStyleTilts(CursorStyle style) {
    return style == CursorStyle::mac || style == CursorStyle::arrowLight || style == CursorStyle::arrowAccent;
}

std::string cursorFactorText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f\u00d7", value);
    return text;
}

CursorSectionLayout cursorSectionLayout(const RecordingStudioModel& model) {
    CursorSectionLayout layout;
    const auto& manifest = model.manifest();
    layout.drawnFromData = manifest && manifest->pointerSynthesized.value_or(false);
    layout.showsRipple = layout.drawnFromData && model.canEditPressEffects();
    // A filmed-in pointer offers the click sound only for a recording with presses.
    layout.showsClickSound = layout.drawnFromData || !model.recordedPressTimes().empty();
    return layout;
}

}  // namespace studio
