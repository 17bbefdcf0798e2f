#include "annotation/editor/view/LiveTextBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>

#include "annotation/editor/ScreenshotLiveText.h"
#include "annotation/editor/view/LiveTextOverlay.h"

namespace annotation {

namespace {

// A row with 11 points at either end, 28 high, its items 7 apart.
QWidget* messageRow(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(11, 0, 11, 0);
    layout->setSpacing(7);
    auto* label = new QLabel(text, row);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(label);
    row->setFixedHeight(28);
    return row;
}

}  // namespace

LiveTextBar::LiveTextBar(ScreenshotLiveText& liveText, QWidget* parent)
    : QWidget(parent), m_liveText(liveText) {
    m_pages = new QStackedLayout(this);
    m_reading = messageRow(QStringLiteral("Finding text…"), this);
    m_empty = messageRow(QStringLiteral("No text found"), this);
    m_buttons = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(4, 2, 4, 2);
    m_copy = new QPushButton(m_buttons);
    m_copy->setToolTip(QStringLiteral("Copy the picked lines  Ctrl+C"));
    m_copyAll = new QPushButton(QStringLiteral("Copy All"), m_buttons);
    m_copyAll->setToolTip(QStringLiteral("Copy every line, in reading order"));
    row->addWidget(m_copy);
    row->addWidget(m_copyAll);
    m_pages->addWidget(m_reading);
    m_pages->addWidget(m_buttons);
    m_pages->addWidget(m_empty);
    connect(m_copy, &QPushButton::clicked, this, [this] { m_liveText.copySelection(); });
    connect(m_copyAll, &QPushButton::clicked, this, [this] { m_liveText.copyAll(); });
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
    switch (state()) {
    case State::reading: m_pages->setCurrentWidget(m_reading); break;
    case State::empty: m_pages->setCurrentWidget(m_empty); break;
    case State::showing: m_pages->setCurrentWidget(m_buttons); break;
    }
    m_copy->setText(QString::fromStdString(copyTitle(m_liveText.selection().size())));
    m_copy->setEnabled(!m_liveText.selection().empty());
}

}  // namespace annotation
