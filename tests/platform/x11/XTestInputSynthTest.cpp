#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <vector>

#include "platform/linux/XTestInputSynth.h"
#include "support/QtTestApplication.h"

namespace platform {
namespace {

// A plain window that keeps the wheel turns it receives, in eighths of a degree (one click is
// 120, negative towards the end of the page).
class WheelWindow final : public QWidget {
public:
    WheelWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {}
    std::vector<int> turns;

protected:
    void wheelEvent(QWheelEvent* event) override {
        turns.push_back(event->angleDelta().y());
        event->accept();
    }
};

template <typename Condition>
bool processUntil(Condition condition) {
    return testing_support::processEventsUntil(condition, std::chrono::seconds(5));
}

int sum(const std::vector<int>& values) {
    int total = 0;
    for (int value : values) total += value;
    return total;
}

class XTestInputSynthTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.setGeometry(100, 100, 300, 200);
        window.show();
        ASSERT_TRUE(processUntil([&] {
            return window.isVisible() && window.windowHandle() &&
                   window.windowHandle()->isExposed();
        }));
    }

    QPointF centre() const { return QPointF(window.geometry().center()); }

    // The application comes before any widget.
    QApplication& application = testing_support::ensureApplication();
    WheelWindow window;
    XTestInputSynth synth;
};

TEST_F(XTestInputSynthTest, WindowUnderThePointReceivesTheWheelClicksInTheirDirection) {
    ASSERT_TRUE(synth.mayPostEvents());

    ASSERT_TRUE(synth.scroll(ScrollDirection::down, 3, centre()));
    ASSERT_TRUE(processUntil([&] { return sum(window.turns) <= -360; }));
    EXPECT_EQ(sum(window.turns), -360);

    window.turns.clear();
    ASSERT_TRUE(synth.scroll(ScrollDirection::up, 2, centre()));
    ASSERT_TRUE(processUntil([&] { return sum(window.turns) >= 240; }));
    EXPECT_EQ(sum(window.turns), 240);
}

TEST_F(XTestInputSynthTest, ScrollElsewhereMissesTheWindowAndZeroClicksPostNothing) {
    const QPointF outside = window.geometry().bottomRight() + QPointF(40, 40);
    ASSERT_TRUE(synth.scroll(ScrollDirection::down, 2, outside));
    ASSERT_TRUE(synth.scroll(ScrollDirection::down, 0, centre()));
    // Something that does arrive marks the end: everything posted before it has been handled.
    ASSERT_TRUE(synth.scroll(ScrollDirection::up, 1, centre()));
    ASSERT_TRUE(processUntil([&] { return !window.turns.empty(); }));
    EXPECT_EQ(sum(window.turns), 120);
}

TEST_F(XTestInputSynthTest, MovePointerPutsThePointerThere) {
    const QPointF target = centre() + QPointF(17, -23);
    ASSERT_TRUE(synth.movePointer(target));
    const QPointF now = synth.pointerLocation();
    EXPECT_NEAR(now.x(), target.x(), 1.0);
    EXPECT_NEAR(now.y(), target.y(), 1.0);

    ASSERT_TRUE(synth.scroll(ScrollDirection::down, 1, centre()));
    EXPECT_NEAR(synth.pointerLocation().x(), centre().x(), 1.0);
    EXPECT_NEAR(synth.pointerLocation().y(), centre().y(), 1.0);
}

}  // namespace
}  // namespace platform
