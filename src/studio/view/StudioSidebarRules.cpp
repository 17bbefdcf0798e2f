#include "studio/view/StudioSidebarRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "studio/inspector/StudioSoundEdits.h"
#include "studio/timeline/StudioTimelineScale.h"

namespace studio {

namespace {

struct SectionRow {
    StudioSection section;
    std::string_view raw, title, symbol;
};

constexpr std::array kSectionRows{
    SectionRow{StudioSection::background, "background", "Background", "photo"},
    SectionRow{StudioSection::cursor, "cursor", "Cursor", "cursorarrow"},
    SectionRow{StudioSection::zoom, "zoom", "Zoom", "plus.magnifyingglass"},
    SectionRow{StudioSection::annotate, "annotate", "Annotate", "pencil.and.scribble"},
    SectionRow{StudioSection::clip, "clip", "Clip", "film"},
    SectionRow{StudioSection::camera, "camera", "Camera", "web.camera"},
    SectionRow{StudioSection::captions, "captions", "Captions", "captions.bubble"},
    SectionRow{StudioSection::sound, "sound", "Sound", "waveform"},
    SectionRow{StudioSection::keys, "keys", "Keys", "keyboard"},
};

const SectionRow& row(StudioSection section) { return kSectionRows[static_cast<std::size_t>(section)]; }

}  // namespace

std::string_view rawValue(StudioSection section) { return row(section).raw; }
std::string_view tabTitle(StudioSection section) { return row(section).title; }
std::string_view tabSymbol(StudioSection section) { return row(section).symbol; }

std::optional<StudioSection> studioSectionFromRaw(std::string_view raw) {
    for (const SectionRow& entry : kSectionRows)
        if (entry.raw == raw) return entry.section;
    return std::nullopt;
}

std::vector<StudioSection> visibleStudioSections(bool hasCameraVideo) {
    std::vector<StudioSection> sections;
    for (StudioSection section : kStudioSections)
        if (section != StudioSection::camera || hasCameraVideo) sections.push_back(section);
    return sections;
}

StudioSection shownStudioSection(StudioSection bound, bool hasCameraVideo) {
    return bound == StudioSection::camera && !hasCameraVideo ? StudioSection::background : bound;
}

std::optional<StudioSection> revealSection(StudioSection section, bool wasSelected, bool isSelected,
                                           bool clipIsSelected) {
    if (isSelected) return section;
    if (!wasSelected) return std::nullopt;
    if (clipIsSelected) return StudioSection::clip;
    return std::nullopt;
}

std::optional<StudioSection> revealClipSection(const std::optional<foundation::Uuid>& old,
                                               const std::optional<foundation::Uuid>& now) {
    if (old && now && *old != *now) return StudioSection::clip;
    return std::nullopt;
}

std::optional<StudioSection> revealMusicSection(bool isMusicSelected) {
    if (isMusicSelected) return StudioSection::sound;
    return std::nullopt;
}

std::string clipSpeedText(double speed) {
    char text[32];
    std::snprintf(text, sizeof text, "%g\u00d7", speed);
    return text;
}

std::size_t nearestClipSpeedIndex(double speed) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < kClipSpeeds.size(); ++i) {
        // Strictly nearer only: a tie keeps the earlier, smaller value.
        if (std::abs(kClipSpeeds[i] - speed) < std::abs(kClipSpeeds[best] - speed)) best = i;
    }
    return best;
}

std::string_view clipSpeedWord(double speed) {
    if (speed < 1) return "Slow motion";
    if (speed > 1) return "Sped up";
    return "Normal";
}

ClipRowTexts clipRowTexts(const RecordingClipTimeline& timeline, std::size_t index) {
    const RecordingClipSegment& segment = timeline.segments.at(index);
    const TimeRange range = timeline.editorRange(segment.id).value_or(TimeRange{0, 0});
    ClipRowTexts texts;
    texts.name = "Clip " + std::to_string(index + 1);
    texts.title = studioTimeLabel(range.lower).toStdString() + " \u2013 " + studioTimeLabel(range.upper).toStdString();
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1fs", range.upper - range.lower);
    texts.duration = duration;
    if (segment.speed != 1) texts.detail = clipSpeedText(segment.speed);
    return texts;
}

int clipNumber(const RecordingClipTimeline& timeline, const foundation::Uuid& id) {
    const auto found = std::ranges::find(timeline.segments, id, &RecordingClipSegment::id);
    return found == timeline.segments.end() ? 1 : static_cast<int>(found - timeline.segments.begin()) + 1;
}

bool hasClipAfter(const RecordingClipTimeline& timeline, const foundation::Uuid& id) {
    const auto found = std::ranges::find(timeline.segments, id, &RecordingClipSegment::id);
    return found != timeline.segments.end() && std::next(found) != timeline.segments.end();
}

std::vector<StudioSoundPage> studioSoundPages(bool hasReplacementAudio, bool hasMusic,
                                              const RecordingSoundEffectsSettings& effects) {
    std::vector<StudioSoundPage> pages;
    if (!hasReplacementAudio) {
        pages.push_back({"sound.effects", "Sound Effects", "speaker.wave.2", soundEffectsSummary(effects)});
        pages.push_back({"sound.music", "Music", "music.note", hasMusic ? "On" : "None"});
    }
    pages.push_back({"sound.soundtrack", "Soundtrack", "slider.horizontal.3", std::nullopt});
    return pages;
}

std::string_view keysTitle(StudioKeys keys) {
    switch (keys) {
    case StudioKeys::off: return "Off";
    case StudioKeys::top: return "Top";
    case StudioKeys::bottom: return "Bottom";
    }
    return "Off";
}

StudioKeys keysChoice(bool showsKeystrokes, RecordingKeystrokePlacement placement) {
    if (!showsKeystrokes) return StudioKeys::off;
    switch (placement) {
    case RecordingKeystrokePlacement::topLeft:
    case RecordingKeystrokePlacement::topCenter:
    case RecordingKeystrokePlacement::topRight:
        return StudioKeys::top;
    default:
        return StudioKeys::bottom;
    }
}

}  // namespace studio
