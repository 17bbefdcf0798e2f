#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "settings/StoredChoices.h"
#include "settings/view/SettingsSection.h"
#include "ui/Motion.h"

class QLabel;

namespace ui {
class EditorSwitch;
}

namespace settings {

// The small controls of the settings view. They keep nothing but hover and press: every value
// comes in from the view and every change goes back through a callback. Colours are the design
// tokens, resolved for the appearance the control's window draws in.

// A hover flag that eases in and out over the shared hover curve; `changed` repaints.
class HoverFade {
public:
    explicit HoverFade(QWidget& owner);
    void setHovered(bool hovered);
    // Where the widget starts, before it is shown: no fade.
    void setHoveredAtOnce(bool hovered);
    bool isHovered() const { return m_hovered; }
    // 0 (not hovered) … 1 (hovered), eased.
    double amount() const { return m_value.value(); }

private:
    QWidget& m_owner;
    bool m_hovered = false;
    ui::EasedValue m_value;
    QTimer m_tick;
};

// One entry of the settings rail: the section's symbol and title, 38 high. The selected row's
// highlight is drawn by the rail (so it can glide between rows); a hovered row that is not
// selected gets a faint fill.
class SettingsRailRow final : public QAbstractButton {
    Q_OBJECT
public:
    SettingsRailRow(SettingsSection section, QWidget* parent = nullptr);
    SettingsSection section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hover.isHovered(); }
    QSize sizeHint() const override { return {180, 38}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    SettingsSection m_section;
    bool m_selected = false;
    HoverFade m_hover;
};

// An on/off row: the title, optional smaller lines beneath it (wrapping, never cut off), and
// the switch at the trailing side. Only the switch reacts to clicks.
class SettingsSwitchRow final : public QWidget {
    Q_OBJECT
public:
    SettingsSwitchRow(const std::vector<std::string>& labels, QWidget* parent = nullptr);
    // Called with the new value when the user flips the switch (not by setOn).
    std::function<void(bool)> onChange;
    void setOn(bool on);
    bool isOn() const;
    ui::EditorSwitch& control() const { return *m_switch; }
    const std::vector<QLabel*>& labels() const { return m_labels; }

protected:
    // The colours follow the window's appearance, which is known once the row is shown.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyColors();
    std::vector<QLabel*> m_labels;
    ui::EditorSwitch* m_switch;
};

// A picture above a caption; the border turns accent when selected, faint ink on hover.
class SettingsChoiceTile final : public QAbstractButton {
    Q_OBJECT
public:
    // `preview` is laid out inside the tile, padded by 3; the tile takes it over.
    SettingsChoiceTile(const QString& title, QWidget* preview, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hover.isHovered(); }
    // What the border is drawn in now (transparent when neither selected nor hovered).
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_preview;
    QLabel* m_title = nullptr;
    bool m_selected = false;
    HoverFade m_hover;
    HoverFade m_selection;  // the selected look fades in and out as the hover does
    void updateTitle();
};

// A miniature desktop with one window in an appearance; "system" is light on the left half
// and dark on the right. Fills the size it is given; proportions follow the size.
class AppearanceSwatch final : public QWidget {
public:
    explicit AppearanceSwatch(AppAppearance appearance, QWidget* parent = nullptr);
    AppAppearance appearance() const { return m_appearance; }
    // Draws the swatch into `rect` (used by paintEvent; open to tests).
    static void paint(QPainter& painter, const QRectF& rect, AppAppearance appearance, const QColor& border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppAppearance m_appearance;
};

// A segmented choice among a few text options, at its natural size. The selected segment
// lies on a thumb that glides to a new selection; a selection among none of the options
// shows no thumb.
class NotchChoice final : public QWidget {
    Q_OBJECT
public:
    NotchChoice(std::vector<QString> titles, QWidget* parent = nullptr);
    // The chosen index; -1 for none. Does not call onSelect.
    void setSelectedIndex(int index);
    int selectedIndex() const { return m_selected; }
    // A click on a segment: the view stores the option and calls setSelectedIndex.
    std::function<void(int)> onSelect;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QRectF segmentRect(int index) const;
    void setReduceMotion(bool reduceMotion) { m_reduceMotion = reduceMotion; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<QString> m_titles;
    int m_selected = -1;
    bool m_reduceMotion = false;
    ui::SpringValue m_thumbX;
    ui::SpringValue m_thumbW;
    QTimer m_tick;
};

// The settings' text button: a capsule 26 high, label at 95 % ink (40 % when disabled),
// scaled to 0.97 while pressed.
class SettingsPillButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsPillButton(const QString& title, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

// A link to an outside address: the title and an up-right arrow; a click hands the address to
// the desktop (through `open`, or QDesktopServices when unset).
class NotchLink final : public QAbstractButton {
    Q_OBJECT
public:
    NotchLink(const QString& title, QUrl destination, QWidget* parent = nullptr);
    QUrl destination() const { return m_destination; }
    std::function<void(const QUrl&)> open;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QUrl m_destination;
    HoverFade m_hover;
};

}  // namespace settings
