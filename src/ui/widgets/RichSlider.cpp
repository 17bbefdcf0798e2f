#include "ui/widgets/RichSlider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyleHints>

#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/Shadow.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/ClickAwayMonitor.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/KeyboardFocusRing.h"
#include "ui/widgets/RollingText.h"

namespace ui {

namespace {

// The slider's symbol at 11 on a soft rounded plate, 22 square.
class SymbolPlate final : public QWidget {
public:
    SymbolPlate(std::string symbol, QWidget* parent) : QWidget(parent), m_symbol(std::move(symbol)) {
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, 22, 22), 6, 6);
        painter.fillPath(shape, alpha(tokens::textPrimary.resolve(this), isDark(this) ? 0.08 : 0.05));
        paintSymbol(painter, m_symbol, QRectF(5.5, 5.5, 11, 11), tokens::textSecondary.resolve(this));
    }

private:
    std::string m_symbol;
};

// The card form's own track; it reports drags to its slider. A stop of Tab (no click gives it
// the focus), where the arrows step the value and the focus ring goes round the knob.
class SliderTrack : public QWidget {
public:
    explicit SliderTrack(RichSlider& slider, QWidget* parent)
        : QWidget(parent), m_slider(slider), m_knobScale(new MotionAnimation([this](double) { update(); }, 1, this)) {
        setMouseTracking(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_knobScale->setObjectName(QStringLiteral("knobScale"));
        setFocusPolicy(Qt::TabFocus);
        setHandlesOwnKeys(*this);
        KeyboardFocusRing::shared().setShape(*this, {.area = [this]() -> std::optional<QRectF> { return knobRing(); },
                                                     .radius = 100});
    }

    RichSlider& slider() const { return m_slider; }
    QRectF knobRing() const {
        const double k = m_slider.knobDiameter();
        const double x = sliderKnobCenter(m_slider.shownValue(), m_range, width(), k);
        constexpr double kAround = 3;
        return {x - k / 2 - kAround, height() / 2.0 - k / 2 - kAround, k + 2 * kAround, k + 2 * kAround};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double k = m_slider.knobDiameter();
        const double h = m_slider.trackThickness();
        const double cy = height() / 2.0;
        QPainterPath track;
        track.addRoundedRect(QRectF(0, cy - h / 2, width(), h), h / 2, h / 2);
        p.fillPath(track, alpha(tokens::textPrimary.resolve(this), isDark(this) ? 0.16 : 0.14));
        const SliderRange range{m_range.lo, m_range.hi};
        const double knobX = sliderKnobCenter(m_slider.shownValue(), range, width(), k);
        double origin = 0;
        if (m_fillOrigin) origin = range.hi - range.lo > 0 ? sliderKnobCenter(*m_fillOrigin, range, width(), k) : k / 2;
        QPainterPath fill;
        fill.addRoundedRect(QRectF(std::min(knobX, origin), cy - h / 2, std::fabs(knobX - origin), h), h / 2, h / 2);
        p.fillPath(fill, tokens::accent.resolve(this));
        const double d = k * m_knobScale->value();
        const QRectF knob(knobX - d / 2, cy - d / 2, d, d);
        QPainterPath disc;
        disc.addEllipse(knob);
        const bool dark = isDark(this);
        paintShadow(p, disc, ShadowStyle{Qt::black, dark ? 0.3 : 0.22, dark ? 1.5 : 2, QPointF(0, 1)});
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0, 0, 0, static_cast<int>((isDark(this) ? 0.06 : 0.2) * 255)), 0.5));
        p.drawEllipse(knob.adjusted(0.25, 0.25, -0.25, -0.25));
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_slider.trackPressed(event->position().x());
        followKnobScale();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) m_slider.trackMoved(event->position().x());
        followKnobScale();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) m_slider.trackReleased();
        followKnobScale();
    }
    void enterEvent(QEnterEvent*) override {
        m_hovered = true;
        followKnobScale();
        update();
    }
    void leaveEvent(QEvent*) override {
        m_hovered = false;
        followKnobScale();
        update();
    }
    void keyPressEvent(QKeyEvent* event) override {
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const int key = event->key();
        if (plain && (key == Qt::Key_Left || key == Qt::Key_Down)) {
            m_slider.step(-1);
        } else if (plain && (key == Qt::Key_Right || key == Qt::Key_Up)) {
            m_slider.step(1);
        } else {
            QWidget::keyPressEvent(event);
        }
    }

