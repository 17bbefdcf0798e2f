#include "capture/view/CaptureOverlayChrome.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "capture/CaptureBarContent.h"
#include "capture/CaptureBarPlacement.h"
#include "capture/view/CaptureBarControls.h"
#include "capture/view/CaptureOverlayController.h"
#include "capture/view/CaptureOverlayMenus.h"
#include "capture/view/ChromePieceMotion.h"
#include "notch/NotchShape.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/widgets/AppearTransition.h"

namespace capture {

namespace {

constexpr double kHintRowHeight = 34;
// The capture bar comes, goes and changes its step on this spring; the panels from the top
// edge and the ratio menu ease out quickly.
constexpr ui::SpringCurve kBarSpring{0.24, 0.92, 0};
// The shadows the notch's panel and the capture bar cast.
const ui::ShadowStyle kNotchPanelShadow{Qt::black, 0.35, 22, {0, 10}};
const ui::ShadowStyle kCaptureBarShadow{Qt::black, 0.32, 12, {0, 5}};

QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

double topInset(const notch::NotchGeometry& geometry) {
    return std::max(geometry.menuBarHeight, geometry.notch.height());
}

// Nested layouts settle one event later on their own: settle them now, inside out, so that a
// piece has its new size (and its tiles their new places) as soon as its content changes.
void settleLayouts(QWidget* widget) {
    for (QObject* child : widget->children()) {
        if (auto* inner = qobject_cast<QWidget*>(child)) settleLayouts(inner);
    }
    if (widget->layout()) widget->layout()->activate();
}

}  // namespace

// A floating piece's widget: its content in a layout over a panel, which its motion draws
// (so that the panel can spring to a new size while the content changes).
class ChromeSurface : public QWidget {
public:
    using QWidget::QWidget;
    void setMotion(const ChromePieceMotion* motion) { m_motion = motion; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_motion) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_motion->paintBackdrop(painter);
    }

private:
    const ChromePieceMotion* m_motion = nullptr;
};

// The black panel the pick bar and the hint strips sit in: the notch grown downwards.
class NotchSurfaceWidget final : public ChromeSurface {
public:
    NotchSurfaceWidget(const notch::NotchGeometry& geometry, QWidget* parent) : ChromeSurface(parent) {
        auto* layout = new QHBoxLayout(this);
        const int top = static_cast<int>(std::ceil(topInset(geometry) + 6));
        layout->setContentsMargins(22, top, 22, 8);
        layout->setSpacing(0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        setMinimumWidth(static_cast<int>(geometry.notch.width() + 28));
    }
    void setContent(QWidget* content) { static_cast<QHBoxLayout*>(layout())->addWidget(content); }

    static QPainterPath panelShape(const QRectF& rect) {
        const notch::NotchShape shape{14, 24};
        QPainterPath path = shape.path(rect);
        path.closeSubpath();
        return path;
    }
    static void paintPanel(QPainter& painter, const QRectF& rect) { painter.fillPath(panelShape(rect), Qt::black); }
};

// A row of key hints separated by dots; takes no clicks.
class HintStripContent final : public QWidget {
public:
    explicit HintStripContent(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setEntries(std::span<const KeyHintEntry> entries) {
        std::vector<KeyHintEntry> next(entries.begin(), entries.end());
        const bool same = next.size() == m_entries.size() &&
                          std::equal(next.begin(), next.end(), m_entries.begin(), [](const auto& a, const auto& b) {
                              return a.key == b.key && a.text == b.text;
                          });
        if (same) return;
        m_entries = std::move(next);
        setFixedSize(static_cast<int>(std::ceil(contentWidth())), static_cast<int>(kHintRowHeight));
        update();
    }
    const std::vector<KeyHintEntry>& entries() const { return m_entries; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        double x = 6;
        const double midY = height() / 2.0;
        const QFont textFont = barFont(11, QFont::Medium);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            const auto& entry = m_entries[i];
            if (i > 0) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(barWhite(0.3));
                painter.drawEllipse(QRectF(x, midY - 1.5, 3, 3));
                x += 3 + 5;
            }
            if (entry.key) {
                const double w = chipWidth(*entry.key);
                painter.setPen(Qt::NoPen);
                painter.setBrush(barWhite(0.14));
                painter.drawRoundedRect(QRectF(x, midY - 8.5, w, 17), 4, 4);
                painter.setFont(barFont(10, QFont::Medium));
                painter.setPen(Qt::white);
                ui::drawInterfaceText(painter, QRectF(x, midY - 8.5, w, 17), Qt::AlignCenter, *entry.key, painter.font());
                x += w + 5;
            }
            painter.setFont(textFont);
            painter.setPen(barWhite(0.85));
            const double w = std::ceil(ui::InterfaceTextMetrics(textFont).horizontalAdvance(entry.text));
            ui::drawInterfaceText(painter, QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, entry.text, painter.font());
            x += w + 12;
        }
    }

private:
    static double chipWidth(const QString& key) {
        return std::max(18.0, std::ceil(ui::InterfaceTextMetrics(barFont(10, QFont::Medium)).horizontalAdvance(key)) + 10);
    }
    double contentWidth() const {
        double width = 12;
        const QFont textFont = barFont(11, QFont::Medium);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (i > 0) width += 12 + 3 + 5;
            if (m_entries[i].key) width += chipWidth(*m_entries[i].key) + 5;
            width += std::ceil(ui::InterfaceTextMetrics(textFont).horizontalAdvance(m_entries[i].text));
        }
        return width;
    }

    std::vector<KeyHintEntry> m_entries;
};

