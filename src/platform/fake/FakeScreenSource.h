#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/ScreenSource.h"

namespace platform {

// A ScreenSource over a scripted desktop: displays, windows front to back, and one picture per
// display in device pixels (frame size × scale). A display without a scripted picture shows
// opaque black. Grabs cut from those pictures exactly as the X11 source cuts from the root
// window, so a test can script colours and check pixels. Main thread only, like the real one.
class FakeScreenSource final : public ScreenSource {
public:
    struct Grab {
        enum class Kind { display, area, window };
        Kind kind = Kind::display;
        std::uint32_t displayID = 0;  // display and area grabs
        QRectF area;                  // area grabs
        std::uint64_t windowID = 0;   // window grabs

        bool operator==(const Grab&) const = default;
    };

    void setDisplays(std::vector<Screen> displays);
    void setWindows(std::vector<ShareableWindow> windows);
    // The pixels of a display, device pixels from its frame's top-left corner.
    void setPicture(std::uint32_t displayID, QImage picture);
    // What a display shows now: the scripted picture, or the black default.
    [[nodiscard]] QImage picture(std::uint32_t displayID) const;
    // A window's own pixels (its frame's size × the scale of the display holding most of it),
    // which a grab of the window gives whatever the displays' pictures show there.
    void setWindowPicture(std::uint64_t windowID, QImage picture);
    // The next grab fails with `error` (after being recorded); later grabs work again.
    void failNextGrabWith(CaptureError error);

    // Every grab asked for, in call order, failed ones included.
    [[nodiscard]] const std::vector<Grab>& grabs() const { return m_grabs; }

    [[nodiscard]] std::vector<Screen> displays() const override;
    [[nodiscard]] std::vector<ShareableWindow> windows() const override;
    [[nodiscard]] std::expected<QImage, CaptureError> grabDisplay(
        std::uint32_t displayID) override;
    [[nodiscard]] std::expected<QImage, CaptureError> grabArea(std::uint32_t displayID,
                                                              const QRectF& area) override;
    // The window's scripted picture, else cut from the display that holds most of the window;
    // at that display's scale.
    [[nodiscard]] std::expected<QImage, CaptureError> grabWindow(
        std::uint64_t windowID) override;

private:
    [[nodiscard]] const Screen* findDisplay(std::uint32_t displayID) const;
    [[nodiscard]] std::optional<CaptureError> takeFailure();
    // The pixels of `area` (global logical) on `display`; transparent beyond the display.
    [[nodiscard]] std::expected<QImage, CaptureError> cut(const Screen& display,
                                                          const QRectF& area) const;

    std::vector<Screen> m_displays;
    std::vector<ShareableWindow> m_windows;
    std::map<std::uint32_t, QImage> m_pictures;
    std::map<std::uint64_t, QImage> m_windowPictures;
    // Whole-display grabs, cut once per scripted picture and display layout and then handed
    // out as shared copies: a test or benchmark grabbing the same display many times measures
    // its own work, not the fake's copying. Dropped whenever a picture or the displays change.
    std::map<std::uint32_t, QImage> m_displayGrabs;
    std::optional<CaptureError> m_nextFailure;
    std::vector<Grab> m_grabs;
};

}  // namespace platform
