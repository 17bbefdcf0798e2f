#pragma once

#include "capture/CaptureCoordinator.h"
#include "library/CaptureLibraryModel.h"

namespace app {

// The URL command "library" carried out by the Library model, which opens the Library at once
// or keeps the request until its opener is installed; so the command never has to wait.
class LibraryCommandLink final : public capture::LibraryWindowLink {
public:
    explicit LibraryCommandLink(library::CaptureLibraryModel& model) : m_model(model) {}

    bool canOpenWindow() const override { return true; }
    void openWindow() override { m_model.openLibrary(); }
    // Never asked for, as the window can always be asked to open.
    void setPendingOpen(bool) override {}

private:
    library::CaptureLibraryModel& m_model;
};

}  // namespace app
