#include "annotation/editor/view/LiveTextBar.h"

#include <string>

#include <QHBoxLayout>
#include <QPainter>

#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/view/LiveTextOverlay.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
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
    label->setFont(ui::interfaceFont(13, QFont::Medium));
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
    for (auto signal : {&ScreenshotLiveText::isReadingChanged, &ScreenshotLiveText::linesChanged,
                        &ScreenshotLiveText::selectionChanged}) {
        connect(&m_liveText, signal, this, &LiveTextBar::refresh);
    }
    refresh();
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
}

}  // namespace annotation
