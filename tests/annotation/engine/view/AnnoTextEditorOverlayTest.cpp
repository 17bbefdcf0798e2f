#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <functional>
#include <memory>

#include "annotation/engine/AnnoEditor.h"
#include "annotation/engine/ShapeFixtures.h"
#include "annotation/engine/view/AnnoCanvasView.h"
#include "support/QtTestApplication.h"
#include "annotation/engine/view/AnnoTextEditorOverlay.h"

namespace annotation {
namespace {

AnnotationSwatch swatch(double r, double g, double b) { return {"c", "C", r, g, b, 1}; }

// A 400 × 400 page shown at `zoom` by a canvas view that hosts text editing.
class AnnoTextEditorOverlayTest : public ::testing::Test {
protected:
    void show(double zoom) {
        AnnoCanvasInputs in;
        in.editor = &editor;
        in.imageFrame = QRectF(0, 0, 400 * zoom, 400 * zoom);
        in.imageSize = QSizeF(400, 400);
        in.textMetrics = metrics.get();
        view.resize(static_cast<int>(400 * zoom), static_cast<int>(400 * zoom));
        view.apply(in);
    }
    void addText(TextProps props, double x = 40, double y = 60, double rotation = 0) {
        editor.document().addShape(shapeAt("t", x, y, std::move(props), rotation));
    }
    void sendKey(QWidget* target, int key, const QString& text = {},
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
    }
    int countPixels(const std::function<bool(QRgb)>& test) {
        QImage image(view.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.render(painter);
        painter.end();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += test(image.pixel(x, y));
        return n;
    }

    bool hasApplication = (testing_support::ensureApplication(), true);  // before the view
    std::unique_ptr<AnnoTextMetrics> metrics = fakeMetrics();
    AnnoEditor editor{*metrics};
    AnnoCanvasView view;
};

TEST_F(AnnoTextEditorOverlayTest, AtHalfZoomA48UnitTextIsA24PointFontOn32PointLines) {
    addText(TextProps{.text = "Hi", .fontSize = 48});
    show(0.5);
    editor.beginTextEditing({"t"});
    AnnoTextEditorOverlay* overlay = view.textOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->textFont().pointSizeF(), 24);
    EXPECT_DOUBLE_EQ(overlay->lineHeight(), 32.4);
    EXPECT_GE(overlay->frameRect().width(), 14.4);
    EXPECT_GE(overlay->frameRect().height(), 32.4);
    EXPECT_EQ(overlay->frameRect().topLeft(), QPointF(20, 30));
    EXPECT_EQ(overlay->textItem()->toPlainText(), "Hi");
    EXPECT_EQ(overlay->textItem()->textCursor().position(), 2);  // the caret at the end
}

// A box given its width by a side handle wraps; a word longer than the box breaks inside it
// while it is typed, as it does once drawn, and never runs out past the box.
TEST_F(AnnoTextEditorOverlayTest, ALongWordInANarrowBoxBreaksInsideTheBox) {
    addText(TextProps{.text = "https://example.org/a/very/long/address", .fontSize = 20, .w = 80, .autoSize = false});
    show(1);
    editor.beginTextEditing({"t"});
    AnnoTextEditorOverlay* overlay = view.textOverlay();
    ASSERT_NE(overlay, nullptr);
    QTextDocument* document = overlay->textItem()->document();
    EXPECT_LE(document->idealWidth(), overlay->textItem()->textWidth() + 1);
    EXPECT_GT(document->size().height(), 1.5 * overlay->lineHeight()) << "the address takes several lines";
}

TEST_F(AnnoTextEditorOverlayTest, TinyTextGetsAOnePointFontAndRotationTurnsAboutThePosition) {
    addText(TextProps{.text = "Hi", .fontSize = 1}, 40, 60, std::numbers::pi / 2);
    show(0.5);
    editor.beginTextEditing({"t"});
    AnnoTextEditorOverlay* overlay = view.textOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->textFont().pointSizeF(), 1);
    EXPECT_DOUBLE_EQ(overlay->textItem()->rotation(), 90);
    // At the mark's position, moved along the turned y axis by where its baseline lies.
    const QPointF origin = overlay->textItem()->mapToScene(QPointF(0, 0));
    EXPECT_DOUBLE_EQ(origin.y(), 30);
    EXPECT_NEAR(origin.x(), 20, 1);
    EXPECT_NEAR(overlay->textItem()->mapToScene(QPointF(10, 0)).y(), 40, 1e-9);
}

TEST_F(AnnoTextEditorOverlayTest, CalloutsTypeInInkThatReadsOnTheirBubble) {
    struct Case {
        AnnotationSwatch swatch;
        bool callout;
        QColor expected;
    };
    const Case cases[] = {
        {swatch(1, 1, 0), true, Qt::black},                       // yellow, luminance 0.886
        {swatch(0.1, 0.2, 0.6), true, Qt::white},                 // dark blue
        {swatch(1, 1, 0), false, QColor::fromRgbF(1, 1, 0)},      // plain text: its swatch
    };
    show(1);
    for (const Case& c : cases) {
        editor.document().removeShapes({{"t"}});
        addText(TextProps{.text = "Note", .swatch = c.swatch, .isCallout = c.callout});
        editor.beginTextEditing({"t"});
        ASSERT_NE(view.textOverlay(), nullptr);
        view.textOverlay()->syncWithMark();
        EXPECT_EQ(view.textOverlay()->textColor(), c.expected) << c.callout;
        editor.endTextEditing();
    }
}

TEST_F(AnnoTextEditorOverlayTest, TheRendererLeavesOutTheEditedTextButKeepsACalloutsBubble) {
    show(1);
    const auto green = [](QRgb c) { return qAlpha(c) > 250 && qGreen(c) > 150 && qRed(c) < 60; };
    const auto black = [](QRgb c) { return qAlpha(c) > 250 && qGray(c) < 40; };
    const auto yellow = [](QRgb c) { return qAlpha(c) > 250 && qBlue(c) < 60 && qRed(c) > 200; };

    addText(TextProps{.text = "Note", .swatch = swatch(0, 0.8, 0), .fontSize = 48});
    EXPECT_GT(countPixels(green), 0);
    editor.beginTextEditing({"t"});
    view.update();
    EXPECT_EQ(countPixels(green), 0);  // only the overlay shows it, and the thin frame
    editor.endTextEditing();

    editor.document().removeShapes({{"t"}});
    addText(TextProps{.text = "Note", .swatch = swatch(1, 1, 0), .fontSize = 48,
                      .isCallout = true});
    EXPECT_GT(countPixels(black), 0);
    editor.beginTextEditing({"t"});
    EXPECT_EQ(countPixels(black), 0);   // its text left out ...
    EXPECT_GT(countPixels(yellow), 0);  // ... its bubble kept
}

TEST_F(AnnoTextEditorOverlayTest, TypingGoesIntoTheMarkAndEscapeEndsEditingThroughTheEditor) {
    addText(TextProps{.text = "Hi", .fontSize = 48, .autoSize = true});
    show(1);
    view.show();  // keys reach the text by focus, in an active window
    view.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return view.isActiveWindow(); }))
        << "the canvas never became the active window";
    editor.beginTextEditing({"t"});
    QPointer<AnnoTextEditorOverlay> overlay = view.textOverlay();
    ASSERT_TRUE(overlay);
    const double width = overlay->frameRect().width();
    sendKey(overlay, Qt::Key_A, "a");
    sendKey(overlay, Qt::Key_B, "b");
    EXPECT_EQ(editor.document().shape({"t"})->as<TextProps>()->text, "Hiab");
    EXPECT_GT(overlay->frameRect().width(), width);  // the view follows the mark's size
    EXPECT_EQ(editor.undoStack().size(), 1u);       // one step for the whole edit

    sendKey(overlay, Qt::Key_Escape);
    EXPECT_FALSE(editor.editingTextId());
    EXPECT_EQ(view.textOverlay(), nullptr);
}

