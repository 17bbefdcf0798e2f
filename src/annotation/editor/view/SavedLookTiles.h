#pragma once

#include <QAbstractButton>
#include <QImage>
#include <functional>
#include <optional>

#include "annotation/editor/AnnotationBackgroundPreset.h"
#include "annotation/editor/look/AnnotationBackgroundSettings.h"
#include "ui/widgets/EditorChrome.h"

class QMenu;

namespace ui {
class AppearTransition;
class MotionAnimation;
}

namespace annotation {

class LookBackdropPicture;

// One saved look in the Look panel's grid: its thumbnail ringed in the accent colour while it
// matches the current look, and its name. A look whose wallpaper picture is gone is drawn at
// 45 % and takes no clicks, yet can still be deleted from its badge (shown while the pointer
// is over the tile) or its context menu ("Delete Look").
class SavedLookTile : public QAbstractButton {
    Q_OBJECT

public:
    SavedLookTile(AnnotationBackgroundPreset preset, bool isSelected, QWidget* parent = nullptr);

    std::function<void()> onDelete;
    const AnnotationBackgroundPreset& preset() const { return m_preset; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isImageMissing() const { return m_missing; }
    double labelOpacity() const { return m_missing ? 0.45 : 1.0; }
    void setLookPicture(std::optional<QImage> picture);
    QAbstractButton* deleteBadge() const { return m_badge; }
    // The badge's fade in and out as the pointer comes and goes.
    ui::AppearTransition* deleteBadgeTransition() const { return m_badgeTransition; }
    // The context menu with its one destructive item.
    QMenu* makeContextMenu();

    QSize sizeHint() const override { return {64, 78}; }
    QSize minimumSizeHint() const override { return {40, 78}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    AnnotationBackgroundPreset m_preset;
    AnnotationBackgroundSettings m_settings;
    bool m_selected;
    bool m_missing;
    std::optional<QImage> m_picture;
    LookBackdropPicture* m_backdrop;
    QAbstractButton* m_badge;
    ui::AppearTransition* m_badgeTransition = nullptr;
};

// The last tile of the grid: saves the current look once more.
class AddLookTile : public QAbstractButton {
    Q_OBJECT

public:
    explicit AddLookTile(QWidget* parent = nullptr);
    // The hover look as drawn, 0…1: it eases in and out over 0.12 s.
    double hoverAmount() const;
    QSize sizeHint() const override { return {64, 78}; }
    QSize minimumSizeHint() const override { return {40, 78}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ui::MotionAnimation* m_hover = nullptr;
    ui::EditorPressFeedback m_press{0.95, this};
};

// The invitation shown while there are no saved looks: the current look's thumbnail, "Save
// this look" and what it is good for.
class FirstLookCard : public QAbstractButton {
    Q_OBJECT

public:
    explicit FirstLookCard(const AnnotationBackgroundSettings& settings, QWidget* parent = nullptr);
    void setSettings(const AnnotationBackgroundSettings& settings);
    void setLookPicture(std::optional<QImage> picture);
    // The hover look as drawn, 0…1: it eases in and out over 0.14 s, at once under reduce
    // motion.
    double hoverAmount() const;
    QSize sizeHint() const override { return {280, heightForWidth(280)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF detailRect(double width) const;
    AnnotationBackgroundSettings m_settings;
    std::optional<QImage> m_picture;
    LookBackdropPicture* m_backdrop;
    ui::MotionAnimation* m_hover = nullptr;
    ui::EditorPressFeedback m_press{0.98, this};
};

}  // namespace annotation
