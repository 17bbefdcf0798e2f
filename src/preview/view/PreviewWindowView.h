#pragma once

#include <QRegion>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "foundation/Uuid.h"
#include "preview/PreviewCardMotion.h"

namespace foundation {
class Clock;
class Scheduler;
}  // namespace foundation

namespace platform {
class InputMonitor;
}

namespace preview {

class PreviewCardView;
class PreviewCards;

// The content of the preview panel: the cards of the stack in the bottom-right corner, older
// ones tucked behind the front card (smaller and a little higher), a leaving card sliding out
// to the right over the others, and the whole stack sliding down and fading while it is
// collapsed. It reports the front card's area to the stack (the panel lets every other click
// through), takes Space and Escape, and asks for the panel to close once the last card is gone.
//
// Animations step on the Scheduler at about 60 frames a second while anything moves, timed by
// the Clock. Main thread only.
class PreviewWindowView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kInset = 24;           // from the right and bottom edges
    static constexpr double kDepthScale = 0.05;    // smaller per card behind the front
    static constexpr double kDepthOffset = 9;      // higher per card behind the front
    static constexpr double kLeavingOffset = 316;  // a leaving card slides this far right
    static constexpr double kCollapsedOffset = 212;
    static constexpr double kFrameInterval = 1.0 / 60.0;

    // Every reference must outlive the view. `onRequestClose` runs when the stack has become
    // empty; it may delete the view later (not from inside the call).
    PreviewWindowView(PreviewCards& cards, const foundation::Clock& clock,
                      foundation::Scheduler& scheduler, std::function<void()> onRequestClose,
                      QWidget* parent = nullptr);
    ~PreviewWindowView() override;

    // The key handler: Space shows the card under the pointer in Quick Look, Escape dismisses
    // the front card. Keys that arrive in the panel's own window act without a card under the
    // pointer (Space then takes the front card). Returns whether the key was taken.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers, bool inPanelWindow);

    // Watches Space and Escape pressed in any application while the view is on screen (the
    // keys still reach that application). May be null; it must outlive the view.
    void setGlobalKeyMonitor(platform::InputMonitor* monitor);
    // A key the global monitor saw, by its stored key code (49 Space, 53 Escape).
    void handleGlobalKey(int macKeyCode);

    // The front card's area while the stack is not collapsed, in this view's coordinates.
    std::vector<QRectF> reportedRects() const;
    // What the cards cover as they are drawn now, in this view's coordinates.
    QRegion paintedRegion() const { return m_paintedRegion; }
    // The stack is folded away (an editor, the Studio or Quick Look in front) and nothing of
    // it is drawn any more: the panel around it can leave the screen until it unfolds.
    bool isFoldedAway() const;
    PreviewCardView* cardView(const foundation::Uuid& id) const;
    // The card views in drawing order, back to front.
    std::vector<PreviewCardView*> cardViews() const;
    bool isAnimating() const { return m_ticking; }
    // Where a card of depth 0 stands (its card rectangle, before any movement).
    QRectF frontCardRect() const;

signals:
    void paintedRegionChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct CardMotion {
        PreviewCardView* view = nullptr;
        SpringValue x;
        SpringValue y;
        SpringValue scale{1};
        SpringValue opacity{1};
        int z = 0;
        bool removing = false;
    };

    void sync();
    void startTicking();
    void tick();
    bool stepMotions(double seconds);
    void layoutCards();
    void publishRects();
    void installKeyMonitor();
    void removeKeyMonitor();

    PreviewCards& m_cards;
    const foundation::Clock& m_clock;
    foundation::Scheduler& m_scheduler;
    std::function<void()> m_onRequestClose;
    std::map<foundation::Uuid, CardMotion> m_motions;
    SpringValue m_collapse;
    size_t m_itemCount = 0;
    bool m_ticking = false;
    double m_lastTick = 0;
    std::vector<QRectF> m_publishedRects;
    QRegion m_paintedRegion;
    platform::InputMonitor* m_globalKeys = nullptr;
    bool m_watchingKeys = false;
    QMetaObject::Connection m_keyConnection;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace preview
