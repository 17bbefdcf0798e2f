#include "annotation/editor/view/MotionCanvasBar.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>

#include "ui/DesignTokens.h"
#include "ui/ReadoutTexts.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

// Rounded to tenths before the minutes are taken, so 59.96 s reads "1:00.0", never "0:60.0".
std::string formatMotionTime(double seconds) { return ui::clockTenthsText(seconds); }

// --- Scrubber ---------------------------------------------------------------------------------

MotionScrubber::MotionScrubber(motion::ScreenshotMotionSession& session, int width, QWidget* parent)
    : QWidget(parent), m_session(session), m_width(width) {
    setFixedSize(width, 24);
    setToolTip(QStringLiteral("Drag to move through the motion"));
    setCursor(Qt::PointingHandCursor);
    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                if (property == motion::MotionProperty::time || property == motion::MotionProperty::plan) update();
            });
}

double MotionScrubber::length() const { return std::max(0.01, m_session.plan().totalDuration()); }

double MotionScrubber::progress() const { return std::clamp(m_session.time() / length(), 0.0, 1.0); }

std::vector<double> MotionScrubber::markCentres() const {
    std::vector<double> centres;
    const motion::MotionPlan& plan = m_session.plan();
    for (std::size_t i = 1; i < plan.shots.size(); ++i) centres.push_back(plan.startTime(i) * m_width / length());
    return centres;
}

void MotionScrubber::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = ui::tokens::accent.resolve(this);
    const auto capsule = [&p](const QRectF& rect, const QColor& color) {
        QPainterPath path;
        const double radius = std::min(rect.width(), rect.height()) / 2;
        path.addRoundedRect(rect, radius, radius);
        p.fillPath(path, color);
    };
    capsule(QRectF(0, 10, m_width, 4), ui::tokens::controlFill.resolve(this));
    capsule(QRectF(0, 10, std::max(4.0, progress() * m_width), 4), accent);
    const QColor mark = ui::alpha(ui::tokens::textSecondary.resolve(this), 0.55);
    for (const double x : markCentres()) capsule(QRectF(x - 1, 8, 2, 8), mark);
    const QPointF knob(progress() * m_width, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(knob, 5.5, 5.5);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(accent, 2));
    p.drawEllipse(knob, 4.5, 4.5);
}

void MotionScrubber::scrubTo(double x) {
    m_session.pause();
    m_session.seek(std::clamp(x / m_width, 0.0, 1.0) * length());
}

void MotionScrubber::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) scrubTo(event->position().x());
}

void MotionScrubber::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) scrubTo(event->position().x());
}

// --- Bar --------------------------------------------------------------------------------------

MotionCanvasBar::MotionCanvasBar(motion::ScreenshotMotionSession& session, QWidget* parent)
    : QWidget(parent), m_session(session) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_toolbar = new ui::CanvasToolbar(this);
    m_play = new ui::CanvasToolbarButton("Play", "play.fill");
    connect(m_play, &QAbstractButton::clicked, this, &MotionCanvasBar::togglePlayback);
    m_toolbar->addItem(m_play);
    auto* scrubberBox = new QWidget;
    auto* scrubberRow = new QHBoxLayout(scrubberBox);
    scrubberRow->setContentsMargins(4, 0, 0, 0);
    m_scrubber = new MotionScrubber(m_session, 150, scrubberBox);
    scrubberRow->addWidget(m_scrubber);
    m_toolbar->addItem(scrubberBox);
    m_time = new ui::TokenLabel(QString(), ui::tokens::textSecondary);
    m_time->setFont(ui::numberFont(12, QFont::Medium));
    m_time->setContentsMargins(6, 0, 6, 0);
    m_time->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_toolbar->addItem(m_time);
    m_toolbar->addItem(new ui::CanvasToolbarDivider);
    m_plan = new ui::CanvasToolbarButton("Auto", "wand.and.stars");
    m_plan->setToolTip(QStringLiteral("Plan the shots from what stands out in the screenshot"));
    connect(m_plan, &QAbstractButton::clicked, this, [this] { m_session.planShots(); });
    m_toolbar->addItem(m_plan);
    row->addWidget(m_toolbar);

    m_space = new QShortcut(QKeySequence(Qt::Key_Space), this);
    m_space->setContext(Qt::WindowShortcut);
    connect(m_space, &QShortcut::activated, this, &MotionCanvasBar::togglePlayback);

    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                using motion::MotionProperty;
                if (property == MotionProperty::isPlaying || property == MotionProperty::isPlanning ||
                    property == MotionProperty::isExporting || property == MotionProperty::time ||
                    property == MotionProperty::plan)
                    refresh();
            });
    refresh();
}

void MotionCanvasBar::togglePlayback() {
    if (m_session.isExporting()) return;
    if (m_session.isPlaying())
        m_session.pause();
    else
        m_session.play();
}

void MotionCanvasBar::refresh() {
    const bool playing = m_session.isPlaying();
    if (m_play->text() != (playing ? "Pause" : "Play"))
        m_play->setTitleAndSymbol(playing ? "Pause" : "Play", playing ? "pause.fill" : "play.fill");
    m_play->setToolTip(playing ? QStringLiteral("Pause  Space") : QStringLiteral("Play  Space"));
    const bool planning = m_session.isPlanning();
    if (m_plan->text() != (planning ? QStringLiteral("Planning\u2026") : QStringLiteral("Auto")))
        m_plan->setTitleAndSymbol(planning ? "Planning\u2026" : "Auto", "wand.and.stars");
    m_plan->setEnabled(!planning);
    m_time->setText(QString::fromStdString(formatMotionTime(m_session.time()) + " / " +
                                           formatMotionTime(m_session.plan().totalDuration())));
    const bool exporting = m_session.isExporting();
    m_toolbar->setEnabled(!exporting);
    m_space->setEnabled(!exporting);
}

}  // namespace annotation
