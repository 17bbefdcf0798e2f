#include "studio/inspector/MotionStyleTile.h"

#include <QConicalGradient>
#include <cmath>
#include <QPainter>
#include <QPainterPath>

#include "foundation/Clock.h"
#include "studio/render/StudioMotionBackgroundDrawing.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorKitLogic.h"

namespace studio {

namespace {

constexpr int kPreviewHeight = 46;
constexpr int kTitleGap = 5;
constexpr int kFrameInterval = 50;  // ms
constexpr double kPreviewSpeed = 2.5;
constexpr double kCornerRadius = 8;
constexpr double kPressedScale = 0.96;

}  // namespace

double motionTileTime(double secondsSinceReferenceDate) {
    const double t = std::fmod(secondsSinceReferenceDate, 600.0);
    return t < 0 ? t + 600.0 : t;
}

double motionTileTimeNow() { return motionTileTime(ui::motionClock()); }

double motionTileTime(const foundation::Clock& clock) {
    return motionTileTime(clock.now().secondsSinceReferenceDate());
}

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
    : QAbstractButton(parent), m_style(style), m_palette(palette), m_selected(isSelected),
      m_clock(&ui::motionClock()), m_press(kPressedScale, this) {
    m_press.follow(this);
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

void MotionStyleTile::setClock(const foundation::Clock& clock) {
    m_clock = &clock;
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
    m_press.applyTo(p, QRectF(rect()).center());
    const QRectF preview(0, 0, width(), kPreviewHeight);
    QPainterPath clip;
    clip.addRoundedRect(preview, kCornerRadius, kCornerRadius);
    p.save();
    p.setClipPath(clip);
    render::drawMotionBackground(p, {.style = m_style, .palette = m_palette, .speed = kPreviewSpeed},
                                 motionTileTime(*m_clock), preview);
    p.restore();
    // The border lies inside the clip: its centre line half its width in.
    const double line = m_selected ? 2 : 1;
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    p.setPen(QPen(m_selected ? ui::tokens::accent.resolve(this) : ui::alpha(primary, 0.1), line));
    p.setBrush(Qt::NoBrush);
    const double inset = line / 2;
    p.drawRoundedRect(preview.adjusted(inset, inset, -inset, -inset), kCornerRadius - inset, kCornerRadius - inset);
    p.setPen(m_selected ? primary : ui::tokens::textSecondary.resolve(this));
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
