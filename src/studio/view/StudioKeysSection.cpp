#include "studio/view/StudioKeysSection.h"

#include <QBoxLayout>

#include "platform/Defaults.h"
#include "studio/inspector/StudioEmptyState.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/view/StudioInspectorViews.h"
#include "studio/view/StudioSidebar.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

StudioKeysSection::StudioKeysSection(StudioSidebar& sidebar, const ui::InspectorContext& context, QWidget* parent)
    : StudioModelView(sidebar.model(),
                      {StudioProperty::keystrokeTimeline, StudioProperty::showsKeystrokes,
                       StudioProperty::keystrokePlacement, StudioProperty::soundEffects},
                      parent),
      m_sidebar(sidebar),
      m_context(context) {
    setObjectName("studioKeysSection");
    rebuild();
}

void StudioKeysSection::build(QWidget* body, QVBoxLayout* column) {
    m_tiles.clear();
    m_typing = nullptr;
    m_empty = nullptr;
    QVBoxLayout* stack = addGroupColumn("Keys", m_context, nullptr, body, column);
    QWidget* content = stack->parentWidget();
    stack->setSpacing(10);

    if (m_model.keystrokeTimeline().events().empty()) {
        // Asked each time it is drawn; nothing shows a prompt here.
        if (m_sidebar.services().inputMonitoring.isGranted()) {
            m_empty = new StudioEmptyState(
                {.symbol = "keyboard",
                 .title = "No shortcuts in this one",
                 .detail = "Press one while recording - Ctrl+C, Ctrl+Shift+4 - and it shows on the video."},
                content);
        } else {
            m_empty = new StudioEmptyState(
                {.symbol = "keyboard",
                 .title = "Show your shortcuts",
                 .detail = "Allow Input Monitoring and your next recordings keep the shortcuts you press, to show on "
                           "the video.",
                 .actionTitle = "Allow Input Monitoring",
                 .actionSymbol = "lock.open",
                 .action = [this] { requestInputMonitoring(); }},
                content);
        }
        stack->addWidget(m_empty);
        return;
    }

    auto* tiles = new QWidget(content);
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const StudioKeys chosen = keysChoice(m_model.showsKeystrokes(), m_model.keystrokePlacement());
    for (StudioKeys keys : kStudioKeys) {
        auto* tile = new KeysChoiceTile(keys, keys == chosen, tiles);
        connect(tile, &QAbstractButton::clicked, this, [this, keys] { chooseKeys(keys); });
        m_tiles.push_back(tile);
        row->addWidget(tile, 1, Qt::AlignVCenter);
    }
    stack->addWidget(tiles);
    stack->addWidget(ui::makeInspectorNote("Shows the shortcuts you pressed while recording.", content));
    auto* typing = new ui::InspectorSwitch("Typing sound", m_model.soundEffects().typing, content);
    typing->setToolTip("A key sound for each key you pressed");
    m_typing = typing->control();
    m_typing->onChange = [this](bool on) {
        RecordingSoundEffectsSettings effects = m_model.soundEffects();
        effects.typing = on;
        m_model.setSoundEffects(effects);
    };
    stack->addWidget(typing);
}

void StudioKeysSection::chooseKeys(StudioKeys keys) {
    switch (keys) {
    case StudioKeys::off:
        m_model.setShowsKeystrokes(false);
        return;
    case StudioKeys::top:
        m_model.setShowsKeystrokes(true);
        m_model.setKeystrokePlacement(RecordingKeystrokePlacement::topCenter);
        return;
    case StudioKeys::bottom:
        m_model.setShowsKeystrokes(true);
        m_model.setKeystrokePlacement(RecordingKeystrokePlacement::bottomCenter);
        return;
    }
}

void StudioKeysSection::requestInputMonitoring() { askForInputMonitoring(m_sidebar.services()); }

void askForInputMonitoring(const StudioSidebarServices& services) {
    const InputMonitoringAccess& access = services.inputMonitoring;
    if (access.isGranted()) return;
    if (platform::Defaults* defaults = services.defaults) defaults->setBool(kInputMonitoringAskedKey, true);
    if (access.request()) return;
    access.openSettings();
}

}  // namespace studio
