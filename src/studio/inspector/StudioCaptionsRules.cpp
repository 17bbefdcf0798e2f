#include "studio/inspector/StudioCaptionsRules.h"

#include <cmath>
#include <cstdio>

#include "studio/captions/TranscriptCuts.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/ReadoutTexts.h"

namespace studio {

namespace {

constexpr double kPlaceTolerance = 0.001;

}  // namespace

std::string placeTitle(StudioCaptionPlace place) {
    switch (place) {
        case StudioCaptionPlace::top:
            return "Top";
        case StudioCaptionPlace::middle:
            return "Middle";
        case StudioCaptionPlace::bottom:
            return "Bottom";
    }
    return "Bottom";
}

double verticalPosition(StudioCaptionPlace place) {
    switch (place) {
        case StudioCaptionPlace::top:
            return 0.1;
        case StudioCaptionPlace::middle:
            return 0.5;
        case StudioCaptionPlace::bottom:
            return 0.92;
    }
    return 0.92;
}

StudioCaptionPlace captionPlace(double position) {
    if (std::abs(position - 0.1) <= kPlaceTolerance) return StudioCaptionPlace::top;
    if (std::abs(position - 0.5) <= kPlaceTolerance) return StudioCaptionPlace::middle;
    return StudioCaptionPlace::bottom;
}

std::string modeTitle(StudioCaptionsMode mode) {
    return mode == StudioCaptionsMode::lines ? "Lines" : "Cut by Text";
}

std::string presetTitle(SubtitlePreset preset) {
    switch (preset) {
        case SubtitlePreset::classic:
            return "Classic";
        case SubtitlePreset::karaoke:
            return "Karaoke";
        case SubtitlePreset::highlight:
            return "Highlight";
        case SubtitlePreset::pop:
            return "Pop";
        case SubtitlePreset::minimal:
            return "Minimal";
    }
    return "Classic";
}

std::string lookName(SubtitleLook look) {
    switch (look) {
        case SubtitleLook::classic:
            return "Classic";
        case SubtitleLook::outline:
            return "Outline";
        case SubtitleLook::highlight:
            return "Blue";
        case SubtitleLook::light:
            return "Light";
        case SubtitleLook::glass:
            return "Glass";
        case SubtitleLook::bold:
            return "Bold";
        case SubtitleLook::minimal:
            return "Minimal";
        case SubtitleLook::cinema:
            return "Cinema";
    }
    return "Classic";
}

std::string fontTitle(SubtitleFont font) {
    switch (font) {
        case SubtitleFont::rounded:
            return "Rounded";
        case SubtitleFont::clean:
            return "Clean";
        case SubtitleFont::serif:
            return "Serif";
        case SubtitleFont::modern:
            return "Modern";
        case SubtitleFont::mono:
            return "Mono";
    }
    return "Clean";
}

std::string captionFileMenuTitle(RecordingCaptionFile kind) {
    return kind == RecordingCaptionFile::srt ? "SRT - most video apps"
                                             : "WebVTT - web players";
}

StudioCaptionsSectionState captionsSectionState(const RecordingTranscriptionState& transcription,
                                                bool hasCues) {
    switch (transcription.kind) {
        case RecordingTranscriptionState::Kind::transcribing:
            return StudioCaptionsSectionState::transcribing;
        case RecordingTranscriptionState::Kind::failed:
            return StudioCaptionsSectionState::failed;
        case RecordingTranscriptionState::Kind::idle:
            break;
    }
    return hasCues ? StudioCaptionsSectionState::full : StudioCaptionsSectionState::empty;
}

StudioCaptionsSectionState captionsSectionState(const RecordingStudioModel& model) {
    return captionsSectionState(model.transcriptionState(), !model.subtitleCues().empty());
}

bool followsSpokenWords(const SubtitleBarStyle& style) {
    switch (style.preset) {
        case SubtitlePreset::karaoke:
        case SubtitlePreset::highlight:
        case SubtitlePreset::pop:
            return true;
        case SubtitlePreset::classic:
            return style.highlightsSpokenWord;
        case SubtitlePreset::minimal:
            return false;
    }
    return false;
}

bool showsStyleNote(const SubtitleBarStyle& style, bool hasTimedWords) {
    return !hasTimedWords && followsSpokenWords(style);
}

StudioCaptionWordControls captionWordControls(const SubtitleBarStyle& style, bool hasTimedWords) {
    if (!hasTimedWords) return {};
    StudioCaptionWordControls controls;
    controls.showsWordSwitch = style.preset == SubtitlePreset::classic;
    if (followsSpokenWords(style)) {
        controls.colourRowTitle =
            style.preset == SubtitlePreset::highlight ? "Pill colour" : "Word colour";
    }
    return controls;
}

CaptionColor automaticTextSwatch(const SubtitleBarStyle& style) {
    return style.look == SubtitleLook::light ? captionColors::ink : captionColors::white;
}

CaptionColor automaticHighlightSwatch(const SubtitleBarStyle& style) {
    switch (style.preset) {
        case SubtitlePreset::highlight:
            return captionColors::highlightPill;
        case SubtitlePreset::pop:
            return resolvedTextColor(style);
        default:
            break;
    }
    switch (style.look) {
        case SubtitleLook::highlight:
            return captionColors::highlightLookAccent;
        case SubtitleLook::light:
            return captionColors::lightLookAccent;
        default:
            return captionColors::defaultAccent;
    }
}

std::size_t keptFillerWordCount(std::span<const RecordingTranscriptWord> words,
                                const RecordingClipTimeline& clips) {
    std::size_t count = 0;
    for (const std::size_t i : fillerWordIndices(words)) {
        if (i >= words.size()) continue;
        if (clips.editorTime((words[i].start + words[i].end) / 2)) ++count;
    }
    return count;
}

std::size_t keptPauseCount(std::span<const RecordingTranscriptWord> words, double sourceDuration,
                           const RecordingClipTimeline& clips) {
    std::size_t count = 0;
    for (const TimeRange& pause : silenceCutRanges(words, sourceDuration)) {
        if (!clips.slices(pause.lower, pause.upper).empty()) ++count;
    }
    return count;
}

std::string cutFillerWordsTitle(std::size_t count) {
    return "Cut " + std::to_string(count) + " Filler Words";
}

std::string cutPausesTitle(std::size_t count) { return "Cut " + std::to_string(count) + " Pauses"; }

std::string cutWordsTitle(std::size_t count) {
    return count == 1 ? std::string("Cut Word") : "Cut " + std::to_string(count) + " Words";
}

std::optional<double> captionEditorTime(const RecordingClipTimeline& clips, double start,
                                        double end) {
    if (auto t = clips.editorTime(start)) return t;
    return clips.editorTime((start + end) / 2);
}

std::string captionTimeLabel(std::optional<double> editorTime) {
    if (!editorTime || !std::isfinite(*editorTime)) return "\u2013:\u2013\u2013";
    return ui::minutesSecondsText(*editorTime);
}

}  // namespace studio