public:
    SliderRange m_range;
    std::optional<double> m_fillOrigin;

private:
    // 1.15 while dragged, else 1.06 while hovered, else 1, on a short spring.
    void followKnobScale() {
        const double target = m_slider.isDragging() ? 1.15 : m_hovered ? 1.06 : 1;
        m_knobScale->animateTo(target, SpringCurve{0.15, 0.85, 0}, editorReduceMotion());
    }

    RichSlider& m_slider;
    bool m_hovered = false;
    MotionAnimation* m_knobScale;
};

// The card track as a screen reader meets it: one slider named by the title, valued with the
// slider's words for the value, stepped by a twentieth of the range.
class SliderTrackAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderTrackAccessible(SliderTrack* track) : QAccessibleWidget(track, QAccessible::Slider) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return QString::fromStdString(slider().title());
        if (kind == QAccessible::Value) return QString::fromStdString(slider().accessibleValue());
        return QAccessibleWidget::text(kind);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return slider().value(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return slider().range().hi; }
    QVariant minimumValue() const override { return slider().range().lo; }
    QVariant minimumStepSize() const override { return (slider().range().hi - slider().range().lo) / 20; }
    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override {
        if (!widget()->isEnabled()) return;
        if (name == increaseAction()) slider().step(1);
        if (name == decreaseAction()) slider().step(-1);
    }

private:
    RichSlider& slider() const { return static_cast<SliderTrack*>(widget())->slider(); }
};

QAccessibleInterface* sliderTrackAccessible(const QString&, QObject* object) {
    auto* track = dynamic_cast<SliderTrack*>(object);
    return track ? new SliderTrackAccessible(track) : nullptr;
}

}  // namespace

// --- typable value -------------------------------------------------------------------------

namespace {

// The positions of the panel form's system slider across the range.
constexpr int kSystemSteps = 100000;

// Where a read-out's text may ink: clear of a box's rounded sides.
constexpr int kBoxInset = 3;
// The least share of its size a read-out's text shrinks to before it is shortened.
constexpr double kSmallestScale = 0.8;

QRectF textArea(QRect bounds, bool boxed) {
    return QRectF(bounds).adjusted(boxed ? kBoxInset : 0, 0, boxed ? -kBoxInset : 0, 0);
}

void paintEditBox(QPainter& p, const QRectF& box, const QWidget* context) {
    QPainterPath path;
    path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    p.strokePath(path, QPen(tokens::accent.resolve(context), 1));
}

// The edit box of a bare read-out, which reaches past the read-out: drawn over its parent, it
// follows the read-out as it moves and resizes.
class EditOutline final : public QWidget {
public:
    explicit EditOutline(QWidget& value) : QWidget(value.parentWidget()), m_value(value) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        value.installEventFilter(this);
        follow();
        show();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_value && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) follow();
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintEditBox(p, QRectF(rect()), this);
    }

private:
    void follow() {
        setGeometry(m_value.geometry().adjusted(-4, -2, 4, 2));
        raise();
    }

    QWidget& m_value;
};

}  // namespace

TypableValue::TypableValue(bool boxed, std::optional<int> width, QWidget* parent)
    : QWidget(parent),
      m_boxed(boxed),
      m_width(width),
      m_clickAway(new ClickAwayMonitor(*this)),
      m_roll(new TextRoll(&motionClock(), snappySpring, TextRoll::Direction::countsUp, *this)) {
    // A rolling change brings the new digits in over the old ones; what the two share stays put.
    m_roll->setKeepsCommonStart(true);
    // A boxed read-out sits on a card slider, a bare one on the panel's.
    setFont(numberFont(m_boxed ? 11.5 : 12, QFont::Medium));
    m_clickAway->onClickAway = [this] { commitEditing(); };
    m_singleClick.setSingleShot(true);
    connect(&m_singleClick, &QTimer::timeout, this, &TypableValue::beginEditing);
    if (m_boxed) setFixedHeight(24);
}

// The outline lives on the parent: it goes with the read-out.
TypableValue::~TypableValue() { delete m_outline; }

void TypableValue::setText(const std::string& text, bool rolls) {
    if (text == m_text) return;
    // An open field with nothing typed follows a change made elsewhere (an undo), so that
    // committing it doesn't write the value of before back.
    if (m_editor && m_editor->text() == QString::fromStdString(draftText(m_text))) {
        m_editor->setText(QString::fromStdString(draftText(text)));
        m_editor->selectAll();
    }
    m_text = text;
    if (rolls) m_roll->setText(QString::fromStdString(m_text), editorReduceMotion());
    else m_roll->jumpTo(QString::fromStdString(m_text));
    updateGeometry();
    update();
}

