#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "capture/AspectLock.h"
#include "capture/RecordSetupStep.h"
#include "capture/view/CaptureBarControls.h"
#include "ui/Shadow.h"

class QScrollArea;
class QVBoxLayout;

namespace platform {
class Defaults;
}

class QPainterPath;

namespace capture {

class CaptureOverlayController;

// The drop-down menus of the capture bar: ratio, timer, camera and microphone. They are child
// widgets of the overlay panel, never popups, since the overlay holds the keyboard and pointer
// grabs. Each is a dark card with a header and one row per choice; a choice writes the
// controller or the settings and then calls `onClose`.

// A row of a menu: its label drawn by `paintLabel`, on a fill that shows selection, hover
// and press.
class MenuRowButton final : public BarButton {
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter&, const QRectF&, bool isSelected)>;
    MenuRowButton(QSize size, Painter paintLabel, QWidget* parent);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The fill's colour for the current state.
    QColor fillColor() const;
    QSize sizeHint() const override { return m_size; }

protected:
    void paintContent(QPainter& painter) override;

private:
    QSize m_size;
    Painter m_paintLabel;
    bool m_selected = false;
};

// A row label: a symbol, a title cut in the middle, and a checkmark kept in place.
void paintOverlayMenuRow(QPainter& painter, const QRectF& rect, const QString& title,
                         std::string_view systemImage, bool isSelected, bool isOff);

// The outline of a menu card of `rect`, and the shadow it casts (drawn by the chrome beneath
// the card, which draws nothing past its frame).
QPainterPath overlayMenuCardShape(const QRectF& rect);
inline const ui::ShadowStyle kMenuCardShadow{Qt::black, 0.45, 18, {0, 8}};

// The card every menu stands on, with its header; rows go into `rows()`.
class OverlayMenuCard : public QWidget {
    Q_OBJECT

public:
    OverlayMenuCard(const QString& title, QWidget* parent);
    // Lays the card out to its content and resizes it; call after the rows changed.
    void fitToContent();

protected:
    void paintEvent(QPaintEvent* event) override;
    QVBoxLayout* rows() const { return m_rows; }
    QVBoxLayout* column() const { return m_column; }

private:
    QVBoxLayout* m_column = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

class RatioMenuList final : public OverlayMenuCard {
    Q_OBJECT

public:
    RatioMenuList(CaptureOverlayController& controller, std::function<void()> onClose,
                  QWidget* parent);
    // Marks the row of the controller's lock.
    void refresh();
    MenuRowButton* row(AspectLock lock) const;

private:
    CaptureOverlayController& m_controller;
    std::vector<std::pair<AspectLock, MenuRowButton*>> m_rowButtons;
};

class TimerMenuList final : public OverlayMenuCard {
    Q_OBJECT

public:
    TimerMenuList(CaptureOverlayController& controller, std::function<void()> onClose,
                  QWidget* parent);
    void refresh();
    MenuRowButton* row(int seconds) const;

private:
    CaptureOverlayController& m_controller;
    std::vector<std::pair<int, MenuRowButton*>> m_rowButtons;
};

// "Off" and every camera or microphone found, the stored one selected; with none found, Off
// alone. The list scrolls when the rows need more room than the bar grants.
class DeviceMenuList final : public OverlayMenuCard {
    Q_OBJECT

public:
    DeviceMenuList(MediaKind kind, CaptureOverlayController& controller,
                   platform::Defaults& defaults, std::vector<CaptureDevice> devices,
                   double maxHeight, std::function<void()> onClose, QWidget* parent);

    MediaKind kind() const { return m_kind; }
    const std::vector<CaptureDevice>& options() const { return m_options; }
    double listHeight() const;
    bool scrolls() const;
    // The option whose row shows as selected; none when the stored device is absent.
    std::optional<std::string> selectedID() const;
    // Runs the row of `id` ("" is Off) as a click would.
    void choose(const std::string& id);

private:
    MediaKind m_kind;
    CaptureOverlayController& m_controller;
    platform::Defaults& m_defaults;
    std::vector<CaptureDevice> m_options;  // Off first
    std::function<void()> m_onClose;
    QScrollArea* m_scroll = nullptr;
    std::vector<MenuRowButton*> m_rowButtons;
};

}  // namespace capture
