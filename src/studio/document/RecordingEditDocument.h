#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "foundation/JsonCoding.h"
#include "studio/document/KeptRecord.h"
#include "studio/document/RecordingCameraScene.h"
#include "studio/document/RecordingClipSegment.h"
#include "studio/document/RecordingMusicSettings.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/document/RecordingSubtitleCue.h"
#include "studio/document/StoredRecordingStudioStyle.h"
#include "studio/document/VideoCompressionSettings.h"

namespace studio {

// The aspect of an export.
enum class ExportAspectPreset { original, wide16x9, vertical9x16, square, portrait4x5 };

// A rectangle in unit coordinates, stored as [[x, y], [width, height]]; compared exactly.
struct UnitRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const UnitRect&) const = default;
};

// Every edit the Studio makes to a recording, as a value: "edit.json" when saved and
// "edit.draft.json" while editing, written with sorted keys. Only "style" is required (a style
// that can't be read gives the default one); the optional fields stay absent when their key is
// or their value can't be read, and each reader supplies its own default. Raw-string fields are
// kept as text and parsed by their users.
struct RecordingEditDocument {
    static constexpr std::int64_t currentFormatVersion = 5;

    std::int64_t formatVersion = 1;
    StoredRecordingStudioStyle style;
    bool zoomEnabled = true;
    std::vector<ZoomCue> zoomCues;
    std::optional<std::vector<RecordingClipSegment>> clips;
    std::optional<double> trimStart;
    std::optional<double> trimEnd;
    std::optional<VideoCompressionSettings> exportSettings;
    std::optional<bool> showsClickEffects;
    std::optional<bool> showsKeystrokes;
    std::optional<std::string> keystrokePlacement;  // the raw value of a RecordingKeystrokePlacement
    std::optional<bool> showsSubtitles;
    std::optional<std::vector<RecordingSubtitleCue>> subtitleCues;
    std::optional<std::vector<RecordingTranscriptWord>> subtitleWords;
    std::optional<double> subtitleVerticalPosition;
    std::optional<double> subtitleFontScale;
    std::optional<bool> subtitleWordHighlight;
    std::optional<std::string> subtitleLook;
    std::optional<std::string> subtitleFont;
    std::optional<std::string> subtitleTextColor;
    std::optional<std::string> subtitleHighlightColor;
    std::optional<std::string> subtitlePreset;
    std::optional<std::string> exportAspect;  // the raw value of an ExportAspectPreset
    std::optional<std::string> exportAspectMode;
    std::optional<UnitRect> videoCropRect;  // also read from the older key "canvasCropRect"
    std::optional<std::string> replacementAudioFileName;
    std::optional<std::string> replacementAudioDisplayName;
    std::optional<std::string> audioExportFormat;
    std::optional<double> audioVolume;
    std::optional<double> voiceVolume;
    std::optional<double> systemVolume;
    std::optional<bool> enhancesVoice;
    std::optional<std::vector<StudioAnnotation>> annotations;
    std::optional<std::vector<RecordingCameraScene>> cameraScenes;
    std::optional<std::vector<StoredPieceLook>> pieceLooks;
    std::optional<RecordingMusicSettings> backgroundMusic;
    std::optional<RecordingSoundEffectsSettings> soundEffects;

    // Exact over all fields: a NaN equals nothing, an absent value only an absent one.
    bool operator==(const RecordingEditDocument&) const = default;

    // The preset the stored aspect names; none when absent or unknown.
    std::optional<ExportAspectPreset> exportAspectPreset() const;
    // Where keystroke captions sit: bottom centre when absent or unknown.
    RecordingKeystrokePlacement keystrokeCaptionPlacement() const;
    SubtitleBarStyle subtitleBarStyle() const;
    // Volumes 1 when absent or not finite, else held to 0 ... 2; voice enhancement on when absent.
    RecordingAudioMix audioMix() const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingEditDocument, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// The file's bytes. A number that is not finite fails the encode with the key path that holds
// it ("style.padding"); nothing is written as null.
[[nodiscard]] std::expected<std::string, foundation::json::EncodeError> encodeEditDocument(
    const RecordingEditDocument& document);

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::ExportAspectPreset> {
    static constexpr std::array cases{std::pair{studio::ExportAspectPreset::original, "original"},
                                      std::pair{studio::ExportAspectPreset::wide16x9, "wide16x9"},
                                      std::pair{studio::ExportAspectPreset::vertical9x16, "vertical9x16"},
                                      std::pair{studio::ExportAspectPreset::square, "square"},
                                      std::pair{studio::ExportAspectPreset::portrait4x5, "portrait4x5"}};
};

template <>
struct foundation::json::Coder<studio::UnitRect> {
    static Value encode(const studio::UnitRect& rect, Coding);
    static std::expected<studio::UnitRect, DecodeError> decode(const Value& value, Coding coding, const Path& path);
};
