#include "annotation/editor/LookMemory.h"

#include "annotation/editor/StoredBackground.h"
#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace annotation {

namespace json = foundation::json;

std::optional<StoredBackground> readStoredLookMemory(const platform::Defaults& defaults) {
    const std::optional<foundation::Data> data = settings::read(defaults, settings::lookMemory);
    if (!data) return std::nullopt;
    auto stored = json::decode<StoredBackground>(data->bytes, json::Coding::History);
    if (!stored) return std::nullopt;
    return std::move(*stored);
}

std::optional<AnnotationBackgroundSettings> readLookMemory(const platform::Defaults& defaults) {
    const std::optional<StoredBackground> stored = readStoredLookMemory(defaults);
    if (!stored) return std::nullopt;
    return backgroundSettings(*stored, [](const std::filesystem::path& file) { return BundledWallpapers::resolvedURL(file); });
}

void writeLookMemory(platform::Defaults& defaults, const AnnotationBackgroundSettings& look) {
    auto bytes = json::encode(storedBackground(look), json::Coding::History);
    if (!bytes) return;
    settings::write(defaults, settings::lookMemory, foundation::Data{std::move(*bytes)});
}

LookMemoryWriter::LookMemoryWriter(platform::Defaults& defaults, const foundation::Clock& clock,
                                   foundation::Scheduler& scheduler)
    : m_defaults(defaults), m_throttle(clock, scheduler, kInterval) {}

LookMemoryWriter::~LookMemoryWriter() { m_throttle.flush(); }

void LookMemoryWriter::remember(const AnnotationBackgroundSettings& look) {
    m_throttle.request([this, look] { writeLookMemory(m_defaults, look); });
}

}  // namespace annotation
