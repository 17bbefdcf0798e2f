#include "ui/widgets/SurfaceWindowPresenter.h"

#include <memory>

#include <QApplication>
#include <QLabel>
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
    EXPECT_EQ(window->size(), QSize(1000, 660));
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
    const QRect moved(120, 90, 900, 600);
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
    EXPECT_EQ(presenter->window(Surface::library)->size(), QSize(1000, 660));
}

}  // namespace
}  // namespace ui
