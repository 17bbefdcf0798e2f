// The canvas host on a real X server, driven by fake input: the mouse reaches the editor
// through the host, and keys reach the in-place text editor by focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWindow>
#include <numbers>
#include <string>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/view/AnnoCanvasHost.h"
#include "foundation/JsonCoding.h"
#include "support/QtTestApplication.h"
#include "support/X11Settle.h"

// Xlib last: its macros (Bool, Status, KeyPress) would break Qt's headers.
// clang-format off
#include "support/X11TestDesktop.h"
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#undef KeyPress
// clang-format on

namespace annotation {
namespace {

namespace json = foundation::json;

// Fake mouse and keys on a connection of its own.
class FakeInput {
public:
    FakeInput() : m_display(XOpenDisplay(nullptr)) {}
    ~FakeInput() {
        if (m_display) XCloseDisplay(m_display);
    }
    bool open() const { return m_display != nullptr; }

    void moveTo(QPoint global) {
        XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
        settle();
    }
    void button(bool down) {
        XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
        settle();
    }
    void click(QPoint global, int times = 1) {
        moveTo(global);
        for (int i = 0; i < times; ++i) {
            XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
            XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        }
        settle();
    }
    void key(KeySym symbol, bool shift = false) {
        const KeyCode shiftCode = XKeysymToKeycode(m_display, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        if (shift) XTestFakeKeyEvent(m_display, shiftCode, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shift) XTestFakeKeyEvent(m_display, shiftCode, False, CurrentTime);
        settle();
    }

private:
    // Until Qt has taken the events the server sent for these requests.
    void settle() {
        XSync(m_display, False);
        ASSERT_TRUE(testing_support::qtHasEventsFrom(m_display)) << "the fake input never arrived";
    }

    Display* m_display;
};

std::string documentJson(const AnnoEditor& editor) {
    return json::encode(editor.document().snapshot(), json::Coding::History).value();
}

// A host at zoom 1 over a 600 × 400 PNG read from disk, shown near the screen's corner and
// active, in a window framed, placed and focused by a real window manager.
class AnnoCanvasHostX11Test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing_support::ensureApplication();
        windowManager = new x11_test::WindowManager;
    }
    static void TearDownTestSuite() {
        delete windowManager;
        windowManager = nullptr;
    }

    void SetUp() override {
        testing_support::ensureApplication();
        ASSERT_TRUE(input.open()) << "no X display";
        QImage made(600, 400, QImage::Format_RGB32);
        made.fill(QColor(40, 120, 200));
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath("picture.png");
        ASSERT_TRUE(made.save(path));
        QImage picture(path);
        ASSERT_FALSE(picture.isNull());

        host = std::make_unique<AnnoCanvasHost>(editor);
        host->setPicture(picture);
        host->setGeometry(40, 60, 600, 400);
        host->show();
        host->activateWindow();
        ASSERT_TRUE(testing_support::processEventsUntil([&] {
            return host->windowHandle() && host->windowHandle()->isExposed() &&
                   host->isActiveWindow();
        })) << "the host never became the active window";
    }
    void TearDown() override {
        host.reset();
        input.moveTo({1000, 1000});
    }

    QPoint global(double x, double y) const {
        return host->mapToGlobal(QPoint(qRound(x), qRound(y)));
    }
    QPoint centreOf(const char* id) {
        const Box box = *editor.document().pageBounds({id});
        return global(box.x + box.w / 2, box.y + box.h / 2);
    }
    AnnoShape shape(const char* id) const { return *editor.document().shape({id}); }

    // Double-clicks a text that is not being edited (editing starts with the caret at the
    // click), types "Hi" there and leaves with Escape.
    void retype(const char* id) {
        const std::string original = shape(id).as<TextProps>()->text;
        editor.setTool(AnnotationTool::select);
        input.click(centreOf(id), 2);
        ASSERT_TRUE(testing_support::processEventsUntil([&] {
            return editor.editingTextId() == AnnoShapeID{id} && QApplication::focusWidget();
        })) << "a double click did not start editing the text";
        input.key(XK_h, true);
        input.key(XK_i);
        const auto typed = [&] {
            std::string text = shape(id).as<TextProps>()->text;
            const auto at = text.find("Hi");
            return at != std::string::npos && text.erase(at, 2) == original;
        };
        ASSERT_TRUE(testing_support::processEventsUntil(typed))
            << "typed: " << shape(id).as<TextProps>()->text;
        input.key(XK_Escape);
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return !editor.editingTextId(); }))
            << "Escape did not end the editing";
    }

    static inline x11_test::WindowManager* windowManager = nullptr;
    QTemporaryDir folder;
    AnnoEditor editor;  // the real Qt text metrics
    FakeInput input;
    std::unique_ptr<AnnoCanvasHost> host;
};

TEST_F(AnnoCanvasHostX11Test, DragRetypeUndoRedo) {
    editor.document().addShape(AnnoShape{
        .id = {"t"}, .x = 380, .y = 60, .opacity = 1, .kind = TextProps{.text = "Word"}});
    host->refresh();
    const std::string start = documentJson(editor);

    // A drag with the rectangle tool leaves a rectangle over the dragged span.
    editor.setTool(AnnotationTool::rectangle);
    input.moveTo(global(60, 80));
    input.button(true);
    for (int step = 1; step <= 5; ++step) input.moveTo(global(60 + step * 30, 80 + step * 20));
    input.button(false);
    ASSERT_TRUE(testing_support::processEventsUntil(
        [&] { return editor.document().shapes().size() == 2; }))
        << "the drag made no mark";
    const AnnoShape& drawn = editor.document().shapes().back();
    const GeoProps* rectangle = drawn.as<GeoProps>();
    ASSERT_NE(rectangle, nullptr);
    EXPECT_NEAR(drawn.x, 60, 1);
    EXPECT_NEAR(drawn.y, 80, 1);
    EXPECT_NEAR(rectangle->w, 150, 1);
    EXPECT_NEAR(rectangle->h, 100, 1);
    const std::string afterDrag = documentJson(editor);

    retype("t");
    const std::string afterTyping = documentJson(editor);
    EXPECT_NE(afterTyping, afterDrag);

    // Typing is one step, the drag another; redo comes back to the same document.
    editor.undo();
    EXPECT_EQ(documentJson(editor), afterDrag);
    editor.undo();
    EXPECT_EQ(documentJson(editor), start);
    editor.redo();
    editor.redo();
    EXPECT_EQ(documentJson(editor), afterTyping);
}

TEST_F(AnnoCanvasHostX11Test, RetypesATurnedText) {
    editor.document().addShape(AnnoShape{.id = {"t"},
                                         .x = 300,
                                         .y = 100,
                                         .rotation = std::numbers::pi / 2,
                                         .opacity = 1,
                                         .kind = TextProps{.text = "Turned"}});
    host->refresh();
    const std::string before = documentJson(editor);
    retype("t");
    EXPECT_DOUBLE_EQ(shape("t").rotation, std::numbers::pi / 2);
    const std::string after = documentJson(editor);
    editor.undo();
    EXPECT_EQ(documentJson(editor), before);
    editor.redo();
    EXPECT_EQ(documentJson(editor), after);
}

}  // namespace
}  // namespace annotation
