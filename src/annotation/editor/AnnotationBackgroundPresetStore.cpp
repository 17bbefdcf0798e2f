#include "annotation/editor/AnnotationBackgroundPresetStore.h"

#include <algorithm>

#include "annotation/editor/StoredLookConversion.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace annotation {

namespace json = foundation::json;
using Store = AnnotationBackgroundPresetStore;

void Store::Library::encode(json::ObjectWriter& out) const {
    out.set("version", version).set("presets", presets).setIfPresent("activePresetID", activePresetID);
}

std::expected<Store::Library, json::DecodeError> Store::Library::decode(const json::ObjectReader& in) {
    Library library;
    library.version = in.required<std::int64_t>("version");
    library.presets = in.required<std::vector<AnnotationBackgroundPreset>>("presets");
    library.activePresetID = in.optional<foundation::Uuid>("activePresetID");
    return in.finish(std::move(library));
}

Store::LoadedLibrary Store::loadLibrary(const platform::Defaults& defaults) {
    LoadedLibrary loaded;
    if (const auto data = settings::read(defaults, settings::backgroundPresetLibrary)) {
        std::vector<json::DroppedValue> dropped;
        auto library = json::decode<Library>(data->bytes, json::Coding::History, &dropped);
        if (library && library->version == 1) {
            loaded.presets = std::move(library->presets);
            loaded.activePresetID = library->activePresetID;
            loaded.source = LoadSource::current;
            // What the presets read without is kept as it was, as the next save drops it.
            if (!dropped.empty()) loaded.unreadableBytes = *data;
        } else {
            loaded.source = LoadSource::unreadable;
            loaded.unreadableBytes = *data;
        }
        return loaded;
    }
    const auto legacy = settings::read(defaults, settings::legacyBackgroundPresets);
    std::optional<std::vector<AnnotationBackgroundPreset>> presets;
    if (legacy) {
        auto decoded = json::decode<std::vector<AnnotationBackgroundPreset>>(legacy->bytes, json::Coding::History);
        if (decoded) presets = std::move(*decoded);
    }
    if (presets) {
        loaded.presets = std::move(*presets);
        if (const auto text = settings::read(defaults, settings::legacyBackgroundActivePresetID))
            loaded.activePresetID = foundation::Uuid::fromString(*text);
        loaded.source = LoadSource::legacy;
    } else if (settings::isStored(defaults, settings::legacyBackgroundPresets)) {
        loaded.source = LoadSource::unreadable;
        loaded.unreadableBytes = legacy;
    }
    return loaded;
}

Store::AnnotationBackgroundPresetStore(platform::Defaults& defaults, QObject* parent)
    : QObject(parent), m_defaults(defaults) {
    LoadedLibrary loaded = loadLibrary(defaults);
    m_unreadableLibraryData = std::move(loaded.unreadableBytes);
    m_presets = AnnotationBackgroundPreset::sanitized(loaded.presets);
    if (loaded.activePresetID &&
        std::ranges::any_of(m_presets, [&](const auto& preset) { return preset.id == *loaded.activePresetID; }))
        m_activePresetID = loaded.activePresetID;
    switch (loaded.source) {
        case LoadSource::legacy:
            save();
            settings::remove(m_defaults, settings::legacyBackgroundPresets);
            settings::remove(m_defaults, settings::legacyBackgroundActivePresetID);
            break;
        case LoadSource::current:
            if (m_presets != loaded.presets || m_activePresetID != loaded.activePresetID) save();
            break;
        case LoadSource::empty:
        case LoadSource::unreadable:
            break;
    }
}

std::optional<AnnotationBackgroundPreset> Store::activePreset() const {
    if (!m_activePresetID) return std::nullopt;
    const auto it = std::ranges::find(m_presets, *m_activePresetID, &AnnotationBackgroundPreset::id);
    if (it == m_presets.end() || it->isWallpaperMissing()) return std::nullopt;
    return *it;
}

std::optional<AnnotationBackgroundPreset> Store::savePreset(std::string_view name,
                                                            const AnnotationBackgroundSettings& settings) {
    std::string normalized = AnnotationBackgroundPreset::normalizedName(name);
    if (normalized.empty()) return std::nullopt;
    for (const AnnotationBackgroundPreset& preset : m_presets)
        if (AnnotationBackgroundPreset::namesClash(normalized, preset.name)) return std::nullopt;
    if (isWallpaperMissing(settings)) return std::nullopt;
    AnnotationBackgroundPreset preset{foundation::Uuid::make(), std::move(normalized), storedBackground(settings)};
    std::vector<AnnotationBackgroundPreset> presets = m_presets;
    presets.push_back(preset);
    setPresets(std::move(presets));
    save();
    return preset;
}

std::optional<AnnotationBackgroundPreset> Store::deletePreset(const foundation::Uuid& id) {
    const auto it = std::ranges::find(m_presets, id, &AnnotationBackgroundPreset::id);
    if (it == m_presets.end()) return std::nullopt;
    AnnotationBackgroundPreset removed = *it;
    std::vector<AnnotationBackgroundPreset> presets = m_presets;
    presets.erase(presets.begin() + (it - m_presets.begin()));
    setPresets(std::move(presets));
    if (m_activePresetID == id) assignActive(std::nullopt);
    save();
    return removed;
}

void Store::setActivePresetID(std::optional<foundation::Uuid> id) {
    if (id) {
        const auto it = std::ranges::find(m_presets, *id, &AnnotationBackgroundPreset::id);
        if (it == m_presets.end() || it->isWallpaperMissing()) return;
    }
    assignActive(id);
    save();
}

void Store::save() {
    const Library library{1, m_presets, m_activePresetID};
    auto bytes = json::encode(library, json::Coding::History);
    if (!bytes) return;
    if (m_unreadableLibraryData) {
        settings::write(m_defaults, settings::backgroundPresetRecovery, *m_unreadableLibraryData);
        m_unreadableLibraryData.reset();
    }
    settings::write(m_defaults, settings::backgroundPresetLibrary, foundation::Data{std::move(*bytes)});
}

void Store::setPresets(std::vector<AnnotationBackgroundPreset> presets) {
    if (presets == m_presets) return;
    m_presets = std::move(presets);
    emit presetsChanged();
}

void Store::assignActive(std::optional<foundation::Uuid> id) {
    if (id == m_activePresetID) return;
    m_activePresetID = id;
    emit activePresetIDChanged();
}

}  // namespace annotation
