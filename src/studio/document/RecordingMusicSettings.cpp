#include "studio/document/RecordingMusicSettings.h"

namespace studio {

namespace json = foundation::json;

namespace {

using M = RecordingMusicSettings;
using E = RecordingSoundEffectsSettings;

constexpr std::tuple kMusicFields{json::Field{"fileName", &M::fileName},
                                  json::Field{"displayName", &M::displayName},
                                  json::Field{"songStart", &M::songStart},
                                  json::Field{"volume", &M::volume},
                                  json::Field{"ducksUnderVoice", &M::ducksUnderVoice},
                                  json::Field{"fades", &M::fades},
                                  json::Field{"videoStart", &M::videoStart},
                                  json::Field{"videoEnd", &M::videoEnd}};

// Every key may be missing and keeps the record's default; a click sound that names no case
// still makes the record unreadable.
constexpr auto kKept = json::Missing::keepsDefault;
constexpr std::tuple kEffectsFields{
    json::Field{"clicks", &E::clicks, kKept}, json::Field{"clickSound", &E::clickSound, kKept},
    json::Field{"typing", &E::typing, kKept}, json::Field{"zooms", &E::zooms, kKept},
    json::Field{"volume", &E::volume, kKept}};

}  // namespace

void RecordingMusicSettings::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kMusicFields);
}

std::expected<RecordingMusicSettings, json::DecodeError> RecordingMusicSettings::decode(const json::ObjectReader& in) {
    return json::decodeFields<RecordingMusicSettings>(in, kMusicFields);
}

void RecordingSoundEffectsSettings::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kEffectsFields);
}

std::expected<RecordingSoundEffectsSettings, json::DecodeError> RecordingSoundEffectsSettings::decode(
    const json::ObjectReader& in) {
    return json::decodeFields<RecordingSoundEffectsSettings>(in, kEffectsFields);
}

}  // namespace studio