QSize TypableValue::sizeHint() const {
    const int natural = fontMetrics().horizontalAdvance(QString::fromStdString(m_text)) + (m_boxed ? 12 : 2);
    return {m_width.value_or(isEditing() ? 56 : natural), m_boxed ? 24 : fontMetrics().height() + 4};
}

void TypableValue::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor ink = m_secondary ? tokens::textSecondary.resolve(this) : tokens::textPrimary.resolve(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_boxed || isEditing()) {
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        if (m_boxed) p.fillPath(box, alpha(tokens::textPrimary.resolve(this), isDark(this) ? 0.1 : 0.06));
        if (isEditing() && !m_outline) paintEditBox(p, QRectF(rect()), this);
    }
    if (isEditing()) return;
    const Fitted shown = fitted();
    const QRectF area = textArea(rect(), m_boxed);
    // Shrunk about the middle of a box, about the right end of a bare read-out.
    const QPointF anchor(m_boxed ? area.center().x() : area.right(), area.center().y());
    p.translate(anchor);
    p.scale(shown.scale, shown.scale);
    p.translate(-anchor);
    const double spare = area.width() / shown.scale - area.width();
    const QRectF scaled = m_boxed ? area.adjusted(-spare / 2, 0, spare / 2, 0) : area.adjusted(-spare, 0, 0, 0);
    p.setPen(ink);
    if (m_roll->isRolling() && shown.text == m_roll->text()) {
        // The roll draws from the left: its line starts where the aligned text would.
        const double advance = InterfaceTextMetrics(p.font()).horizontalAdvance(shown.text);
        const double left = m_boxed ? scaled.center().x() - advance / 2 : scaled.right() - advance;
        m_roll->paint(p, QRectF(left, scaled.top(), advance + 1, scaled.height()), p.font());
        return;
    }
    ui::drawInterfaceText(p, scaled, (m_boxed ? Qt::AlignCenter : Qt::AlignVCenter | Qt::AlignRight), shown.text, p.font());
}

int TypableValue::boxWidthFor(const std::string& text) const {
    const double advance = fontMetrics().horizontalAdvance(QString::fromStdString(text));
    return static_cast<int>(std::ceil(advance * kSmallestScale)) + 2 * kBoxInset + 1;
}

void TypableValue::setBoxWidth(int width) {
    if (m_width == width) return;
    m_width = width;
    updateGeometry();
    update();
}

TypableValue::Fitted TypableValue::fitted() const {
    const QString text = QString::fromStdString(m_text);
    const double room = textArea(rect(), m_boxed).width();
    const double advance = fontMetrics().horizontalAdvance(text);
    if (advance <= room || advance <= 0) return {text, 1};
    const double scale = room / advance;
    if (scale >= kSmallestScale) return {text, scale};
    return {fontMetrics().elidedText(text, Qt::ElideRight, static_cast<int>(room / kSmallestScale)), kSmallestScale};
}

void TypableValue::resizeEvent(QResizeEvent*) {
    if (m_editor) m_editor->setGeometry(rect().adjusted(2, 1, -2, -1));
}

void TypableValue::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || isEditing()) return;
    // The release that ends a double click is no single click of its own.
    if (std::exchange(m_releaseEndsDoubleClick, false)) return;
    m_singleClick.start(QApplication::styleHints()->mouseDoubleClickInterval());
}

void TypableValue::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only a second click while the first still waits makes a double click; once the first
    // opened the field, this is a click of its own, and its release opens the field again.
    if (!m_singleClick.isActive()) return;
    m_singleClick.stop();
    m_releaseEndsDoubleClick = true;
    if (onReset) onReset();
}

void TypableValue::beginEditing() {
    if (isEditing()) return;
    m_editor = new QLineEdit(QString::fromStdString(draftText(m_text)), this);
    m_editor->setFont(font());
    m_editor->setAlignment(m_boxed ? Qt::AlignCenter : Qt::AlignRight);
    m_editor->setFrame(false);
    m_editor->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_editor->setToolTip(toolTip());
    m_editor->installEventFilter(this);
    m_clickAway->setActive(true);
    updateGeometry();
    if (!m_boxed && parentWidget()) m_outline = new EditOutline(*this);
    m_editor->setGeometry(rect().adjusted(2, 1, -2, -1));
    m_editor->show();
    m_editor->selectAll();
    QTimer::singleShot(0, m_editor, [editor = m_editor] { editor->setFocus(Qt::OtherFocusReason); });
    update();
}

