#include "ui/widgets/EditorChrome.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AccessibleCells.h"
#include "ui/widgets/EditorKitLogic.h"

namespace ui {

namespace {

bool g_reduceMotion = false;


QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// The blurred shadow `shape` casts: black at `opacity`, blurred by `radius`, moved by `offset`.
void paintSoftShadow(QPainter& p, const QPainterPath& shape, double radius, QPointF offset, double opacity) {
    paintShadow(p, shape, ShadowStyle{Qt::black, opacity, radius, offset});
}

}  // namespace

bool editorReduceMotion() { return g_reduceMotion; }
void setEditorReduceMotion(bool reduce) { g_reduceMotion = reduce; }

void dimWhileDisabled(QWidget& widget) {
    if (widget.isEnabled()) {
        widget.setGraphicsEffect(nullptr);
    } else if (!widget.graphicsEffect()) {
        auto* dim = new QGraphicsOpacityEffect(&widget);
        dim->setOpacity(kEditorDisabledOpacity);
        widget.setGraphicsEffect(dim);
    }
}

// --- press feedback ------------------------------------------------------------------------

EditorPressFeedback::EditorPressFeedback(double pressedScale, QWidget* owner)
    : QObject(owner),
      m_pressedScale(pressedScale),
      m_animation(new MotionAnimation(
          [this](double value) {
              m_scale = value;
              emit changed();
          },
          1.0, this)) {}

void EditorPressFeedback::follow(QAbstractButton* button) {
    connect(this, &EditorPressFeedback::changed, button, qOverload<>(&QWidget::update));
    connect(button, &QAbstractButton::pressed, this, [this] { setPressed(true); });
    connect(button, &QAbstractButton::released, this, [this] { setPressed(false); });
}

void EditorPressFeedback::applyTo(QPainter& painter, QPointF center) const {
    painter.setOpacity(painter.opacity() * opacity());
    painter.translate(center);
    painter.scale(m_scale, m_scale);
    painter.translate(-center);
}

void EditorPressFeedback::setPressed(bool pressed) {
    if (pressed == m_pressed) return;
    m_pressed = pressed;
    const double target = editorPressScale(m_pressedScale, pressed, editorReduceMotion());
    // Down in a short ease-out, back up on a spring.
    const MotionValue::Curve curve = pressed ? MotionValue::Curve(EaseCurve{EaseCurve::Kind::easeOut, 0.06})
                                             : MotionValue::Curve(SpringCurve{0.32, 0.9, 0});
    m_animation->animateTo(target, curve, editorReduceMotion());
    emit changed();
}

double EditorPressFeedback::opacity() const { return m_pressed ? kEditorPressedOpacity : 1.0; }

// --- hover fade ----------------------------------------------------------------------------

EditorHoverFade::EditorHoverFade(QWidget* owner)
    : QObject(owner), m_motion(new MotionAnimation([owner](double) { owner->update(); }, 0, this)) {}

void EditorHoverFade::setHovered(bool hovered, bool eases) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    if (eases) m_motion->animateTo(hovered ? 1 : 0, quickEase);
    else m_motion->jumpTo(hovered ? 1 : 0);
}

double EditorHoverFade::value() const { return std::clamp(m_motion->value(), 0.0, 1.0); }

// --- surface -------------------------------------------------------------------------------

