#include "ui/widgets/StudioSurfaces.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/DesignTokens.h"
#include "ui/Shadow.h"

namespace ui {

void paintStudioAmbientFloor(QPainter& painter, const QRectF& rect, const QWidget* context) {
    painter.fillRect(rect, tokens::canvasBackground.resolve(context));
}

namespace {

QColor cardFill(const QWidget* context, double opacity) {
    QColor fill = tokens::cardBackground.resolve(context);
    if (isDark(context)) fill.setAlphaF(static_cast<float>(opacity));
    return fill;
}

}  // namespace

void paintStudioCardBackground(QPainter& painter, const QRectF& rect, double radius, double opacity,
                               const QWidget* context, const QRect& area) {
    // Two points in from the edge (its line and antialiasing) and clear of the corners' curves
    // the card is its fill alone; in the light appearance the shadow lies under an opaque fill.
    constexpr double kEdge = 2;
    const QRectF across = rect.adjusted(radius, kEdge, -radius, -kEdge);
    const QRectF down = rect.adjusted(kEdge, radius, -kEdge, -radius);
    if (across.contains(QRectF(area)) || down.contains(QRectF(area))) {
        painter.fillRect(area, cardFill(context, opacity));
        return;
    }
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    paintStudioCardBackground(painter, rect, radius, opacity, context);
    painter.restore();
}

void paintStudioCardBackground(QPainter& painter, const QRectF& rect, double radius, double opacity,
                               const QWidget* context) {
    const bool dark = isDark(context);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(rect, radius, radius);
    painter.fillPath(card, cardFill(context, opacity));
    QPainterPath edge;
    edge.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(edge, QPen(dark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.04f), 1));
    painter.restore();
}

namespace {

const ShadowStyle kCardShadow{Qt::black, 0.05, 12, QPointF(0, 4)};
// Room round the card for the blur and the offset.
constexpr int kShadowRoom = 12 + 4;

class CardShadow final : public QWidget {
public:
    CardShadow(QWidget* card, double radius) : QWidget(card->parentWidget()), m_card(card), m_radius(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        card->installEventFilter(this);
        connect(card, &QObject::destroyed, this, &QObject::deleteLater);
        follow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_card) {
            switch (event->type()) {
            case QEvent::ParentChange:
                setParent(m_card->parentWidget());
                follow();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::ZOrderChange:
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
                follow();
                break;
            default:
                break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override {
        if (isDark(m_card)) return;
        QPainter painter(this);
        const QRectF card(QPointF(kShadowRoom, kShadowRoom), QSizeF(m_card->size()));
        paintShadow(painter, card, m_radius, kCardShadow);
    }

private:
    void follow() {
        if (!parentWidget()) return;
        setGeometry(m_card->geometry().adjusted(-kShadowRoom, -kShadowRoom, kShadowRoom, kShadowRoom));
        setVisible(m_card->isVisibleTo(parentWidget()));
        stackUnder(m_card);
        update();
    }

    QWidget* m_card;
    double m_radius;
};

}  // namespace

void castStudioCardShadow(QWidget* card, double radius) {
    if (!card->parentWidget()) return;
    new CardShadow(card, radius);
}

}  // namespace ui

