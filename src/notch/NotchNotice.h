#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Uuid.h"

namespace platform {
class Workspace;
}

namespace notch {

// A short message any subsystem posts to the notch: news, progress or a failure. The poster
// fills every field at once and hands the value to NotchPresenter::showNotice; to take it
// away early it keeps `id` and calls NotchPresenter::dismissNotice.
//
//     presenter.showNotice({.symbol = "exclamationmark.triangle",
//                           .title = "Couldn't save the screenshot",
//                           .duration = std::chrono::seconds(4)});
struct NotchNotice {
    // One button of a notice.
    struct Action {
        std::string title;
        bool isPrimary = false;  // drawn as the emphasised button
        // Runs on the main thread when the button is pressed.
        std::function<void()> perform;
    };

    // Fresh for every notice built; copies keep it. Treat it as constant.
    foundation::Uuid id = foundation::Uuid::make();
    std::string symbol;                  // symbol name shown at the leading edge
    std::string title;                   // first line
    std::optional<std::string> detail;   // second line; none for a one-line notice
    // A notice that is no prompt shows its detail on one line, cut at the end; one whose
    // detail must be read whole (a file's name, an instruction) asks for two, and the notice
    // is made wider and taller for them. A prompt's detail has three lines whatever this says.
    int detailLines = 1;
    std::vector<Action> actions;         // buttons in display order
    // A prompt asks the user to act: it is larger, gets through while a sheet is open and
    // survives the opening of a sheet.
    bool isPrompt = false;
    // How long it stays before it dismisses itself; none: until dismissed or replaced.
    std::optional<std::chrono::duration<double>> duration;

    // Notices are the same notice when their ids are equal; nothing else is compared.
    bool operator==(const NotchNotice& other) const { return id == other.id; }
};

// "Saved", the saved file's name read whole on two lines, and "Show", which shows the file in
// the file manager through `workspace` (it must outlive the notice: the program's one does).
NotchNotice savedNotice(const std::filesystem::path& file, platform::Workspace& workspace);

// Said when showing a file in the file manager started none: where the file is, read whole.
NotchNotice noFileManagerNotice(const std::filesystem::path& folder);

}  // namespace notch
