// A Studio model over fake players for a sidebar section under test: a recording with the
// pointer data and manifest a case asks for, loaded, its undo steps cleared.
#pragma once

#include "studio/model/StudioModelHarness.h"
#include "support/QtTestApplication.h"

namespace studio::testing {

class SectionModelTest : public StudioModelTest {
protected:
    void SetUp() override {
        StudioModelTest::SetUp();
        testing_support::ensureApplication();
    }

    // A 10 s recording whose "input.json" holds `pointer`.
    RecordingStudioModel& openRecording(std::optional<recorder::CaptureManifest> manifest,
                                        const recorder::PointerCaptureFile& pointer,
                                        const std::string& name = "2025-03-05-14-07-09") {
        const fs::path session = makeSession({.manifest = std::move(manifest)}, name);
        writeFile(session / "input.json", recorder::RecordingSession::encode(pointer).value());
        RecordingStudioModel& studio = openLoaded(session);
        advance(1);
        studio.editUndoManager().removeAllActions();
        return studio;
    }
};

}  // namespace studio::testing
