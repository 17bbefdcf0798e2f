#include "studio/inspector/StudioSoundSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include "studio/inspector/StudioSoundEdits.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

QVBoxLayout* soundBareColumn(QWidget* widget) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

}  // namespace

StudioSoundSection::StudioSoundSection(RecordingStudioModel& model,
                                       const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = soundBareColumn(this);
    m_group = new ui::InspectorGroup("Sound", context, nullptr, this);
    column->addWidget(m_group);

    m_card = new ui::InspectorCard(m_group->childContext(), m_group);
    for (const StudioLevelSlider& level : levelSliders()) {
        auto* slider =
            new ui::RichSlider({level.title, {0, level.hi}, 1, ui::percentText, std::nullopt},
                               levelValue(m_model, level.level), m_card->childContext());
        slider->setToolTip(QString::fromStdString(level.tooltip));
        slider->setValueBinding = [this, which = level.level](double value) {
            setLevelValue(m_model, which, value);
        };
        m_card->addRow(slider);
        m_sliders.push_back(slider);
    }
    m_cleanUp = new ui::InspectorSwitch("Clean up voice", m_model.enhancesVoice());
    m_cleanUp->setToolTip(QString::fromUtf8(kCleanUpVoiceTooltip));
    m_cleanUp->control()->onChange = [this](bool on) { m_model.setEnhancesVoice(on); };
    m_card->addRow(m_cleanUp);
    m_group->addWidget(m_card);
    m_note = ui::makeInspectorNote(kNoSoundNote, m_group);
    m_group->addWidget(m_note);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this,
            [this](StudioProperty property) {
                switch (property) {
                    case StudioProperty::hasRecordedAudio:
                    case StudioProperty::hasRecordedVoice:
                    case StudioProperty::hasRecordedSystemAudio:
                    case StudioProperty::replacementAudio:
                    case StudioProperty::audioVolume:
                    case StudioProperty::voiceVolume:
                    case StudioProperty::systemVolume:
                    case StudioProperty::enhancesVoice:
                        refresh();
                        break;
                    default:
                        break;
                }
            });
    refresh();
}

ui::RichSlider* StudioSoundSection::slider(const std::string& title) const {
    const auto& levels = levelSliders();
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].title == title) return m_sliders[i];
    return nullptr;
}

void StudioSoundSection::refresh() {
    const StudioSoundLevelControls controls = soundLevelControls(m_model);
    m_card->setVisible(controls.showsLevels);
    m_note->setVisible(!controls.showsLevels);
    const auto& levels = levelSliders();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        m_sliders[i]->setValue(levelValue(m_model, levels[i].level));
        const bool shown =
            levels[i].level == StudioLevelSlider::Level::audio || controls.showsSeparateLevels;
        m_sliders[i]->parentWidget()->setVisible(shown);
    }
    m_cleanUp->control()->setOn(m_model.enhancesVoice());
    m_cleanUp->parentWidget()->setVisible(controls.showsCleanUpVoice);
}

StudioSoundEffectsPage::StudioSoundEffectsPage(RecordingStudioModel& model,
                                               const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = soundBareColumn(this);
    m_group = new ui::InspectorGroup("Sound Effects", context, nullptr, this);
    column->addWidget(m_group);
    auto* card = new ui::InspectorCard(m_group->childContext(), m_group);
    const RecordingSoundEffectsSettings& settings = m_model.soundEffects();
    for (const StudioEffectSwitch& effect : effectSwitches()) {
        auto* row = new ui::InspectorSwitch(effect.title, settings.*effect.field);
        row->setToolTip(QString::fromStdString(effect.tooltip));
        row->control()->onChange = [this, field = effect.field](bool on) {
            setSoundEffect(m_model, field, on);
        };
        card->addRow(row);
        m_switches.push_back(row);
    }
    m_volume = new ui::RichSlider({"Volume", {0, 1}, 0.6, ui::percentText, std::nullopt},
                                  settings.volume, card->childContext());
    m_volume->setValueBinding = [this](double value) { setSoundEffectsVolume(m_model, value); };
    card->addRow(m_volume);
    m_group->addWidget(card);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this,
            [this](StudioProperty property) {
                if (property == StudioProperty::soundEffects) refresh();
            });
    refresh();
}

ui::InspectorSwitch* StudioSoundEffectsPage::effectSwitch(const std::string& title) const {
    const auto& effects = effectSwitches();
    for (std::size_t i = 0; i < effects.size(); ++i)
        if (effects[i].title == title) return m_switches[i];
    return nullptr;
}

void StudioSoundEffectsPage::refresh() {
    const RecordingSoundEffectsSettings& settings = m_model.soundEffects();
    const auto& effects = effectSwitches();
    for (std::size_t i = 0; i < effects.size(); ++i)
        m_switches[i]->control()->setOn(settings.*effects[i].field);
    m_volume->setValue(settings.volume);
    m_volume->parentWidget()->setVisible(anySoundEffectOn(settings));
}

}  // namespace studio
