#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

// One desktop notification: a title, a line of text, the default sound, and a click on it (the
// "default" action) reported back.
struct Notification {
    std::string title;
    std::string body;
};

// The desktop's notifications. Main thread only. Without a notification service nothing shows
// and nothing fails: the posted callback gets no id.
class Notifier {
public:
    virtual ~Notifier() = default;

    // Shows the notification; `posted` runs later on the main thread with the id the desktop
    // gave it, or nothing when it wasn't shown.
    virtual void post(const Notification& notification,
                      std::function<void(std::optional<std::uint32_t> id)> posted) = 0;
    // Runs on the main thread when the user clicks a notification this program posted.
    virtual void setActivationHandler(std::function<void(std::uint32_t id)> handler) = 0;
};

}  // namespace platform
