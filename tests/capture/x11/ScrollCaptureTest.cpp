// Scrolling capture from end to end on a real X server: a window shows a long list under a
// fixed toolbar; the user drags the window's area in the overlay opened for a scrolling
// capture and confirms with Return; the coordinator, wired as the program wires it, starts
// the session, which either turns the wheel over the list through XTest until the page stops
// moving, or follows the user's own wheel until the notch pill's Done. The frames are
// stitched and one PNG comes back: the toolbar above the whole list, pixel for pixel.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/NotchScrollFeedback.h"
#include "platform/ScreenLookup.h"
#include "capture/CaptureCoordinator.h"
#include "capture/view/CaptureOverlayPanel.h"
#include "capture/view/QtOwnWindowHider.h"
#include "capture/ScrollCaptureSession.h"
#include "capture/StillCapturer.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Clock.h"
#include "foundation/Paths.h"
#include "foundation/SerialQueue.h"
#include "notch/view/NotchPanel.h"
#include "notch/view/NotchPillButton.h"
#include "notch/NotchPresenter.h"
#include "notch/view/NotchScrollingIndicator.h"
#include "platform/Defaults.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/QtScheduler.h"
#include "platform/WindowShape.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/linux/X11ScreenProvider.h"
#include "platform/linux/XTestInputSynth.h"

#include "CoordinatorWiring.h"
// Last: it brings in Xlib.
#include "OverlayTestDesktop.h"

namespace capture {
namespace {

namespace fs = std::filesystem;
using Outcome = CaptureCoordinator::Outcome;

constexpr int kToolbarHeight = 44;
constexpr int kRowHeight = 24;
constexpr int kRowCount = 120;
constexpr int kGutterWidth = 40;
constexpr int kFigureWidth = 80;

QFont listFont() {
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    return font;
}

// The text of a row: release notes with a few lines repeated word for word (separators and
// the same entry under several headings), as real pages have them.
QString rowText(int row) {
    if (row % 15 == 14) return QStringLiteral("- - - - - - - - - - - - - - - - - - - -");
    if (row % 15 == 7) return QStringLiteral("Fixed a crash when the disk was full");
    static const char* const kWords[] = {"Capture", "area",    "window", "display",  "scroll",
                                         "stitch",  "outline", "notch",  "shortcut", "history"};
    QString text = QStringLiteral("Entry %1:").arg(row + 1);
    for (int word = 0; word <= (row * 7) % 9; ++word) {
        text += QLatin1Char(' ') + QLatin1String(kWords[(row * 3 + word * 5) % 10]);
    }
    return text;
}

// Paints the list's rows that meet `clip` onto a surface whose origin is the list's top:
// line numbers in a gutter, the entry (cut short with an ellipsis where it is too long) and a
// right-aligned figure, on alternating rows.
void paintRows(QPainter& painter, int width, const QRect& clip) {
    painter.setFont(listFont());
    const int first = std::max(0, clip.top() / kRowHeight);
    const int last = std::min(kRowCount - 1, clip.bottom() / kRowHeight);
    for (int row = first; row <= last; ++row) {
        const QRect line(0, row * kRowHeight, width, kRowHeight);
        painter.fillRect(line, row % 2 ? QColor(0xf4, 0xf6, 0xfa) : QColor(Qt::white));
        painter.fillRect(QRect(0, line.top(), kGutterWidth, kRowHeight), QColor(0xe6, 0xe9, 0xef));
        painter.setPen(QColor(0x6a, 0x73, 0x80));
        painter.drawText(QRect(0, line.top(), kGutterWidth - 6, kRowHeight),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(row + 1));
        painter.setPen(QColor(0x1b, 0x1f, 0x24));
        const QRect entry(kGutterWidth + 8, line.top(), width - kGutterWidth - 8 - kFigureWidth,
                          kRowHeight);
        painter.drawText(
            entry, Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(rowText(row), Qt::ElideRight, entry.width()));
        painter.setPen(QColor(0x1f, 0x5f, 0xbf));
        painter.drawText(QRect(0, line.top(), width - 6, kRowHeight),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("%1 KB").arg((row * 37) % 900 + 12));
    }
}

void paintToolbar(QPainter& painter, int width) {
    painter.fillRect(QRect(0, 0, width, kToolbarHeight), QColor(0x2b, 0x30, 0x3b));
    painter.fillRect(QRect(0, kToolbarHeight - 1, width, 1), QColor(0x14, 0x17, 0x1c));
    QFont font = listFont();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(14, 0, width, kToolbarHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Release notes"));
    painter.setBrush(QColor(0x3d, 0x7b, 0xe0));
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRect(width - 96, 10, 82, 24));
}

class ListContent final : public QWidget {
public:
    explicit ListContent(int width) { setFixedSize(width, kRowCount * kRowHeight); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        paintRows(painter, width(), event->rect());
    }
};

class Toolbar final : public QWidget {
public:
    Toolbar() { setFixedHeight(kToolbarHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintToolbar(painter, width());
    }
};

// A borderless window of this process at an exact place: the toolbar over a scroll area with
// the list. The wheel scrolls the list as far as Qt chooses for one click.
class ListWindow final : public QWidget {
public:
    explicit ListWindow(const QRect& geometry)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
        setGeometry(geometry);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(new Toolbar);
        m_scrollArea = new QScrollArea;
        m_scrollArea->setFrameShape(QFrame::NoFrame);
        m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(m_scrollArea);
        const int listWidth =
            geometry.width() - m_scrollArea->verticalScrollBar()->sizeHint().width();
        m_scrollArea->setWidget(new ListContent(listWidth));
    }

