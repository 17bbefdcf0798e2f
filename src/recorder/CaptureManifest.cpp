#include "recorder/CaptureManifest.h"

namespace recorder {

namespace json = foundation::json;
using foundation::Date;

namespace {

using M = CaptureManifest;
constexpr std::tuple kFields{
    json::Field{"version", &M::version},
    json::Field{"createdAt", &M::createdAt},
    json::Field{"duration", &M::duration},
    json::Field{"pixelWidth", &M::pixelWidth},
    json::Field{"pixelHeight", &M::pixelHeight},
    json::Field{"pixelScale", &M::pixelScale},
    json::Field{"sourceDisplayID", &M::sourceDisplayID},
    json::Field{"includesSystemAudio", &M::includesSystemAudio},
    json::Field{"includesMicrophone", &M::includesMicrophone},
    json::Field{"cameraLeadIn", &M::cameraLeadIn},
    json::Field{"cameraWidth", &M::cameraWidth},
    json::Field{"cameraHeight", &M::cameraHeight},
    json::Field{"pointerSynthesized", &M::pointerSynthesized},
    json::Field{"pressEffectsBaked", &M::pressEffectsBaked},
    json::Field{"pressEffectsEnabled", &M::pressEffectsEnabled},
};

}  // namespace

void CaptureManifest::encode(json::ObjectWriter& out) const { json::encodeFields(out, *this, kFields); }

std::expected<CaptureManifest, json::DecodeError> CaptureManifest::decode(const json::ObjectReader& in) {
    return json::decodeFields<CaptureManifest>(in, kFields);
}

}  // namespace recorder
