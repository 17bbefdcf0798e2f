// The Library as the program builds it for the notch's sheet and the window, on fake platform
// services: what its rows lead to.

#include "app/LibraryWindow.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "library/view/CaptureLibraryView.h"
#include "library/view/LibrarySidebar.h"
#include "library/CaptureLibraryActions.h"
#include "library/CaptureLibraryModel.h"
#include "library/ScreenshotHistoryStore.h"
#include "preview/ScreenshotPreviewStack.h"
#include "recorder/RecordingSession.h"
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

// Captures moved to the Trash from the Library take their cards with them: a screenshot's card,
// and a recording's card, whose folder is gone from its place when the cards are looked at.
TEST_F(LibraryWindowTest, CapturesMovedToTheTrashTakeTheirCardsAway) {
    Modules& m = modules();
    LibraryWindow window(*m.platform, m.context, m.notch, m.library, m.preview, [] {});
    const fs::path picture = root() / "picture.png";
    QImage(8, 8, QImage::Format_RGB32).save(QString::fromStdString(picture.string()));
    const auto screenshot = m.library.history().addScreenshot(picture);
    ASSERT_TRUE(screenshot);
    const fs::path folder = recorder::RecordingSession::recordingsRootURL() /
                            "Kestrelcapture_2026-01-02-03-04-05_ABCDEF.zephyrsnaprec";
    writeFile(folder / "screen.mov", "movie");
    m.preview.bringBack(*screenshot, false, std::nullopt);
    m.preview.bringBack(folder / "screen.mov", true, std::nullopt);
    ASSERT_EQ(m.preview.cardStack().items().size(), 2u);

    library::CaptureLibraryModel& model = m.library.model();
    model.refresh();
    m.clock.advance(library::CaptureLibraryModel::kRefreshDelay);
    using namespace std::chrono_literals;
    testing_support::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !model.isLoading() && model.visibleItems().size() == 2;
        },
        5s);
    ASSERT_EQ(model.visibleItems().size(), 2u);
    model.selectAll();
    window.actions().perform(library::CaptureLibraryAction::trash);
    testing_support::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return !model.operationTitle();
        },
        5s);
    ASSERT_FALSE(fs::exists(folder)) << "the recording went to the Trash";
    ASSERT_FALSE(fs::exists(*screenshot)) << "the screenshot went to the Trash";
    const preview::ScreenshotPreviewStack& cards = m.preview.cardStack();
    for (const preview::ScreenshotPreviewItem& card : cards.items()) {
        EXPECT_TRUE(cards.dismissingItemIDs().contains(card.id)) << card.url << " stays on screen";
    }
}

}  // namespace
}  // namespace app
