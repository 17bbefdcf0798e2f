#pragma once

#include <string_view>

namespace notch {

// What the notch needs of the Library model and the Library window's page state. The app
// hands in an adapter over the shared Library model.
class NotchLibraryLink {
public:
    virtual ~NotchLibraryLink() = default;
    // Reloads the Library items; returns at once.
    virtual void refresh() = 0;
    // Selects a filter by its case name ("all", "screenshots", "recordings", "motion", "gifs").
    virtual void setFilter(std::string_view filter) = 0;
    // Reduces a selection of several items to one; true when it did.
    virtual bool collapseSelection() = 0;
    // The Library window's page: the captures or a settings section.
    virtual bool windowShowsCaptures() const = 0;
    virtual void showCapturesInWindow() = 0;
    // Switches the window to its settings page at the first section.
    virtual void showSettingsInWindow() = 0;
};

}  // namespace notch