// Escape gives the keys back to the canvas that holds the view, not to the next control in
// the window (which would show its keyboard focus frame as if Tab had been pressed).
TEST_F(AnnoTextEditorOverlayTest, EndingAnEditGivesTheKeysBackToTheCanvas) {
    addText(TextProps{.text = "Hi", .fontSize = 48, .autoSize = true});
    QWidget window;
    auto* canvas = new QWidget(&window);
    canvas->setFocusPolicy(Qt::ClickFocus);
    canvas->setGeometry(0, 0, 400, 400);
    view.setParent(canvas);
    // The view is the fixture's: out of the window before the window goes.
    struct Unparent {
        QWidget& view;
        ~Unparent() { view.setParent(nullptr); }
    } unparent{view};
    show(1);
    auto* next = new QPushButton("Next", &window);
    next->setGeometry(0, 410, 80, 30);
    window.resize(400, 450);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    editor.beginTextEditing({"t"});
    ASSERT_TRUE(view.textOverlay());
    ASSERT_TRUE(view.textOverlay()->hasFocus());

    sendKey(view.textOverlay(), Qt::Key_Escape);
    EXPECT_EQ(view.textOverlay(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), canvas);
    EXPECT_FALSE(next->hasFocus());
}

TEST_F(AnnoTextEditorOverlayTest, PastingRichContentBringsItsTextOnly) {
    addText(TextProps{.text = "A", .fontSize = 48, .autoSize = true});
    show(1);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return view.isActiveWindow(); }));
    auto* rich = new QMimeData;
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    rich->setImageData(dot);
    rich->setHtml("<b>bold</b><img src=\"x.png\"><table><tr><td>cell</td></tr></table>");
    rich->setText("bold cell");
    QGuiApplication::clipboard()->setMimeData(rich);

    editor.beginTextEditing({"t"});
    QPointer<AnnoTextEditorOverlay> overlay = view.textOverlay();
    ASSERT_TRUE(overlay);
    sendKey(overlay, Qt::Key_V, {}, Qt::ControlModifier);
    EXPECT_EQ(editor.document().shape({"t"})->as<TextProps>()->text, "Abold cell");
    EXPECT_EQ(editor.undoStack().size(), 1u);
}

