#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

#include "recorder/RecordingCollaborators.h"

namespace app {

// Keeps the display awake while a recording runs, through the session's screen saver service
// (org.freedesktop.ScreenSaver Inhibit and UnInhibit). Calls don't wait for the bus: a hold
// ended before the service answered is released when the answer comes. Without the service
// nothing is held. Main thread only.
class ScreenSaverInhibitor final : public QObject, public recorder::DisplaySleepBlocker {
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void begin(const std::string& reason) override;
    void end() override;

private:
    void release(std::uint32_t cookie);

    // Each begin() gets a number; an answer for an older one is released at once.
    std::uint64_t m_generation = 0;
    bool m_isHeld = false;
    std::optional<std::uint32_t> m_cookie;
};

}  // namespace app
