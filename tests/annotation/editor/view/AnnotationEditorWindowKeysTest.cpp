#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "annotation/editor/view/AnnotationEditorWindowFixture.h"
#include "annotation/editor/view/ScreenshotCanvasBar.h"
#include "annotation/editor/view/ScreenshotEditorLayout.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "annotation/engine/view/AnnoTextEditorOverlay.h"
#include "annotation/engine/ShapeProps.h"
#include "annotation/editor/AnnotationDocument.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/KeyboardFocusRing.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;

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

// C on the canvas turns crop on and off with the crossfade of the canvas bar's own buttons, on
// the keys' spring.
TEST_F(AnnotationEditorWindowTest, TheCropKeyCrossfadesTheCanvasBar) {
    AnnotationEditorWindow& window = open(capture());
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    window.canvas().setFocus();
    ScreenshotCanvasBar& bar = *window.editorLayout().canvasBar();
    for (const bool cropping : {true, false}) {
        SCOPED_TRACE(cropping ? "on" : "off");
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent event(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));
        QApplication::sendEvent(target, &event);
        ASSERT_EQ(window.model().isCropping(), cropping);
        EXPECT_EQ(bar.showsCropCommands(), cropping);
        EXPECT_TRUE(bar.pageFade()->isFading());
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return !bar.pageFade()->isFading(); }));
    }
}

// While a text field of the window has the keys, a zooming scroll or a pinch over the canvas
// leaves the picture as it is; once the canvas has them again, both zoom it.
TEST_F(AnnotationEditorWindowTest, ScrollAndPinchLeaveTheCanvasAloneWhileAFieldIsTypedInto) {
    AnnotationEditorWindow& window = open(capture());
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    window.model().selectTool(AnnotationTool::text);
    QLineEdit* field = nullptr;
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        for (QLineEdit* edit : window.findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->isEnabled()) field = edit;
        return field != nullptr;
    }));
    AnnotationCanvas& canvas = window.canvas();
    const QPointF middle = canvas.imageFrame().center();
    const auto wheel = [&] {
        QWheelEvent event(middle, canvas.mapToGlobal(middle), QPoint(), {0, 120}, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &event);
    };
    const auto pinch = [&] {
        for (const auto& [type, value] : {std::pair{Qt::BeginNativeGesture, 0.0}, std::pair{Qt::ZoomNativeGesture, 0.5},
                                          std::pair{Qt::EndNativeGesture, 0.0}}) {
            QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, middle, middle,
                                      canvas.mapToGlobal(middle), value, {});
            QApplication::sendEvent(&canvas, &event);
        }
    };
    struct Case {
        const char* name;
        std::function<void()> input;
    };
    for (const Case& c : {Case{"scroll", wheel}, Case{"pinch", pinch}}) {
        SCOPED_TRACE(c.name);
        window.model().zoomToFit();
        const double fitted = window.model().canvasViewport().scale;
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), field);
        c.input();
        EXPECT_EQ(window.model().canvasViewport().scale, fitted);

        canvas.setFocus(Qt::MouseFocusReason);
        c.input();
        EXPECT_GT(window.model().canvasViewport().scale, fitted);
    }
}

// Escape typed into a field of the inspector leaves the field: the marks selected on the canvas
// stay selected, and a second Escape lets them go.
TEST_F(AnnotationEditorWindowTest, EscapeInAFieldLeavesTheFieldAndKeepsTheSelection) {
    AnnotationEditorWindow& window = open(capture());
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    drawMark();
    AnnotationBackgroundSettings look = window.model().backgroundSettings();
    look.style = AnnotationBackgroundStyle::solid(AnnotationBackgroundColor{});
    look.windowFrame = AnnotationWindowFrame::browser;
    window.model().setBackgroundSettings(look);
    window.setInspectorTab(ScreenshotInspectorTab::look);
    QLineEdit* address = nullptr;
    ASSERT_TRUE(testing_support::processEventsUntil([&] {
        for (QLineEdit* field : window.findChildren<QLineEdit*>())
            if (field->accessibleName() == "Address" && field->isVisible()) address = field;
        return address != nullptr;
    }));
    address->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), address);
    const auto selected = window.model().engine().selectedIds();
    ASSERT_FALSE(selected.empty());

    const auto escape = [] {
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    escape();
    EXPECT_NE(QApplication::focusWidget(), address) << "the field kept the keys";
    EXPECT_EQ(window.model().engine().selectedIds(), selected) << "Escape in the field let the marks go";
    EXPECT_TRUE(window.isVisible());
    window.canvas().setFocus();
    escape();
    EXPECT_TRUE(window.model().engine().selectedIds().empty());
}

