// Text capture from end to end on a real X server: a window of ours shows a short paragraph,
// the user drags its area in the overlay opened for text and confirms with Return; the
// coordinator, wired as the program wires it, grabs the area, has Tesseract read it, puts the
// text on the clipboard and confirms the copy in a notice.

#include <algorithm>

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ScreenLookup.h"
#include "capture/CaptureCoordinator.h"
#include "capture/view/CaptureOverlayController.h"
#include "capture/CaptureTextFeedbackPresenter.h"
#include "capture/view/QtOwnWindowHider.h"
#include "capture/StillCapturer.h"
#include "capture/TextRecognition.h"
#include "platform/Defaults.h"
#include "platform/QtScheduler.h"
#include "platform/linux/QtPasteboard.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ScreenProvider.h"

#include "CoordinatorWiring.h"
// Last: it brings in Xlib.
#include "OverlayTestDesktop.h"

namespace capture {
namespace {

namespace fs = std::filesystem;
using Outcome = CaptureCoordinator::Outcome;

// Common words in plain sentence case, which Tesseract reads exactly at this size.
constexpr const char* kFirstLine = "The quick brown fox jumps over";
constexpr const char* kSecondLine = "the lazy dog near the river";

// Black text on white in a borderless window of this process at an exact place.
class ParagraphWindow final : public QWidget {
public:
    explicit ParagraphWindow(const QRect& geometry)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(geometry);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        QFont font("DejaVu Sans");
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(24, 44), QString::fromUtf8(kFirstLine));
        painter.drawText(QPoint(24, 74), QString::fromUtf8(kSecondLine));
    }
};

// The program has no scrolling capture to offer here; a text capture never asks for one.
class NoScroll final : public ScrollCaptureLink {
public:
    bool isActive() const override { return false; }
    void finish() override {}
    void cancel() override {}
    void start(std::uint32_t, const QRectF&, std::function<void(fs::path)>) override {}
};

class TextCaptureOnX11 : public testing_desktop::OverlayTestDesktop {
protected:
    static constexpr QRect kParagraphFrame{211, 163, 420, 110};

    void SetUp() override {
        OverlayTestDesktop::SetUp();
        if (HasFatalFailure()) return;
        m_paragraph = std::make_unique<ParagraphWindow>(kParagraphFrame);
        showAndSettle(*m_paragraph);

        openScreenLookup();
        if (HasFatalFailure()) return;
        // The paragraph stands for another program's window: it stays on the screen.
        m_hider = std::make_unique<QtOwnWindowHider>(
            [this](const QWidget& window) { return &window == m_paragraph.get(); });
        m_capturer = std::make_unique<ScreenshotCapturer>(*m_source, *m_hider);
        m_textRecognition = std::make_unique<TextRecognition>(m_recognizer);
        m_wiring = std::make_unique<testing_desktop::CoordinatorWiring>(
            testing_desktop::CoordinatorWiring::Parts{
                .source = *m_source,
                .provider = *m_provider,
                .screens = *m_screens,
                .capturer = *m_capturer,
                .scroll = m_scroll,
                .pasteboard = m_pasteboard,
                .defaults = m_defaults,
                .scheduler = m_scheduler,
                .sound = m_sound,
                .recognizeText =
                    [this](const fs::path& file, std::function<void(std::string)> done) {
                        m_textRecognition->recognizeText(file, m_coordinator, std::move(done));
                    },
                .showNotice =
                    [this](notch::NotchNotice notice) { m_notices.push_back(std::move(notice)); },
            });
        m_coordinator = &m_wiring->coordinator;
        m_overlay = &m_wiring->overlay;
        m_coordinator->setOnShowPreview(
            [](const fs::path& file, std::optional<std::uint32_t>,
                                            const capture::ScreenshotCapturer::Renditions&) { return file; });
    }

    void TearDown() override {
        m_wiring.reset();
        m_textRecognition.reset();
        m_capturer.reset();
        m_paragraph.reset();
        OverlayTestDesktop::TearDown();
    }

    platform::Defaults m_defaults;
    platform::QtScheduler m_scheduler;
    platform::TesseractTextRecognizer m_recognizer;
    platform::QtPasteboard m_pasteboard;
    NoScroll m_scroll;
    testing_desktop::SilentSound m_sound;
    std::vector<notch::NotchNotice> m_notices;
    std::unique_ptr<ParagraphWindow> m_paragraph;
    std::unique_ptr<QtOwnWindowHider> m_hider;
    std::unique_ptr<ScreenshotCapturer> m_capturer;
    std::unique_ptr<TextRecognition> m_textRecognition;
    std::unique_ptr<testing_desktop::CoordinatorWiring> m_wiring;
    CaptureCoordinator* m_coordinator = nullptr;
    CaptureOverlayController* m_overlay = nullptr;
};

TEST_F(TextCaptureOnX11, DraggedParagraphIsCopiedInReadingOrder) {
    const std::string expected = std::string(kFirstLine) + "\n" + kSecondLine;
    QGuiApplication::clipboard()->setText("before");

    // The whole paragraph with a white margin around it, inside the window.
    const QPoint from = kParagraphFrame.topLeft() + QPoint(8, 8);
    const QPoint to = kParagraphFrame.bottomRight() - QPoint(8, 8);
    moveTo(from.x(), from.y());
    std::optional<Outcome> outcome;
    m_coordinator->performCapture(CaptureAction::text, [&](Outcome o) { outcome = o; });
    ASSERT_TRUE(pumpUntil([&] { return !keyboardIsFree(); }))
        << "the overlay never took the keyboard";
    // The drag lands on the overlay's panels once they are on the screen.
    ASSERT_TRUE(panelsShown(*m_overlay)) << "the overlay's panels never showed";
    drag(from, to);
    ASSERT_TRUE(pumpUntil([&] { return m_overlay->phase() == Phase::adjusting; }));
    tap(XK_Return);
    // Recognition runs on a worker thread and its answer is posted to the event loop.
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return outcome.has_value(); },
                                                    std::chrono::seconds(60)))
        << "no outcome arrived within 60 s";

    EXPECT_EQ(*outcome, Outcome::textCapture(CaptureTextOutcome::copied(expected)));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
    const auto expectedNotice = CaptureTextFeedbackPresenter::copiedNotice(expected);
    EXPECT_EQ(expectedNotice.title, "Copied 2 lines");
    EXPECT_EQ(expectedNotice.detail, kFirstLine);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices.front().symbol, expectedNotice.symbol);
    EXPECT_EQ(m_notices.front().title, expectedNotice.title);
    EXPECT_EQ(m_notices.front().detail, expectedNotice.detail);
    EXPECT_FALSE(m_coordinator->isCapturing());
}

}  // namespace
}  // namespace capture
