#pragma once

#include "platform/Updater.h"

namespace platform {

// The updater of a program that the system's package manager installs and updates: there is no
// update source of its own, so it never offers a check.
class PackageManagedUpdater final : public Updater {
    Q_OBJECT

public:
    using Updater::Updater;

    void start() override {}
    [[nodiscard]] bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    [[nodiscard]] std::string_view unavailableReason() const override {
        return "No update source is configured: updates come with the system's package manager.";
    }
};

}  // namespace platform
