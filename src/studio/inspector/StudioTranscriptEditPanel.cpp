#include "studio/inspector/StudioTranscriptEditPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "studio/inspector/RoundedScrollBox.h"
#include "studio/inspector/StudioCaptionsRules.h"
#include "studio/inspector/TranscriptFlowLayout.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/InterfaceText.h"
#include "ui/widgets/ClickAwayMonitor.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorCircleButton.h"
#include "ui/widgets/EditorKeyMonitor.h"
#include "ui/widgets/InspectorFieldControls.h"

namespace studio {

namespace {

constexpr int kMaxScrollHeight = 260;
constexpr int kFlowPadding = 8;

QString trimmedWord(const std::string& text) { return QString::fromStdString(text).trimmed(); }

// The flow's host: its height follows its width so the box can size itself.
class FlowHost : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return layout() ? layout()->heightForWidth(width) : 0;
    }
};

// The selection bar's cut button: a red scissors-and-title label in an inspector field, 28 high
// with corners of 5; the label stands back while pressed, as a plain button's does.
class CutButton : public QAbstractButton {
public:
    explicit CutButton(QWidget* parent) : QAbstractButton(parent) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {120, 28}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintInspectorFieldChrome(p, QRectF(rect()), 5, this);
        if (isDown()) p.setOpacity(0.6);
        QColor red = ui::tokens::danger.resolve(this);
        red.setAlphaF(0.88f);
        const QFont& font = ui::inspectorFieldFont();
        const double textWidth = ui::InterfaceTextMetrics(font).horizontalAdvance(text());
        const double total = 11 + 6 + textWidth;
        const double x = (width() - total) / 2;
        ui::paintSymbol(p, "scissors", QRectF(x, (height() - 11) / 2.0, 11, 11), red,
                        ui::kSymbolSemibold);
        p.setPen(red);
        ui::drawInterfaceText(p, QRectF(x + 17, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                              text(), font);
    }
};

}  // namespace

TranscriptTap tapTranscriptWord(const std::optional<TranscriptSelection>& current,
                                std::size_t index, bool shift) {
    if (shift && current) {
        return {{std::min(index, current->lower), std::max(index, current->upper)}, false};
    }
    return {{index, index}, true};
}

// --- the panel -----------------------------------------------------------------------------------

StudioTranscriptEditPanel::StudioTranscriptEditPanel(RecordingStudioModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setFocusPolicy(Qt::ClickFocus);
    // Delete and Escape act on the words while the panel has the focus, before the window's
    // keys; a press anywhere else hands the keys back to the window.
    ui::setHandlesOwnKeys(*this);
    auto* clickAway = new ui::ClickAwayMonitor(*this);
    clickAway->onClickAway = [this] {
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == this || isAncestorOf(focused))) focused->clearFocus();
    };
    clickAway->setActive(true);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    m_scroll =
        new RoundedScrollBox({.radius = 8, .fill = 0.045, .maxHeight = kMaxScrollHeight}, this);
    m_flowHost = new FlowHost;
    auto* flow = new TranscriptFlowLayout(0, 3, m_flowHost);
    flow->setContentsMargins(kFlowPadding, kFlowPadding, kFlowPadding, kFlowPadding);
    m_scroll->setContent(m_flowHost);
    stack->addWidget(m_scroll);

    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(6);
    m_cut = new CutButton(m_bar);
    bar->addWidget(m_cut, 1);
    m_clear = ui::makeInspectorClearButton("Clear selection", m_bar);
    bar->addWidget(m_clear, 0, Qt::AlignVCenter);
    stack->addWidget(m_bar);
    connect(m_cut, &QAbstractButton::clicked, this, &StudioTranscriptEditPanel::cutSelection);
    connect(m_clear, &QAbstractButton::clicked, this, &StudioTranscriptEditPanel::clearSelection);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this,
            [this](StudioProperty property) {
                switch (property) {
                    case StudioProperty::transcriptWords:
                        rebuildChips();
                        break;
                    case StudioProperty::clipTimeline:
                        refreshChips();
                        break;
                    case StudioProperty::activeTranscriptWordIndex:
                        refreshChips();
                        followSpokenWord();
                        break;
                    default:
                        break;
                }
            });
    rebuildChips();
}

void StudioTranscriptEditPanel::rebuildChips() {
    for (StudioTranscriptWordView* chip : m_chips) delete chip;
    m_chips.clear();
    const std::size_t count = m_model.transcriptWords().size();
    if (m_selection && m_selection->upper >= count) m_selection.reset();
    m_chips.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto* chip = new StudioTranscriptWordView({}, m_flowHost);
        chip->action = [this, i](Qt::KeyboardModifiers modifiers) { tapWord(i, modifiers); };
        m_flowHost->layout()->addWidget(chip);
        chip->show();  // measured at once, not after Qt's deferred show
        m_chips.push_back(chip);
    }
    refreshChips();
}

