#include "studio/document/RecordingEditDocument.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace json = foundation::json;

namespace {

using D = RecordingEditDocument;

constexpr std::tuple kFields{
    json::Field{"formatVersion", &D::formatVersion, json::Missing::keepsDefault},
    json::Field{"style", &D::style, json::Missing::keepsDefault},
    json::Field{"zoomEnabled", &D::zoomEnabled, json::Missing::keepsDefault},
    json::Field{"zoomCues", &D::zoomCues, json::Missing::keepsDefault},
    json::Field{"clips", &D::clips},
    json::Field{"trimStart", &D::trimStart},
    json::Field{"trimEnd", &D::trimEnd},
    json::Field{"exportSettings", &D::exportSettings},
    json::Field{"showsClickEffects", &D::showsClickEffects},
    json::Field{"showsKeystrokes", &D::showsKeystrokes},
    json::Field{"keystrokePlacement", &D::keystrokePlacement},
    json::Field{"showsSubtitles", &D::showsSubtitles},
    json::Field{"subtitleCues", &D::subtitleCues},
    json::Field{"subtitleWords", &D::subtitleWords},
    json::Field{"subtitleVerticalPosition", &D::subtitleVerticalPosition},
    json::Field{"subtitleFontScale", &D::subtitleFontScale},
    json::Field{"subtitleWordHighlight", &D::subtitleWordHighlight},
    json::Field{"subtitleLook", &D::subtitleLook},
    json::Field{"subtitleFont", &D::subtitleFont},
    json::Field{"subtitleTextColor", &D::subtitleTextColor},
    json::Field{"subtitleHighlightColor", &D::subtitleHighlightColor},
    json::Field{"subtitlePreset", &D::subtitlePreset},
    json::Field{"exportAspect", &D::exportAspect},
    json::Field{"exportAspectMode", &D::exportAspectMode},
    json::Field{"videoCropRect", &D::videoCropRect},
    json::Field{"replacementAudioFileName", &D::replacementAudioFileName},
    json::Field{"replacementAudioDisplayName", &D::replacementAudioDisplayName},
    json::Field{"audioExportFormat", &D::audioExportFormat},
    json::Field{"audioVolume", &D::audioVolume},
    json::Field{"voiceVolume", &D::voiceVolume},
    json::Field{"systemVolume", &D::systemVolume},
    json::Field{"enhancesVoice", &D::enhancesVoice},
    json::Field{"annotations", &D::annotations},
    json::Field{"cameraScenes", &D::cameraScenes},
    json::Field{"pieceLooks", &D::pieceLooks},
    json::Field{"backgroundMusic", &D::backgroundMusic},
    json::Field{"soundEffects", &D::soundEffects},
};

template <typename E>
E named(const std::optional<std::string>& text, E fallback) {
    return text ? json::enumFromName<E>(*text).value_or(fallback) : fallback;
}

double mixVolume(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return 1;
    return std::clamp(*value, 0.0, 2.0);
}

// The key path of the first number that is not finite, depth first.
std::optional<std::string> nonFinitePath(const json::Value& value, const std::string& path) {
    if (value.is_number_float() && !std::isfinite(value.get<double>())) return path.empty() ? "(document)" : path;
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            if (auto found = nonFinitePath(child, path.empty() ? key : path + "." + key)) return found;
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i) {
            if (auto found = nonFinitePath(value[i], path + "[" + std::to_string(i) + "]")) return found;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ExportAspectPreset> RecordingEditDocument::exportAspectPreset() const {
    if (!exportAspect) return std::nullopt;
    return json::enumFromName<ExportAspectPreset>(*exportAspect);
}

RecordingKeystrokePlacement RecordingEditDocument::keystrokeCaptionPlacement() const {
    return named(keystrokePlacement, RecordingKeystrokePlacement::bottomCenter);
}

SubtitleBarStyle RecordingEditDocument::subtitleBarStyle() const {
    SubtitleBarStyle bar;
    bar.verticalPosition = subtitleVerticalPosition.value_or(0.92);
    bar.fontScale = subtitleFontScale.value_or(1);
    bar.highlightsSpokenWord = subtitleWordHighlight.value_or(false);
    bar.preset = named(subtitlePreset, SubtitlePreset::classic);
    bar.look = named(subtitleLook, SubtitleLook::classic);
    bar.font = named(subtitleFont, SubtitleFont::clean);
    bar.textColor = named(subtitleTextColor, SubtitleColor::automatic);
    bar.highlightColor = named(subtitleHighlightColor, SubtitleColor::automatic);
    return bar;
}

RecordingAudioMix RecordingEditDocument::audioMix() const {
    return RecordingAudioMix{mixVolume(audioVolume), mixVolume(voiceVolume), mixVolume(systemVolume),
                             enhancesVoice.value_or(true)};
}

void RecordingEditDocument::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kFields);
}

std::expected<RecordingEditDocument, json::DecodeError> RecordingEditDocument::decode(const json::ObjectReader& in) {
    // Without a look the file is no edit document; a look that can't be read leaves the plain
    // one and the rest of the edits.
    if (!in.has("style")) {
        return std::unexpected(
            json::DecodeError{"No value associated with key “" + json::Path(in.path(), "style").text() + "”."});
    }
    auto document = json::decodeFields<RecordingEditDocument>(in, kFields);
    if (!document) return document;
    if (!document->videoCropRect) document->videoCropRect = in.optional<UnitRect>("canvasCropRect");
    return in.finish(std::move(*document));
}

std::expected<std::string, json::EncodeError> encodeEditDocument(const RecordingEditDocument& document) {
    const json::Value tree = json::Coder<RecordingEditDocument>::encode(document, json::Coding::Session);
    if (auto path = nonFinitePath(tree, {})) {
        return std::unexpected(json::EncodeError{"The number at “" + *path + "” is not finite and can't be written."});
    }
    return json::serialize(tree, json::Coding::Session);
}

}  // namespace studio

namespace foundation::json {

Value Coder<studio::UnitRect>::encode(const studio::UnitRect& rect, Coding) {
    return Value::array({Value::array({rect.x, rect.y}), Value::array({rect.width, rect.height})});
}

std::expected<studio::UnitRect, DecodeError> Coder<studio::UnitRect>::decode(const Value& value, Coding coding,
                                                                            const Path& path) {
    const auto pair = Coder<std::vector<std::vector<double>>>::decode(value, coding, path);
    if (!pair) return std::unexpected(pair.error());
    if (pair->size() != 2 || (*pair)[0].size() != 2 || (*pair)[1].size() != 2) {
        return std::unexpected(DecodeError{typeMismatch(path, "a rectangle [[x, y], [width, height]]")});
    }
    return studio::UnitRect{(*pair)[0][0], (*pair)[0][1], (*pair)[1][0], (*pair)[1][1]};
}

}  // namespace foundation::json