    QScrollArea& scrollArea() { return *m_scrollArea; }

    // The window as it would look if it were tall enough for the whole list: the toolbar
    // over every row, as wide as the list.
    QImage wholePage() const {
        const int listWidth = m_scrollArea->widget()->width();
        QImage image(listWidth, kToolbarHeight + kRowCount * kRowHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        paintToolbar(painter, width());
        painter.translate(0, kToolbarHeight);
        paintRows(painter, listWidth, QRect(0, 0, listWidth, kRowCount * kRowHeight));
        return image;
    }

private:
    QScrollArea* m_scrollArea = nullptr;
};

// XTest input whose right to post can be taken away, as on a desktop that refuses it.
class SwitchableInput final : public platform::InputSynth {
public:
    bool mayPostEvents() const override { return allowed && m_xtest.mayPostEvents(); }
    std::expected<void, platform::InputSynthError> scroll(platform::ScrollDirection direction,
                                                          int clicks, QPointF point) override {
        return m_xtest.scroll(direction, clicks, point);
    }
    std::expected<void, platform::InputSynthError> movePointer(QPointF point) override {
        return m_xtest.movePointer(point);
    }
    QPointF pointerLocation() const override { return m_xtest.pointerLocation(); }

    bool allowed = true;

private:
    platform::XTestInputSynth m_xtest;
};

// Counts how often a window was taken off the screen while `counts` says so.
class HideCounter final : public QObject {
public:
    std::function<bool()> counts;
    int hides = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide && (!counts || counts())) ++hides;
        return QObject::eventFilter(watched, event);
    }
};

// The session as the coordinator reaches it, noting the area it was given.
class NotingScrollLink final : public ScrollCaptureLink {
public:
    explicit NotingScrollLink(ScrollCaptureSession& session) : m_link(session) {}
    bool isActive() const override { return m_link.isActive(); }
    void finish() override { m_link.finish(); }
    void cancel() override { m_link.cancel(); }
    void start(std::uint32_t displayID, const QRectF& rect,
               std::function<void(fs::path)> completion) override {
        area = rect;
        m_link.start(displayID, rect, std::move(completion));
    }

