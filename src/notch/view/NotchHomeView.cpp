#include "notch/view/NotchHomeView.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "foundation/Clock.h"
#include "notch/NotchPresenter.h"
#include "notch/NotchState.h"
#include "notch/view/NotchHoverButton.h"
#include "notch/view/NotchSoftening.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/KeyboardFocusRing.h"

namespace notch {

namespace {

namespace home = home_layout;

constexpr ui::SpringCurve kEntranceSpring{0.42, 0.78, 0};
constexpr double kTileRadius = 14;
// Room around each tile's card for the card to grow into under the pointer (2 % of 132 is
// under 3 points, shared between two sides); the card itself is the layout's frame.
constexpr int kTileGrowRoom = 2;

QColor tokenColor(const ui::ColorToken& token, double alpha) {
    QColor color = token.resolve(ui::Appearance::dark);
    color.setAlphaF(float(alpha));
    return color;
}

}  // namespace

// One capture mode: its symbol on a tinted circle, title and subtitle, on a faint card.
class HomeActionTile final : public NotchHoverButton {
public:
    HomeActionTile(const home::Tile& tile, int step, QWidget* parent)
        : NotchHoverButton(parent), m_tile(tile), m_step(step) {
        setText(QString::fromUtf8(tile.title));
        setToolTip(QString::fromStdString(home::tileTooltip(tile)));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(int(home::kTileHeight) + 2 * kTileGrowRoom);
        ui::KeyboardFocusRing::shared().setShape(
            *this, {.area = [this] { return std::optional<QRectF>(card()); }, .radius = kTileRadius});
    }

    const home::Tile& tile() const { return m_tile; }
    int step() const { return m_step; }

    // Entrance: progress 0 (hidden) to 1 (shown), and the motion towards the target.
    double progress() const { return m_progress.value(); }
    void setEntrance(bool shown, bool animated, bool reduceMotion) {
        m_entrance = home::entrance(m_step, shown, reduceMotion);
        const double target = shown ? 1.0 : 0.0;
        if (!animated) {
            m_progress.jumpTo(target);
            update();
            return;
        }
        if (m_entrance.curve == home::Entrance::Curve::spring) {
            m_progress.animateTo(target, kEntranceSpring, m_entrance.delay);
        } else {
            const auto kind = m_entrance.curve == home::Entrance::Curve::easeOut
                                  ? ui::EaseCurve::Kind::easeOut
                                  : ui::EaseCurve::Kind::easeInOut;
            m_progress.animateTo(target, ui::EaseCurve{kind, m_entrance.duration}, m_entrance.delay);
        }
    }
    // True while it still moves.
    bool advance(double seconds) {
        if (!m_progress.isMoving()) return false;
        const double before = m_progress.value();
        const bool moving = m_progress.step(seconds);
        if (m_progress.value() != before) update();
        return moving;
    }

protected:
    bool hitButton(const QPoint& pos) const override {
        QPainterPath shape;
        shape.addRoundedRect(card(), kTileRadius, kTileRadius);
        return shape.contains(pos);
    }

    void paintEvent(QPaintEvent*) override {
        const double p = std::clamp(m_progress.value(), 0.0, 1.5);
        if (p <= 0) return;  // not in yet
        QPainter painter(this);
        const double hidden = 1 - std::min(p, 1.0);
        painter.setOpacity(std::min(p, 1.0));
        const double blur = m_entrance.hiddenBlur * hidden;
        if (blur < 0.25) {
            paintTile(painter, p);
            return;
        }
        // Still sharpening: the tile drawn aside at the resolution the blur leaves, blurred.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()),
                          softenedDrawing(size(), devicePixelRatioF(), blur,
                                          [&](QPainter& aside) { paintTile(aside, p); }));
    }

private:
    // The tile's card: its frame in the row, inside the room it grows into.
    QRectF card() const { return QRectF(rect()).adjusted(kTileGrowRoom, kTileGrowRoom, -kTileGrowRoom, -kTileGrowRoom); }

