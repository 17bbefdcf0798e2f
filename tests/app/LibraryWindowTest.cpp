// The Library as the program builds it for the notch's sheet and the window, on fake platform
// services: what its rows lead to.

#include "app/LibraryWindow.h"

#include <QApplication>
#include <gtest/gtest.h>

#include "library/view/CaptureLibraryView.h"
#include "library/view/LibrarySidebar.h"
#include "ModulesOnFakes.h"
#include "support/WaitUntil.h"

namespace app {
namespace {

class LibraryWindowTest : public ModulesTest {};

// The Library views the program has made, by layout.
std::vector<library::CaptureLibraryView*> libraryViews() {
    std::vector<library::CaptureLibraryView*> views;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* view = qobject_cast<library::CaptureLibraryView*>(widget)) views.push_back(view);
    }
    return views;
}

TEST_F(LibraryWindowTest, TheSheetsSettingsRowOpensTheNotchsSettings) {
    Modules& m = modules();
    LibraryWindow window(*m.platform, m.context, m.notch, m.library, m.preview, [] {});
    notch::NotchPresenter& presenter = m.notch.presenter();
    presenter.showLibrary(std::nullopt, std::nullopt, /*fromNotch=*/true);
    library::CaptureLibraryView* sheet = nullptr;
    using namespace std::chrono_literals;
    testing_support::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            for (library::CaptureLibraryView* view : libraryViews()) sheet = view;
            return sheet != nullptr;
        },
        5s);
    ASSERT_NE(sheet, nullptr) << "the notch showed no Library sheet";
    ASSERT_EQ(presenter.expanded()->kind(), notch::NotchSurface::Case::library);

    sheet->sidebar().row(library::LibrarySidebar::kSettingsRow)->click();
    ASSERT_TRUE(presenter.expanded());
    EXPECT_EQ(presenter.expanded()->kind(), notch::NotchSurface::Case::settings);
    EXPECT_TRUE(window.windowShowsCaptures()) << "the Library's own page stays on the captures";
}

}  // namespace
}  // namespace app