    std::optional<QRectF> area;

private:
    ScrollSessionLink m_link;
};

// What the session shows, noted for the test on its way to the notch.
class NotedFeedback final : public ScrollCaptureFeedback {
public:
    explicit NotedFeedback(ScrollCaptureFeedback& shown) : m_shown(shown) {}
    void showOutline(std::uint32_t displayID, const QRectF& frame) override {
        m_shown.showOutline(displayID, frame);
    }
    void hideOutline() override { m_shown.hideOutline(); }
    void showScrollingIndicator(std::uint32_t displayID) override {
        m_shown.showScrollingIndicator(displayID);
    }
    void hideScrollingIndicator() override { m_shown.hideScrollingIndicator(); }
    bool isScrollingIndicatorShown() const override { return m_shown.isScrollingIndicatorShown(); }
    void showNotice(ScrollCaptureNotice notice) override {
        notices.push_back(notice.title);
        m_shown.showNotice(std::move(notice));
    }
    void reportCaptureFailure(std::string_view description) override {
        failures.emplace_back(description);
        m_shown.reportCaptureFailure(description);
    }

    std::vector<std::string> notices;
    std::vector<std::string> failures;

private:
    ScrollCaptureFeedback& m_shown;
};

class ScrollCaptureOnX11 : public testing_desktop::OverlayTestDesktop {
protected:
    static constexpr QRect kListFrame{300, 180, 560, 420};

    void SetUp() override {
        OverlayTestDesktop::SetUp();
        if (HasFatalFailure()) return;
        m_list = std::make_unique<ListWindow>(kListFrame);
        showAndSettle(*m_list);

        openScreenLookup();
        if (HasFatalFailure()) return;
        // The notch as the program has it: the real panel at the top of the screen, its
        // scrolling pill following the session and ending it.
        m_notch = std::make_unique<notch::NotchPresenter>(notch::NotchPresenter::Services{
            .clock = m_clock,
            .scheduler = m_scheduler,
            .screens = *m_screens,
            .defaults = m_defaults,
            .makePanel =
                [this](notch::NotchState& state, notch::NotchPanelDelegate& delegate) {
                    return notch::makeNotchPanelFactory(
                        *m_windowShape,
                        {.dismissNotice =
                             [this](const foundation::Uuid& id) { m_notch->dismissNotice(id); },
                         .scrolling = m_notchFeedback.get()},
                        m_clock)(state, delegate);
                },
        });
        m_notchFeedback = std::make_unique<app::NotchScrollFeedback>(*m_notch);
        m_feedback = std::make_unique<NotedFeedback>(*m_notchFeedback);
        // The list stands for another program's window: it stays on the screen.
        m_hider = std::make_unique<QtOwnWindowHider>(
            [this](const QWidget& window) { return &window == m_list.get(); });
        m_capturer = std::make_unique<ScreenshotCapturer>(*m_source, *m_hider);
        m_session = std::make_unique<ScrollCaptureSession>(ScrollCaptureSession::Services{
            .capturer = *m_capturer,
            .screens = *m_source,
            .input = m_input,
            .scheduler = m_scheduler,
            .clock = m_clock,
            .feedback = *m_feedback,
            // The capture's work runs on a queue the test can wait on.
            .offload =
                [this](std::function<void()> job, std::function<void()> then) {
                    foundation::runOffMain({.queue = *m_stitchQueue,
                                            .poster = platform::mainThreadPoster(),
                                            .receiver = m_stitchResults.handle()},
                                           std::move(job), std::move(then));
                },
            .keepsDebugLog = true,
        });
        m_notchFeedback->attach(*m_session);
        m_scrollLink = std::make_unique<NotingScrollLink>(*m_session);

        m_wiring = std::make_unique<testing_desktop::CoordinatorWiring>(
            testing_desktop::CoordinatorWiring::Parts{
                .source = *m_source,
                .provider = *m_provider,
                .screens = *m_screens,
                .capturer = *m_capturer,
                .scroll = *m_scrollLink,
                .pasteboard = m_pasteboard,
                .defaults = m_defaults,
                .scheduler = m_scheduler,
                .sound = m_sound,
                .recognizeText = [](const fs::path&,
                                    std::function<void(std::string)> done) { done({}); },
                .showNotice = [](notch::NotchNotice) {},
            });
        m_coordinator = &m_wiring->coordinator;
        // As the history would: the picture is copied where it stays, the copy is the result.
        m_coordinator->setOnShowPreview([this](const fs::path& file, std::optional<std::uint32_t>,
                                            const capture::ScreenshotCapturer::Renditions&) {
            const fs::path kept = foundation::storageRoot() / "presented.png";
            fs::create_directories(kept.parent_path());
            fs::copy_file(file, kept, fs::copy_options::overwrite_existing);
            m_presented = kept;
            return kept;
        });
    }