// The dark capsule of the capture bar.
class CaptureBarSurface final : public ChromeSurface {
public:
    explicit CaptureBarSurface(QWidget* parent) : ChromeSurface(parent) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(6, 6, 6, 6);
        layout->setSpacing(6);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    static void paintPanel(QPainter& painter, const QRectF& rect) {
        painter.fillPath(capsulePath(rect), QColor::fromRgbF(0.1f, 0.1f, 0.1f));
        painter.strokePath(capsulePath(rect.adjusted(0.5, 0.5, -0.5, -0.5)), QPen(barWhite(0.09), 1));
    }
};

// The chrome -----------------------------------------------------------------------------------

CaptureOverlayChrome::CaptureOverlayChrome(CaptureOverlayController& controller,
                                           std::uint32_t displayID, notch::NotchGeometry geometry,
                                           double bottomInset, QWidget* parent)
    : QWidget(parent),
      m_controller(controller),
      m_displayID(displayID),
      m_geometry(geometry),
      m_bottomInset(bottomInset) {
    setObjectName(QStringLiteral("captureOverlayChrome"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_hintSurface = new NotchSurfaceWidget(m_geometry, this);
    m_hintSurface->setObjectName(QStringLiteral("hintStrip"));
    m_hintContent = new HintStripContent(m_hintSurface);
    m_hintSurface->setContent(m_hintContent);
    buildPickBar();
    buildCaptureBar();
    m_ratioMenu = new RatioMenuList(controller, [this] {
        m_isRatioMenuOpen = false;
        refresh();
    }, this);
    using Motion = ChromePieceMotion;
    const Motion::Timing eased{};
    // The pick bar comes and goes eased, and changes its pick mode on the bar's spring.
    const Motion::Timing easedWithSpring{.spring = kBarSpring};
    const Motion::Timing sprung{.kind = Motion::Timing::Kind::spring, .spring = kBarSpring};
    auto& scheduler = controller.scheduler();
    const auto& reduce = controller.reduceMotion();
    m_hintMotion = new Motion(*m_hintSurface, Motion::Entrance::fromTopEdge, eased, scheduler, reduce);
    m_pickMotion = new Motion(*m_pickSurface, Motion::Entrance::fromTopEdge, easedWithSpring, scheduler, reduce);
    m_barMotion = new Motion(*m_bar, Motion::Entrance::scaledAboutCentre, sprung, scheduler, reduce);
    m_ratioMotion = new Motion(*m_ratioMenu, Motion::Entrance::scaledFromTop, eased, scheduler, reduce);
    m_hintSurface->setMotion(m_hintMotion);
    m_hintMotion->setBackdrop({.panel = &NotchSurfaceWidget::paintPanel,
                               .highlight = {},
                               .shape = &NotchSurfaceWidget::panelShape,
                               .shadow = kNotchPanelShadow});
    m_pickSurface->setMotion(m_pickMotion);
    // The chosen pick mode's fill, which glides between the Area and Window tiles.
    m_pickMotion->setBackdrop({.panel = &NotchSurfaceWidget::paintPanel,
                               .highlight = [this](QPainter& painter, const QRectF& rect) {
                                   painter.fillPath(capsulePath(rect), barWhite(chosenModeTile()->fillOpacity()));
                               },
                               .shape = &NotchSurfaceWidget::panelShape,
                               .shadow = kNotchPanelShadow});
    m_bar->setMotion(m_barMotion);
    m_barMotion->setBackdrop({.panel = &CaptureBarSurface::paintPanel,
                              .highlight = {},
                              .shape = &capsulePath,
                              .shadow = kCaptureBarShadow});
    // The ratio card draws itself; its motion only carries the card's shadow.
    m_ratioMotion->setBackdrop({.panel = {}, .highlight = {}, .shape = &overlayMenuCardShape, .shadow = kMenuCardShadow});
    for (const ChromePieceMotion* motion : {m_hintMotion, m_pickMotion, m_barMotion, m_ratioMotion}) {
        connect(motion, &ChromePieceMotion::drawnAreaChanged, this, &CaptureOverlayChrome::movingAreaChanged);
    }
    for (QWidget* piece : {static_cast<QWidget*>(m_hintSurface), static_cast<QWidget*>(m_pickSurface),
                           static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_ratioMenu)}) {
        piece->installEventFilter(this);
    }
    connect(&controller, &CaptureOverlayController::overlayStateChanged, this,
            &CaptureOverlayChrome::refresh);
    refresh();
}

bool CaptureOverlayChrome::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && !m_refreshing) {
        m_refreshing = true;
        placePieces();
        updateMenus();
        reportRects();
        m_refreshing = false;
    }
    return QWidget::eventFilter(watched, event);
}

