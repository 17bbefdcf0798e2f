#include "studio/inspector/StudioCaptionsEditGroup.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "studio/inspector/RoundedScrollBox.h"
#include "studio/inspector/StudioCaptionsRules.h"
#include "studio/inspector/StudioCaptionsSidebarState.h"
#include "studio/inspector/StudioSubtitleRow.h"
#include "studio/inspector/StudioTranscriptEditPanel.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"

namespace studio {

namespace {

constexpr int kMaxLineListHeight = 300;
constexpr const char* kDividerName = "captionLineDivider";

// A hairline between two rows, indented 10 from the leading edge.
class RowDivider : public QWidget {
public:
    explicit RowDivider(QWidget* parent) : QWidget(parent) {
        setObjectName(kDividerName);
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(0.6);
        p.fillRect(QRect(10, 0, width() - 10, 1), ui::tokens::divider.resolve(this));
    }
};

}  // namespace

StudioCaptionsEditGroup::StudioCaptionsEditGroup(RecordingStudioModel& model,
                                                 StudioCaptionsSidebarState& state,
                                                 const ui::InspectorContext& context,
                                                 QWidget* parent)
    : ui::InspectorGroup("Edit", context, nullptr, parent), m_model(model), m_state(state) {
    m_modePicker = new ui::PillPicker(
        {modeTitle(StudioCaptionsMode::lines), modeTitle(StudioCaptionsMode::cut)},
        m_state.captionsMode() == StudioCaptionsMode::lines ? 0 : 1, this);
    m_modePicker->onSelect = [this](int index) {
        m_state.setCaptionsMode(index == 0 ? StudioCaptionsMode::lines : StudioCaptionsMode::cut);
    };
    addWidget(m_modePicker);
    connect(&m_state, &StudioCaptionsSidebarState::captionsModeChanged, this, [this] {
        m_modePicker->setSelected(m_state.captionsMode() == StudioCaptionsMode::lines ? 0 : 1);
        rebuildEditor();
    });

    connect(&m_model, &RecordingStudioModel::propertyChanged, this,
            [this](StudioProperty property) {
                switch (property) {
                    case StudioProperty::subtitleCues:
                        if (m_lineList) syncRows();
                        break;
                    case StudioProperty::transcriptWords:
                        if (m_state.captionsMode() == StudioCaptionsMode::cut &&
                            m_builtWithWords == m_model.transcriptWords().empty()) {
                            rebuildEditor();
                        } else {
                            refreshBulkCuts();
                        }
                        break;
                    case StudioProperty::clipTimeline:
                        for (StudioSubtitleRow* row : m_rows) row->refreshTime();
                        refreshActiveRow(false);
                        refreshBulkCuts();
                        break;
                    case StudioProperty::currentTime:
                    case StudioProperty::subtitleTimeline:
                        refreshActiveRow(true);
                        break;
                    case StudioProperty::manifest:
                        if (m_listenAgain) {
                            const auto& manifest = m_model.manifest();
                            m_listenAgain->setVisible(manifest && manifest->includesMicrophone);
                        }
                        break;
                    default:
                        break;
                }
            });
    rebuildEditor();
}

int StudioCaptionsEditGroup::dividerCount() const {
    return m_rowsHost ? static_cast<int>(m_rowsHost->findChildren<QWidget*>(kDividerName).size())
                      : 0;
}

void StudioCaptionsEditGroup::rebuildEditor() {
    if (m_editor) {
        m_editor->hide();
        m_editor->deleteLater();
    }
    m_lineList = nullptr;
    m_rowsHost = nullptr;
    m_rows.clear();
    m_activeCue.reset();
    m_transcript = nullptr;
    m_filler = m_pauses = m_listenAgain = nullptr;

    m_editor = new QWidget(this);
    auto* stack = new QVBoxLayout(m_editor);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    if (m_state.captionsMode() == StudioCaptionsMode::lines) {
        buildLines(stack);
    } else {
        buildCut(stack);
    }
    addWidget(m_editor);
    m_editor->show();
}

void StudioCaptionsEditGroup::buildLines(QVBoxLayout* stack) {
    m_lineList = new RoundedScrollBox(
        {.radius = 10, .fill = 0.04, .border = 0.08, .maxHeight = kMaxLineListHeight}, m_editor);
    m_rowsHost = new QWidget;
    auto* rows = new QVBoxLayout(m_rowsHost);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_lineList->setContent(m_rowsHost);
    stack->addWidget(m_lineList);
    stack->addWidget(
        ui::makeInspectorNote("Click a time to jump there. Edit a line to fix it.", m_editor));
    syncRows();
}

void StudioCaptionsEditGroup::syncRows() {
    const auto& cues = m_model.subtitleCues();
    const bool sameLines =
        cues.size() == m_rows.size() &&
        std::equal(cues.begin(), cues.end(), m_rows.begin(),
                   [](const RecordingSubtitleCue& cue, const StudioSubtitleRow* row) {
                       return cue.id == row->cue().id;
                   });
    if (sameLines) {
        for (std::size_t i = 0; i < cues.size(); ++i) m_rows[i]->setCue(cues[i]);
        refreshActiveRow(false);
        return;
    }
    auto* layout = static_cast<QVBoxLayout*>(m_rowsHost->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    m_rows.clear();
    m_activeCue.reset();
    const auto current = m_model.currentCue();
    for (std::size_t i = 0; i < cues.size(); ++i) {
        if (i > 0) layout->addWidget(new RowDivider(m_rowsHost));
        auto* row = new StudioSubtitleRow(m_model, cues[i], current && current->id == cues[i].id,
                                          m_rowsHost);
        layout->addWidget(row);
        m_rows.push_back(row);
    }
    if (current) m_activeCue = current->id;
    m_lineList->updateGeometry();
}

void StudioCaptionsEditGroup::refreshActiveRow(bool follows) {
    if (!m_lineList) return;
    const auto current = m_model.currentCue();
    const std::optional<foundation::Uuid> id = current ? std::optional(current->id) : std::nullopt;
    StudioSubtitleRow* activeRow = nullptr;
    for (StudioSubtitleRow* row : m_rows) {
        const bool active = id && row->cue().id == *id;
        row->setActive(active);
        if (active) activeRow = row;
    }
    const bool changed = id != m_activeCue;
    m_activeCue = id;
    // Only a change to another line while playing scrolls; pausing or leaving every line does not.
    if (!follows || !changed || !activeRow || !m_model.isPlaying()) return;
    m_lineList->centreOn(activeRow);
}

void StudioCaptionsEditGroup::buildCut(QVBoxLayout* stack) {
    m_builtWithWords = !m_model.transcriptWords().empty();
    if (m_builtWithWords) {
        m_transcript = new StudioTranscriptEditPanel(m_model, m_editor);
        stack->addWidget(m_transcript);
        m_filler = new ui::EditorSoftButton("Cut Filler Words", "scissors",
                                            ui::EditorSoftButton::Role::normal, false, m_editor);
        connect(m_filler, &QAbstractButton::clicked, this, [this] { m_model.removeFillerWords(); });
        stack->addWidget(m_filler);
        m_pauses = new ui::EditorSoftButton("Cut Pauses", "waveform.badge.minus",
                                            ui::EditorSoftButton::Role::normal, false, m_editor);
        connect(m_pauses, &QAbstractButton::clicked, this, [this] { m_model.trimSilences(); });
        stack->addWidget(m_pauses);
        stack->addWidget(
            ui::makeInspectorNote("Click a word to jump to it. Shift-click to select a stretch, "
                                  "then cut it out of the video.",
                                  m_editor));
        refreshBulkCuts();
        return;
    }
    m_listenAgain = new ui::EditorSoftButton("Listen Again", "waveform",
                                             ui::EditorSoftButton::Role::normal, false, m_editor);
    connect(m_listenAgain, &QAbstractButton::clicked, this,
            [this] { m_model.startTranscription(); });
    const auto& manifest = m_model.manifest();
    m_listenAgain->setVisible(manifest && manifest->includesMicrophone);
    stack->addWidget(m_listenAgain);
    stack->addWidget(ui::makeInspectorNote(
        "These captions came before cutting by text. Listen again to use it.", m_editor));
}

void StudioCaptionsEditGroup::refreshBulkCuts() {
    if (!m_filler || !m_pauses) return;
    const auto& words = m_model.transcriptWords();
    const std::size_t fillers = keptFillerWordCount(words, m_model.clipTimeline());
    const std::size_t pauses =
        keptPauseCount(words, m_model.sourceDuration(), m_model.clipTimeline());
    m_filler->setText(QString::fromStdString(cutFillerWordsTitle(fillers)));
    m_filler->setVisible(fillers > 0);
    m_pauses->setText(QString::fromStdString(cutPausesTitle(pauses)));
    m_pauses->setVisible(pauses > 0);
}

}  // namespace studio