    void TearDown() override {
        m_wiring.reset();
        m_scrollLink.reset();
        // The work in flight ends before the session it reports to, and nothing reaches it
        // after.
        m_stitchQueue.reset();
        m_stitchResults.end();
        m_session.reset();
        m_capturer.reset();
        m_feedback.reset();
        m_notchFeedback.reset();
        m_notch.reset();
        m_list.reset();
        OverlayTestDesktop::TearDown();
    }

    // Opens the overlay for a scrolling capture, drags from `from` to `to` and confirms.
    std::optional<Outcome> dragScrollArea(QPoint from, QPoint to) {
        moveTo(from.x(), from.y());
        std::optional<Outcome> outcome;
        m_coordinator->performCapture(CaptureAction::scroll, [&](Outcome o) { outcome = o; });
        if (!pumpUntil([&] { return !keyboardIsFree(); })) return std::nullopt;
        // The drag lands on the overlay's panels once they are on the screen.
        if (!panelsShown(m_wiring->overlay)) return std::nullopt;
        drag(from, to);
        if (!pumpUntil([&] { return m_wiring->overlay.phase() == Phase::adjusting; })) return std::nullopt;
        tap(XK_Return);
        pumpUntil([&] { return outcome.has_value(); });
        return outcome;
    }

    // Opens the overlay for a scrolling capture over the whole list window and confirms.
    void startOnTheList() {
        const std::optional<Outcome> started =
            dragScrollArea(kListFrame.topLeft(), kListFrame.bottomRight() + QPoint(1, 1));
        ASSERT_EQ(started, Outcome::scrolling());
        ASSERT_TRUE(m_scrollLink->area.has_value());
        const QPoint origin = m_source->displays().front().frame.topLeft().toPoint();
        ASSERT_EQ(m_scrollLink->area->toAlignedRect(), kListFrame.translated(-origin));
        // The notch shows the capture from its first frame on, away from the area: it must
        // stay on the screen while the area is grabbed again and again.
        ASSERT_TRUE(waitFor([&] { return m_notch->panel() != nullptr; }, 10));
        auto* panel = dynamic_cast<QWidget*>(m_notch->panel());
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->frameGeometry().intersects(kListFrame));
        m_notchHides.counts = [this] {
            return m_session && m_session->isActive() && !m_session->isFinishing();
        };
        panel->installEventFilter(&m_notchHides);
    }

    // Waits until the notch's switch to the pill has ended and the server has the panel
    // where it stays, so a click lands on the pill's buttons.
    bool pillAtRest() {
        return waitFor([&] { return !m_notch->isSwitching(); }, 10) &&
               testing_support::serverHasQtRequests();
    }

    // The scrolling pill once the notch shows it, with its Done button on the screen.
    notch::NotchScrollingIndicator* shownPill() {
        auto* panel = dynamic_cast<QWidget*>(m_notch->panel());
        if (!panel) return nullptr;
        auto* pill = panel->findChild<notch::NotchScrollingIndicator*>();
        return pill && pill->doneButton()->isVisible() ? pill : nullptr;
    }