void TypableValue::endEditing() {
    if (!m_editor) return;
    QLineEdit* editor = m_editor;
    m_editor = nullptr;
    m_clickAway->setActive(false);
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    if (m_outline) m_outline->deleteLater();
    m_outline = nullptr;
    updateGeometry();
    update();
}

void TypableValue::commitEditing() {
    if (!m_editor) return;
    const std::string draft = m_editor->text().toStdString();
    endEditing();
    if (onCommit) onCommit(draft);
}

void TypableValue::cancelEditing() { endEditing(); }

bool TypableValue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commitEditing();
                return true;
            }
            if (key == Qt::Key_Escape) {
                cancelEditing();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            commitEditing();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- rich slider ---------------------------------------------------------------------------

RichSlider::RichSlider(Options options, double value, const InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_context(context), m_cardForm(context.inCard), m_value(value) {
    setAccessibleName(QString::fromStdString(m_options.title));
    m_title = new TokenLabel(QString::fromStdString(m_options.title), tokens::textPrimary, this);
    m_readout = new TypableValue(m_cardForm, m_cardForm ? std::optional<int>(46) : std::nullopt, this);
    if (m_cardForm) {
        // 46, unless a text at an end of the range would be cut even at its smallest size (the
        // tilt's "Back 40°"): the box then widens just enough to show it whole.
        int box = 46;
        for (const double end : {m_options.range.lo, m_options.range.hi, m_options.defaultValue})
            box = std::max(box, m_readout->boxWidthFor(sliderDisplayText(end, m_options.range, m_options.valueText)));
        m_readout->setBoxWidth(box);
    }
    m_shown = new MotionAnimation([this](double) { showValue(); }, value, this);
    m_readout->onReset = [this] { reset(); };
    m_readout->onCommit = [this](const std::string& text) { commitTyped(text); };

    if (m_cardForm) {
        static const bool accessible = (QAccessible::installFactory(sliderTrackAccessible), true);
        (void)accessible;
        auto* track = new SliderTrack(*this, this);
        track->m_range = m_options.range;
        track->m_fillOrigin = m_options.fillOrigin;
        track->setFixedHeight(context.inGroupCard ? 24 : 22);
        m_track = track;
        m_title->setFont(interfaceFont(context.inGroupCard ? 13 : 12.5, QFont::Normal));
        m_title->setMinimumScale(0.85);
        if (context.inGroupCard) {
            auto* stack = new QVBoxLayout(this);
            stack->setContentsMargins(0, 7, 0, 7);
            stack->setSpacing(4);
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            row->addWidget(m_title);
            addFlexibleSpace(row, 8);
            row->addWidget(m_readout);
            stack->addLayout(row);
            stack->addWidget(m_track);
        } else {
            auto* row = new QHBoxLayout(this);
            row->setContentsMargins(0, 4, 0, 4);
            row->setSpacing(10);
            m_title->setFixedWidth(88);
            row->addWidget(m_title);
            row->addWidget(m_track, 1);
            row->addWidget(m_readout);
        }
    } else {
        auto* stack = new QVBoxLayout(this);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(6);
        auto* row = new QHBoxLayout;
        row->setSpacing(7);
        if (const auto symbol = sliderSymbolName(m_options.title); symbol && hasSymbol(*symbol)) {
            auto* tile = new SymbolPlate(*symbol, this);
            row->addWidget(tile);
        }
        m_title->setFont(interfaceFont(13, QFont::Normal));
        row->addWidget(m_title);
        addFlexibleSpace(row, 8);
        row->addWidget(m_readout);
        stack->addLayout(row);
        // Fine enough that no step shows; the keys move a hundredth, Page Up and Down a tenth.
        m_system = new QSlider(Qt::Horizontal, this);
        m_system->setRange(0, kSystemSteps);
        m_system->setSingleStep(kSystemSteps / 100);
        m_system->setPageStep(kSystemSteps / 10);
        stack->addWidget(m_system);
        connect(m_system, &QSlider::sliderPressed, this, [this] { if (onChange) onChange(); });
        connect(m_system, &QSlider::sliderReleased, this, [this] { if (onEnded) onEnded(); });
        // Every change the user makes is written: a drag between its press and release, and a
        // wheel turn, a key or a click on the groove as an edit of its own.
        connect(m_system, &QSlider::valueChanged, this, [this](int position) {
            const bool dragging = m_system->isSliderDown();
            if (!dragging && onChange) onChange();
            write(m_options.range.lo + (m_options.range.hi - m_options.range.lo) * position / double(kSystemSteps));
            if (!dragging && onEnded) onEnded();
        });
    }
    auto* resetAction = new QAction(QIcon(symbolPixmap("arrow.counterclockwise", QSize(14, 14),
                                                       tokens::textPrimary.resolve(this), devicePixelRatioF())),
                                    QString::fromStdString("Reset " + m_options.title), this);
    connect(resetAction, &QAction::triggered, this, &RichSlider::reset);
    addAction(resetAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    refreshText();
    showValue();
}

void RichSlider::setValue(double value) {
    if (!std::isfinite(value) || value == m_value) return;
    m_value = value;
    // A reset glides to the default; every other change shows at once.
    if (m_resetting) m_shown->animateTo(value, SpringCurve{0.22, 0.85, 0}, editorReduceMotion());
    else m_shown->jumpTo(value);
    refreshText();
    showValue();
}

double RichSlider::shownValue() const { return m_shown->value(); }

void RichSlider::showValue() {
    if (m_system) {
        const double span = m_options.range.hi - m_options.range.lo;
        const double f = span > 0 ? std::clamp((m_shown->value() - m_options.range.lo) / span, 0.0, 1.0) : 0.0;
        const QSignalBlocker block(m_system);
        m_system->setValue(static_cast<int>(std::lround(f * kSystemSteps)));
    }
    if (m_track) {
        m_track->update();
        KeyboardFocusRing::shared().reshape(*m_track);
    }
}

void RichSlider::write(double value) {
    if (setValueBinding)
        setValueBinding(value);
    else
        setValue(value);
}

void RichSlider::refreshText() {
    // Only a change that glides (a reset) rolls its digits; a drag or a typed value shows at once.
    m_readout->setText(sliderDisplayText(m_value, m_options.range, m_options.valueText), m_resetting);
    const bool atDefault = sliderIsAtDefault(m_value, m_options.defaultValue);
    // Secondary in the panel form, and at the default inside a group card.
    m_readout->setSecondary(!m_cardForm || (m_context.inGroupCard && atDefault));
    m_readout->setToolTip(atDefault ? QStringLiteral("Click to type a value")
                                    : QString::fromStdString("Click to type a value, double-click to reset to " +
                                                             sliderDisplayText(m_options.defaultValue, m_options.range,
                                                                               m_options.valueText)));
    if (!actions().isEmpty()) actions().front()->setEnabled(!atDefault);
    if (m_track) {
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent changed(m_track, m_value);
            QAccessible::updateAccessibility(&changed);
        }
    }
}

std::string RichSlider::accessibleValue() const {
    return sliderAccessibleValue(m_value, m_options.range, m_options.valueText);
}

void RichSlider::step(int direction) {
    const double stepped = sliderStepped(m_value, m_options.range, direction);
    if (stepped == m_value) return;
    if (!m_cardForm) {
        write(stepped);
        return;
    }
    if (onChange) onChange();
    write(stepped);
    if (onEnded) onEnded();
}

void RichSlider::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) dimWhileDisabled(*this);
}

void RichSlider::reset() {
    if (sliderIsAtDefault(m_value, m_options.defaultValue)) return;
    if (onChange) onChange();
    m_resetting = true;
    write(m_options.defaultValue);
    m_resetting = false;
    if (onEnded) onEnded();
}

void RichSlider::commitTyped(const std::string& text) {
    const auto typed = sliderTypedValue(text, m_options.range, m_options.valueText);
    if (!typed) return;
    if (onChange) onChange();
    write(*typed);
    if (onEnded) onEnded();
}

void RichSlider::trackPressed(double x) { trackMoved(x); }

void RichSlider::trackMoved(double x) {
    if (!m_dragging) {
        m_dragging = true;
        if (onChange) onChange();
    }
    write(sliderValueAt(x, m_options.range, m_track ? m_track->width() : width(), knobDiameter()));
    if (m_track) m_track->update();
}

void RichSlider::trackReleased() {
    if (!m_dragging) return;
    m_dragging = false;
    if (onEnded) onEnded();
    if (m_track) m_track->update();
}

}  // namespace ui
