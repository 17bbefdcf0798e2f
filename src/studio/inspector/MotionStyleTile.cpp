#include "studio/inspector/MotionStyleTile.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include "studio/render/StudioMotionBackgroundDrawing.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorKitLogic.h"

namespace studio {

namespace {

constexpr int kPreviewHeight = 46;
constexpr int kTitleGap = 5;
constexpr int kFrameInterval = 50;  // ms

}  // namespace

std::string motionStyleTitle(StudioMotionStyle style) {
    switch (style) {
        case StudioMotionStyle::aurora:
            return "Aurora";
        case StudioMotionStyle::mesh:
            return "Mesh";
        case StudioMotionStyle::waves:
            return "Waves";
        case StudioMotionStyle::bokeh:
            return "Bokeh";
        case StudioMotionStyle::spin:
            return "Sweep";
        case StudioMotionStyle::pulse:
            return "Rings";
    }
    return "Aurora";
}

std::string motionPaletteTitle(StudioMotionPalette palette) {
    switch (palette) {
        case StudioMotionPalette::ocean:
            return "Ocean";
        case StudioMotionPalette::sunset:
            return "Sunset";
        case StudioMotionPalette::forest:
            return "Forest";
        case StudioMotionPalette::candy:
            return "Candy";
        case StudioMotionPalette::midnight:
            return "Midnight";
    }
    return "Ocean";
}

MotionStyleTile::MotionStyleTile(StudioMotionStyle style, StudioMotionPalette palette,
                                 bool isSelected, QWidget* parent)
    : QAbstractButton(parent), m_style(style), m_palette(palette), m_selected(isSelected) {
    const QString title = QString::fromStdString(motionStyleTitle(style));
    setText(title);
    setAccessibleName(title);
    setCheckable(false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
    m_frames.setInterval(kFrameInterval);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void MotionStyleTile::setPalette(StudioMotionPalette palette) {
    if (palette == m_palette) return;
    m_palette = palette;
    update();
}

void MotionStyleTile::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

QSize MotionStyleTile::sizeHint() const {
    return {72, kPreviewHeight + kTitleGap +
                    QFontMetrics(ui::interfaceFont(11, QFont::DemiBold)).height()};
}

QSize MotionStyleTile::minimumSizeHint() const { return {10, sizeHint().height()}; }

void MotionStyleTile::showEvent(QShowEvent* event) {
    QAbstractButton::showEvent(event);
    m_frames.start();
}

void MotionStyleTile::hideEvent(QHideEvent* event) {
    m_frames.stop();
    QAbstractButton::hideEvent(event);
}

void MotionStyleTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(ui::kEditorDisabledOpacity);
    const QRectF preview(0.5, 0.5, width() - 1.0, kPreviewHeight - 1.0);
    QPainterPath clip;
    clip.addRoundedRect(preview, 9, 9);
    p.save();
    p.setClipPath(clip);
    const double seconds = double(m_clock.elapsed()) / 1000.0;
    render::drawMotionBackground(p, {.style = m_style, .palette = m_palette, .speed = 1}, seconds,
                                 preview);
    p.restore();
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    if (m_selected) {
        p.setPen(QPen(ui::tokens::accent.resolve(this), 2));
        p.drawPath(clip);
    } else {
        p.setPen(QPen(ui::alpha(primary, 0.1), 1));
        p.drawPath(clip);
    }
    p.setPen(primary);
    p.setFont(ui::interfaceFont(11, m_selected ? QFont::DemiBold : QFont::Normal));
    p.drawText(
        QRectF(0, kPreviewHeight + kTitleGap, width(), height() - kPreviewHeight - kTitleGap),
        Qt::AlignHCenter | Qt::AlignTop, text());
}

MotionPaletteSwatch::MotionPaletteSwatch(StudioMotionPalette palette, bool isSelected,
                                         QWidget* parent)
    : QAbstractButton(parent), m_palette(palette), m_selected(isSelected) {
    const QString title = QString::fromStdString(motionPaletteTitle(palette));
    setToolTip(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(18, 18);
}

void MotionPaletteSwatch::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

void MotionPaletteSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(ui::kEditorDisabledOpacity);
    const QRectF circle(0, 0, width(), height());
    const auto colors = render::motionPaletteColors(m_palette);
    QConicalGradient gradient(circle.center(), 0);
    // Clockwise from the right through the four colours (the gradient itself turns the other way).
    for (std::size_t i = 0; i < colors.size(); ++i)
        gradient.setColorAt(1 - double(i) / (colors.size() - 1), colors[i]);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(circle);
    if (m_selected) {
        const QRectF mark(circle.center() - QPointF(4, 4), QSizeF(8, 8));
        ui::paintSymbol(p, "checkmark", mark, Qt::white, ui::kSymbolBold);
    }
}

}  // namespace studio