    // The capture ended with one picture, presented once, which is the toolbar over the whole
    // list, pixel for pixel, without the scroll bar's strip; nothing of ours left the screen
    // away from the area.
    void expectTheWholePage() {
        EXPECT_TRUE(waitFor([&] { return !m_session->isActive(); }, 5));
        EXPECT_TRUE(m_feedback->failures.empty());
        EXPECT_FALSE(m_notchFeedback->isScrollingIndicatorShown());
        EXPECT_EQ(m_sound.plays, 1);
        const QScrollBar& bar = *m_list->scrollArea().verticalScrollBar();
        EXPECT_EQ(bar.value(), bar.maximum()) << "the list was not scrolled to its end";
        EXPECT_EQ(m_notchHides.hides, 0) << "the notch left the screen during the capture";

        const QImage stitched = QImage(QString::fromStdString(m_presented->string()), "png")
                                    .convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(stitched.isNull());
        // The scroll bar moved in the right strip, so that strip is dropped: the picture is the
        // width of the signature columns, 16 pixels less than the area.
        const QImage page = m_list->wholePage();
        EXPECT_EQ(stitched.width(), kListFrame.width() - 16) << "the scroll bar strip was kept";
        EXPECT_EQ(stitched.height(), page.height()) << "steps:\n" << stepsLog();
        const QImage expected = page.copy(0, 0, stitched.width(), page.height());
        if (stitched == expected) return;
        const fs::path kept = fs::path(testing::TempDir()) / "kc-scroll-capture";
        fs::create_directories(kept);
        stitched.save(QString::fromStdString((kept / "stitched.png").string()));
        expected.save(QString::fromStdString((kept / "expected.png").string()));
        int firstRow = -1;
        for (int y = 0; y < std::min(stitched.height(), expected.height()) && firstRow < 0; ++y) {
            if (std::memcmp(stitched.constScanLine(y), expected.constScanLine(y),
                            std::size_t(stitched.width()) * 4) != 0) {
                firstRow = y;
            }
        }
        ADD_FAILURE() << "the stitched picture differs from the whole page from row " << firstRow
                      << "; both kept in " << kept << "; steps:\n"
                      << stepsLog();
    }

    // Runs the event loop until `condition` holds, for at most `seconds`; stitching and PNG
    // writing answer from a worker thread through the loop, and a ticking timer wakes it.
    template <typename Condition>
    bool waitFor(Condition condition, double seconds) {
        QTimer tick;
        tick.start(20);
        const double deadline = m_clock.uptime() + seconds;
        while (!condition() && m_clock.uptime() < deadline) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return condition();
    }

