#pragma once

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>

#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "foundation/Clock.h"
#include "foundation/Uuid.h"

namespace platform {
class Defaults;
}
namespace recorder {
class RecordingAudioMeter;
}

namespace notch {

class NotchRecordingLink;
class NotchScrollingLink;
class NotchState;

// The root view inside the notch panel: the black, notch-shaped container at the top centre,
// sized and rounded for the surface shown, with the surface's content inside. It always draws
// dark. It gathers the clickable rectangles its content reports and stores them in
// NotchState::interactiveRects (in the coordinates of its parent, the hosting view).
// Content is made for notices and the scrolling pill; the other surfaces show their empty
// container.
class NotchShellView final : public QWidget {
    Q_OBJECT

public:
    // What the content asks of the presenter and of the running captures.
    struct Actions {
        std::function<void(const foundation::Uuid& id)> dismissNotice;
        // The scrolling capture the scrolling pill shows and ends with Done or Cancel; null:
        // the pill shows no progress and its buttons do nothing. Must outlive the view.
        NotchScrollingLink* scrolling = nullptr;
        // The recording the recording pill shows and controls; null: the pill reads as
        // starting and its buttons do nothing. Must outlive the view.
        NotchRecordingLink* recording = nullptr;
        // The live microphone level the pill's meter shows; null: a flat meter.
        const recorder::RecordingAudioMeter* microphoneMeter = nullptr;
        // Where the pill reads the recording's inputs and the capture shortcut.
        const platform::Defaults* defaults = nullptr;
        // A microphone's name by its device id; unset or empty: "Microphone".
        std::function<std::string(std::string_view deviceID)> microphoneName;
        // Runs the pill's delayed steps; null: Qt's event loop.
        foundation::Scheduler* scheduler = nullptr;
        // The desktop asks for less motion (read when a surface's content is made).
        std::function<bool()> reduceMotion;
    };

    // `state` and `clock` must outlive the view.
    NotchShellView(NotchState& state, Actions actions, const foundation::Clock& clock,
                   QWidget* parent = nullptr);

    // The container's outline in this view's coordinates; empty while nothing is drawn.
    QPainterPath outlinePath() const;
    // The container's rectangle: the content size, centred at the top.
    QRectF containerRect() const;
    // The content of the shown surface; null when there is none.
    QWidget* content() const { return m_content; }

signals:
    void outlineChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void syncContent();
    void relayout();
    void gatherInteractiveRects();

    NotchState& m_state;
    Actions m_actions;
    const foundation::Clock& m_clock;
    QPointer<QWidget> m_content;
    std::string m_contentSurfaceID;  // identity of the surface m_content was made for
    QPainterPath m_lastOutline;
    std::unique_ptr<foundation::Scheduler> m_ownScheduler;  // when none is handed in
};

}  // namespace notch