void paintEditorSurface(QPainter& p, const QRectF& rect, double cornerRadius, double shadowRadius,
                        const QWidget* context) {
    const bool dark = isDark(context);
    // The outline inset by `by`, its corners following.
    const auto inset = [&](double by) {
        QPainterPath path;
        const double radius = std::max(0.0, cornerRadius - by);
        path.addRoundedRect(rect.adjusted(by, by, -by, -by), radius, radius);
        return path;
    };
    const QPainterPath shape = inset(0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintSoftShadow(p, shape, editorSurfaceShadowRadius(shadowRadius), {0, 4}, dark ? 0.32 : 0.07);
    paintSoftShadow(p, shape, 1, {0, 0.5}, dark ? 0.3 : 0.08);
    p.fillPath(shape, dark ? tokens::controlFill.resolve(Appearance::dark)
                           : tokens::surfaceMuted.resolve(Appearance::light));
    // Both lines lie inside the outline: the border's half-width in from it, the highlight's
    // the same in from the outline inset by 0.5.
    p.setPen(QPen(tokens::hairline.resolve(context), 0.5));
    p.drawPath(inset(0.25));
    if (dark) {
        const QRectF bounds = shape.boundingRect();
        QLinearGradient highlight(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
        highlight.setColorAt(0, QColor(255, 255, 255, static_cast<int>(0.07 * 255)));
        highlight.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(QPen(QBrush(highlight), 0.5, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        p.drawPath(inset(0.75));
    }
    p.restore();
}

// --- window title --------------------------------------------------------------------------

EditorWindowTitle::EditorWindowTitle(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void EditorWindowTitle::setTitle(std::string title, std::optional<std::string> detail) {
    if (title == m_title && detail == m_detail) return;
    m_title = std::move(title);
    m_detail = std::move(detail);
    setAccessibleName(QString::fromStdString(m_title + (m_detail ? ", " + *m_detail : "")));
    updateGeometry();
    update();
}

QSize EditorWindowTitle::sizeHint() const {
    const QFontMetrics title(interfaceFont(13, QFont::Medium));
    const QFontMetrics detail(numberFont(12, QFont::Normal));
    int width = title.horizontalAdvance(QString::fromStdString(m_title));
    if (m_detail) width += 7 + detail.horizontalAdvance(QString::fromStdString(*m_detail));
    return {width + 2, std::max(title.height(), detail.height())};
}

void EditorWindowTitle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QFont titleFont = interfaceFont(13, QFont::Medium);
    const QFont detailFont = numberFont(12, QFont::Normal);
    const QString detail = m_detail ? QString::fromStdString(*m_detail) : QString();
    const int detailWidth = m_detail ? QFontMetrics(detailFont).horizontalAdvance(detail) : 0;
    const int titleRoom = std::max(0, width() - (m_detail ? detailWidth + 7 : 0));
    const QString title = QFontMetrics(titleFont).elidedText(QString::fromStdString(m_title), Qt::ElideMiddle, titleRoom);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    p.setFont(titleFont);
    p.setPen(tokens::textPrimary.resolve(this));
    p.drawText(QRect(0, 0, titleWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
    if (m_detail) {
        p.setFont(detailFont);
        p.setPen(tokens::textTertiary.resolve(this));
        p.drawText(QRect(titleWidth + 7, 0, detailWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, detail);
    }
}

// --- mode switch ---------------------------------------------------------------------------

namespace {
constexpr double kSegmentHeight = 24;
constexpr double kSwitchPadding = 2;
constexpr double kSegmentSpacing = 2;

// The small upper-case badge after a segment's title.
QFont badgeFont() {
    QFont font = interfaceFont(8.5, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    return font;
}
}  // namespace

EditorModeSwitch::EditorModeSwitch(std::vector<Option> options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_press(0.96, this) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_press, &EditorPressFeedback::changed, this, qOverload<>(&QWidget::update));
    setAccessibleCells(this, {.count = [this] { return static_cast<int>(m_options.size()); },
                              .title = [this](int i) { return QString::fromStdString(m_options[std::size_t(i)].title); },
                              .rect = [this](int i) { return segmentRect(std::size_t(i)).toAlignedRect(); },
                              .isSelected = [this](int i) { return m_options[std::size_t(i)].id == m_selection; },
                              .press = [this](int i) {
                                  if (onSelect) onSelect(m_options[std::size_t(i)].id);
                              },
                              .isEnabled = [this](int i) { return m_options[std::size_t(i)].isEnabled; },
                              // A click never shows a ring; the keyboard, which can reach the
                              // segments only through this stop of Tab, needs to see where it is.
                              .ringRadius = kSegmentHeight / 2});
    m_thumb = new MotionAnimation(
        [this](double x) {
            m_thumbX = x;
            update();
        },
        m_thumbX, this);
}

double EditorModeSwitch::segmentWidth(std::size_t index) const {
    const Option& option = m_options[index];
    double width = 12 + 14 + 5 + QFontMetrics(interfaceFont(12, QFont::DemiBold)).horizontalAdvance(QString::fromStdString(option.title)) + 12;
    if (option.badge) {
        width += 5 + 8 + InterfaceTextMetrics(badgeFont()).horizontalAdvance(QString::fromStdString(*option.badge).toUpper());
    }
    return std::ceil(width);
}

QRectF EditorModeSwitch::segmentRect(std::size_t index) const {
    double x = kSwitchPadding;
    for (std::size_t i = 0; i < index && i < m_options.size(); ++i) x += segmentWidth(i) + kSegmentSpacing;
    return {x, kSwitchPadding, index < m_options.size() ? segmentWidth(index) : 0, kSegmentHeight};
}

QSize EditorModeSwitch::sizeHint() const {
    if (m_options.empty()) return {static_cast<int>(2 * kSwitchPadding), static_cast<int>(kSegmentHeight + 2 * kSwitchPadding)};
    const QRectF last = segmentRect(m_options.size() - 1);
    return {static_cast<int>(std::ceil(last.right() + kSwitchPadding)), static_cast<int>(kSegmentHeight + 2 * kSwitchPadding)};
}

void EditorModeSwitch::setSelection(const std::string& id) {
    if (id == m_selection) return;
    const auto index = std::find_if(m_options.begin(), m_options.end(), [&](const Option& o) { return o.id == id; });
    const double target = index == m_options.end() ? -1 : segmentRect(static_cast<std::size_t>(index - m_options.begin())).x();
    const bool slide = !m_selection.empty() && m_thumbX >= 0 && target >= 0 && !editorReduceMotion();
    const auto cell = [this](const std::string& of) -> std::optional<int> {
        for (std::size_t i = 0; i < m_options.size(); ++i)
            if (m_options[i].id == of) return static_cast<int>(i);
        return std::nullopt;
    };
    const std::optional<int> from = cell(m_selection);
    m_selection = id;
    announceCellSelection(this, from, cell(id));
    if (slide) {
        m_thumb->animateTo(target, SpringCurve{0.3, 0.8, 0});
    } else {
        m_thumb->jumpTo(target);
        m_thumbX = target;
    }
    update();
}

std::optional<std::size_t> EditorModeSwitch::segmentAt(QPointF point) const {
    for (std::size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i].isEnabled && segmentRect(i).contains(point)) return i;
    return std::nullopt;
}

void EditorModeSwitch::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressedSegment = segmentAt(event->position());
    if (m_pressedSegment) m_press.setPressed(true);
}

void EditorModeSwitch::mouseReleaseEvent(QMouseEvent* event) {
    const auto pressed = m_pressedSegment;
    m_pressedSegment.reset();
    m_press.setPressed(false);
    if (pressed && segmentAt(event->position()) == pressed && onSelect) onSelect(m_options[*pressed].id);
}

void EditorModeSwitch::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(event);
}

void EditorModeSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDark(this);
    if (!isEnabled()) p.setOpacity(0.5);
    const auto capsule = [this](double inset) {
        const QRectF bounds = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        QPainterPath path;
        path.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        return path;
    };
    p.fillPath(capsule(0), dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 15));
    const QColor primary = tokens::textPrimary.resolve(this);
    p.setPen(QPen(withAlpha(primary, dark ? 0.06 : 0.04), 0.5));
    p.drawPath(capsule(0.25));  // inside the outline

    const QColor secondary = tokens::textSecondary.resolve(this);
    const QColor accent = tokens::accent.resolve(this);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const Option& option = m_options[i];
        const bool selected = option.id == m_selection;
        QRectF segment = segmentRect(i);
        p.save();
        if (!option.isEnabled) p.setOpacity(p.opacity() * 0.5);
        if (m_pressedSegment == i) {
            p.translate(segment.center());
            p.scale(m_press.scale(), m_press.scale());
            p.translate(-segment.center());
            p.setOpacity(p.opacity() * m_press.opacity());
        }
        if (selected && m_thumbX >= 0) {
            QRectF thumb(m_thumbX, segment.y(), segment.width(), segment.height());
            QPainterPath thumbPath;
            thumbPath.addRoundedRect(thumb, thumb.height() / 2, thumb.height() / 2);
            paintSoftShadow(p, thumbPath, 1.5, {0, 0.5}, dark ? 0.3 : 0.12);
            p.fillPath(thumbPath, dark ? QColor(255, 255, 255, 41) : QColor(Qt::white));
        }
        const QColor ink = selected ? primary : secondary;
        double x = segment.x() + 12;
        paintSymbol(p, option.symbol, QRectF(x, segment.center().y() - 7, 14, 14), ink,
                    kSymbolSemibold);
        x += 14 + 5;
        const QFont titleFont = interfaceFont(12, selected ? QFont::DemiBold : QFont::Medium);
        p.setFont(titleFont);
        p.setPen(ink);
        const QString title = QString::fromStdString(option.title);
        const double titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
        p.drawText(QRectF(x, segment.y(), titleWidth + 2, segment.height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        x += titleWidth + 5;
        if (option.badge) {
            const QFont plateFont = badgeFont();
            const QString badge = QString::fromStdString(*option.badge).toUpper();
            const double badgeWidth = InterfaceTextMetrics(plateFont).horizontalAdvance(badge) + 8;
            QRectF plate(x, segment.center().y() - 7, badgeWidth, 14);
            QPainterPath platePath;
            platePath.addRoundedRect(plate, 7, 7);
            p.fillPath(platePath, withAlpha(accent, 0.14));
            p.setPen(accent);
            drawInterfaceText(p, plate, Qt::AlignCenter, badge, plateFont);
        }
        p.restore();
    }
}

// --- progress ring -------------------------------------------------------------------------

EditorProgressRing::EditorProgressRing(double size, double lineWidth, QWidget* parent)
    : QWidget(parent), m_lineWidth(lineWidth) {
    // The stroke is centred on the circle inscribed in `size`, so half of it lies outside.
    const int side = static_cast<int>(std::ceil(size + lineWidth));
    setFixedSize(side, side);
    m_size = size;
    m_shown = progressRingFraction(0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toDouble();
        update();
    });
}

void EditorProgressRing::setProgress(double progress) {
    if (progress == m_progress) return;
    m_progress = progress;
    m_animation.stop();
    m_animation.setStartValue(m_shown);
    m_animation.setEndValue(progressRingFraction(progress));
    m_animation.setDuration(150);
    m_animation.setEasingCurve(QEasingCurve::OutQuad);
    m_animation.start();
}

double EditorProgressRing::shownFraction() const { return m_shown; }

void EditorProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(QPointF(width() - m_size, height() - m_size) / 2, QSizeF(m_size, m_size));
    const QColor primary = tokens::textPrimary.resolve(this);
    p.setPen(QPen(withAlpha(primary, 0.15), m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(circle);
    p.setPen(QPen(tokens::accent.resolve(this), m_lineWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt angles run counter-clockwise in sixteenths of a degree; start at the top, go clockwise.
    p.drawArc(circle, 90 * 16, -static_cast<int>(std::lround(m_shown * 360 * 16)));
}

}  // namespace ui