void CaptureOverlayChrome::buildPickBar() {
    m_pickSurface = new NotchSurfaceWidget(m_geometry, this);
    m_pickSurface->setObjectName(QStringLiteral("pickBar"));
    auto* content = new QWidget(m_pickSurface);
    auto* layout = row(content, 6);
    layout->setContentsMargins(2, 0, 0, 0);
    m_pickCancel = new BarIconButton("xmark", QStringLiteral("Cancel (Esc)"), content);
    m_pickCancel->setAction([this] { m_controller.finish(std::nullopt); });
    layout->addWidget(m_pickCancel);
    layout->addWidget(new BarDivider(content));
    m_areaTile = new BarTile(content);
    m_areaTile->setAction([this] { m_controller.setPickMode(PickMode::area); });
    m_windowTile = new BarTile(content);
    m_windowTile->setAction([this] { m_controller.setPickMode(PickMode::window); });
    m_screenTile = new BarTile(content);
    m_screenTile->setAction([this] { m_controller.pickWholeDisplay(); });
    m_ratioDivider = new BarDivider(content);
    m_ratioTile = new BarTile(content);
    m_ratioTile->setAction([this] {
        m_isRatioMenuOpen = !m_isRatioMenuOpen;
        refresh();
    });
    m_sameAreaDivider = new BarDivider(content);
    m_sameAreaTile = new BarTile(content);
    m_sameAreaTile->setAction([this] { m_controller.restoreRememberedArea(); });
    for (QWidget* each : std::initializer_list<QWidget*>{m_areaTile, m_windowTile, m_screenTile,
                                                         m_ratioDivider, m_ratioTile,
                                                         m_sameAreaDivider, m_sameAreaTile}) {
        layout->addWidget(each);
    }
    layout->addWidget(new BarDivider(content));

    auto* instruction = new QWidget(content);
    instruction->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(instruction);
    column->setContentsMargins(12, 0, 12, 0);
    column->setSpacing(8);
    m_instruction = new QLabel(instruction);
    m_instruction->setFont(barFont(13.5, QFont::DemiBold));
    m_instruction->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 92%); background: transparent;"));
    column->addWidget(m_instruction);
    auto* hints = new QWidget(instruction);
    auto* hintRow = row(hints, 10);
    m_sameAreaHint = new KeyHint(QStringLiteral("↩"), QStringLiteral("same area"), hints);
    hintRow->addWidget(m_sameAreaHint);
    hintRow->addWidget(new KeyHint(QStringLiteral("esc"), QStringLiteral("cancel"), hints));
    hintRow->addStretch();
    column->addWidget(hints);
    layout->addWidget(instruction);
    m_pickSurface->setContent(content);
}

