#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "app/ModulesOnFakes.h"
#include "recorder/ScreenRecordingManager.h"
#include "support/QtTestApplication.h"

// Xlib last.
#include "support/X11OtherApplication.h"

namespace app {
namespace {

// A recording that can't start says so in an alert that comes to the front over the program
// the user was working in, so it can be answered at once from the keyboard.
TEST_F(ModulesTest, TheStartFailureAlertComesToTheFrontAsItShows) {
    testing_support::X11OtherApplication other;
    ASSERT_TRUE(other.isUp());
    ASSERT_TRUE(other.hasFocus());

    QString title;
    bool inFront = false;
    bool answered = false;
    // Answers the alert once it is in front, or after a while without: 200 looks at 10 ms.
    int looks = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        inFront = QApplication::activeWindow() == box && !other.hasFocus();
        if (!inFront && ++looks < 200) return;
        title = box->text();
        answered = true;
        box->accept();
    });
    answer.start(10);

    // An area of a display that has gone: the start fails at once.
    recorder::ScreenRecordingSource source;
    source.kind = recorder::ScreenRecordingSource::Kind::area;
    source.displayID = 7;
    source.area = QRectF(100, 100, 400, 300);
    modules().capture.recorder().manager().start(source, recorder::ScreenRecordingPurpose::video);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return answered; }))
        << "no alert after a failed start";
    EXPECT_EQ(title, "Couldn't start the recording");
    EXPECT_TRUE(inFront) << "the alert stayed behind the other program";
}

}  // namespace
}  // namespace app
