#include "notch/view/NotchTopBar.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "notch/NotchPresenter.h"
#include "notch/NotchSheetLayout.h"
#include "notch/NotchState.h"
#include "notch/view/NotchBarButtons.h"
#include "notch/view/NotchHoverButton.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"

namespace notch {

namespace {

namespace layout = sheet_layout;

constexpr double kBarInset = 20;
constexpr double kShapeTop = 6;
constexpr double kGroupFlare = layout::kTabRadius + 8;  // 22
constexpr double kGroupEdge = 6;
constexpr int kTabSpacing = 2;
constexpr int kTabHeight = 22;
constexpr int kTabMinWidth = 30;
constexpr int kTopBarActionSpacing = 6;
constexpr double kSymbol = 12;  // an 11-point symbol

// The selection moves with the switch between sheets.
constexpr ui::SpringCurve kSelectionSpring{0.36, 0.82, 0};

QColor topBarWhite(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

// One tab: its symbol, and its title while it is the selected one.
class SheetTab final : public NotchHoverButton {
public:
    SheetTab(const char* symbol, const QString& title, bool selected, QWidget* parent)
        : NotchHoverButton(parent), m_symbol(symbol), m_selected(selected) {
        setText(title);
        setToolTip(title);
        setAccessibleName(title);
        setFont(ui::interfaceFont(11.5, QFont::DemiBold));
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
        ui::setAccessibleChoice(*this, [this] { return m_selected; }, kCapsuleRing);
    }

    QSize sizeHint() const override {
        if (!m_selected) return {kTabMinWidth, kTabHeight};
        const int width = 10 + int(kSymbol) + 5 +
                          int(std::ceil(ui::InterfaceTextMetrics(font()).horizontalAdvance(text()))) + 10;
        return {std::max(width, kTabMinWidth), kTabHeight};
    }

protected:
    void nextCheckState() override {}  // selection follows the sheet shown, not the click

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF face(rect());
        // The selected tab's capsule is the bar's: it slides from tab to tab.
        const QColor ink = topBarWhite(m_selected ? 1.0 : 0.55);
        if (!m_selected) {
            ui::paintSymbol(painter, m_symbol,
                            QRectF(face.center() - QPointF(kSymbol / 2, kSymbol / 2),
                                   QSizeF(kSymbol, kSymbol)),
                            ink, ui::kSymbolSemibold);
            return;
        }
        ui::paintSymbol(painter, m_symbol,
                        QRectF(10, face.center().y() - kSymbol / 2, kSymbol, kSymbol), ink,
                        ui::kSymbolSemibold);
        painter.setPen(ink);
        ui::drawInterfaceText(painter, face.adjusted(10 + kSymbol + 5, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              text(), font());
    }

private:
    const char* m_symbol;
    bool m_selected;
};

struct TabEntry {
    NotchSurface::Case surface;
    const char* symbol;
    const char* title;
};
constexpr TabEntry kTabs[] = {
    {NotchSurface::Case::home, "house", "Home"},
    {NotchSurface::Case::library, "square.grid.2x2", "All Captures"},
    {NotchSurface::Case::settings, "gearshape", "Settings"},
};

}  // namespace

NotchTopBar::NotchTopBar(const NotchSurface& surface, const NotchGeometry& geometry,
                         NotchState& state, const NotchSurfaceServices& services, QWidget* parent)
    : QWidget(parent), m_surface(surface), m_geometry(geometry), m_state(state),
      m_services(services), m_height(layout::topBarHeight(geometry)) {
    setAttribute(Qt::WA_TranslucentBackground);
    for (const TabEntry& entry : kTabs) {
        const bool selected = surface.kind() == entry.surface;
        auto* tab = new SheetTab(entry.symbol, QString::fromUtf8(entry.title), selected, this);
        const NotchSurface::Case target = entry.surface;
        connect(tab, &QAbstractButton::clicked, this, [this, selected, target] {
            NotchPresenter* presenter = m_services.presenter;
            if (selected || !presenter) return;
            switch (target) {
                case NotchSurface::Case::home:
                    if (m_services.refreshLibrary) m_services.refreshLibrary();
                    presenter->expand(NotchSurface::home());
                    break;
                case NotchSurface::Case::library:
                    presenter->showLibrary(std::nullopt, std::nullopt, /*fromNotch=*/true);
                    break;
                default: presenter->showSettings(/*fromNotch=*/true); break;
            }
        });
        m_tabs.push_back(tab);
    }
    if (surface.kind() == NotchSurface::Case::library) {
        m_expand = new NotchBarIconButton("arrow.up.left.and.arrow.down.right", QString(), this);
        connect(m_expand, &QAbstractButton::clicked, this, [this] {
            if (m_services.presenter) m_services.presenter->toggleLibraryExpanded();
        });
        connect(&m_state, &NotchState::isLibraryExpandedChanged, this,
                &NotchTopBar::syncExpandButton);
        syncExpandButton();
    }
    std::vector<std::string> keys;
    if (m_services.defaults) keys = layout::captureKeyCaps(*m_services.defaults);
    else keys = {"Alt", "1"};
    m_newCapture = new NotchBarButton(QStringLiteral("New Capture"), "plus", keys,
                                      NotchBarButton::Style::primary,
                                      QStringLiteral("Capture an area, a window or the screen"), this);
    // A shortcut changed in the settings shows at once, with the sheet still open.
    if (m_services.defaults) {
        connect(m_services.defaults, &platform::Defaults::changed, this, [this](const QString& key) {
            if (key != QLatin1String(settings::captureHotkey.key)) return;
            m_newCapture->setKeys(layout::captureKeyCaps(*m_services.defaults));
            relayout();
        });
    }
    connect(m_newCapture, &QAbstractButton::clicked, this, [this] {
        auto toggle = m_services.toggleCapture;
        if (!toggle) return;
        if (m_services.presenter) m_services.presenter->collapse(std::move(toggle));
        else toggle();
    });
    m_close = new NotchBarIconButton("xmark", QStringLiteral("Close  Esc"), this);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_services.presenter) m_services.presenter->collapse();
    });
    setFixedHeight(int(std::ceil(m_height)));
    relayout();
}

