#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include "capture/CaptureRequest.h"
#include "capture/OverlayState.h"
#include "capture/view/RecordInputTiles.h"
#include "notch/NotchGeometry.h"

class QLabel;
class QMouseEvent;

namespace capture {

class BarIconButton;
class ChromePieceMotion;
class BarTile;
class ConfirmButton;
class CaptureOverlayController;
class DeviceMenuList;
class KeyHint;
class NotchSurfaceWidget;
class RatioMenuList;
class SourceChip;
class TimerMenuList;
class HintStripContent;
class CaptureBarSurface;

// The controls over one display during an overlay run: the pick bar hanging from the top
// while nothing is selected (or the text hints on every display when copying text), the key
// hints while an area is dragged out, and the capture bar beside the selection with its
// menus. It draws the controller's state and calls its operations; it writes only the
// controller's chromeRects, the frames of what it shows. Main thread only.
class CaptureOverlayChrome final : public QWidget {
    Q_OBJECT

public:
    CaptureOverlayChrome(CaptureOverlayController& controller, std::uint32_t displayID,
                         notch::NotchGeometry geometry, double bottomInset, QWidget* parent);

    // Follows the controller: shows, hides, fills and places every piece, then reports the
    // frames of the visible ones.
    void refresh();

    std::uint32_t displayID() const { return m_displayID; }
    std::optional<DeviceMenu> openMenu() const { return m_openMenu; }
    bool isRatioMenuOpen() const { return m_isRatioMenuOpen; }
    void toggleMenu(DeviceMenu menu);
    // Closes the open menu (a device or timer menu, or the ratio menu); false when none was
    // open. An open menu takes its own Escape, so only the menu goes.
    bool closeMenus();

    // The pieces, for the overlay's tests; null or hidden when not shown.
    QWidget* pickBar() const;
    QWidget* hintStrip() const;
    QWidget* captureBar() const;
    QWidget* openMenuWidget() const;
    RatioMenuList* ratioMenu() const { return m_ratioMenu; }
    BarTile* areaTile() const { return m_areaTile; }
    BarTile* windowTile() const { return m_windowTile; }
    BarTile* screenTile() const { return m_screenTile; }
    BarTile* ratioTile() const { return m_ratioTile; }
    BarTile* sameAreaTile() const { return m_sameAreaTile; }
    BarTile* actionTile(CaptureAction action) const;
    BarTile* timerTile() const { return m_timerTile; }
    SourceChip* timerChip() const { return m_timerChip; }
    BarIconButton* cancelButton() const;
    BarIconButton* backButton() const { return m_backButton; }
    ConfirmButton* recordButton() const { return m_recordButton; }
    RecordInputTiles* inputTiles() const { return m_inputs; }
    QString instruction() const;
    std::vector<QString> hintTexts() const;
    // The motion of each floating piece, for the overlay's tests.
    const ChromePieceMotion& pickBarMotion() const { return *m_pickMotion; }
    const ChromePieceMotion& hintStripMotion() const { return *m_hintMotion; }
    const ChromePieceMotion& captureBarMotion() const { return *m_barMotion; }
    const ChromePieceMotion& ratioMenuMotion() const { return *m_ratioMotion; }

    // Where pieces in motion draw beyond their frames (a piece on its way out, an old size);
    // it takes no clicks but must not be cut off.
    QRegion movingArea() const;
    // Where the pieces' shadows fall around their frames; it takes no clicks either.
    QRegion shadowArea() const;

signals:
    // The frames in the controller's chromeRects changed.
    void rectsReported();
    // movingArea() changed.
    void movingAreaChanged();

protected:
    // A piece that changed its size after a refresh is placed and reported again.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildPickBar();
    void buildCaptureBar();
    void applyResets();
    void updatePickBar(bool modeChanged);
    // Shows or hides the ratio or the same-area tile (or its divider) with its own transition.
    void showOptionalTile(QWidget& piece, bool shown, bool barCrossFades);
    void updateCaptureBar();
    void updateMenus();
    void placePieces();
    void reportRects();
    void closeMenuWidget();
    QRectF chipFrame(DeviceMenu menu) const;
    // The Area or Window tile, whichever pick mode is chosen: the one under the highlight.
    BarTile* chosenModeTile() const;

    CaptureOverlayController& m_controller;
    std::uint32_t m_displayID = 0;
    notch::NotchGeometry m_geometry;
    double m_bottomInset = 0;

    std::optional<DeviceMenu> m_openMenu;
    bool m_isRatioMenuOpen = false;
    // What the resets compare with.
    bool m_showedBar = false;
    BarStep m_lastBarStep = BarStep::actions;
    Phase m_lastPhase = Phase::idle;
    PickMode m_lastPickMode = PickMode::area;
    bool m_refreshing = false;

    NotchSurfaceWidget* m_pickSurface = nullptr;
    NotchSurfaceWidget* m_hintSurface = nullptr;
    HintStripContent* m_hintContent = nullptr;
    BarIconButton* m_pickCancel = nullptr;
    BarTile* m_areaTile = nullptr;
    BarTile* m_windowTile = nullptr;
    BarTile* m_screenTile = nullptr;
    QWidget* m_ratioDivider = nullptr;
    BarTile* m_ratioTile = nullptr;
    QWidget* m_sameAreaDivider = nullptr;
    BarTile* m_sameAreaTile = nullptr;
    QLabel* m_instruction = nullptr;
    KeyHint* m_sameAreaHint = nullptr;

    CaptureBarSurface* m_bar = nullptr;
    QWidget* m_actionsGroup = nullptr;
    BarIconButton* m_barCancel = nullptr;
    std::map<CaptureAction, BarTile*> m_actionTiles;
    BarTile* m_timerTile = nullptr;
    QWidget* m_setupGroup = nullptr;
    BarIconButton* m_setupCancel = nullptr;
    BarIconButton* m_backButton = nullptr;
    RecordInputTiles* m_inputs = nullptr;
    SourceChip* m_timerChip = nullptr;
    ConfirmButton* m_recordButton = nullptr;

    RatioMenuList* m_ratioMenu = nullptr;
    // Owned by their pieces.
    ChromePieceMotion* m_hintMotion = nullptr;
    ChromePieceMotion* m_pickMotion = nullptr;
    ChromePieceMotion* m_barMotion = nullptr;
    ChromePieceMotion* m_ratioMotion = nullptr;
    QRegion m_shadowArea;  // where the shadows were last drawn
    QPointer<QWidget> m_menuWidget;  // the open timer or device menu
    std::optional<DeviceMenu> m_menuWidgetKind;
};

}  // namespace capture
