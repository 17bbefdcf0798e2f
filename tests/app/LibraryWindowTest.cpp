// The Library as the program builds it for the notch's sheet and the window, on fake platform
// services: what its rows lead to.

#include "app/LibraryWindow.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "library/view/CaptureLibraryView.h"
#include "library/view/LibrarySidebar.h"
#include "preview/view/QuickLookPreviewPresenter.h"
#include "preview/view/QuickLookWindow.h"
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

// A Quick Look from the Library keeps the Library's way back: the presenter holds the handler
// the Library gave it for the file it shows, and runs it when the user closes the window.
TEST_F(LibraryWindowTest, AQuickLookFromTheLibraryKeepsTheWayBackToIt) {
    Modules& m = modules();
    LibraryWindow window(*m.platform, m.context, m.notch, m.library, m.preview, [] {});
    const std::filesystem::path file = root() / "shot.png";
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(file.string()));
    int cameBack = 0;
    window.showQuickLook(file, [&] { ++cameBack; });

    preview::QuickLookPreviewPresenter& quickLook = m.preview.quickLook();
    EXPECT_EQ(quickLook.previewURL(), file);
    ASSERT_TRUE(quickLook.hasCloseHandler()) << "the Library's way back was dropped as the file was shown";
    ASSERT_NE(quickLook.panel(), nullptr);
    // The window takes the keyboard as it opens, which makes the program the active one.
    using namespace std::chrono_literals;
    testing_support::waitUntil(
        [] {
            QCoreApplication::processEvents();
            return QGuiApplication::applicationState() == Qt::ApplicationActive;
        },
        5s);
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    quickLook.panel()->close();
    EXPECT_EQ(cameBack, 1) << "closing the window brings the Library back";
    EXPECT_FALSE(quickLook.hasCloseHandler()) << "it runs once";
}

}  // namespace
}  // namespace app