void CaptureOverlayChrome::buildCaptureBar() {
    m_bar = new CaptureBarSurface(this);
    m_bar->setObjectName(QStringLiteral("captureBar"));

    m_actionsGroup = new QWidget(m_bar);
    auto* actions = row(m_actionsGroup, 6);
    actions->setContentsMargins(2, 0, 0, 0);
    m_barCancel = new BarIconButton("xmark", QStringLiteral("Cancel (Esc)"), m_actionsGroup);
    m_barCancel->setAction([this] { m_controller.finish(std::nullopt); });
    actions->addWidget(m_barCancel);
    actions->addWidget(new BarDivider(m_actionsGroup));
    for (const ActionTile& entry : actionTiles()) {
        auto* tile = new BarTile(m_actionsGroup);
        tile->setLook({.title = entry.title,
                       .systemImage = std::string(entry.systemImage),
                       .isDefault = entry.action == CaptureAction::screenshot,
                       .keyLabel = entry.keyLabel,
                       .help = entry.help()});
        tile->setAction([this, action = entry.action] { m_controller.perform(action); });
        actions->addWidget(tile);
        m_actionTiles[entry.action] = tile;
    }
    actions->addWidget(new BarDivider(m_actionsGroup));
    m_timerTile = new BarTile(m_actionsGroup);
    m_timerTile->setAction([this] { toggleMenu(DeviceMenu::timer); });
    actions->addWidget(m_timerTile);

    m_setupGroup = new QWidget(m_bar);
    auto* setup = row(m_setupGroup, 6);
    auto* buttons = new QWidget(m_setupGroup);
    auto* buttonRow = row(buttons, 2);
    buttonRow->setContentsMargins(4, 0, 0, 0);
    m_setupCancel = new BarIconButton("xmark", QStringLiteral("Cancel (Esc)"), buttons);
    m_setupCancel->setAction([this] { m_controller.finish(std::nullopt); });
    m_backButton = new BarIconButton("chevron.left", QStringLiteral("Back to the capture choices"), buttons);
    m_backButton->setAction([this] {
        if (m_controller.barStep() != BarStep::recordSetup) return;
        m_controller.leaveRecordSetup();
        m_controller.refreshCanvases();
    });
    buttonRow->addWidget(m_setupCancel);
    buttonRow->addWidget(m_backButton);
    setup->addWidget(buttons);
    setup->addWidget(new BarDivider(m_setupGroup));
    m_inputs = new RecordInputTiles(
        m_controller,
        {.openMenu = [this] { return m_openMenu; },
         .toggleMenu = [this](DeviceMenu menu) { toggleMenu(menu); }},
        m_setupGroup);
    connect(m_inputs, &RecordInputTiles::lookChanged, this, &CaptureOverlayChrome::refresh);
    // An open device menu follows the devices as the chips do.
    connect(m_inputs, &RecordInputTiles::refreshed, this, [this] {
        if (!qobject_cast<DeviceMenuList*>(m_menuWidget.data()) || m_refreshing) return;
        updateMenus();
        reportRects();
    });
    setup->addWidget(m_inputs);
    setup->addWidget(new BarDivider(m_setupGroup));
    m_timerChip = new SourceChip(m_setupGroup);
    m_timerChip->setAction([this] { toggleMenu(DeviceMenu::timer); });
    setup->addWidget(m_timerChip);
    setup->addSpacing(8 - 6);
    m_recordButton = new ConfirmButton(QStringLiteral("Record"),
                                       ui::tokens::recordingRed.resolve(ui::Appearance::dark), true,
                                       40, m_setupGroup);
    m_recordButton->setAction([this] { m_controller.confirm(); });
    setup->addWidget(m_recordButton);
    setup->addSpacing(2);

    static_cast<QHBoxLayout*>(m_bar->layout())->addWidget(m_actionsGroup);
    static_cast<QHBoxLayout*>(m_bar->layout())->addWidget(m_setupGroup);
}

