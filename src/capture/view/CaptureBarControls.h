#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "capture/RecordSetupStep.h"
#include "ui/Motion.h"

class QPainter;

namespace capture {

// The small controls of the capture bar and its menus. They draw light content on the bar's
// dark surface; the bar decides which exist and what they do, and sets their state anew on
// every change of the overlay.

// A clickable control: hover follows the pointer, a press draws the content at 95 % about its
// centre, and a release inside runs the action. Subclasses draw their look in paintContent.
// Hover, press and the subclass's own states (lit, open) ease in and out with quickEase.
class BarButton : public QWidget {
    Q_OBJECT

public:
    explicit BarButton(QWidget* parent);

    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }
    // Runs the action as a click would.
    void click();
    // Where a shown meter reads the microphone; without a feed its bars stand still. While
    // the meter shows and the control is on screen it is drawn anew 30 times a second.
    void setMeterFeed(std::function<MeterSample()> feed);
    bool isMeterTicking() const { return m_meterTick.isActive(); }
    // The five bars' heights in points of the full-size meter (22 by 16), as drawn now.
    std::array<double, 5> meterBarHeights() const;

    // Where the eased states stand: 0 off, 1 on.
    double hoverAmount() const { return m_states[kHoverState].value(); }
    double pressAmount() const { return m_states[kPressState].value(); }
    // Moves every eased state to its target at once (tests look at the control at rest).
    void settle();

protected:
    // The subclass's own eased states.
    static constexpr int kFirstState = 2;
    static constexpr int kStateCount = 5;
    // Sets eased state `index` (kFirstState or later) on or off; the first setting is taken at
    // once, later ones ease unless asked to change at once.
    enum class StateChange { eased, atOnce };
    void setState(int index, bool on, StateChange change = StateChange::eased);
    // Eases state `index` in from 0 again (a look that comes in anew).
    void replayState(int index);
    double stateAmount(int index) const { return m_states[index].value(); }
    // A look's value drawn between its states: `look(hovered, a, b)` at the eased hover and
    // states `a` and `b`, blended between the eight corners.
    double blended(const std::function<double(bool hovered, bool a, bool b)>& look, int a,
                   int b) const;
    virtual void paintContent(QPainter& painter) = 0;
    // Whether the subclass shows its meter; the ticks follow it.
    virtual bool showsMeter() const { return false; }
    void updateMeterTicks();
    // The meter scaled by `scale` about the centre of `box`.
    void paintMeter(QPainter& painter, const QRectF& box, double scale) const;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Whether `point` is on the control: where the pointer hovers it and a press counts. Its
    // whole rectangle unless the subclass draws a shape of its own.
    virtual bool isInHitShape(const QPointF& point) const { return rect().contains(point.toPoint()); }
    // Called when the pointer comes onto the hit shape or leaves it.
    virtual void hoveredChanged() {}

    // Called on each step of the eased states.
    virtual void statesMoved() {}

private:
    void setHovered(bool hovered);
    static constexpr int kHoverState = 0;
    static constexpr int kPressState = 1;
    bool stepStates(double seconds);

    std::function<void()> m_action;
    std::function<MeterSample()> m_meterFeed;
    QTimer m_meterTick;
    bool m_hovered = false;
    bool m_pressed = false;
    std::array<ui::MotionValue, kStateCount> m_states{};
    std::array<bool, kStateCount> m_stateKnown{true, true, false, false, false};
    ui::MotionTicker m_stateTicker;
};

// A mode tile: an icon, a title, optionally a meter and a chevron, in a capsule that is
// white when the tile is the default choice and lightly tinted when its option is on.
class BarTile final : public BarButton {
    Q_OBJECT

public:
    struct Look {
        QString title;
        std::string systemImage;
        bool isDefault = false;
        bool isOn = false;
        std::optional<QString> keyLabel;
        bool showsChevron = false;
        bool showsMeter = false;
        // The tile's fill, while filled, is the bar's highlight, drawn by the bar so that it
        // glides from tile to tile; the tile draws only its content.
        bool highlight = false;
        QString help;
        bool operator==(const Look&) const = default;
    };

