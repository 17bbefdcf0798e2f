#include "studio/timeline/view/StudioMusicLaneBlock.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioLaneBlock.h"
#include "studio/timeline/view/StudioLanePainting.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"

namespace studio {

namespace {

constexpr double kRowHeight = 40;
constexpr double kCornerRadius = 10;
constexpr double kHandleBox = 9;
constexpr double kLabelInset = 12;

}  // namespace

StudioMusicLaneBlock::StudioMusicLaneBlock(RecordingStudioModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
}

void StudioMusicLaneBlock::setMusic(const QString& title, bool fades, TimeRange span, double songLength,
                                    double pointsPerSecond) {
    m_title = title;
    m_fades = fades;
    m_span = span;
    m_songLength = songLength;
    m_pointsPerSecond = pointsPerSecond;
    m_blockX = span.lower * pointsPerSecond;
    m_blockWidth = std::max(kMinimumWidth, (span.upper - span.lower) * pointsPerSecond);
    const int left = static_cast<int>(std::floor(m_blockX)) - kMargin;
    const int right = static_cast<int>(std::ceil(m_blockX + m_blockWidth)) + kMargin;
    const QRect placed(left, 0, right - left, static_cast<int>(kRowHeight));
    if (placed != geometry()) setGeometry(placed);
    update();
}

QRectF StudioMusicLaneBlock::blockRect() const {
    return {m_blockX - (std::floor(m_blockX) - kMargin), (kRowHeight - kHeight) / 2, m_blockWidth, kHeight};
}

// The handles lie over the body and reach past it above and below.
std::optional<StudioLaneBlockPart> StudioMusicLaneBlock::partAt(QPointF point) const {
    const QRectF block = blockRect();
    const double boxWidth = std::min(kHandleBox, block.width() / 2);
    if (QRectF(block.left(), 0, boxWidth, kRowHeight).contains(point)) return StudioLaneBlockPart::startHandle;
    if (QRectF(block.right() - boxWidth, 0, boxWidth, kRowHeight).contains(point)) return StudioLaneBlockPart::endHandle;
    if (laneBlockShape(block, kCornerRadius).contains(point)) return StudioLaneBlockPart::body;
    return std::nullopt;
}

QString StudioMusicLaneBlock::tip() const {
    return m_title + QStringLiteral(" - drag to move where it comes in, drag an end to trim");
}

void StudioMusicLaneBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF block = blockRect();
    const bool dark = ui::isDark(this);
    StudioLaneBlockPaint paint;
    paint.color = ui::tokens::musicTint.resolve(this);
    paint.isSelected = m_model.isMusicSelected() || isDragging();
    paint.isHovered = isHovered();
    paint.colorScheme = dark ? ui::Appearance::dark : ui::Appearance::light;
    const QPainterPath shape = laneBlockShape(block, kCornerRadius);
    paintLaneBlockShadow(painter, shape, ui::alpha(paint.color, dark ? 0.35 : 0.25), 5, QPointF(0, 2));

    // The face goes through a layer so that the fade can thin its ends.
    const qreal ratio = devicePixelRatioF();
    QImage face((block.size() * ratio).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    face.setDevicePixelRatio(ratio);
    face.fill(Qt::transparent);
    {
        QPainter layer(&face);
        layer.setRenderHint(QPainter::Antialiasing);
        const QRectF local(QPointF(0, 0), block.size());
        layer.fillPath(laneBlockShape(local, kCornerRadius), paint.fill(local));
        if (m_fades) {
            const double share = musicFadeShare(block.width());
            QLinearGradient mask(0, 0, local.width(), 0);
            mask.setColorAt(0, ui::alpha(Qt::black, 0.45));
            mask.setColorAt(share, Qt::black);
            mask.setColorAt(std::max(1 - share, 0.8), Qt::black);
            mask.setColorAt(1, ui::alpha(Qt::black, 0.45));
            layer.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            layer.fillRect(local, mask);
        }
    }
    painter.drawImage(block.topLeft(), face);

    painter.save();
    painter.setClipPath(shape);
    const QFont font = studioLaneFont(11, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    constexpr double kSymbol = 11;
    constexpr double kSpacing = 4;
    const double midY = block.center().y();
    double x = block.left() + kLabelInset;
    painter.setClipRect(QRectF(x, block.top(), std::max(0.0, block.width() - 2 * kLabelInset), block.height()),
                        Qt::IntersectClip);
    ui::paintSymbol(painter, "music.note", QRectF(x, midY - kSymbol / 2, kSymbol, kSymbol), Qt::white,
                    ui::kSymbolSemibold);
    x += kSymbol + kSpacing;
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(x, midY + (metrics.ascent() - metrics.descent()) / 2), m_title);
    painter.restore();

    paintLaneBlockBorder(painter, block, kCornerRadius, paint.isSelected);

    const double handleOpacity = isHovered() || isDragging() ? 0.95 : 0;
    if (handleOpacity > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(ui::alpha(Qt::white, handleOpacity));
        const double boxWidth = std::min(kHandleBox, block.width() / 2);
        for (const double centre : {block.left() + boxWidth / 2, block.right() - boxWidth / 2}) {
            painter.drawRoundedRect(QRectF(centre - 1.5, midY - 7, 3, 14), 1.5, 1.5);
        }
    }
}

void StudioMusicLaneBlock::mousePressEvent(QMouseEvent* event) { m_pointer.press(*event, partAt(event->position())); }

void StudioMusicLaneBlock::mouseMoveEvent(QMouseEvent* event) {
    if (const auto translation = m_pointer.move(*this, *event, partAt(event->position()))) changeDrag(*translation);
}

void StudioMusicLaneBlock::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pointer.release(*event) == StudioBlockPointer::Release::click) m_model.selectMusic();
    m_dragBase.reset();
    update();
}

// Every change is computed from where the drag began and its whole translation.
void StudioMusicLaneBlock::changeDrag(double translation) {
    const auto& music = m_model.music();
    if (!(m_pointsPerSecond > 0) || !music) return;
    if (!m_dragBase) {
        m_dragBase = StudioMusicDragBase{m_span.lower, m_span.upper, music->settings.songStart,
                                         music->settings.videoEnd.has_value()};
    }
    const StudioMusicDragBase base = *m_dragBase;
    const double delta = translation / m_pointsPerSecond;
    switch (m_pointer.pressedPart()) {
    case StudioLaneBlockPart::body:
        m_model.moveMusicBlock(movedMusicStart(base, delta, m_model.duration()), base.end - base.start, base.hadEnd);
        break;
    case StudioLaneBlockPart::startHandle:
        if (const auto trim = trimmedMusicStart(base, delta)) {
            m_model.trimMusicStart(trim->start, base.end, base.songStart, trim->shift);
        }
        break;
    case StudioLaneBlockPart::endHandle:
        m_model.setMusicVideoEnd(trimmedMusicEnd(base, delta, m_songLength, m_model.duration()));
        break;
    }
    update();
}

void StudioMusicLaneBlock::leaveEvent(QEvent*) { m_pointer.leave(*this); }

bool StudioMusicLaneBlock::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto& help = static_cast<QHelpEvent&>(*event);
        return showLaneTip(*this, help, partAt(help.pos()).has_value(), tip());
    }
    return QWidget::event(event);
}

}  // namespace studio
