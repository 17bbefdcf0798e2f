#include "app/LibraryWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "ModulesOnFakes.h"
#include "library/view/CaptureLibraryView.h"
#include "library/view/LibrarySidebar.h"
#include "notch/NotchSurface.h"
#include "support/QtTestApplication.h"

namespace app {
namespace {

// The notch's Library sheet: its Settings row opens the notch's own Settings surface, and the
// Library's page stays on the captures.
TEST_F(ModulesTest, TheSheetsSettingsRowOpensTheNotchSettings) {
    Modules& m = modules();
    LibraryWindow window(*m.platform, m.context, m.notch, m.library, m.preview, {});
    notch::NotchPresenter& presenter = m.notch.presenter();
    presenter.expand(notch::NotchSurface::library());
    m.clock.advance(1);  // the sheet opens
    QApplication::processEvents();
    library::LibrarySidebar* sidebar = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* view = qobject_cast<library::CaptureLibraryView*>(widget);
        if (view) sidebar = view->findChild<library::LibrarySidebar*>();
    }
    ASSERT_NE(sidebar, nullptr) << "the sheet shows no Library";

    const QPointF row = sidebar->rowRect(library::LibrarySidebar::kSettingsRow).center();
    QMouseEvent press(QEvent::MouseButtonPress, row, sidebar->mapToGlobal(row), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(sidebar, &press);
    ASSERT_TRUE(presenter.expanded().has_value());
    EXPECT_EQ(presenter.expanded()->kind(), notch::NotchSurface::Case::settings);
    EXPECT_TRUE(window.windowShowsCaptures());
}

}  // namespace
}  // namespace app