void CaptureOverlayChrome::toggleMenu(DeviceMenu menu) {
    m_openMenu = m_openMenu == menu ? std::nullopt : std::optional(menu);
    refresh();
}

bool CaptureOverlayChrome::closeMenus() {
    if (!m_openMenu && !m_isRatioMenuOpen) return false;
    m_openMenu.reset();
    m_isRatioMenuOpen = false;
    refresh();
    return true;
}

void CaptureOverlayChrome::applyResets() {
    const bool showsBar = m_controller.phase() == Phase::adjusting &&
                          m_controller.selectionDisplayID() == m_displayID;
    if (!showsBar) m_openMenu.reset();
    if (m_controller.barStep() != m_lastBarStep) m_openMenu.reset();
    if (m_controller.phase() != Phase::idle && m_lastPhase == Phase::idle) m_isRatioMenuOpen = false;
    if (m_controller.pickMode() != m_lastPickMode) m_isRatioMenuOpen = false;
    m_showedBar = showsBar;
    m_lastBarStep = m_controller.barStep();
    m_lastPhase = m_controller.phase();
    m_lastPickMode = m_controller.pickMode();
}

void CaptureOverlayChrome::refresh() {
    if (m_refreshing) return;
    m_refreshing = true;
    const bool stepChanged = m_controller.barStep() != m_lastBarStep;
    const bool modeChanged = m_controller.pickMode() != m_lastPickMode;
    applyResets();
    const Phase phase = m_controller.phase();
    const bool textPreset = m_controller.preset() == CaptureAction::text;
    const bool idle = phase == Phase::idle;
    const bool showsPickBar = idle && !textPreset && m_controller.pointerDisplayID() == m_displayID;
    const bool isDraggingHere = m_controller.selectionDisplayID() == m_displayID && !textPreset &&
                                phase == Phase::dragging;
    const bool showsHints = (idle && textPreset) || isDraggingHere;
    if (showsHints) m_hintContent->setEntries(isDraggingHere ? dragHints() : textHints());
    m_hintMotion->setShown(showsHints);
    // A new pick mode or step changes what a shown bar holds: the old content fades out while
    // the new fades in, and the bar's panel springs to its new width.
    if (showsPickBar && modeChanged) m_pickMotion->beginContentChange();
    m_pickMotion->setShown(showsPickBar);
    if (showsPickBar) updatePickBar(modeChanged);
    const bool barWasShown = m_barMotion->isShown();
    const QPointF barWasAt = m_bar->geometry().center();
    if (m_showedBar && stepChanged) m_barMotion->beginContentChange();
    m_barMotion->setShown(m_showedBar);
    if (m_showedBar) updateCaptureBar();
    m_ratioMotion->setShown(showsPickBar && m_isRatioMenuOpen && m_controller.pickMode() == PickMode::area);
    if (m_ratioMotion->isShown()) m_ratioMenu->refresh();
    placePieces();
    // A new step changes the bar's size and so its place: it glides over from the old one.
    if (barWasShown && m_showedBar && stepChanged) m_barMotion->glideFrom(m_bar->geometry().center() - barWasAt);
    updateMenus();
    reportRects();
    m_refreshing = false;
}

void CaptureOverlayChrome::showOptionalTile(QWidget& piece, bool shown, bool barCrossFades) {
    if (shown == !piece.isHidden()) return;
    // Grown from 0.9 about its centre while it fades, on the quick ease; with reduce motion it
    // only fades.
    const ui::AppearTransition::Style style{.hiddenScale = 0.9,
                                            .curve = ui::quickEase,
                                            .reduced = ui::AppearTransition::Reduced::fadeOnly,
                                            .start = ui::AppearTransition::Start::onScreen,
                                            .reduceMotion = m_controller.reduceMotion() &&
                                                            m_controller.reduceMotion()()};
    auto* transition = piece.findChild<ui::AppearTransition*>(QString(), Qt::FindDirectChildrenOnly);
    if (!transition) {
        transition = new ui::AppearTransition(&piece, style);
    }
    if (shown) {
        transition->setShown(true);
        return;
    }
    // It leaves the row at once, so that the bar closes up; its picture shrinks away where it
    // stood, unless the bar's whole content is fading over to the new one anyway.
    if (!barCrossFades && piece.isVisible()) new ui::LeavingPicture(piece, style);
    transition->setShown(false);
    transition->settle();
}

