#pragma once

namespace platform {

// Whether this program may read the screen, and the desktop's way of asking for it. X11 lets
// every client read the screen, so the desktop's answer is always yes; the fake refuses, so
// the notice, probe and alert paths can be tried. Main thread only.
class CaptureAccess {
public:
    virtual ~CaptureAccess() = default;
    // The answer without asking anybody.
    [[nodiscard]] virtual bool preflightScreenCapture() const = 0;
    // Asks the user (where the desktop asks); the answer.
    [[nodiscard]] virtual bool requestScreenCapture() = 0;
    // Tries to list what can be captured; true when that works.
    [[nodiscard]] virtual bool probeShareableContent() = 0;
};

// The X11 desktop: always allowed.
class GrantedCaptureAccess final : public CaptureAccess {
public:
    [[nodiscard]] bool preflightScreenCapture() const override { return true; }
    [[nodiscard]] bool requestScreenCapture() override { return true; }
    [[nodiscard]] bool probeShareableContent() override { return true; }
};

}  // namespace platform
