#pragma once

#include <optional>
#include <vector>

#include "platform/Launcher.h"
#include "platform/Notifier.h"

namespace platform {

// Notifications kept in memory: every post is recorded and answered at once with the next id
// (1, 2, …), or with none while `available` is false; click() plays a user's click.
class FakeNotifier final : public Notifier {
public:
    bool available = true;

    void post(const Notification& notification, std::function<void(std::optional<std::uint32_t>)> posted) override {
        m_posted.push_back(notification);
        const std::optional<std::uint32_t> id = available ? std::optional(++m_lastID) : std::nullopt;
        if (posted) posted(id);
    }
    void setActivationHandler(std::function<void(std::uint32_t)> handler) override { m_handler = std::move(handler); }

    void click(std::uint32_t id) {
        if (m_handler) m_handler(id);
    }
    [[nodiscard]] const std::vector<Notification>& posted() const { return m_posted; }

private:
    std::vector<Notification> m_posted;
    std::function<void(std::uint32_t)> m_handler;
    std::uint32_t m_lastID = 0;
};

// A taskbar entry that records what it was asked to show: a fraction, or none once cleared.
class FakeLauncher final : public Launcher {
public:
    void setProgress(double fraction) override { m_shown.emplace_back(fraction); }
    void clearProgress() override { m_shown.emplace_back(std::nullopt); }

    [[nodiscard]] const std::vector<std::optional<double>>& shown() const { return m_shown; }

private:
    std::vector<std::optional<double>> m_shown;
};

}  // namespace platform