void CaptureOverlayChrome::updatePickBar(bool modeChanged) {
    const PickMode mode = m_controller.pickMode();
    m_areaTile->setLook({.title = "Area", .systemImage = "rectangle.dashed",
                         .isDefault = mode == PickMode::area, .highlight = true,
                         .help = "Drag out an area - or click a window"});
    m_windowTile->setLook({.title = "Window", .systemImage = "macwindow",
                           .isDefault = mode == PickMode::window, .highlight = true,
                           .help = "Click a window to pick it"});
    m_screenTile->setLook({.title = "Screen", .systemImage = "display", .keyLabel = "F",
                           .help = "The whole screen (F)"});
    const AspectLock lock = m_controller.aspectLock();
    const bool area = mode == PickMode::area;
    showOptionalTile(*m_ratioDivider, area, modeChanged);
    showOptionalTile(*m_ratioTile, area, modeChanged);
    m_ratioTile->setLook({.title = ratioTileTitle(lock), .systemImage = "aspectratio",
                          .isOn = lock != AspectLock::free || m_isRatioMenuOpen,
                          .keyLabel = "Shift", .showsChevron = true,
                          .help = ratioTileHelp(lock)});
    const auto& remembered = m_controller.rememberedAreas();
    const auto same = remembered.find(m_displayID);
    const bool hasSame = same != remembered.end();
    showOptionalTile(*m_sameAreaDivider, hasSame, modeChanged);
    showOptionalTile(*m_sameAreaTile, hasSame, modeChanged);
    m_sameAreaHint->setVisible(hasSame);
    if (hasSame) {
        m_sameAreaTile->setLook({.title = sameAreaTitle(same->second),
                                 .systemImage = "arrow.counterclockwise.square", .keyLabel = "↩",
                                 .help = "The same area as last time (Return)"});
    }
    m_instruction->setText(area ? QStringLiteral("Drag an area, or click a window")
                                : QStringLiteral("Click the window to capture"));
}

void CaptureOverlayChrome::updateCaptureBar() {
    const bool setup = m_controller.barStep() == BarStep::recordSetup;
    m_actionsGroup->setVisible(!setup);
    m_setupGroup->setVisible(setup);
    const int delay = m_controller.delaySeconds();
    const bool timerOpen = m_openMenu == DeviceMenu::timer;
    if (setup) {
        m_inputs->refresh();
        m_timerChip->setLook({.label = "Timer", .value = timerTitle(delay), .systemImage = "timer",
                              .offImage = "timer", .isActive = delay > 0, .isOpen = timerOpen,
                              .showsChevron = true, .help = timerChipHelp(delay)});
    } else {
        m_timerTile->setLook({.title = timerTitle(delay), .systemImage = "timer",
                              .isOn = delay > 0 || timerOpen, .showsChevron = true,
                              .help = timerTileHelp(delay)});
    }
}

BarTile* CaptureOverlayChrome::chosenModeTile() const {
    return m_controller.pickMode() == PickMode::window ? m_windowTile : m_areaTile;
}

QRectF CaptureOverlayChrome::chipFrame(DeviceMenu menu) const {
    QWidget* chip = nullptr;
    const bool setup = m_controller.barStep() == BarStep::recordSetup;
    switch (menu) {
        case DeviceMenu::camera: chip = m_inputs->cameraChip(); break;
        case DeviceMenu::microphone: chip = m_inputs->microphoneChip(); break;
        case DeviceMenu::timer: chip = setup ? static_cast<QWidget*>(m_timerChip) : m_timerTile; break;
    }
    if (!chip) return {};
    return QRectF(chip->mapTo(this, QPoint(0, 0)), QSizeF(chip->size()));
}

