#include "annotation/editor/view/StepControls.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/CardRowTitle.h"
#include "annotation/editor/view/PanelButtons.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

namespace {

constexpr StepSize kSizes[] = {StepSize::small, StepSize::medium, StepSize::large};

double luminance(const AnnotationSwatch& swatch) {
    return 0.299 * swatch.red + 0.587 * swatch.green + 0.114 * swatch.blue;
}

// The stepper's two buttons and the 1 × 16 rule between them on one chip-coloured capsule,
// all in the colours of the appearance it is drawn in.
class StepperCapsule : public QWidget {
public:
    StepperCapsule(QWidget* parent, const QWidget* before) : QWidget(parent), m_before(before) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, ui::tokens::controlFill.resolve(this));
        const QRectF rule(m_before->geometry().right() + 1, (height() - 16) / 2.0, 1, 16);
        p.fillRect(rule, ui::alpha(ui::tokens::textPrimary.resolve(this), 0.1));
    }

private:
    const QWidget* m_before;
};

}  // namespace

double stepPreviewFontSize(std::int64_t number) { return number > 99 ? 12 : 15; }

QColor stepPreviewTextColor(const AnnotationSwatch& swatch) {
    return luminance(swatch) > 0.68 ? QColor(Qt::black) : QColor(Qt::white);
}

std::string renumberTitle(std::int64_t badgeCount) {
    return "Renumber 1\u2013" + std::to_string(badgeCount);
}

bool offersRenumber(std::int64_t badgeCount, bool inOrder) { return badgeCount >= 2 && !inOrder; }

bool isStepBadgeSelected(const AnnotationEditorModel& model) {
    const AnnoEditor& engine = model.engine();
    if (engine.selectedIds().size() != 1) return false;
    const std::vector<AnnoShape> shapes = engine.selectedShapes();
    return shapes.size() == 1 && shapes.front().as<NumberedProps>() != nullptr;
}

// --- preview ---------------------------------------------------------------------------

StepPreview::StepPreview(QWidget* parent) : QWidget(parent) {
    setFixedSize(34, 34);
    setAccessibleName(QStringLiteral("Step 1"));
    m_tick.setInterval(16);
    connect(&m_tick, &QTimer::timeout, this, [this] { stepMotion(1.0 / 60.0); });
}

void StepPreview::set(std::int64_t number, const AnnotationSwatch& swatch) {
    if (number == m_number && swatch == m_swatch) return;
    if (number != m_number) {
        m_previous = m_number;
        m_number = number;
        if (ui::editorReduceMotion() || !isVisible()) {
            m_roll.jumpTo(1);
        } else {
            m_roll.jumpTo(0);
            m_roll.setTarget(1);
            m_tick.start();
        }
    }
    m_swatch = swatch;
    setAccessibleName(QStringLiteral("Step %1").arg(number));
    update();
}

void StepPreview::stepMotion(double seconds) {
    if (!m_roll.step(seconds, kRollSpring)) m_tick.stop();
    update();
}

void StepPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(0, 0, 34, 34);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(static_cast<float>(m_swatch.red), static_cast<float>(m_swatch.green),
                                static_cast<float>(m_swatch.blue), static_cast<float>(m_swatch.alpha)));
    p.drawEllipse(disc);
    const QColor ring = luminance(m_swatch) > 0.68 ? QColor::fromRgbF(0, 0, 0, 0.22f)
                                                   : QColor::fromRgbF(1, 1, 1, 0.42f);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ring, 2));
    p.drawEllipse(disc.adjusted(1, 1, -1, -1));
    QFont font = ui::fontCounter();
    font.setPixelSize(static_cast<int>(stepPreviewFontSize(m_number)));
    font.setBold(true);
    p.setFont(font);
    p.setPen(stepPreviewTextColor(m_swatch));
    // Counting up: the new number rises into place from below as the old one rises out.
    const double progress = std::clamp(m_roll.value(), 0.0, 1.0);
    const double travel = disc.height() * 0.5;
    if (progress < 1) {
        p.setClipPath([&] {
            QPainterPath inside;
            inside.addEllipse(disc);
            return inside;
        }());
        p.setOpacity(1 - progress);
        QFont previousFont = font;
        previousFont.setPixelSize(static_cast<int>(stepPreviewFontSize(m_previous)));
        p.setFont(previousFont);
        p.drawText(disc.translated(0, -travel * m_roll.value()), Qt::AlignCenter, QString::number(m_previous));
        p.setFont(font);
    }
    p.setOpacity(progress);
    p.drawText(disc.translated(0, travel * (1 - m_roll.value())), Qt::AlignCenter, QString::number(m_number));
}