    explicit BarTile(QWidget* parent);
    ~BarTile() override;
    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    // The fill's white opacity and the content colour in the current state.
    double fillOpacity() const;
    QColor contentColor() const;
    QSize sizeHint() const override;

protected:
    void statesMoved() override;
    void hoveredChanged() override;
    // The capsule it is drawn as.
    bool isInHitShape(const QPointF& point) const override;

private:
    static constexpr int kDefaultState = kFirstState;
    static constexpr int kOnState = kFirstState + 1;

public:

    // The key cap shown while the tile is hovered, when it has a key; null otherwise.
    const QWidget* keycap() const;

protected:
    void paintContent(QPainter& painter) override;
    bool showsMeter() const override { return m_look.showsMeter; }
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Shows the key cap at the tile's top-trailing corner, 5 pt right of it and 10 pt above
    // it, over the tile's window (it reaches past the tile), or hides it.
    void placeKeycap();

    Look m_look;
    QPointer<QWidget> m_keycap;  // a child of the tile's window, made on first hover
};

// A circular icon button (cancel, back).
class BarIconButton final : public BarButton {
    Q_OBJECT

public:
    BarIconButton(std::string systemImage, const QString& help, QWidget* parent);
    QSize sizeHint() const override { return {36, 36}; }

protected:
    void paintContent(QPainter& painter) override;

private:
    std::string m_systemImage;
};

// The capsule that confirms a step ("Record"), in a tint, with a dot and the Return glyph.
class ConfirmButton final : public BarButton {
    Q_OBJECT

public:
    ConfirmButton(const QString& title, QColor tint, bool showsDot, double height, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;

private:
    QString m_title;
    QColor m_tint;
    bool m_showsDot = false;
    double m_height = 40;
};

// A recording input: its icon and value, an optional meter, status badge and chevron.
class SourceChip final : public BarButton {
    Q_OBJECT

public:
    struct Status {
        QString text;
        QColor color;
        bool operator==(const Status&) const = default;
    };
    struct Look {
        QString label;
        QString value;
        std::string systemImage;
        std::optional<std::string> offImage;
        bool isActive = false;
        bool isOpen = false;
        bool showsChevron = false;
        bool showsMeter = false;
        std::optional<Status> status;
        QString help;
        bool operator==(const Look&) const = default;
    };

    explicit SourceChip(QWidget* parent);
    void setLook(const Look& look);
    const Look& look() const { return m_look; }
    double fillOpacity() const;
    // How far a new status has faded in (0 … 1).
    double statusOpacity() const { return std::clamp(stateAmount(kStatusState), 0.0, 1.0); }
    // "Off" while inactive, else the value.
    QString accessibleValue() const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter) override;
    bool showsMeter() const override { return m_look.showsMeter; }
    // The capsule it is drawn as.
    bool isInHitShape(const QPointF& point) const override;

private:
    static constexpr int kActiveState = kFirstState;
    static constexpr int kOpenState = kFirstState + 1;
    // A new status (the microphone's verdict) fades in with its tint.
    static constexpr int kStatusState = kFirstState + 2;

    Look m_look;
};

// A thin upright line between groups.
class BarDivider final : public QWidget {
    Q_OBJECT

public:
    explicit BarDivider(QWidget* parent);
    QSize sizeHint() const override { return {13, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A key cap and a short text: "esc cancel".
class KeyHint final : public QWidget {
    Q_OBJECT

public:
    KeyHint(const QString& key, const QString& text, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_key;
    QString m_text;
};

// Drawing helpers shared by the bar's surfaces.
enum class KeycapSize { small, regular };
// The width of a cap holding `key`, at least its minimum.
double keycapWidth(const QString& key, KeycapSize size);
void paintKeycap(QPainter& painter, const QRectF& rect, const QString& key, KeycapSize size);
// A system font of a fractional size in points of the interface.
QFont barFont(double size, QFont::Weight weight);
QColor barWhite(double opacity);
// A round-ended rectangle.
QPainterPath capsulePath(const QRectF& rect);

}  // namespace capture