void StudioTranscriptEditPanel::refreshChips() {
    const auto& words = m_model.transcriptWords();
    const auto active = m_model.activeTranscriptWordIndex();
    for (std::size_t i = 0; i < m_chips.size() && i < words.size(); ++i) {
        m_chips[i]->setState({.text = trimmedWord(words[i].text),
                              .isSelected = m_selection && m_selection->contains(i),
                              .isActive = active == i,
                              .isCut = !m_model.isTranscriptWordKept(i),
                              .isFiller = m_model.isFillerWord(i)});
    }
    refreshSelectionBar();
    m_flowHost->updateGeometry();
    m_scroll->updateGeometry();
}

void StudioTranscriptEditPanel::refreshSelectionBar() {
    m_bar->setVisible(m_selection.has_value());
    if (m_selection) m_cut->setText(QString::fromStdString(cutWordsTitle(m_selection->count())));
}

void StudioTranscriptEditPanel::tapWord(std::size_t index, Qt::KeyboardModifiers modifiers) {
    if (index >= m_model.transcriptWords().size()) return;
    setFocus(Qt::MouseFocusReason);
    const TranscriptTap tap =
        tapTranscriptWord(m_selection, index, modifiers.testFlag(Qt::ShiftModifier));
    m_selection = tap.selection;
    refreshChips();
    if (tap.jumps) m_model.seekToWordAt(index);
}

void StudioTranscriptEditPanel::cutSelection() {
    if (!m_selection) return;
    const TranscriptSelection cut = *m_selection;
    m_selection.reset();
    m_model.cutWords(cut.lower, cut.upper);
    refreshChips();
}

void StudioTranscriptEditPanel::clearSelection() {
    if (!m_selection) return;
    m_selection.reset();
    refreshChips();
}

void StudioTranscriptEditPanel::keyPressEvent(QKeyEvent* event) {
    const auto held = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::NoModifier) return QWidget::keyPressEvent(event);
    switch (event->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            cutSelection();
            event->accept();
            return;
        case Qt::Key_Escape:
            clearSelection();
            event->accept();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

void StudioTranscriptEditPanel::followSpokenWord() {
    const auto active = m_model.activeTranscriptWordIndex();
    if (!active || !m_model.isPlaying() || m_selection || *active >= m_chips.size()) return;
    m_scroll->centreOn(m_chips[*active]);
}

// --- one word ------------------------------------------------------------------------------------

StudioTranscriptWordView::Fill StudioTranscriptWordView::fillFor(const State& state) {
    if (state.isSelected) return state.isCut ? Fill::selectedCut : Fill::selected;
    if (state.isActive && !state.isCut) return Fill::active;
    if (state.isFiller && !state.isCut) return Fill::filler;
    return Fill::none;
}

StudioTranscriptWordView::StudioTranscriptWordView(State state, QWidget* parent)
    : QWidget(parent), m_state(std::move(state)) {
    setCursor(Qt::PointingHandCursor);
    setFont(ui::interfaceFont(11.5, QFont::Normal));
}

void StudioTranscriptWordView::setState(State state) {
    if (state == m_state) return;
    const bool resized = state.text != m_state.text;
    m_state = std::move(state);
    setAccessibleName(m_state.text);
    if (resized) updateGeometry();
    update();
}

QSize StudioTranscriptWordView::sizeHint() const {
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_state.text) + 3)),
            static_cast<int>(std::ceil(metrics.height() + 2))};
}

void StudioTranscriptWordView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ui::tokens::accent.resolve(this);
    QColor color;
    switch (fill()) {
        case Fill::selected:
            color = ui::alpha(accent, 0.24);
            break;
        case Fill::selectedCut:
            color = ui::alpha(accent, 0.12);
            break;
        case Fill::active:
            color = ui::alpha(accent, 0.20);
            break;
        case Fill::filler:
            color = ui::alpha(ui::tokens::systemOrange.resolve(this), 0.16);
            break;
        case Fill::none:
            break;
    }
    if (color.isValid()) {
        QPainterPath chip;
        chip.addRoundedRect(QRectF(rect()), 2, 2);
        p.fillPath(chip, color);
    }
    const QColor secondary = ui::tokens::textSecondary.resolve(this);
    p.setFont(font());
    p.setPen(m_state.isCut ? ui::alpha(secondary, 0.45) : ui::tokens::textPrimary.resolve(this));
    const QRectF textRect = QRectF(rect()).adjusted(1.5, 1, -1.5, -1);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_state.text);
    if (m_state.isCut) {
        const QFontMetricsF metrics(font());
        const double y = std::round(textRect.center().y()) + 0.5;
        p.setPen(QPen(ui::alpha(secondary, 0.6), 1));
        p.drawLine(QPointF(textRect.left(), y),
                   QPointF(textRect.left() + metrics.horizontalAdvance(m_state.text), y));
    }
}

void StudioTranscriptWordView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    if (action) action(event->modifiers());
    event->accept();
}

}  // namespace studio