    // The step lines of the debug log, for a failure message.
    std::string stepsLog() const {
        std::string all;
        std::error_code ignored;
        const fs::path root = foundation::storageRoot() / "ScrollDebug";
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
            if (entry.path().filename() != "steps.txt") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

    platform::Defaults m_defaults;
    platform::QtScheduler m_scheduler;
    foundation::SystemClock m_clock;
    SwitchableInput m_input;
    platform::FakePasteboard m_pasteboard;
    testing_desktop::SilentSound m_sound;
    HideCounter m_notchHides;
    std::optional<fs::path> m_presented;
    std::unique_ptr<ListWindow> m_list;
    std::unique_ptr<platform::WindowShape> m_windowShape = platform::makeWindowShape();
    std::unique_ptr<notch::NotchPresenter> m_notch;
    std::unique_ptr<app::NotchScrollFeedback> m_notchFeedback;
    std::unique_ptr<NotedFeedback> m_feedback;
    std::unique_ptr<QtOwnWindowHider> m_hider;
    std::unique_ptr<ScreenshotCapturer> m_capturer;
    std::unique_ptr<ScrollCaptureSession> m_session;
    foundation::Lifetime m_stitchResults;
    std::unique_ptr<foundation::SerialQueue> m_stitchQueue =
        std::make_unique<foundation::SerialQueue>("test.scroll-stitch");
    std::unique_ptr<NotingScrollLink> m_scrollLink;
    std::unique_ptr<testing_desktop::CoordinatorWiring> m_wiring;
    CaptureCoordinator* m_coordinator = nullptr;
};

TEST_F(ScrollCaptureOnX11, AutomaticScrollingStitchesTheWholeListUnderItsToolbar) {
    ASSERT_TRUE(m_input.mayPostEvents()) << "the test server has no XTest";
    ASSERT_NO_FATAL_FAILURE(startOnTheList());

    // It scrolls by itself to the end, sees the page stop and finishes with the result.
    ASSERT_TRUE(waitFor([&] { return m_presented.has_value(); }, 90))
        << "no stitched picture arrived; steps:\n"
        << stepsLog();
    EXPECT_EQ(m_feedback->notices.front(), "Scrolling to the end");
    expectTheWholePage();
}

TEST_F(ScrollCaptureOnX11, ScrollingByHandStitchesTheWholeListAndThePillsDoneFinishesIt) {
    // Without the right to post input the user scrolls: every frame is searched in full.
    m_input.allowed = false;
    ASSERT_NO_FATAL_FAILURE(startOnTheList());
    ASSERT_TRUE(waitFor([&] { return m_session->pixelHeight() > 0; }, 10));
    EXPECT_EQ(m_feedback->notices.front(), "Scroll down - not too fast");

    // One wheel click at a time, with a few frames between clicks; then a few more clicks
    // than the list needs, as a user overshoots.
    const QPoint overList = kListFrame.center();
    const int clicks = (kRowCount * kRowHeight) / 60 + 4;
    const QScrollBar& bar = *m_list->scrollArea().verticalScrollBar();
    for (int click = 0; click < clicks; ++click) {
        moveTo(overList.x(), overList.y());
        const int before = m_session->pixelHeight();
        XTestFakeButtonEvent(m_display, 5, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 5, False, CurrentTime);
        deliverInput();
        // A user scrolls on once the page has moved; the capture has taken in the click
        // when its picture grew (once at the end the list has nowhere to go).
        ASSERT_TRUE(waitFor([&] {
            return m_session->pixelHeight() > before || bar.value() == bar.maximum();
        }, 10)) << "the capture never took in wheel click " << click;
    }
    ASSERT_TRUE(waitFor([&] { return m_session->pixelHeight() > kRowCount * kRowHeight; }, 10))
        << "the capture stopped at " << m_session->pixelHeight() << " pixels";

    // The guidance notice has made way for the pill by now: the user clicks its Done.
    ASSERT_TRUE(waitFor([&] { return shownPill() != nullptr; }, 10)) << "the pill never showed";
    // The notch switches from the notice to the pill in an animation: let it come to rest.
    ASSERT_TRUE(pillAtRest()) << "the notch never came to rest";
    notch::NotchScrollingIndicator* pill = shownPill();
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->shownCount(), QLocale().toString(m_session->pixelHeight()));
    const QPoint done = pill->doneButton()->mapToGlobal(pill->doneButton()->rect().center());
    moveTo(done.x(), done.y());
    button(true);
    button(false);
    EXPECT_TRUE(m_session->isFinishing()) << "Done did not reach the capture";
    ASSERT_TRUE(waitFor([&] { return m_presented.has_value(); }, 30))
        << "no stitched picture arrived; steps:\n"
        << stepsLog();
    expectTheWholePage();
}

TEST_F(ScrollCaptureOnX11, ThePillsCancelEndsTheCaptureWithoutAPicture) {
    m_input.allowed = false;
    ASSERT_NO_FATAL_FAILURE(startOnTheList());
    ASSERT_TRUE(waitFor([&] { return shownPill() != nullptr; }, 15)) << "the pill never showed";
    ASSERT_TRUE(pillAtRest()) << "the notch never came to rest";
    notch::NotchPillButton* cancel = shownPill()->cancelButton();
    const QPoint centre = cancel->mapToGlobal(cancel->rect().center());
    moveTo(centre.x(), centre.y());
    button(true);
    button(false);

    ASSERT_TRUE(waitFor([&] { return !m_session->isActive(); }, 5)) << "Cancel did not end it";
    // Whatever the capture still had in flight has run and been handed back.
    m_stitchQueue->drain();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(m_presented.has_value());
    EXPECT_EQ(m_sound.plays, 0);
    EXPECT_TRUE(m_feedback->failures.empty());
    EXPECT_FALSE(m_notchFeedback->isScrollingIndicatorShown());
    EXPECT_NE(m_notch->currentSurface(), notch::NotchSurface::scrolling());
}

}  // namespace
}  // namespace capture
