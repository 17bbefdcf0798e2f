#include "annotation/editor/look/BundledWallpapers.h"

#include <system_error>

#include "foundation/Paths.h"

namespace annotation::BundledWallpapers {

namespace {

constexpr std::string_view kPrefix = "wallpaper-";

bool isFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string_view title(Category category) {
    switch (category) {
        case Category::glow:
            return "Glow";
        case Category::waves:
            return "Waves";
        case Category::vivid:
            return "Vivid";
        case Category::orbs:
            return "Orbs";
        case Category::marble:
            return "Marble";
        case Category::rays:
            return "Rays";
        case Category::light:
            return "Light";
        case Category::glass:
            return "Glass & Chrome";
        case Category::folds:
            return "Folds";
        case Category::hills:
            return "Hills";
        case Category::minimal:
            return "Minimal";
    }
    return {};
}

const std::vector<Wallpaper>& catalogue() {
    static const std::vector<Wallpaper> rows{
        {"tide", "Tide", Category::waves},
        {"drift", "Drift", Category::waves},
        {"zest", "Zest", Category::waves},
        {"abyss", "Abyss", Category::waves},
        {"lava", "Lava", Category::waves},
        {"shallows", "Shallows", Category::waves},
        {"orchid", "Orchid", Category::waves},
        {"coral", "Coral", Category::waves},
        {"mint", "Mint", Category::waves},
        {"deepsea", "Deep Sea", Category::waves},
        {"sand", "Sand", Category::waves},
        {"berry", "Berry", Category::waves},
        {"tangerine", "Tangerine", Category::folds, true},
        {"cobalt", "Cobalt", Category::folds, true},
        {"rose", "Rose", Category::folds, true},
        {"jade", "Jade", Category::folds, true},
        {"amber", "Amber", Category::folds, true},
        {"violet", "Violet", Category::folds, true},
        {"ruby", "Ruby", Category::folds, true},
        {"azure", "Azure", Category::folds, true},
        {"graphite", "Graphite", Category::folds, true},
        {"lime", "Lime", Category::folds, true},
        {"sakura", "Sakura", Category::folds, true},
        {"ivory", "Ivory", Category::folds, true},
        {"pasture", "Pasture", Category::hills, true},
        {"dawn", "Dawn", Category::hills, true},
        {"twilight", "Twilight", Category::hills, true},
        {"snow", "Snow", Category::hills, true},
        {"desert", "Desert", Category::hills, true},
        {"heather", "Heather", Category::hills, true},
        {"autumn", "Autumn", Category::hills, true},
        {"fjord", "Fjord", Category::hills, true},
        {"nocturne", "Nocturne", Category::hills, true},
        {"golden", "Golden Hour", Category::hills, true},
        {"tundra", "Tundra", Category::hills, true},
        {"spring", "Spring", Category::hills, true},
        {"sunrise", "Sunrise", Category::rays},
        {"glacier", "Glacier", Category::rays},
        {"iris", "Iris", Category::rays},
        {"spectrum", "Spectrum", Category::rays},
        {"emerald", "Emerald", Category::rays},
        {"solar", "Solar", Category::rays},
        {"blaze", "Blaze", Category::rays},
        {"neon", "Neon", Category::rays},
        {"fuchsia", "Fuchsia", Category::rays},
        {"sapphire", "Sapphire", Category::rays},
        {"silver", "Silver", Category::rays},
        {"citron", "Citron", Category::rays},
        {"flare", "Flare", Category::vivid},
        {"riviera", "Riviera", Category::vivid},
        {"mango", "Mango", Category::vivid},
        {"ultraviolet", "Ultraviolet", Category::vivid},
        {"flamingo", "Flamingo", Category::vivid, true},
        {"limeade", "Limeade", Category::vivid, true},
        {"candy", "Candy", Category::vivid, true},
        {"ember", "Ember", Category::vivid, true},
        {"lagoon", "Lagoon", Category::vivid},
        {"orbs", "Orbs", Category::vivid, true},
        {"aurora", "Aurora", Category::light},
        {"borealis", "Borealis", Category::light},
        {"beam", "Beam", Category::light},
        {"laser", "Laser", Category::light},
        {"bokeh", "Bokeh", Category::light},
        {"citylights", "City Lights", Category::light},
        {"vortex", "Vortex", Category::light},
        {"polar", "Polar", Category::light},
        {"prism", "Prism", Category::light},
        {"satin", "Satin", Category::glass},
        {"ribbon", "Ribbon", Category::glass},
        {"reeded", "Reeded", Category::glass},
        {"fluted", "Fluted", Category::glass},
        {"lens", "Lens", Category::glass},
        {"frost", "Frost", Category::glass, true},
        {"silk", "Silk", Category::glass},
        {"chrome", "Chrome", Category::glass},
        {"mercury", "Mercury", Category::glass},
        {"opal", "Opal", Category::glass, true},
        {"foil", "Foil", Category::glass},
        {"holo", "Holo", Category::glass},
        {"static", "Static", Category::vivid},
        {"riso", "Riso", Category::vivid, true},
        {"cinder", "Cinder", Category::vivid},
        {"matcha", "Matcha", Category::vivid},
        {"mist", "Mist", Category::minimal},
        {"pearl", "Pearl", Category::minimal, true},
        {"sorbet", "Sorbet", Category::minimal, true},
        {"blush", "Blush", Category::minimal, true},
        {"lavender", "Lavender", Category::minimal},
        {"meadow", "Meadow", Category::minimal, true},
        {"citrus", "Citrus", Category::minimal, true},
        {"sunset", "Sunset", Category::minimal, true},
        {"bloom", "Bloom", Category::minimal, true},
        {"reef", "Reef", Category::minimal},
        {"fresh", "Fresh", Category::minimal, true},
        {"peach", "Peach", Category::minimal},
        {"haze", "Haze", Category::minimal, true},
        {"dusk", "Dusk", Category::minimal, true},
        {"glow", "Glow", Category::minimal, true},
        {"northern", "Northern", Category::minimal, true},
        {"ocean", "Ocean", Category::minimal, true},
        {"velvet", "Velvet", Category::minimal, true},
        {"nightfall", "Nightfall", Category::minimal},
        {"storm", "Storm", Category::minimal, true},
        {"stage", "Stage", Category::minimal},
        {"blueprint", "Blueprint", Category::minimal},
        {"contour", "Contour", Category::minimal},
        {"dots", "Dots", Category::minimal},
        {"aurora-glow", "Aurora Glow", Category::glow},
        {"ember-glow", "Ember Glow", Category::glow},
        {"violet-glow", "Violet Glow", Category::glow},
        {"lagoon-glow", "Lagoon Glow", Category::glow},
        {"sunset-glow", "Sunset Glow", Category::glow},
        {"mono-glow", "Moonlight", Category::glow},
        {"orbs-blue", "Bubble", Category::orbs},
        {"orbs-violet", "Grape", Category::orbs},
        {"orbs-mint", "Fizz", Category::orbs},
        {"orbs-sunset", "Apricot", Category::orbs},
        {"orbs-night", "Midnight", Category::orbs},
        {"marble-ember", "Ember Pour", Category::marble},
        {"marble-ocean", "Deep Water", Category::marble},
        {"marble-violet", "Ultra", Category::marble},
        {"marble-sediment", "Sediment", Category::marble},
        {"marble-ink", "Ink", Category::marble},
        {"marble-sand", "Caramel", Category::marble},
    };
    return rows;
}

const std::vector<Wallpaper>& all() {
    static const std::vector<Wallpaper> active = [] {
        std::vector<Wallpaper> rows;
        for (const Wallpaper& row : catalogue()) {
            if (!row.isRetired) rows.push_back(row);
        }
        return rows;
    }();
    return active;
}

const std::vector<std::pair<Category, std::vector<Wallpaper>>>& sections() {
    static const auto grouped = [] {
        std::vector<std::pair<Category, std::vector<Wallpaper>>> result;
        for (const auto& [category, name] : foundation::json::EnumNames<Category>::cases) {
            std::vector<Wallpaper> rows;
            for (const Wallpaper& row : all()) {
                if (row.category == category) rows.push_back(row);
            }
            if (!rows.empty()) result.emplace_back(category, std::move(rows));
        }
        return result;
    }();
    return grouped;
}

const Wallpaper& defaultWallpaper() { return catalogue().front(); }

const std::filesystem::path& resourceFolder() { return foundation::resourceFolder(); }
void setResourceFolder(std::filesystem::path folder) { foundation::setResourceFolder(std::move(folder)); }

std::optional<std::filesystem::path> resourceURL(std::string_view name) {
    const std::string file = std::string(name) + ".jpg";
    for (const auto& candidate :
         {resourceFolder() / file, resourceFolder() / "Wallpapers" / file}) {
        if (isFile(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> Wallpaper::thumbnailURL() const {
    const std::string picture = std::string(kPrefix) + std::string(id);
    if (auto thumb = resourceURL(picture + "-thumb")) return thumb;
    return resourceURL(picture);
}

std::optional<AnnotationBackgroundStyle> Wallpaper::backgroundStyle() const {
    const auto picture = resourceURL(std::string(kPrefix) + std::string(id));
    if (!picture) return std::nullopt;
    return AnnotationBackgroundStyle::customWallpaper({*picture});
}

std::optional<Wallpaper> wallpaper(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    if (!stem.starts_with(kPrefix)) return std::nullopt;
    const std::string_view id = std::string_view(stem).substr(kPrefix.size());
    for (const Wallpaper& row : catalogue()) {
        if (row.id == id) return row;
    }
    return std::nullopt;
}

std::filesystem::path resolvedURL(const std::filesystem::path& file) {
    // A name alone is a built-in wallpaper stored by name, never a file where the program runs.
    if (file.is_absolute() && isFile(file)) return file;
    if (const auto known = wallpaper(file)) {
        if (auto resource = resourceURL(std::string(kPrefix) + std::string(known->id))) {
            return *resource;
        }
    }
    return file;
}

}  // namespace annotation::BundledWallpapers
