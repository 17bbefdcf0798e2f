#include <QAbstractButton>
#include <QApplication>
#include <gtest/gtest.h>

#include "annotation/editor/view/AnnotationEditorWindowFixture.h"
#include "ui/widgets/KeyboardFocusRing.h"

namespace annotation {
namespace {

using SavingCommand = AnnotationEditorCommands::SavingCommand;

// A save turns the canvas off until it is written. The keys the canvas held go to no other
// control meanwhile (the next one would show its focus frame as if Tab had been pressed) and
// come back to the canvas once the picture is saved.
TEST_F(AnnotationEditorWindowTest, ASaveLeavesTheKeysWithTheCanvas) {
    AnnotationEditorWindow& window = open(capture());
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    drawMark();
    window.canvas().setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &window.canvas());

    ASSERT_TRUE(window.commands().runSavingCommand(SavingCommand::save));
    EXPECT_FALSE(window.canvas().isEnabled());
    EXPECT_EQ(qobject_cast<QAbstractButton*>(QApplication::focusWidget()), nullptr);
    EXPECT_EQ(ui::KeyboardFocusRing::shared().target(), nullptr);

    ASSERT_TRUE(drainUntil([&] { return !window.commands().isSaving() && window.canvas().isEnabled(); }));
    EXPECT_EQ(QApplication::focusWidget(), &window.canvas());
    EXPECT_EQ(ui::KeyboardFocusRing::shared().target(), nullptr);
}

}  // namespace
}  // namespace annotation