void NotchTopBar::syncExpandButton() {
    if (!m_expand) return;
    if (m_state.isLibraryExpanded())
        m_expand->setSymbol("arrow.down.right.and.arrow.up.left",
                            QStringLiteral("Back to the usual size"));
    else
        m_expand->setSymbol("arrow.up.left.and.arrow.down.right",
                            QStringLiteral("Expand to see more captures"));
}

QSize NotchTopBar::sizeHint() const { return {600, int(std::ceil(m_height))}; }

std::optional<QRectF> NotchTopBar::bridgeFrame() const {
    return layout::bridgeFrame(m_geometry, width());
}

QPainterPath NotchTopBar::tabGroupOutline() const {
    return SheetTabShape{.flushLeading = true, .flushTrailing = false, .radius = layout::kTabRadius}
        .path(m_tabGroup.adjusted(0, kShapeTop, 0, 0));
}

QPainterPath NotchTopBar::actionGroupOutline() const {
    return SheetTabShape{.flushLeading = false, .flushTrailing = true, .radius = layout::kTabRadius}
        .path(m_actionGroup.adjusted(0, kShapeTop, 0, 0));
}

void NotchTopBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void NotchTopBar::relayout() {
    const double h = m_height;
    // Tabs: in a capsule padded by 2, the group padded 6 before and 22 after.
    double tabsWidth = -kTabSpacing;
    for (auto* tab : m_tabs) tabsWidth += tab->width() + kTabSpacing;
    m_tabCapsule = QRectF(kBarInset + kGroupEdge, (h - (kTabHeight + 4)) / 2, tabsWidth + 4,
                          kTabHeight + 4);
    m_tabGroup = QRectF(kBarInset, 0, kGroupEdge + m_tabCapsule.width() + kGroupFlare, h);
    double x = m_tabCapsule.left() + 2;
    for (auto* tab : m_tabs) {
        tab->move(int(std::lround(x)), int(std::lround(m_tabCapsule.top() + 2)));
        x += tab->width() + kTabSpacing;
    }
    // Actions, from the right edge inwards.
    std::vector<QWidget*> actions;
    if (m_expand) actions.push_back(m_expand);
    actions.push_back(m_newCapture);
    actions.push_back(m_close);
    double actionsWidth = -kTopBarActionSpacing;
    for (QWidget* action : actions) actionsWidth += action->width() + kTopBarActionSpacing;
    const double groupWidth = kGroupFlare + actionsWidth + kGroupEdge;
    m_actionGroup = QRectF(width() - kBarInset - groupWidth, 0, groupWidth, h);
    x = m_actionGroup.left() + kGroupFlare;
    for (QWidget* action : actions) {
        action->move(int(std::lround(x)), int(std::lround((h - action->height()) / 2)));
        x += action->width() + kTopBarActionSpacing;
    }
    update();
}