// A picture from outside the history goes on as its copy in the history once saved: the
// Library must not move that copy to the Trash while the window shows it.
TEST_F(AnnotationEditorWindowTest, TheHistoryCopyASaveMadeIsKeptFromTheTrashWhileOpen) {
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    const fs::path outside = root() / "Desktop" / "outside.png";
    fs::create_directories(outside.parent_path());
    ASSERT_TRUE(image.save(QString::fromStdString(outside.string()), "PNG"));
    QPointer<AnnotationEditorWindow> window = &open(outside);
    ASSERT_TRUE(drainUntil([&] { return !window->model().previewImage().isNull(); }));
    EXPECT_TRUE(library::openEditorFiles().isOpenInEditor(outside));
    drawMark();
    ASSERT_TRUE(window->commands().runSavingCommand(SavingCommand::save));
    ASSERT_TRUE(drainUntil([&] { return !window->commands().isSaving(); }));
    const fs::path copy = window->model().sourceURL().value();
    ASSERT_NE(copy, outside) << "the save imported the picture";
    EXPECT_TRUE(library::openEditorFiles().isOpenInEditor(copy)) << "the copy could go to the Trash";

    window->close();
    ASSERT_TRUE(drainUntil([&] { return window.isNull() || !window->isVisible(); }));
    EXPECT_FALSE(library::openEditorFiles().isOpenInEditor(copy));
    EXPECT_FALSE(library::openEditorFiles().isOpenInEditor(outside));
}


// Ctrl+S while a text mark is typed saves what is typed so far, and the keys stay with the
// text: the Backspace after it takes back a letter, not the whole mark.
TEST_F(AnnotationEditorWindowTest, SavingWhileTypingAMarkLeavesTheKeysWithTheText) {
    AnnotationEditorWindow& window = open(capture());
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    ASSERT_TRUE(drainUntil([&] { return !window.model().previewImage().isNull(); }));
    AnnoEditor& engine = window.model().engine();
    AnnoShape shape;
    shape.id = AnnoShapeID{"typed"};
    shape.x = 40;
    shape.y = 40;
    shape.kind = TextProps{};
    engine.replaceDocument({shape}, {});
    engine.setSelectedIds({shape.id});
    engine.beginTextEditing(shape.id);
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.findChild<AnnoTextEditorOverlay*>() != nullptr; }));
    window.findChild<AnnoTextEditorOverlay*>()->setFocus();
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &event);
    };
    const auto typed = [&]() -> std::string {
        const std::optional<AnnoShape> mark = engine.document().shape(shape.id);
        if (!mark) return "(no mark)";
        return std::get<TextProps>(mark->kind).text;
    };
    const AnnotationTool tool = window.model().selectedTool();
    press(Qt::Key_H, Qt::NoModifier, "H");
    press(Qt::Key_I, Qt::NoModifier, "i");
    ASSERT_EQ(typed(), "Hi");

    press(Qt::Key_S, Qt::ControlModifier, QString());
    ASSERT_TRUE(drainUntil([&] { return !window.commands().isSaving(); }));
    const auto saved = readAnnotationDocument(*window.model().sourceURL());
    ASSERT_TRUE(saved && saved->shapes.size() == 1u);
    EXPECT_EQ(std::get<TextProps>(saved->shapes[0].kind).text, "Hi");

    press(Qt::Key_Backspace, Qt::NoModifier, QString());
    press(Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_EQ(typed(), "Ha");
    EXPECT_EQ(window.model().selectedTool(), tool) << "a letter picked a tool";
}

}  // namespace
}  // namespace annotation
