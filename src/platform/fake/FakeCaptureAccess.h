#pragma once

#include "platform/CaptureAccess.h"

namespace platform {

// Refuses screen capture until told otherwise, and counts the requests and probes.
class FakeCaptureAccess final : public CaptureAccess {
public:
    [[nodiscard]] bool preflightScreenCapture() const override { return granted; }
    [[nodiscard]] bool requestScreenCapture() override {
        ++requests;
        return granted;
    }
    [[nodiscard]] bool probeShareableContent() override {
        ++probes;
        return probeSucceeds;
    }

    bool granted = false;
    bool probeSucceeds = false;
    int requests = 0;
    int probes = 0;
};

}  // namespace platform