TEST_F(AnnoTextEditorOverlayTest, CaretRequestsPickAPointAWordOrEverything) {
    addText(TextProps{.text = "one two", .fontSize = 48, .autoSize = true}, 0, 0);
    show(1);
    editor.beginTextEditing({"t"});
    AnnoTextEditorOverlay* overlay = view.textOverlay();
    ASSERT_NE(overlay, nullptr);
    overlay->placeCaret(QPointF(1, 20), 1, false);
    EXPECT_EQ(overlay->textItem()->textCursor().position(), 0);
    overlay->placeCaret(QPointF(overlay->frameRect().width() - 30, 20), 2, false);
    EXPECT_EQ(overlay->textItem()->textCursor().selectedText(), "two");
    overlay->placeCaret(QPointF(1, 20), 1, true);  // extends from the word to the start
    EXPECT_EQ(overlay->textItem()->textCursor().selectedText(), "one two");
    overlay->placeCaret(QPointF(1, 20), 3, false);
    EXPECT_EQ(overlay->textItem()->textCursor().selectedText(), "one two");

    // The canvas hands the editor's request over and clears it.
    editor.setCaretRequest(AnnoCaretRequest{.id = {"t"}, .pagePoint = Vec{1, 20, 1}});
    view.apply({.editor = &editor, .imageFrame = {0, 0, 400, 400}, .imageSize = {400, 400}});
    EXPECT_FALSE(editor.caretRequest());
    EXPECT_EQ(overlay->textItem()->textCursor().position(), 0);
    editor.setCaretRequest(AnnoCaretRequest{.id = {"other"}});
    view.apply({.editor = &editor, .imageFrame = {0, 0, 400, 400}, .imageSize = {400, 400}});
    EXPECT_FALSE(editor.caretRequest());  // not the edited text: dropped
}

}  // namespace
}  // namespace annotation
