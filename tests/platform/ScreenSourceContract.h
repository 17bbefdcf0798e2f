// The cases every ScreenSource must pass, run on the fake (offscreen) and on X11 (Xvfb with a
// window manager). Each binary instantiates them with a desktop harness that can show flat
// coloured windows:
//
//   struct Desktop {
//       platform::ScreenSource& source();
//       // Shows a window in front of the others whose client area (inside any decorations)
//       // is filled with `colour`; returns its ID and where its client area really is.
//       ShownWindow show(const QRect& client, QColor colour, const std::string& title);
//       void close(std::uint64_t windowID);  // gone from the list once it returns
//   };
#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>

#include "platform/ScreenSource.h"

namespace platform {
inline void PrintTo(CaptureError error, std::ostream* out) { *out << describe(error); }
}  // namespace platform

namespace screen_source_contract {

struct ShownWindow {
    std::uint64_t id = 0;
    QRect client;  // global logical coordinates
};

// The first pixel of `rect` (in the image's pixels) that isn't `colour`, as text, or "" when
// all of them are.
inline std::string firstPixelNotOf(const QImage& image, const QRect& rect, QColor colour)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != colour.rgba()) {
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is "
                       + QColor::fromRgba(image.pixel(x, y)).name(QColor::HexArgb).toStdString();
            }
        }
    }
    return {};
}

inline const platform::ShareableWindow* findWindow(
    const std::vector<platform::ShareableWindow>& windows, std::uint64_t id)
{
    const auto found = std::ranges::find_if(
        windows, [id](const platform::ShareableWindow& w) { return w.info.windowID == id; });
    return found == windows.end() ? nullptr : &*found;
}

// Where the client area of `window`, framed at `frame`, lies in a picture of the frame at `scale`.
inline QRect clientPixels(const ShownWindow& window, const QRectF& frame, double scale)
{
    const QPointF offset = (QPointF(window.client.topLeft()) - frame.topLeft()) * scale;
    return {offset.toPoint(), (QSizeF(window.client.size()) * scale).toSize()};
}

template <typename Desktop>
class ScreenSourceContract : public ::testing::Test {
protected:
    platform::ScreenSource& source() { return m_desktop.source(); }
    Desktop& desktop() { return m_desktop; }
    platform::Screen firstDisplay()
    {
        const auto displays = source().displays();
        EXPECT_FALSE(displays.empty());
        return displays.empty() ? platform::Screen{} : displays.front();
    }

private:
    Desktop m_desktop;
};

TYPED_TEST_SUITE_P(ScreenSourceContract);

TYPED_TEST_P(ScreenSourceContract, DisplaysHaveDistinctIdentifiersAndAreas)
{
    const auto displays = this->source().displays();
    ASSERT_FALSE(displays.empty());
    std::set<std::uint32_t> ids;
    for (const platform::Screen& display : displays) {
        SCOPED_TRACE(display.name);
        EXPECT_NE(display.displayID, 0U);
        EXPECT_TRUE(ids.insert(display.displayID).second) << "shared identifier";
        EXPECT_FALSE(display.frame.isEmpty());
        EXPECT_TRUE(display.frame.contains(display.visibleFrame));
        EXPECT_GE(display.scaleFactor, 1.0);
    }
}

TYPED_TEST_P(ScreenSourceContract, DisplayPictureHasTheDisplaysPixelSize)
{
    for (const platform::Screen& display : this->source().displays()) {
        SCOPED_TRACE(display.name);
        const auto picture = this->source().grabDisplay(display.displayID);
        ASSERT_TRUE(picture.has_value()) << describe(picture.error());
        EXPECT_EQ(picture->format(), QImage::Format_ARGB32);
        EXPECT_EQ(picture->width(), qRound(display.frame.width() * display.scaleFactor));
        EXPECT_EQ(picture->height(), qRound(display.frame.height() * display.scaleFactor));
        EXPECT_EQ(picture->devicePixelRatio(), display.scaleFactor);
    }
}

