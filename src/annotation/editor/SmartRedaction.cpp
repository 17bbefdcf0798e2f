#include "annotation/editor/SmartRedaction.h"

#include <algorithm>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace annotation {

namespace json = foundation::json;

std::set<SmartRedactionKind> loadHiddenKinds(const platform::Defaults& defaults) {
    const auto stored = settings::read(defaults, settings::smartRedactionKinds);
    if (!stored || !stored->is_array()) {
        std::set<SmartRedactionKind> all;
        for (const auto& [kind, name] : json::EnumNames<SmartRedactionKind>::cases) {
            if (kind != SmartRedactionKind::amount) all.insert(kind);
        }
        return all;
    }
    std::set<SmartRedactionKind> kinds;
    for (const auto& element : *stored) {
        if (!element.is_string()) continue;
        if (auto kind = json::enumFromName<SmartRedactionKind>(element.get<std::string>())) {
            kinds.insert(*kind);
        }
    }
    return kinds;
}

void saveHiddenKinds(platform::Defaults& defaults, const std::set<SmartRedactionKind>& kinds) {
    std::vector<std::string> names;
    for (SmartRedactionKind kind : kinds) names.emplace_back(json::enumName(kind));
    std::ranges::sort(names);
    json::Value array = json::Value::array();
    for (auto& name : names) array.push_back(std::move(name));
    settings::write(defaults, settings::smartRedactionKinds, std::move(array));
}

SmartRedactionCover loadCover(const platform::Defaults& defaults) {
    const auto name = settings::read(defaults, settings::smartRedactionCover);
    if (!name) return SmartRedactionCover::blur;
    return json::enumFromName<SmartRedactionCover>(*name).value_or(SmartRedactionCover::blur);
}

void saveCover(platform::Defaults& defaults, SmartRedactionCover cover) {
    settings::write(defaults, settings::smartRedactionCover, std::string(json::enumName(cover)));
}

}  // namespace annotation
