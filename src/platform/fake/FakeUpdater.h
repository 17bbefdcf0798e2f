#pragma once

#include "platform/Updater.h"

namespace platform {

// An updater whose availability a test sets; counts starts and checks.
class FakeUpdater final : public Updater {
    Q_OBJECT

public:
    using Updater::Updater;

    void start() override { ++starts; }
    [[nodiscard]] bool canCheckForUpdates() const override { return m_canCheck; }
    void checkForUpdates() override {
        if (m_canCheck) ++checks;
    }
    [[nodiscard]] std::string_view unavailableReason() const override {
        return m_canCheck ? "" : "unavailable";
    }
    void setCanCheckForUpdates(bool canCheck) {
        if (m_canCheck == canCheck) return;
        m_canCheck = canCheck;
        emit canCheckForUpdatesChanged(canCheck);
    }

    int starts = 0;
    int checks = 0;

private:
    bool m_canCheck = false;
};

}  // namespace platform
