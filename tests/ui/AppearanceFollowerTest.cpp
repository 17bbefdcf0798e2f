#include "ui/widgets/AppearanceFollower.h"

#include <vector>

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/AppearanceSwitch.h"
#include "support/QtTestApplication.h"

namespace ui {
namespace {

class AppearanceFollowerTest : public testing::Test {
protected:
    QApplication& m_app = testing_support::ensureApplication();
    testing_support::AppearanceSwitchScope m_switchTo;
};

// A follower runs at once, then once for each change of the appearance its widget is drawn in:
// a switch of the program, or a move under a surface that forces another; never for a switch
// that leaves its surface as it was.
TEST_F(AppearanceFollowerTest, RunsWhenTheAppearanceItIsDrawnInChanges) {
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Shortcut"), &window);
    std::vector<Appearance> runs;
    followAppearance(label, [&] { runs.push_back(appearanceFor(label)); });
    EXPECT_EQ(runs, std::vector{Appearance::light});

    m_switchTo(Appearance::dark);
    m_switchTo(Appearance::dark);
    EXPECT_EQ(runs, (std::vector{Appearance::light, Appearance::dark}));
    m_switchTo(Appearance::light);
    EXPECT_EQ(runs.back(), Appearance::light);

    // Onto an always-dark surface, directly and as part of a panel moved there.
    QWidget notch;
    forceSurfaceAppearance(&notch, Appearance::dark);
    runs.clear();
    label->setParent(&notch);
    EXPECT_EQ(runs, std::vector{Appearance::dark});
    m_switchTo(Appearance::dark);
    m_switchTo(Appearance::light);
    EXPECT_EQ(runs, std::vector{Appearance::dark});

    auto* panel = new QWidget(&window);
    auto* inner = new QLabel(QStringLiteral("Light"), panel);
    runs.clear();
    followAppearance(inner, [&] { runs.push_back(appearanceFor(inner)); });
    panel->setParent(&notch);
    EXPECT_EQ(runs, (std::vector{Appearance::light, Appearance::dark}));

    // A follower goes with its widget.
    delete label;
    delete panel;
    m_switchTo(Appearance::dark);
}

// Text Qt draws from the palette takes the colours of the surface it sits on: on the
// always-dark surface the label's text is the dark appearance's, whatever the program's.
TEST_F(AppearanceFollowerTest, AForcedSurfaceGivesItsControlsItsPalette) {
    for (const Appearance program : {Appearance::light, Appearance::dark}) {
        SCOPED_TRACE(program == Appearance::dark ? "dark program" : "light program");
        m_switchTo(program);
        QWidget notch;
        forceSurfaceAppearance(&notch, Appearance::dark);
        auto* row = new QWidget;
        auto* label = new QLabel(QStringLiteral("Shortcut"), row);
        row->setParent(&notch);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), tokens::textPrimary.resolve(Appearance::dark));
        EXPECT_EQ(label->palette().color(QPalette::ButtonText), tokens::textPrimary.resolve(Appearance::dark));
    }
}

}  // namespace
}  // namespace ui
