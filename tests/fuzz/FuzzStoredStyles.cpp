// The looks and styles kept in the settings as stored bytes: the screenshot editor's remembered
// tool style and the Studio's saved looks, read as a new editor and a new recording read them.
// A preset library that reads is cleaned and saved again, so the stored form round-trips too.
#include "FuzzSupport.h"
#include "annotation/editor/AnnotationStylePreset.h"
#include "foundation/JsonCoding.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "studio/document/RecordingStudioStylePresetStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& scratch = fuzz_support::scratch();
    platform::Defaults defaults;
    const foundation::Data bytes{std::string(fuzz_support::text(data, size))};
    settings::write(defaults, settings::annotationStylePreset, bytes);
    defaults.setData(studio::RecordingStudioStylePresetStore::libraryKey, bytes);

    const auto preset = annotation::AnnotationStylePreset::load(defaults);
    (void)preset.applied({});
    (void)preset.tool();

    studio::RecordingStudioStylePresetStore store(defaults, studio::BundledWallpapers{},
                                                  scratch.root() / "aside");
    (void)store.styleForNewRecording();
    for (const auto& saved : store.presets()) (void)studio::cleanPresetName(saved.name);
    return 0;
}
