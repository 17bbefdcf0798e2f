#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "foundation/JsonCoding.h"
#include "foundation/Uuid.h"
#include "studio/document/StoredRecordingStudioStyle.h"

namespace platform {
class Defaults;
}

namespace studio {

// A named, saved Studio look.
struct RecordingStudioStylePreset {
    foundation::Uuid id;
    std::string name;
    StoredRecordingStudioStyle style;

    // Names compare as Unicode text: canonically equivalent spellings are equal.
    bool operator==(const RecordingStudioStylePreset& other) const;
    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<RecordingStudioStylePreset, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

// Trimmed, inner white space collapsed to one space, at most 48 user-perceived characters;
// "Untitled Preset" when nothing is left.
std::string cleanPresetName(std::string_view name);
// Equal ignoring case and diacritics under the user's locale ("Café", "cafe", "CAFE").
bool presetNamesMatch(std::string_view a, std::string_view b);

// The saved looks and which one new recordings start from, kept in the user's settings under
// "recordingStudioStylePresetLibrary.v1". Main thread only.
//
// A stored library this build can't read (damaged, or of another version) reads as empty and
// is left alone until the first change; that change first copies it aside into `asideFolder`
// (beside the settings file), so saving "My Look" never silently destroys presets a newer or
// repaired build could still read.
class RecordingStudioStylePresetStore : public QObject {
    Q_OBJECT

public:
    static constexpr std::string_view libraryKey = "recordingStudioStylePresetLibrary.v1";
    static constexpr std::string_view myLookName = "My Look";

    RecordingStudioStylePresetStore(platform::Defaults& defaults, BundledWallpapers bundled,
                                    std::optional<std::filesystem::path> asideFolder, QObject* parent = nullptr);

    const std::vector<RecordingStudioStylePreset>& presets() const { return m_presets; }
    const std::optional<foundation::Uuid>& activePresetID() const { return m_activePresetID; }

    // None clears the active preset (and writes, even when none was active). A preset whose
    // custom wallpaper is gone, or an unknown id, changes nothing.
    void selectPreset(const std::optional<foundation::Uuid>& id);
    // Saves the look as "My Look" (updating the one there is) and makes it active; none when
    // the look's custom wallpaper file is missing.
    std::optional<RecordingStudioStylePreset> saveCurrentLook(const RecordingStudioStyle& style);
    // The active preset when its wallpaper is still there.
    std::optional<RecordingStudioStylePreset> styleForNewRecording() const;

signals:
    void presetsChanged();
    void activePresetIDChanged();

private:
    void load();
    void save();
    void setActivePresetID(const std::optional<foundation::Uuid>& id);
    bool isAvailable(const StoredRecordingStudioStyle& style) const;
    void copyAsideUnreadable();

    platform::Defaults& m_defaults;
    BundledWallpapers m_bundled;
    std::optional<std::filesystem::path> m_asideFolder;
    std::vector<RecordingStudioStylePreset> m_presets;
    std::optional<foundation::Uuid> m_activePresetID;
    // The stored bytes that did not read, until they have been copied aside.
    std::optional<std::string> m_unreadable;
};

}  // namespace studio
