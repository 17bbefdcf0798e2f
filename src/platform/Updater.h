#pragma once

#include <string_view>

#include <QObject>

namespace platform {

// The program's software-update service: started once at launch, it says whether the user can
// ask for a check now and runs such a check. Main thread only.
class Updater : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts the service; further calls do nothing.
    virtual void start() = 0;
    [[nodiscard]] virtual bool canCheckForUpdates() const = 0;
    // A check the user asked for; does nothing while canCheckForUpdates() is false.
    virtual void checkForUpdates() = 0;
    // Why no check can be made, for the user; empty while one can.
    [[nodiscard]] virtual std::string_view unavailableReason() const = 0;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
};

}  // namespace platform
