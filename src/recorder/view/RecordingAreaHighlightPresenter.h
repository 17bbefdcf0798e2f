#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QWidget>


namespace platform {
class ScreenLookup;
class WindowShape;
}

namespace recorder {

// What the highlight covers of its screen, in the screen's own coordinates: everything but the
// area when translucent windows blend (a compositor runs), else only a 2 px ring around it.
// Either way the area itself is left out of the window's shape, so the highlight never
// reaches the recorded pixels.
[[nodiscard]] QRegion highlightShape(const QRect& screen, const QRect& area, bool composited);

// Shows which part of a display an area recording captures: a click-through window over the
// whole screen dims everything but the area (black at 28 %, white at 16 % when the program draws
// in its dark appearance), or outlines it where nothing can blend. Main thread only.
class RecordingAreaHighlightPresenter {
public:
    // `registerAlwaysHidden` is told of each panel, so recordings and screenshots leave it out.
    explicit RecordingAreaHighlightPresenter(platform::WindowShape& windowShape,
                                             std::function<void(QWidget*)> registerAlwaysHidden = {});
    ~RecordingAreaHighlightPresenter();

    // `screenFrame` and `area` in global logical coordinates; replaces a panel shown before.
    void show(const QRectF& screenFrame, const QRectF& area);
    // Over the screen of that display, else the main screen; with neither, only the panel shown
    // before goes.
    void show(const platform::ScreenLookup& screens, std::optional<std::uint32_t> displayID,
              const QRectF& area);
    // Nothing when none is shown.
    void hide();
    // The panel while shown.
    [[nodiscard]] QWidget* panel() const { return m_panel; }

private:
    platform::WindowShape& m_windowShape;
    std::function<void(QWidget*)> m_registerAlwaysHidden;
    QPointer<QWidget> m_panel;
};

}  // namespace recorder
