#include "annotation/editor/view/MotionMovementPage.h"
#include "annotation/editor/view/MotionShotsPage.h"

#include <cstdio>

#include <QVBoxLayout>

#include "ui/DesignTokens.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {

namespace {

using motion::MotionEnding;
using motion::MotionFeel;
using motion::MotionOpening;
using motion::MotionPace;
using motion::MotionShape;
using motion::MotionVideoSize;

constexpr MotionFeel kFeels[] = {MotionFeel::smooth, MotionFeel::snappy};
constexpr MotionPace kPaces[] = {MotionPace::quick, MotionPace::normal, MotionPace::slow};
constexpr MotionOpening kOpenings[] = {MotionOpening::none, MotionOpening::rise, MotionOpening::zoom,
                                       MotionOpening::flip};
constexpr MotionEnding kEndings[] = {MotionEnding::none, MotionEnding::fall, MotionEnding::zoomOut,
                                     MotionEnding::fade};
constexpr MotionShape kShapes[] = {MotionShape::look, MotionShape::wide, MotionShape::square,
                                   MotionShape::portrait, MotionShape::tall};
constexpr MotionVideoSize kVideoSizes[] = {MotionVideoSize::hd, MotionVideoSize::uhd};

template <typename T, std::size_t N>
int indexOf(const T (&options)[N], T value) {
    for (std::size_t i = 0; i < N; ++i)
        if (options[i] == value) return static_cast<int>(i);
    return 0;
}

// A group whose content is a card and an explanatory note under it.
ui::InspectorCard* addCardGroup(QVBoxLayout* page, QWidget* owner, const std::string& title,
                                const std::string& note, const ui::InspectorContext& context,
                                QWidget* accessory = nullptr) {
    auto* group = new ui::InspectorGroup(title, context, accessory, owner);
    auto* content = new QWidget(group);
    auto* stack = motionPageColumn(content, 10);
    auto* card = new ui::InspectorCard(group->childContext(), content);
    stack->addWidget(card);
    if (!note.empty()) stack->addWidget(ui::makeInspectorNote(note, content));
    group->addWidget(content);
    page->addWidget(group);
    return card;
}

}  // namespace

MotionMovementPage::MotionMovementPage(motion::ScreenshotMotionSession& session,
                                       const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_session(session) {
    auto* page = motionPageColumn(this, 0);
    auto* movement = addCardGroup(
        page, this, "Movement",
        "How the camera moves between shots, how fast, and whether it keeps easing in while a shot holds.",
        context);
    m_feel = new ui::InspectorMenuRow("Feel", {"Smooth", "Snappy"}, 0);
    m_feel->chips()->onSelect = [this](int i) {
        motion::MotionPlan plan = m_session.plan();
        plan.feel = kFeels[i];
        m_session.setPlan(std::move(plan));
    };
    movement->addRow(m_feel);
    m_pace = new ui::InspectorMenuRow("Pace", {"Quick", "Normal", "Slow"}, 1);
    m_pace->chips()->onSelect = [this](int i) {
        motion::MotionPlan plan = m_session.plan();
        plan.pace = kPaces[i];
        m_session.setPlan(std::move(plan));
    };
    movement->addRow(m_pace);
    auto* drift = new ui::InspectorSwitch("Drift while holding", false);
    m_drift = drift->control();
    m_drift->onChange = [this](bool on) {
        motion::MotionPlan plan = m_session.plan();
        plan.drifts = on;
        m_session.setPlan(std::move(plan));
    };
    movement->addRow(drift);

    auto* ends = addCardGroup(page, this, "Start and End",
                              "How the picture comes in before the first shot and goes out after the last.",
                              context);
    m_opening = new ui::InspectorMenuRow("Opening", {"Off", "Rise", "Zoom", "Turn"}, 0);
    m_opening->chips()->onSelect = [this](int i) { m_session.setOpening(kOpenings[i]); };
    ends->addRow(m_opening);
    m_ending = new ui::InspectorMenuRow("Ending", {"Off", "Fall", "Away", "Fade"}, 0);
    m_ending->chips()->onSelect = [this](int i) { m_session.setEnding(kEndings[i]); };
    ends->addRow(m_ending);
    page->addStretch(1);

    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                if (property == motion::MotionProperty::plan) refresh();
            });
    refresh();
}

void MotionMovementPage::refresh() {
    const motion::MotionPlan& plan = m_session.plan();
    m_feel->chips()->setSelected(indexOf(kFeels, plan.feel));
    m_pace->chips()->setSelected(indexOf(kPaces, plan.pace));
    m_drift->setOn(plan.drifts);
    m_opening->chips()->setSelected(indexOf(kOpenings, plan.opening));
    m_ending->chips()->setSelected(indexOf(kEndings, plan.ending));
}

std::string motionVideoSummary(double totalDuration) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f s \u00B7 MP4 \u00B7 60 fps", totalDuration);
    return buffer;
}

MotionVideoPage::MotionVideoPage(motion::ScreenshotMotionSession& session, const ui::InspectorContext& context,
                                 QWidget* parent)
    : QWidget(parent), m_session(session) {
    auto* page = motionPageColumn(this, 0);
    m_summary = new ui::TokenLabel(QString(), ui::tokens::textSecondary);
    m_summary->setFont(ui::numberFont(11, QFont::Normal));
    auto* card = addCardGroup(page, this, "Video", "", context, m_summary);
    m_shape = new ui::InspectorMenuRow("Shape", {"Auto", "16:9", "1:1", "4:5", "9:16"}, 0);
    m_shape->chips()->onSelect = [this](int i) {
        motion::MotionPlan plan = m_session.plan();
        plan.shape = kShapes[i];
        m_session.setPlan(std::move(plan));
        m_session.refreshCanvas();
    };
    card->addRow(m_shape);
    m_size = new ui::InspectorMenuRow("Size", {"1080p", "4K"}, 0);
    m_size->chips()->onSelect = [this](int i) { m_session.setVideoSize(kVideoSizes[i]); };
    card->addRow(m_size);
    auto* blur = new ui::InspectorSwitch("Motion blur", false);
    m_blur = blur->control();
    m_blur->onChange = [this](bool on) { m_session.setMotionBlur(on); };
    card->addRow(blur);
    page->addStretch(1);

    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                if (property == motion::MotionProperty::plan || property == motion::MotionProperty::videoSize ||
                    property == motion::MotionProperty::motionBlur)
                    refresh();
            });
    refresh();
}

void MotionVideoPage::refresh() {
    m_summary->setText(QString::fromStdString(motionVideoSummary(m_session.plan().totalDuration())));
    m_shape->chips()->setSelected(indexOf(kShapes, m_session.plan().shape));
    m_size->chips()->setSelected(indexOf(kVideoSizes, m_session.videoSize()));
    m_blur->setOn(m_session.motionBlur());
}

}  // namespace annotation