// --- stepper button ----------------------------------------------------------------------

StepButton::StepButton(std::string symbol, const std::string& help, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)) {
    setFixedSize(34, 28);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QString::fromStdString(help));
    setAccessibleName(QString::fromStdString(help));
    m_press.follow(this);
}

void StepButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor primary = ui::tokens::textPrimary.resolve(this);
    m_press.applyTo(p, QRectF(rect()).center());
    if (m_hovered && isEnabled()) {
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        p.fillPath(capsule, ui::alpha(primary, 0.07));
    }
    const QRectF symbol(width() / 2.0 - 5.5, height() / 2.0 - 5.5, 11, 11);
    ui::paintSymbol(p, m_symbol, symbol, ui::alpha(primary, isEnabled() ? 0.8 : 0.3),
                    ui::kSymbolBold);
}

void StepButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void StepButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

// --- controls ----------------------------------------------------------------------------

StepControls::StepControls(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                           const ui::InspectorContext&, QWidget* parent)
    : QWidget(parent), m_model(model), m_onEditorAction(std::move(onEditorAction)) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* numberRow = new QWidget(this);
    auto* line = new QHBoxLayout(numberRow);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(10);
    m_title = new CardRowTitle("Next number", numberRow);
    line->addWidget(m_title);
    ui::addFlexibleSpace(line, 8);
    m_preview = new StepPreview(numberRow);
    line->addWidget(m_preview);
    m_minus = new StepButton("minus", "One lower");
    auto* stepper = new StepperCapsule(numberRow, m_minus);
    auto* stepperRow = new QHBoxLayout(stepper);
    stepperRow->setContentsMargins(0, 0, 0, 0);
    stepperRow->setSpacing(0);
    m_plus = new StepButton("plus", "One higher", stepper);
    stepperRow->addWidget(m_minus);
    stepperRow->addSpacing(1);  // the capsule draws its rule here
    stepperRow->addWidget(m_plus);
    line->addWidget(stepper);
    m_reset = new AccentTextButton("Reset", "Count on from the highest step again", numberRow);
    m_reset->setFocusPolicy(Qt::NoFocus);
    line->addWidget(m_reset);
    rows->addWidget(numberRow);

    m_size = new ui::InspectorMenuRow("Size", {"Small", "Medium", "Large"}, 1, this);
    rows->addWidget(m_size);

    const auto act = [this](auto change) {
        return [this, change] {
            if (m_onEditorAction) m_onEditorAction();
            change();
        };
    };
    connect(m_minus, &QAbstractButton::clicked, this, act([this] { m_model.adjustStepNumber(-1); }));
    connect(m_plus, &QAbstractButton::clicked, this, act([this] { m_model.adjustStepNumber(1); }));
    connect(m_reset, &QAbstractButton::clicked, this, act([this] { m_model.resetStepNumbering(); }));
    m_size->chips()->onSelect = [this](int index) {
        if (m_onEditorAction) m_onEditorAction();
        m_model.setNumberedStepSize(kSizes[index]);
    };
    refresh();
}

void StepControls::refresh() {
    const bool badge = isStepBadgeSelected(m_model);
    m_title->setText(badge ? QStringLiteral("Number") : QStringLiteral("Next number"));
    const std::int64_t number = m_model.displayedStepNumber();
    m_preview->set(number, m_model.selectedSwatch());
    m_minus->setEnabled(number >= 2);
    m_reset->setVisible(!badge && m_model.engine().numberedStartValue().has_value());
    const StepSize size = m_model.numberedStepSize();
    for (int i = 0; i < 3; ++i)
        if (kSizes[i] == size) m_size->chips()->setSelected(i);
}

// --- renumber ----------------------------------------------------------------------------

StepRenumberBlock::StepRenumberBlock(AnnotationEditorModel& model, std::function<void()> onEditorAction,
                                     QWidget* parent)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    m_button = new ui::EditorSoftButton(renumberTitle(model.numberedStepCount()), "list.number",
                                        ui::EditorSoftButton::Role::normal, false, this);
    stack->addWidget(m_button);
    stack->addWidget(ui::makeInspectorNote("Puts the steps back to 1, 2, 3\u2026 in the order they were drawn.", this));
    AnnotationEditorModel* target = &model;
    connect(m_button, &QAbstractButton::clicked, this, [target, onEditorAction = std::move(onEditorAction)] {
        if (onEditorAction) onEditorAction();
        target->engine().renumberNumberedShapes();
    });
}

}  // namespace annotation