std::optional<QRectF> NotchTopBar::selectionFrame() const {
    for (const NotchHoverButton* tab : m_tabs)
        if (tab->isChecked()) return QRectF(tab->geometry());
    return std::nullopt;
}

QRectF NotchTopBar::selectionCapsule() const {
    const auto rest = selectionFrame();
    if (!rest) return {};
    if (!m_selectionFrom) return *rest;
    const double t = m_selectionSlide.value();
    const auto mix = [t](double from, double to) { return from + (to - from) * t; };
    return QRectF(QPointF(mix(m_selectionFrom->left(), rest->left()), rest->top()),
                  QSizeF(mix(m_selectionFrom->width(), rest->width()), rest->height()));
}

void NotchTopBar::slideSelectionFrom(const QRectF& from, const foundation::Clock& clock) {
    if (!selectionFrame()) return;
    m_selectionFrom = from;
    m_selectionSlide.jumpTo(0);
    m_selectionSlide.animateTo(1, kSelectionSpring);
    if (!m_selectionTicker) {
        m_selectionTicker = std::make_unique<ui::MotionTicker>(clock, [this](double seconds) {
            const QRectF before = selectionCapsule();
            const bool moving = m_selectionSlide.step(seconds);
            if (!moving) m_selectionFrom.reset();
            // Only the strip of the tabs changes.
            update(before.united(selectionCapsule()).toAlignedRect().adjusted(-1, -1, 1, 1));
            return moving;
        });
    }
    m_selectionTicker->start();
    update();
}

void NotchTopBar::tickSelection() {
    if (m_selectionTicker) m_selectionTicker->tick();
}

void NotchTopBar::paintEvent(QPaintEvent*) {
    // The black tab shapes reach below the bar, so the sheet frame draws them (paintOutlines).
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(topBarWhite(0.08), 0.5));
    painter.setBrush(topBarWhite(0.08));
    painter.drawRoundedRect(m_tabCapsule, m_tabCapsule.height() / 2, m_tabCapsule.height() / 2);
    NotchBarButton::paintShadows(*this, painter);
    const QRectF selection = selectionCapsule();
    if (selection.isEmpty()) return;
    painter.setPen(Qt::NoPen);
    painter.setBrush(topBarWhite(0.16));
    painter.drawRoundedRect(selection, selection.height() / 2, selection.height() / 2);
}

void NotchTopBar::paintOutlines(QPainter& painter) const {
    const QColor black = ui::tokens::notchBackground.resolve(ui::Appearance::dark);
    painter.fillPath(tabGroupOutline(), black);
    painter.fillPath(actionGroupOutline(), black);
    if (const auto bridge = bridgeFrame()) {
        painter.fillPath(SheetTabShape{.radius = layout::kTabRadius}.path(
                             bridge->adjusted(0, kShapeTop, 0, 0)),
                         black);
    }
}

}  // namespace notch
