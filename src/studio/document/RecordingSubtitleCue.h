#pragma once

#include <array>
#include <expected>
#include <string>
#include <utility>

#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"

// The caption records an edit document keeps, and the caption bar's named choices.
namespace studio {

// One caption line, shown from start to end (seconds).
struct RecordingSubtitleCue {
    foundation::Uuid id = foundation::Uuid::make();
    double start = 0;
    double end = 0;
    std::string text;

    bool operator==(const RecordingSubtitleCue&) const = default;
    // A missing "id" gets a new one.
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingSubtitleCue, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// One word speech recognition heard, with when it was spoken.
struct RecordingTranscriptWord {
    std::string text;
    double start = 0;
    double end = 0;

    bool operator==(const RecordingTranscriptWord&) const = default;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingTranscriptWord, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

enum class SubtitlePreset { classic, karaoke, highlight, pop, minimal };
enum class SubtitleLook { classic, outline, highlight, light, glass, bold, minimal, cinema };
enum class SubtitleFont { rounded, clean, serif, modern, mono };
enum class SubtitleColor { automatic, white, yellow, mint, pink, sky, black };

struct SubtitleBarStyle {
    double verticalPosition = 0.92;
    double fontScale = 1;
    bool highlightsSpokenWord = false;
    SubtitlePreset preset = SubtitlePreset::classic;
    SubtitleLook look = SubtitleLook::classic;
    SubtitleFont font = SubtitleFont::clean;
    SubtitleColor textColor = SubtitleColor::automatic;
    SubtitleColor highlightColor = SubtitleColor::automatic;
    bool operator==(const SubtitleBarStyle&) const = default;
};

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::SubtitlePreset> {
    using P = studio::SubtitlePreset;
    static constexpr std::array cases{std::pair{P::classic, "classic"}, std::pair{P::karaoke, "karaoke"},
                                      std::pair{P::highlight, "highlight"}, std::pair{P::pop, "pop"},
                                      std::pair{P::minimal, "minimal"}};
};

template <>
struct foundation::json::EnumNames<studio::SubtitleLook> {
    using L = studio::SubtitleLook;
    static constexpr std::array cases{std::pair{L::classic, "classic"}, std::pair{L::outline, "outline"},
                                      std::pair{L::highlight, "highlight"}, std::pair{L::light, "light"},
                                      std::pair{L::glass, "glass"},     std::pair{L::bold, "bold"},
                                      std::pair{L::minimal, "minimal"}, std::pair{L::cinema, "cinema"}};
};

template <>
struct foundation::json::EnumNames<studio::SubtitleFont> {
    using F = studio::SubtitleFont;
    static constexpr std::array cases{std::pair{F::rounded, "rounded"}, std::pair{F::clean, "clean"},
                                      std::pair{F::serif, "serif"}, std::pair{F::modern, "modern"},
                                      std::pair{F::mono, "mono"}};
};

template <>
struct foundation::json::EnumNames<studio::SubtitleColor> {
    using C = studio::SubtitleColor;
    static constexpr std::array cases{std::pair{C::automatic, "automatic"}, std::pair{C::white, "white"},
                                      std::pair{C::yellow, "yellow"},       std::pair{C::mint, "mint"},
                                      std::pair{C::pink, "pink"},           std::pair{C::sky, "sky"},
                                      std::pair{C::black, "black"}};
};
