#pragma once

#include <optional>

#include "annotation/editor/StoredBackground.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "foundation/Throttle.h"

namespace platform {
class Defaults;
}

namespace annotation {

// The last look of the screenshot editor, kept across launches ("lookMemory.v1", a stored
// background as compact JSON). A value that doesn't read back is nothing and stays until the
// next write replaces it. Main thread only.
std::optional<AnnotationBackgroundSettings> readLookMemory(const platform::Defaults& defaults);
// The remembered look in its stored form, for a reader with a wallpaper resolver of its own.
std::optional<StoredBackground> readStoredLookMemory(const platform::Defaults& defaults);
void writeLookMemory(platform::Defaults& defaults, const AnnotationBackgroundSettings& settings);

// Remembers the look as it changes without syncing the settings file on every step of a drag:
// at most one write per half second, and the latest look is always written in the end (flush()
// at the end of a drag, or when the writer goes away).
class LookMemoryWriter {
public:
    static constexpr double kInterval = 0.5;
    LookMemoryWriter(platform::Defaults& defaults, const foundation::Clock& clock, foundation::Scheduler& scheduler);
    ~LookMemoryWriter();

    void remember(const AnnotationBackgroundSettings& settings);
    void flush() { m_throttle.flush(); }

private:
    platform::Defaults& m_defaults;
    foundation::Throttle m_throttle;
};

}  // namespace annotation
