// The Studio's small views, offscreen: the tool button, the transport, the lane header and the
// card background.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include "studio/view/StudioCardBackground.h"
#include "studio/view/StudioFloatingTransport.h"
#include "studio/view/StudioLaneHeader.h"
#include "studio/view/StudioToolButton.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"

namespace studio::testing {
namespace {

using testing_support::processEventsUntil;

void hover(QWidget& widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QApplication::sendEvent(&widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&widget, &leave);
    }
}

TEST(StudioToolButtonTest, AnOffToolIsAFaintIconAndAnOnToolAPillWithItsTitle) {
    testing_support::ensureApplication();
    StudioToolButton select("cursorarrow", "Select", "V");
    EXPECT_EQ(select.toolTip(), "Select  (V)");
    EXPECT_EQ(select.accessibleName(), "Select");
    EXPECT_EQ(select.sizeHint(), QSize(32, 28));
    const QColor primary = ui::tokens::textPrimary.resolve(ui::Appearance::light);
    EXPECT_EQ(select.fillColor().alpha(), 0);
    EXPECT_NEAR(select.foregroundColor().alphaF(), 0.65, 0.01);
    hover(select, true);
    EXPECT_NEAR(select.foregroundColor().alphaF(), 1.0, 0.01);
    EXPECT_NEAR(select.fillColor().alphaF(), 0.1, 0.01);
    EXPECT_EQ(select.fillColor().rgb(), primary.rgb());
    hover(select, false);

    select.show();
    select.setOn(true);
    ASSERT_TRUE(processEventsUntil([&] { return !select.isAnimating(); })) << "the pill never settled";
    EXPECT_TRUE(select.isChecked()) << "accessibility reads it as selected";
    EXPECT_GT(select.sizeHint().width(), 11 + 12 + 5 + 11);
    EXPECT_EQ(select.sizeHint().height(), 28);
    EXPECT_EQ(select.fillColor(), primary);
    EXPECT_EQ(select.foregroundColor(), ui::tokens::textInverse.resolve(ui::Appearance::light));

    // In the dark the pill is light with dark text.
    ui::forceAppearance(&select, ui::Appearance::dark);
    EXPECT_EQ(select.fillColor(), QColor(0xF2, 0xF2, 0xF3));
    EXPECT_EQ(select.foregroundColor(), QColor(0x1C, 0x1C, 0x1E));
    ui::clearForcedAppearance(&select);

    // A click on a tool that is on still reports, and the button leaves the state to the caller.
    int clicks = 0;
    QObject::connect(&select, &QAbstractButton::clicked, [&] { ++clicks; });
    select.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(select.isOn());
    EXPECT_TRUE(select.isChecked());

    StudioToolButton split("scissors", "Split", "B");
    EXPECT_EQ(split.toolTip(), "Split  (B)");

    // Switching tools springs both pills; under reduce motion they change at once.
    split.show();
    select.setOn(false);
    split.setOn(true);
    EXPECT_TRUE(select.isAnimating());
    EXPECT_TRUE(split.isAnimating());
    ASSERT_TRUE(processEventsUntil([&] { return !select.isAnimating() && !split.isAnimating(); }));
    ui::setEditorReduceMotion(true);
    select.setOn(true);
    split.setOn(false);
    EXPECT_FALSE(select.isAnimating());
    EXPECT_EQ(select.onAmount(), 1);
    EXPECT_EQ(split.onAmount(), 0);
    ui::setEditorReduceMotion(false);
}

TEST(StudioFloatingTransportTest, SpeedsReadShortAndTheChangedOneIsMarked) {
    struct Case { double speed; const char* title; bool changed; };
    for (const Case& c : {Case{1, "1\u00D7", false}, Case{1.0005, "1.0005\u00D7", false}, Case{2, "2\u00D7", true},
                          Case{0.25, "0.25\u00D7", true}, Case{1.5, "1.5\u00D7", true}}) {
        EXPECT_EQ(StudioFloatingTransport::speedTitle(c.speed).toStdString(), c.title) << c.speed;
        EXPECT_EQ(StudioFloatingTransport::isChangedSpeed(c.speed), c.changed) << c.speed;
    }
}

TEST(StudioFloatingTransportTest, EachControlCallsItsActionAndNothingWhileDisabled) {
    testing_support::ensureApplication();
    StudioFloatingTransport transport;
    int toggles = 0, backs = 0, forwards = 0;
    std::vector<double> speeds;
    transport.onToggle = [&] { ++toggles; };
    transport.onPreviousCut = [&] { ++backs; };
    transport.onNextCut = [&] { ++forwards; };
    transport.onSpeed = [&](double speed) { speeds.push_back(speed); };
    transport.setState({.isPlaying = false, .isEnabled = true, .time = "0:07.5", .duration = "1:02.0", .speed = 2,
                        .speeds = {0.25, 0.5, 1, 2, 4, 8}});
    EXPECT_EQ(transport.timeLabel()->text(), "0:07.5");
    EXPECT_EQ(transport.durationLabel()->text(), "1:02.0");
    EXPECT_EQ(transport.playButton()->toolTip(), "Play (Space)");
    EXPECT_EQ(transport.playButton()->accessibleName(), "Play");
    EXPECT_EQ(transport.speedButton()->text(), "2\u00D7");
    ASSERT_EQ(transport.speedMenu()->actions().size(), 6);
    for (QAction* item : transport.speedMenu()->actions()) {
        EXPECT_EQ(item->isChecked(), item->text() == "2\u00D7") << item->text().toStdString();
    }
    transport.backButton()->click();
    transport.playButton()->click();
    transport.forwardButton()->click();
    transport.speedMenu()->actions()[0]->trigger();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(forwards, 1);
    EXPECT_EQ(speeds, std::vector<double>{0.25});

    transport.setState({.isPlaying = true, .isEnabled = false, .speed = 1, .speeds = {1, 2}});
    EXPECT_EQ(transport.playButton()->toolTip(), "Pause (Space)");
    EXPECT_EQ(transport.playButton()->accessibleName(), "Pause");
    transport.playButton()->click();
    transport.speedMenu()->actions()[1]->trigger();
    EXPECT_EQ(toggles, 1) << "a disabled transport ignores clicks";
    EXPECT_EQ(speeds.size(), 1u);
}

TEST(StudioLaneHeaderTest, ReadsItsTitleNotItsSymbol) {
    testing_support::ensureApplication();
    StudioLaneHeader header("plus.magnifyingglass", "Zooms");
    EXPECT_EQ(header.accessibleName(), "Zooms");
    EXPECT_EQ(header.toolTip(), "Zooms");
}

TEST(StudioCardBackgroundTest, HalfOpaqueInTheDarkOpaqueInTheLight) {
    testing_support::ensureApplication();
    StudioCardBackground card(16, 0.5);
    card.resize(200, 100);
    const auto middleAlpha = [&](ui::Appearance appearance) {
        ui::forceAppearance(&card, appearance);
        QImage image(card.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        card.render(&image, {}, {}, QWidget::DrawChildren);
        return image.pixelColor(100, 50).alphaF();
    };
    EXPECT_NEAR(middleAlpha(ui::Appearance::dark), 0.5, 0.01);
    EXPECT_NEAR(middleAlpha(ui::Appearance::light), 1.0, 0.01);
    ui::clearForcedAppearance(&card);
}

}  // namespace
}  // namespace studio::testing
