#include "studio/document/StudioColorGrade.h"

#include <cmath>

namespace studio {

namespace json = foundation::json;

namespace {

constexpr std::tuple kGradeFields{json::Field{"brightness", &StudioColorGrade::brightness},
                                  json::Field{"contrast", &StudioColorGrade::contrast},
                                  json::Field{"saturation", &StudioColorGrade::saturation},
                                  json::Field{"warmth", &StudioColorGrade::warmth}};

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
    return json::decodeFields<StudioColorGrade>(in, kGradeFields);
}

void StudioMotionBackground::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kMotionFields);
}

std::expected<StudioMotionBackground, json::DecodeError> StudioMotionBackground::decode(const json::ObjectReader& in) {
    return json::decodeFields<StudioMotionBackground>(in, kMotionFields);
}

}  // namespace studio