// Sizes round to the nearest pixel (halves away from zero) and never fall below one pixel.
TYPED_TEST_P(ScreenSourceContract, AreaPictureHasExactSizeAndTheWindowsColour)
{
    const platform::Screen display = this->firstDisplay();
    const QColor red(220, 20, 40);
    const ShownWindow window = this->desktop().show(
        QRect(display.frame.toRect().topLeft() + QPoint(200, 150), QSize(160, 100)), red,
        "Red");
    const QPointF inside = QPointF(window.client.topLeft()) + QPointF(20, 10);
    const double s = display.scaleFactor;
    struct Case {
        const char* name;
        QRectF area;
        QSize pixels;
    };
    const Case cases[] = {
        {"whole points", QRectF(inside, QSizeF(40, 30)), QSize(qRound(40 * s), qRound(30 * s))},
        {"fractions round", QRectF(inside, QSizeF(40.5 / s, 30.4 / s)), QSize(41, 30)},
        {"too small for a pixel", QRectF(inside, QSizeF(0.2 / s, 0.3 / s)), QSize(1, 1)},
        {"negative size is normalised", QRectF(inside + QPointF(40, 30), QSizeF(-40, -30)),
         QSize(qRound(40 * s), qRound(30 * s))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto picture = this->source().grabArea(display.displayID, c.area);
        ASSERT_TRUE(picture.has_value()) << describe(picture.error());
        EXPECT_EQ(picture->size(), c.pixels);
        EXPECT_EQ(picture->devicePixelRatio(), s);
        EXPECT_EQ(firstPixelNotOf(*picture, picture->rect(), red), "");
    }
}

TYPED_TEST_P(ScreenSourceContract, AreaBeyondTheDisplayIsTransparent)
{
    const platform::Screen display = this->firstDisplay();
    const double s = display.scaleFactor;
    // 10 points on the display, 10 beyond its right edge.
    const QRectF area(display.frame.right() - 10, display.frame.top() + 40, 20, 8);
    const auto picture = this->source().grabArea(display.displayID, area);
    ASSERT_TRUE(picture.has_value()) << describe(picture.error());
    ASSERT_EQ(picture->size(), QSize(qRound(20 * s), qRound(8 * s)));
    const int split = qRound(10 * s);
    for (int y = 0; y < picture->height(); ++y) {
        EXPECT_EQ(qAlpha(picture->pixel(split - 1, y)), 255);
        EXPECT_EQ(picture->pixel(split, y), 0U);
        EXPECT_EQ(picture->pixel(picture->width() - 1, y), 0U);
    }
}

TYPED_TEST_P(ScreenSourceContract, WindowsComeFrontToBackWithTheirTitles)
{
    const platform::Screen display = this->firstDisplay();
    const QPoint origin = display.frame.toRect().topLeft();
    const ShownWindow back =
        this->desktop().show(QRect(origin + QPoint(120, 120), QSize(200, 140)), Qt::blue, "Back");
    const ShownWindow front = this->desktop().show(
        QRect(origin + QPoint(220, 180), QSize(200, 140)), Qt::green, "Front – ünïcode");

    const auto windows = this->source().windows();
    const auto* backInfo = findWindow(windows, back.id);
    const auto* frontInfo = findWindow(windows, front.id);
    ASSERT_NE(backInfo, nullptr);
    ASSERT_NE(frontInfo, nullptr);
    EXPECT_LT(frontInfo, backInfo) << "the window shown last is listed first";
    EXPECT_EQ(backInfo->info.title, "Back");
    EXPECT_EQ(frontInfo->info.title, "Front – ünïcode");
    EXPECT_TRUE(backInfo->info.frame.contains(QRectF(back.client)));
    EXPECT_TRUE(frontInfo->info.frame.contains(QRectF(front.client)));
    EXPECT_EQ(frontInfo->info.layer, 0);
    EXPECT_EQ(frontInfo->info.alpha, 1.0);

    // Where they overlap, the front window's pixels show.
    const QRectF overlap = QRectF(back.client).intersected(QRectF(front.client));
    const auto picture =
        this->source().grabArea(display.displayID, overlap.adjusted(5, 5, -5, -5));
    ASSERT_TRUE(picture.has_value()) << describe(picture.error());
    EXPECT_EQ(firstPixelNotOf(*picture, picture->rect(), Qt::green), "");
}

TYPED_TEST_P(ScreenSourceContract, WindowPictureCoversItsFrame)
{
    const platform::Screen display = this->firstDisplay();
    const QColor colour(250, 200, 10);
    const ShownWindow window = this->desktop().show(
        QRect(display.frame.toRect().topLeft() + QPoint(300, 260), QSize(180, 90)), colour,
        "Yellow");
    const auto windows = this->source().windows();
    const auto* info = findWindow(windows, window.id);
    ASSERT_NE(info, nullptr);

    const auto picture = this->source().grabWindow(window.id);
    ASSERT_TRUE(picture.has_value()) << describe(picture.error());
    const double s = display.scaleFactor;
    EXPECT_EQ(picture->size(), (info->info.frame.size() * s).toSize());
    EXPECT_EQ(firstPixelNotOf(*picture, clientPixels(window, info->info.frame, s), colour), "");
}

// The window alone: its own pixels where a window in front of it lies over it, and where it
// reaches beyond the display's left edge.
TYPED_TEST_P(ScreenSourceContract, WindowPictureIsTheWindowAlone)
{
    const platform::Screen display = this->firstDisplay();
    const QPoint corner = display.frame.toRect().topLeft();
    const QColor back(40, 160, 90);
    const QColor front(190, 30, 140);
    const ShownWindow covered =
        this->desktop().show(QRect(corner + QPoint(300, 260), QSize(200, 120)), back, "Covered");
    const ShownWindow cover =
        this->desktop().show(QRect(corner + QPoint(420, 330), QSize(200, 120)), front, "Cover");
    ASSERT_TRUE(QRectF(covered.client).intersects(QRectF(cover.client)));
    const ShownWindow beyond =
        this->desktop().show(QRect(corner + QPoint(-80, 520), QSize(200, 100)), back, "Beyond");
    ASSERT_LT(beyond.client.left(), corner.x()) << "the window was moved onto the display";

    const auto windows = this->source().windows();
    for (const ShownWindow& window : {covered, beyond}) {
        const auto* info = findWindow(windows, window.id);
        ASSERT_NE(info, nullptr);
        SCOPED_TRACE(info->info.title);
        const auto picture = this->source().grabWindow(window.id);
        ASSERT_TRUE(picture.has_value()) << describe(picture.error());
        const double s = display.scaleFactor;
        EXPECT_EQ(picture->size(), (info->info.frame.size() * s).toSize());
        EXPECT_EQ(firstPixelNotOf(*picture, clientPixels(window, info->info.frame, s), back), "");
    }
}

TYPED_TEST_P(ScreenSourceContract, MissingTargetsAreReported)
{
    const platform::Screen display = this->firstDisplay();
    std::uint32_t unknownDisplay = 1;
    for (const auto& d : this->source().displays()) {
        unknownDisplay = std::max(unknownDisplay, d.displayID + 1);
    }
    EXPECT_EQ(this->source().grabDisplay(unknownDisplay).error(),
              platform::CaptureError::displayUnavailable);
    EXPECT_EQ(this->source().grabArea(unknownDisplay, QRectF(0, 0, 10, 10)).error(),
              platform::CaptureError::displayUnavailable);

    const ShownWindow window = this->desktop().show(
        QRect(display.frame.toRect().topLeft() + QPoint(100, 100), QSize(64, 64)), Qt::red,
        "Closing");
    ASSERT_TRUE(this->source().grabWindow(window.id).has_value());
    this->desktop().close(window.id);
    EXPECT_EQ(findWindow(this->source().windows(), window.id), nullptr);
    EXPECT_EQ(this->source().grabWindow(window.id).error(),
              platform::CaptureError::windowUnavailable);
}

REGISTER_TYPED_TEST_SUITE_P(ScreenSourceContract, DisplaysHaveDistinctIdentifiersAndAreas,
                            DisplayPictureHasTheDisplaysPixelSize,
                            AreaPictureHasExactSizeAndTheWindowsColour,
                            AreaBeyondTheDisplayIsTransparent,
                            WindowsComeFrontToBackWithTheirTitles, WindowPictureCoversItsFrame,
                            WindowPictureIsTheWindowAlone, MissingTargetsAreReported);

}  // namespace screen_source_contract