void CaptureOverlayChrome::placePieces() {
    const double W = m_geometry.screenFrame.width();
    for (auto [surface, motion] : {std::pair<QWidget*, ChromePieceMotion*>{m_hintSurface, m_hintMotion},
                                   std::pair<QWidget*, ChromePieceMotion*>{m_pickSurface, m_pickMotion}}) {
        if (!motion->isShown()) continue;
        settleLayouts(surface);
        surface->adjustSize();
        surface->move(static_cast<int>(std::round((W - surface->width()) / 2)), 0);
    }
    if (m_pickMotion->isShown()) {
        const BarTile* chosen = chosenModeTile();
        m_pickMotion->setHighlight(QRectF(chosen->mapTo(m_pickSurface, QPoint(0, 0)), QSizeF(chosen->size())));
    }
    if (m_ratioMotion->isShown()) {
        CaptureBarLayoutInput in;
        in.display = m_geometry.screenFrame.size();
        in.ratioMenuSize = m_ratioMenu->size();
        in.ratioTileFrame = QRectF(m_ratioTile->mapTo(this, QPoint(0, 0)), QSizeF(m_ratioTile->size()));
        m_ratioMenu->move(centeredRect(ratioMenuCenter(in), in.ratioMenuSize).topLeft().toPoint());
        m_ratioMenu->raise();
    }
    if (m_barMotion->isShown()) {
        settleLayouts(m_bar);
        m_bar->adjustSize();
        CaptureBarLayoutInput in;
        in.display = m_geometry.screenFrame.size();
        in.topInset = topInset(m_geometry);
        in.bottomInset = m_bottomInset;
        in.selection = m_controller.selection();
        in.barSize = m_bar->size();
        m_bar->move(centeredRect(barCenter(in), in.barSize).topLeft().toPoint());
    }
}

void CaptureOverlayChrome::closeMenuWidget() {
    if (!m_menuWidget) return;
    // A row of the menu may be running its action right now.
    m_menuWidget->hide();
    m_menuWidget->deleteLater();
    m_menuWidget = nullptr;
    m_menuWidgetKind.reset();
}

void CaptureOverlayChrome::updateMenus() {
    if (!m_openMenu || !m_barMotion->isShown()) {
        closeMenuWidget();
        return;
    }
    CaptureBarLayoutInput in;
    in.display = m_geometry.screenFrame.size();
    in.topInset = topInset(m_geometry);
    in.bottomInset = m_bottomInset;
    in.selection = m_controller.selection();
    in.barSize = m_bar->size();
    in.chipFrame = chipFrame(*m_openMenu);
    const auto devicesOf = [this](MediaKind kind) {
        const auto& previews = m_controller.previews();
        return previews.availableDevices ? previews.availableDevices(kind) : std::vector<CaptureDevice>{};
    };
    // A device menu reads the devices again on every refresh: one plugged in or pulled out
    // while the menu is open shows there at once.
    if (auto* list = qobject_cast<DeviceMenuList*>(m_menuWidget.data()); list && m_menuWidgetKind == m_openMenu) {
        const std::vector<CaptureDevice> shown(list->options().begin() + 1, list->options().end());
        if (devicesOf(list->kind()) != shown) closeMenuWidget();
    }
    if (m_menuWidgetKind != m_openMenu) {
        closeMenuWidget();
        auto onClose = [this] {
            m_openMenu.reset();
            refresh();
        };
        if (*m_openMenu == DeviceMenu::timer) {
            m_menuWidget = new TimerMenuList(m_controller, onClose, this);
        } else {
            const MediaKind kind = *m_openMenu == DeviceMenu::camera ? MediaKind::camera : MediaKind::microphone;
            auto devices = devicesOf(kind);
            m_menuWidget = new DeviceMenuList(kind, m_controller, m_controller.defaults(),
                                              std::move(devices), menuMaxHeight(in), onClose, this);
        }
        m_menuWidgetKind = m_openMenu;
        m_menuWidget->installEventFilter(this);
        m_menuWidget->show();
    } else if (auto* timer = qobject_cast<TimerMenuList*>(m_menuWidget.data())) {
        timer->refresh();
    }
    in.menuSize = m_menuWidget->size();
    m_menuWidget->move(centeredRect(menuCenter(in), in.menuSize).topLeft().toPoint());
    m_menuWidget->raise();
}

