#pragma once

#include <vector>

#include "ui/widgets/CanvasToolbar.h"

class QGraphicsOpacityEffect;

class QWidget;

namespace ui {
class MotionAnimation;
}

namespace annotation {

class ScreenshotLiveText;

// The small floating bar under the canvas while Live Text is on: "Finding text…" beside a
// spinner while the picture is read, "No text found" when there is nothing to pick, else the
// two copy buttons. Main thread only.
class LiveTextBar : public ui::CanvasToolbar {
    Q_OBJECT

public:
    explicit LiveTextBar(ScreenshotLiveText& liveText, QWidget* parent = nullptr);

    enum class State { reading, showing, empty };
    State state() const;
    ui::CanvasToolbarButton* copyButton() const { return m_copy; }
    ui::CanvasToolbarButton* copyAllButton() const { return m_copyAll; }
    // The fade of the contents that came in with the last change between reading and read.
    ui::MotionAnimation* contentFade() const { return m_contentFade; }

private:
    void refresh();
    void endContentFade();

    ScreenshotLiveText& m_liveText;
    QWidget* m_reading = nullptr;
    QWidget* m_empty = nullptr;
    ui::CanvasToolbarButton* m_copy = nullptr;
    ui::CanvasToolbarButton* m_copyAll = nullptr;
    ui::MotionAnimation* m_contentFade = nullptr;
    std::vector<QGraphicsOpacityEffect*> m_fading;
    bool m_wasReading = false;
};

}  // namespace annotation
