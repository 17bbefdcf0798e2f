#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "annotation/editor/AnnotationBackgroundPreset.h"

namespace platform {
class Defaults;
}

namespace annotation {

// The user's saved looks, kept in the settings as one JSON library. Read once at start, where
// the storage of earlier versions is migrated, duplicate ids and names are repaired, and bytes
// that don't read, or read only in part, are kept: they stay under their key and are copied to a
// recovery key by the first save, which is the first write. Main thread only.
class AnnotationBackgroundPresetStore : public QObject {
    Q_OBJECT

public:
    enum class LoadSource { current, legacy, empty, unreadable };
    struct LoadedLibrary {
        std::vector<AnnotationBackgroundPreset> presets;
        std::optional<foundation::Uuid> activePresetID;
        LoadSource source = LoadSource::empty;
        std::optional<foundation::Data> unreadableBytes;
    };
    // The stored form: version 1, the presets in order, the active preset when there is one.
    struct Library {
        std::int64_t version = 1;
        std::vector<AnnotationBackgroundPreset> presets;
        std::optional<foundation::Uuid> activePresetID;

        void encode(foundation::json::ObjectWriter& out) const;
        static std::expected<Library, foundation::json::DecodeError> decode(const foundation::json::ObjectReader& in);
    };

    explicit AnnotationBackgroundPresetStore(platform::Defaults& defaults, QObject* parent = nullptr);

    static LoadedLibrary loadLibrary(const platform::Defaults& defaults);

    const std::vector<AnnotationBackgroundPreset>& presets() const { return m_presets; }
    const std::optional<foundation::Uuid>& activePresetID() const { return m_activePresetID; }
    // The active preset while its wallpaper picture can be found.
    std::optional<AnnotationBackgroundPreset> activePreset() const;

    // Appends the look under `name` (normalized). Refused, writing nothing, for an empty name,
    // a name that clashes with a saved one, or a look whose wallpaper picture is gone.
    std::optional<AnnotationBackgroundPreset> savePreset(std::string_view name, const AnnotationBackgroundSettings& settings);
    std::optional<AnnotationBackgroundPreset> deletePreset(const foundation::Uuid& id);
    // None clears it (and saves); an id of no preset, or of one whose picture is gone, does nothing.
    void setActivePresetID(std::optional<foundation::Uuid> id);

signals:
    void presetsChanged();
    void activePresetIDChanged();

private:
    void save();
    void setPresets(std::vector<AnnotationBackgroundPreset> presets);
    void assignActive(std::optional<foundation::Uuid> id);

    platform::Defaults& m_defaults;
    std::optional<foundation::Data> m_unreadableLibraryData;
    std::vector<AnnotationBackgroundPreset> m_presets;
    std::optional<foundation::Uuid> m_activePresetID;
};

}  // namespace annotation
