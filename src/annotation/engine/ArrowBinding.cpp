#include "annotation/engine/ArrowBinding.h"

namespace annotation {

namespace json = foundation::json;

void ArrowBinding::encode(json::ObjectWriter& out) const {
    out.set("arrowId", arrowId)
        .set("toId", toId)
        .set("terminal", terminal)
        .set("normalizedAnchor", normalizedAnchor)
        .set("isPrecise", isPrecise)
        .set("isExact", isExact);
}

std::expected<ArrowBinding, json::DecodeError> ArrowBinding::decode(const json::ObjectReader& in) {
    ArrowBinding binding;
    binding.arrowId = in.required<AnnoShapeID>("arrowId");
    binding.toId = in.required<AnnoShapeID>("toId");
    binding.terminal = in.required<ArrowTerminal>("terminal");
    binding.normalizedAnchor = in.required<Vec>("normalizedAnchor");
    binding.isPrecise = in.required<bool>("isPrecise");
    binding.isExact = in.required<bool>("isExact");
    return in.finish(binding);
}

}  // namespace annotation
