#pragma once

#include <optional>

#include <QImage>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

#include "preview/PreviewCardMotion.h"
#include "preview/ScreenshotPreviewStack.h"

namespace foundation {
class Scheduler;
}

namespace preview {

class PreviewCardControls;
class PreviewCards;

// The view of one card in the floating stack: the capture's picture on a blurred copy of
// itself, a play badge on recordings, a "Copied" badge, a dimmed status while a recording is
// prepared or uploaded, and on the front card under the pointer the hover controls. The card
// is dragged out as a file, opens on a double-click, slides in from the right when it comes
// on screen and shakes when its upload fails.
//
// The widget is the card plus a margin for its shadow; the stack view positions it and hands
// it the stack's scale and opacity, and steps its animations with advance(). Main thread only.
class PreviewCardView final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSizeF kCardSize = kPreviewCardSize;
    static constexpr double kCornerRadius = 14;
    // Room around the card for its shadow, on every side.
    static constexpr int kMargin = 40;
    // Where the card starts its entry slide, to the right of its place.
    static constexpr double kEntryOffset = 316;
    static constexpr double kHoverLift = 1.015;
    // Seconds the "Copied" badge stays up.
    static constexpr double kCopiedDuration = 2.0;
    // The blur of the picture's copy behind it, in points.
    static constexpr double kBackLayerBlurRadius = 18;

    // `cards` and `scheduler` must outlive the view.
    PreviewCardView(PreviewCards& cards, foundation::Scheduler& scheduler,
                    ScreenshotPreviewItem item, QWidget* parent = nullptr);
    // Opens the capture as a double-click does: the editor, or the Studio for a recording.
    void edit();
    ~PreviewCardView() override;

    void setItem(const ScreenshotPreviewItem& item);
    void setFront(bool isFront);
    void setPreparing(bool isPreparing);
    // Shows the controls without the pointer and without the hover lift.
    void setShowsControls(bool showsControls);
    // The stack's scale of this card (about the card's top centre) and its opacity.
    void setStackScale(double scale);
    void setStackOpacity(double opacity);

    const ScreenshotPreviewItem& item() const { return m_item; }
    bool isFront() const { return m_facts.isFront; }
    bool isHovered() const { return m_facts.isHovered; }
    bool hasEntered() const { return m_arrival == Arrival::entered; }
    bool showsCopied() const { return m_facts.showsCopied; }
    // The front card under the pointer (or asked to), unless it is being prepared.
    bool controlsShown() const;
    bool playBadgeShown() const;
    bool statusShown() const;
    // The card's own horizontal movement: the entry slide plus the failure shake.
    double horizontalOffset() const;
    double shakeOffset() const { return m_shake.value(); }

    // The card's place in the widget, before any scale.
    QRectF cardRect() const;
    // The card's outline as drawn now (stack scale and hover lift applied), widget coordinates.
    QPainterPath visualOutline() const;
    PreviewCardControls* controls() const { return m_controls; }

    // Steps every animation of the card; true while any still moves.
    bool advance(double seconds);

    // Draws what lies over the controls: the status, the "Copied" badge and the card's edges.
    void paintOverlay(QPainter& painter) const;

    // Starts the drag of the card's file (a mouse drag on the card calls it).
    void startDrag();

signals:
    // Something started moving: the stack view should step the animations.
    void needsFrames();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The controls fade through an opacity effect, which keeps their picture where they stood
    // on screen: a card that moves (sliding in, shaking, the stack settling) draws them anew.
    void moveEvent(QMoveEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The card's way onto the screen, one step after the other: not shown yet, shown at its
    // starting place with the slide due on the next turn, and entered (sliding in or in place).
    enum class Arrival { notShown, aboutToSlide, entered };
    // Facts about the card that change independently of each other.
    struct Facts {
        bool isFront = false;
        bool isPreparing = false;    // a recording still being prepared
        bool showsControls = false;  // the controls asked for without the pointer
        bool isHovered = false;
        bool showsCopied = false;    // the "Copied" badge is up
        bool lastFailed = false;     // the upload had failed when last looked at
    };

    void setHovered(bool hovered);
    void updateControls();
    void announceCopy();
    void watchUploadFailure();
    void shake();
    QTransform cardTransform() const;
    const QImage& blurredBackLayer();
    QPixmap dragImage() const;
    bool isDark() const;

    PreviewCards& m_cards;
    foundation::Scheduler& m_scheduler;
    ScreenshotPreviewItem m_item;
    Facts m_facts;
    Arrival m_arrival = Arrival::notShown;
    double m_stackScale = 1;
    double m_stackOpacity = 1;
    double m_spinnerPhase = 0;

    SpringValue m_entry{kEntryOffset};
    EasedValue m_shake;
    EasedValue m_controlsOpacity;
    EasedValue m_lift{1};
    EasedValue m_playBadge{1};
    EasedValue m_status;
    SpringValue m_copiedBadge;

    PreviewCardControls* m_controls = nullptr;
    QWidget* m_overlay = nullptr;
    // Where a left press on the card went down, while it may still become a drag.
    std::optional<QPoint> m_pressPosition;
    // The picture and the pixel ratio the blurred layer was made for.
    qint64 m_blurredKey = -1;
    double m_blurredRatio = 0;
    QImage m_blurred;
    std::shared_ptr<int> m_shakeGeneration = std::make_shared<int>(0);
};

}  // namespace preview
