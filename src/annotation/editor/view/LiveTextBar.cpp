#include "annotation/editor/view/LiveTextBar.h"

#include <algorithm>
#include <string>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>

#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/view/LiveTextOverlay.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSpinner.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

namespace {

// A symbol in the secondary text colour, repainted with the appearance.
class SecondarySymbol : public QWidget {
public:
    SecondarySymbol(std::string name, int side, QWidget* parent) : QWidget(parent), m_name(std::move(name)) {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintSymbol(p, m_name, QRectF(rect()), ui::tokens::textSecondary.resolve(this), ui::kSymbolSemibold);
    }

private:
    std::string m_name;
};

// A row with 11 points at either end, 28 high, its items 7 apart: `lead`, then `text` in the
// secondary colour.
QWidget* messageRow(QWidget* lead, const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(11, 0, 11, 0);
    layout->setSpacing(7);
    lead->setParent(row);
    layout->addWidget(lead, 0, Qt::AlignVCenter);
    auto* label = new ui::TokenLabel(text, ui::tokens::textSecondary, row);
    label->setFont(ui::interfaceFont(12.5, QFont::Medium));
    layout->addWidget(label, 0, Qt::AlignVCenter);
    row->setFixedHeight(28);
    return row;
}

}  // namespace

LiveTextBar::LiveTextBar(ScreenshotLiveText& liveText, QWidget* parent)
    : ui::CanvasToolbar(parent), m_liveText(liveText) {
    m_reading = messageRow(new ui::EditorSpinner(16), QStringLiteral("Finding text…"), this);
    m_empty = messageRow(new SecondarySymbol("text.viewfinder", 12, nullptr), QStringLiteral("No text found"), this);
    m_copy = new ui::CanvasToolbarButton(copyTitle(0), "doc.on.doc", this);
    m_copy->setToolTip(QStringLiteral("Copy the picked lines  Ctrl+C"));
    m_copyAll = new ui::CanvasToolbarButton("Copy All", "text.alignleft", this);
    m_copyAll->setToolTip(QStringLiteral("Copy every line, in reading order"));
    for (QWidget* item : {m_reading, static_cast<QWidget*>(m_copy), static_cast<QWidget*>(m_copyAll), m_empty})
        addItem(item);
    connect(m_copy, &QAbstractButton::clicked, this, [this] { m_liveText.copySelection(); });
    connect(m_copyAll, &QAbstractButton::clicked, this, [this] { m_liveText.copyAll(); });
    m_contentFade = new ui::MotionAnimation(
        [this](double value) {
            for (QGraphicsOpacityEffect* effect : m_fading) effect->setOpacity(std::clamp(value, 0.0, 1.0));
        },
        1, this);
    connect(m_contentFade, &ui::MotionAnimation::finished, this, &LiveTextBar::endContentFade);
    for (auto signal : {&ScreenshotLiveText::isReadingChanged, &ScreenshotLiveText::linesChanged,
                        &ScreenshotLiveText::selectionChanged}) {
        connect(&m_liveText, signal, this, &LiveTextBar::refresh);
    }
    m_wasReading = m_liveText.isReading();
    refresh();
}

void LiveTextBar::endContentFade() {
    // Whole again: the items draw themselves without the effects' pictures.
    for (QWidget* item : {m_reading, m_empty, static_cast<QWidget*>(m_copy), static_cast<QWidget*>(m_copyAll)})
        item->setGraphicsEffect(nullptr);
    m_fading.clear();
}

LiveTextBar::State LiveTextBar::state() const {
    if (m_liveText.isReading()) return State::reading;
    return m_liveText.lines().empty() ? State::empty : State::showing;
}

void LiveTextBar::refresh() {
    const State shown = state();
    m_reading->setVisible(shown == State::reading);
    m_empty->setVisible(shown == State::empty);
    m_copy->setVisible(shown == State::showing);
    m_copyAll->setVisible(shown == State::showing);
    m_copy->setText(QString::fromStdString(copyTitle(m_liveText.selection().size())));
    m_copy->setEnabled(!m_liveText.selection().empty());
    // A change between reading and read brings the new contents in on a spring.
    const bool reading = m_liveText.isReading();
    if (reading == m_wasReading) return;
    m_wasReading = reading;
    endContentFade();
    if (ui::editorReduceMotion() || !isVisible()) return;
    for (QWidget* item : {m_reading, m_empty, static_cast<QWidget*>(m_copy), static_cast<QWidget*>(m_copyAll)}) {
        if (!item->isVisibleTo(this)) continue;
        auto* effect = new QGraphicsOpacityEffect(item);
        effect->setOpacity(0);
        item->setGraphicsEffect(effect);
        m_fading.push_back(effect);
    }
    m_contentFade->jumpTo(0);
    m_contentFade->animateTo(1, ui::SpringCurve{0.2, 0.85, 0});
}

}  // namespace annotation