void CaptureOverlayChrome::reportRects() {
    // The shadows follow their pieces: drawn anew where they were and where they are.
    if (QRegion shadows = shadowArea(); shadows != m_shadowArea) {
        update(shadows | m_shadowArea);
        m_shadowArea = std::move(shadows);
    }
    // Pieces on their way out take no clicks.
    std::vector<QRectF> rects;
    for (auto [piece, motion] : {std::pair<QWidget*, ChromePieceMotion*>{m_hintSurface, m_hintMotion},
                                 std::pair<QWidget*, ChromePieceMotion*>{m_pickSurface, m_pickMotion},
                                 std::pair<QWidget*, ChromePieceMotion*>{m_ratioMenu, m_ratioMotion},
                                 std::pair<QWidget*, ChromePieceMotion*>{m_bar, m_barMotion}}) {
        if (motion->isShown()) rects.push_back(QRectF(piece->geometry()));
    }
    if (m_menuWidget && m_menuWidget->isVisible()) rects.push_back(QRectF(m_menuWidget->geometry()));
    auto& stored = m_controller.chromeRects[m_displayID];
    if (stored == rects) return;
    stored = std::move(rects);
    emit rectsReported();
}

QRegion CaptureOverlayChrome::movingArea() const {
    QRegion area;
    for (const ChromePieceMotion* motion : {m_hintMotion, m_pickMotion, m_barMotion, m_ratioMotion}) {
        area |= motion->drawnArea();
    }
    return area;
}

QRegion CaptureOverlayChrome::shadowArea() const {
    QRegion area;
    for (const ChromePieceMotion* motion : {m_hintMotion, m_pickMotion, m_barMotion, m_ratioMotion}) {
        area |= motion->shadowArea();
    }
    if (m_menuWidget && m_menuWidget->isVisible()) {
        const int reach = static_cast<int>(std::ceil(1.5 * kMenuCardShadow.radius + kMenuCardShadow.offset.y()));
        area |= m_menuWidget->geometry().adjusted(-reach, -reach, reach, reach);
    }
    return area;
}

void CaptureOverlayChrome::paintEvent(QPaintEvent*) {
    // The pieces' shadows, beneath the pieces (which are this widget's children).
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ChromePieceMotion* motion : {m_hintMotion, m_pickMotion, m_barMotion, m_ratioMotion}) {
        motion->paintShadow(painter);
    }
    if (m_menuWidget && m_menuWidget->isVisible()) {
        ui::paintShadow(painter, overlayMenuCardShape(QRectF(m_menuWidget->geometry())), kMenuCardShadow);
    }
}

QWidget* CaptureOverlayChrome::pickBar() const { return m_pickMotion->isShown() ? m_pickSurface : nullptr; }
QWidget* CaptureOverlayChrome::hintStrip() const { return m_hintMotion->isShown() ? m_hintSurface : nullptr; }
QWidget* CaptureOverlayChrome::captureBar() const { return m_barMotion->isShown() ? m_bar : nullptr; }
QWidget* CaptureOverlayChrome::openMenuWidget() const { return m_menuWidget.data(); }

BarTile* CaptureOverlayChrome::actionTile(CaptureAction action) const {
    const auto found = m_actionTiles.find(action);
    return found == m_actionTiles.end() ? nullptr : found->second;
}

BarIconButton* CaptureOverlayChrome::cancelButton() const {
    if (m_pickMotion->isShown()) return m_pickCancel;
    return m_controller.barStep() == BarStep::recordSetup ? m_setupCancel : m_barCancel;
}

QString CaptureOverlayChrome::instruction() const { return m_instruction->text(); }

std::vector<QString> CaptureOverlayChrome::hintTexts() const {
    std::vector<QString> texts;
    if (!m_hintMotion->isShown()) return texts;
    for (const auto& entry : m_hintContent->entries()) texts.push_back(entry.text);
    return texts;
}

}  // namespace capture