    // The tile in its entrance pose `p` (0 hidden, 1 at rest) and its hover state.
    void paintTile(QPainter& painter, double p) {
        painter.setRenderHint(QPainter::Antialiasing);
        const double hidden = 1 - std::min(p, 1.0);
        // Hidden pose: smaller about the top centre and 12 points up.
        const double scale = 1 - (1 - m_entrance.hiddenScale) * hidden;
        const QPointF anchor(width() / 2.0, kTileGrowRoom);
        painter.translate(anchor + QPointF(0, m_entrance.hiddenOffset * hidden));
        painter.scale(scale, scale);
        painter.translate(-anchor);
        // Under the pointer it grows about its centre.
        const double hover = hoverProgress();
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(1 + 0.02 * hover, 1 + 0.02 * hover);
        painter.translate(-centre);

        const QRectF card = this->card();
        QPainterPath shape;
        shape.addRoundedRect(card, kTileRadius, kTileRadius);
        painter.fillPath(shape, tokenColor(ui::tokens::ink, 0.055 + 0.045 * hover));
        painter.setPen(QPen(tokenColor(ui::tokens::ink, 0.07 + 0.09 * hover), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(card.adjusted(0.25, 0.25, -0.25, -0.25), kTileRadius - 0.25,
                                kTileRadius - 0.25);

        const bool record = m_tile.action == NotchCaptureAction::record;
        const QRectF content = card.adjusted(12, 12, -12, -12);
        const QRectF badge(content.topLeft(), QSizeF(34, 34));
        painter.setPen(Qt::NoPen);
        painter.setBrush(record ? tokenColor(ui::tokens::recordingRed, 0.16)
                                : tokenColor(ui::tokens::ink, 0.10));
        painter.drawEllipse(badge);
        constexpr double kSymbol = 17;
        ui::paintSymbol(painter, m_tile.symbol,
                        QRectF(badge.center() - QPointF(kSymbol / 2, kSymbol / 2),
                               QSizeF(kSymbol, kSymbol)),
                        record ? tokenColor(ui::tokens::recordingRed, 1)
                               : tokenColor(ui::tokens::ink, 0.92),
                        ui::kSymbolMedium);

        // Subtitle: a 28-point frame at the bottom, at most two lines; the title 8 above it.
        const QRectF subtitle(content.left(), content.bottom() - home::kSubtitleHeight,
                              content.width(), home::kSubtitleHeight);
        const QFont subtitleFont = ui::interfaceFont(10.5, QFont::Normal);
        const QFont titleFont = ui::interfaceFont(13, QFont::DemiBold);
        const ui::InterfaceTextMetrics titleMetrics(titleFont);
        const QRectF title(content.left(), subtitle.top() - home::kStackSpacing - titleMetrics.height(),
                           content.width(), titleMetrics.height());
        painter.setPen(tokenColor(ui::tokens::ink, 1));
        ui::drawInterfaceText(painter, title, Qt::AlignLeft | Qt::AlignVCenter,
                              titleMetrics.elidedText(text(), Qt::ElideRight, title.width()), titleFont);
        painter.setPen(tokenColor(ui::tokens::ink, 0.5));
        const ui::InterfaceTextMetrics subtitleMetrics(subtitleFont);
        const QStringList lines = ui::wrappedLines(QString::fromUtf8(m_tile.subtitle), subtitleFont,
                                                   subtitle.width(), home::kSubtitleLines);
        for (int i = 0; i < lines.size(); ++i) {
            const QRectF line(subtitle.left(), subtitle.top() + i * subtitleMetrics.lineSpacing(),
                              subtitle.width(), subtitleMetrics.lineSpacing());
            ui::drawInterfaceText(painter, line, Qt::AlignLeft | Qt::AlignTop, lines[i], subtitleFont);
        }
    }

    home::Tile m_tile;
    int m_step;
    home::Entrance m_entrance = home::entrance(0, true, false);
    ui::MotionValue m_progress{1};
};

NotchHomeView::NotchHomeView(NotchState& state, const NotchSurfaceServices& services,
                             const foundation::Clock& clock, QWidget* parent)
    : QWidget(parent), m_state(state), m_services(services),
      m_reduceMotion(services.reduceMotion && services.reduceMotion()),
      m_ticker(clock, [this](double seconds) { return advance(seconds); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    int step = 0;
    for (const home::Tile& tile : home::tiles()) {
        auto* button = new HomeActionTile(tile, step++, this);
        const NotchCaptureAction action = tile.action;
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            auto capture = m_services.capture;
            if (!capture) return;
            auto start = [capture, action] { capture(action); };
            if (m_services.presenter) m_services.presenter->collapse(std::move(start));
            else start();
        });
        m_tiles.push_back(button);
    }
    // Made while the notch is presented (a switch from another sheet): the tiles are at rest.
    // Made before the drop-in: they wait hidden for it.
    const bool shown = m_state.isPresented();
    for (HomeActionTile* tile : m_tiles) tile->setEntrance(shown, false, m_reduceMotion);
    connect(&m_state, &NotchState::isPresentedChanged, this,
            [this] { setShown(m_state.isPresented()); });
}

NotchHomeView::~NotchHomeView() = default;

std::vector<QWidget*> NotchHomeView::tiles() const { return {m_tiles.begin(), m_tiles.end()}; }

double NotchHomeView::entranceProgress(int index) const { return m_tiles.at(index)->progress(); }

void NotchHomeView::setShown(bool shown) {
    for (HomeActionTile* tile : m_tiles) tile->setEntrance(shown, true, m_reduceMotion);
    m_ticker.start();
}

void NotchHomeView::tick() { m_ticker.tick(); }

bool NotchHomeView::advance(double seconds) {
    bool moving = false;
    for (HomeActionTile* tile : m_tiles) moving = tile->advance(seconds) || moving;
    return moving;
}

void NotchHomeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const double rowWidth = width() - 2 * home::kSideInset;
    const double tileWidth = (rowWidth - 4 * home::kTileSpacing) / 5;
    double x = home::kSideInset;
    for (HomeActionTile* tile : m_tiles) {
        tile->setGeometry(int(std::lround(x)) - kTileGrowRoom, int(home::kTopInset) - kTileGrowRoom,
                          int(std::floor(tileWidth)) + 2 * kTileGrowRoom, int(home::kTileHeight) + 2 * kTileGrowRoom);
        x += tileWidth + home::kTileSpacing;
    }
}

}  // namespace notch
