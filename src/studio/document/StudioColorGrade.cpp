#include "studio/document/StudioColorGrade.h"

#include <algorithm>
#include <cmath>

namespace studio {

namespace json = foundation::json;

namespace {

constexpr std::tuple kGradeFields{json::Field{"brightness", &StudioColorGrade::brightness, json::Missing::keepsDefault},
                                  json::Field{"contrast", &StudioColorGrade::contrast, json::Missing::keepsDefault},
                                  json::Field{"saturation", &StudioColorGrade::saturation, json::Missing::keepsDefault},
                                  json::Field{"warmth", &StudioColorGrade::warmth, json::Missing::keepsDefault}};

constexpr std::tuple kMotionFields{json::Field{"style", &StudioMotionBackground::style},
                                   json::Field{"palette", &StudioMotionBackground::palette},
                                   json::Field{"speed", &StudioMotionBackground::speed}};

}  // namespace

bool StudioColorGrade::isNoticeable() const {
    for (double value : {brightness, contrast, saturation, warmth}) {
        if (!(std::abs(value) < 0.001)) return true;
    }
    return false;
}

void StudioColorGrade::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kGradeFields);
}

std::expected<StudioColorGrade, json::DecodeError> StudioColorGrade::decode(const json::ObjectReader& in) {
    auto grade = json::decodeFields<StudioColorGrade>(in, kGradeFields);
    if (!grade) return grade;
    // Each value is held to -1…1; one that is not finite reads as unchanged.
    for (double* value : {&grade->brightness, &grade->contrast, &grade->saturation, &grade->warmth}) {
        *value = std::isfinite(*value) ? std::clamp(*value, -1.0, 1.0) : 0.0;
    }
    return grade;
}

void StudioMotionBackground::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kMotionFields);
}

std::expected<StudioMotionBackground, json::DecodeError> StudioMotionBackground::decode(const json::ObjectReader& in) {
    return json::decodeFields<StudioMotionBackground>(in, kMotionFields);
}

}  // namespace studio
