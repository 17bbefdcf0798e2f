#include "ui/widgets/SurfaceWindowPresenter.h"

#include <memory>

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace ui {
namespace {

using Surface = SurfaceWindowPresenter::Surface;

class SurfaceWindowPresenterTest : public testing::Test {
protected:
    std::unique_ptr<SurfaceWindowPresenter> makePresenter() {
        return std::make_unique<SurfaceWindowPresenter>(m_defaults, [this](Surface) {
            ++m_contentsMade;
            // The Library view with an inner widget, as views deep in the tree ask.
            auto* content = new QWidget;
            auto* layout = new QVBoxLayout(content);
            m_innerView = new QLabel("Captures", content);
            layout->addWidget(m_innerView);
            return content;
        });
    }

    // The default content size, 1000 x 660, along each side the screen has room for it (with a
    // title bar and edges); within the screen along a side that hasn't (offscreen: 800 x 800).
    static void expectDefaultSize(const QWidget& window) {
        const QSize room = window.screen()->availableGeometry().size();
        if (room.width() >= 1100) EXPECT_EQ(window.width(), 1000);
        else EXPECT_LT(window.width(), room.width());
        if (room.height() >= 760) EXPECT_EQ(window.height(), 660);
        else EXPECT_LT(window.height(), room.height());
    }

    QApplication& m_app = testing_support::ensureApplication();
    platform::Defaults m_defaults;
    int m_contentsMade = 0;
    QLabel* m_innerView = nullptr;
};

TEST_F(SurfaceWindowPresenterTest, MakesTheLibraryWindowOnceAndHidesItOnClose) {
    auto presenter = makePresenter();
    EXPECT_FALSE(presenter->window(Surface::library));

    presenter->show(Surface::library);
    QWidget* window = presenter->window(Surface::library);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Library");
    expectDefaultSize(*window);
    EXPECT_EQ(window->minimumSize(), QSize(760, 520));

    presenter->show(Surface::library);
    EXPECT_EQ(presenter->window(Surface::library), window);

    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    presenter->show(Surface::library);
    EXPECT_EQ(presenter->window(Surface::library), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(m_contentsMade, 1);
}

// Shown again while minimised (the tray's All Captures, the URL command), the window comes
// back to the screen rather than staying in the taskbar; and a frame kept from a larger screen
// is fitted to the screen it opens on.
TEST_F(SurfaceWindowPresenterTest, TheWindowComesBackFromMinimisedAndFittedToTheScreen) {
    auto presenter = makePresenter();
    presenter->show(Surface::library);
    QWidget* window = presenter->window(Surface::library);
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    presenter->show(Surface::library);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());

    const QRect workArea = window->screen()->availableGeometry();
    window->setGeometry(QRect(workArea.topLeft() + QPoint(200, 50), workArea.size() + QSize(300, 300)));
    EXPECT_TRUE(window->close());
    presenter->show(Surface::library);
    EXPECT_TRUE(workArea.contains(window->geometry())) << "within the work area, title bar and all";
}

TEST_F(SurfaceWindowPresenterTest, KnowsItsOwnWindowAndTheViewsInside) {
    auto presenter = makePresenter();
    QWidget elsewhere;
    auto* elsewhereChild = new QLabel("Notch", &elsewhere);
    EXPECT_FALSE(presenter->isSurfaceWindow(nullptr));
    EXPECT_FALSE(presenter->isSurfaceWindow(&elsewhere)) << "no Library window yet";

    presenter->show(Surface::library);
    QWidget* window = presenter->window(Surface::library);
    EXPECT_TRUE(presenter->isSurfaceWindow(window));
    EXPECT_FALSE(presenter->isSurfaceWindow(&elsewhere));
    EXPECT_FALSE(presenter->isSurfaceWindow(m_innerView)) << "only the window itself";

    EXPECT_TRUE(SurfaceWindowPresenter::isInSurfaceWindow(m_innerView));
    EXPECT_FALSE(SurfaceWindowPresenter::isInSurfaceWindow(elsewhereChild));
    EXPECT_FALSE(SurfaceWindowPresenter::isInSurfaceWindow(nullptr));
}

TEST_F(SurfaceWindowPresenterTest, RemembersTheFrameAcrossLaunches) {
    const QRect moved(20, 90, 770, 600);  // on the screen, title bar and all
    {
        auto presenter = makePresenter();
        presenter->show(Surface::library);
        QWidget* window = presenter->window(Surface::library);
        window->setGeometry(moved);
        window->close();
        EXPECT_TRUE(m_defaults.data(settings::libraryWindowFrame.key));
    }
    auto relaunched = makePresenter();
    relaunched->show(Surface::library);
    EXPECT_EQ(relaunched->window(Surface::library)->geometry(), moved);
}

TEST_F(SurfaceWindowPresenterTest, AnUnreadableStoredFrameKeepsTheDefault) {
    m_defaults.setData(settings::libraryWindowFrame.key, {"not a frame"});
    auto presenter = makePresenter();
    presenter->show(Surface::library);
    expectDefaultSize(*presenter->window(Surface::library));
}

}  // namespace
}  // namespace ui
