#pragma once

#include <optional>
#include <string>

#include <QWidget>

#include "foundation/Uuid.h"
#include "studio/document/RecordingClipTransition.h"
#include "studio/model/StudioProperty.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorContext.h"
#include "ui/widgets/InspectorViews.h"

class QLabel;

namespace ui {
class RichSlider;
}

namespace studio {

class RecordingStudioModel;

// How a clip hands over to the next one, offered as three tiles.
enum class ClipTransitionChoice { none, crossfade, fadeToBlack };
inline constexpr ClipTransitionChoice kClipTransitionChoices[] = {
    ClipTransitionChoice::none, ClipTransitionChoice::crossfade, ClipTransitionChoice::fadeToBlack};

const char* clipTransitionTitle(ClipTransitionChoice choice);
const char* clipTransitionDescription(ClipTransitionChoice choice);
ClipTransitionChoice clipTransitionChoice(const std::optional<RecordingClipTransition>& transition);

// The duration a tile writes: the stored one when the clip already has a transition, else
// 0.4 s; not finite reads 0.4; held to 0.2 … 1.0.
double clipTransitionDuration(std::optional<double> stored);
// A slider value while dragging: the nearest 0.05 s (halves away from zero).
double snappedTransitionDuration(double value);
// "Plays 0.25s - the clips are short" when the transition really plays more than 0.005 s less
// than it asks for; none otherwise (also when it can't play at all).
std::optional<std::string> shortClipNote(const std::optional<RecordingClipTransition>& stored,
                                         std::optional<double> effective);

// A choice tile that draws the small picture of its transition in place of a symbol.
class TransitionChoiceTile : public ui::ChoiceTile {
    Q_OBJECT
public:
    TransitionChoiceTile(ClipTransitionChoice choice, bool isSelected, QWidget* parent = nullptr);
    ClipTransitionChoice choice() const { return m_choice; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ClipTransitionChoice m_choice;
};

// The clip section's card for the transition out of one clip: Cut, Crossfade or Fade, and for
// the last two a duration slider. A tile writes at once; the slider keeps its value to itself
// while dragged and writes it once when the drag ends, so each edit is one undo step.
class StudioClipTransitionCard : public QWidget {
    Q_OBJECT

public:
    StudioClipTransitionCard(RecordingStudioModel& model, foundation::Uuid clipID,
                             const ui::InspectorContext& context = {.groupsAsCards = true},
                             QWidget* parent = nullptr);

    const foundation::Uuid& clipID() const { return m_clipID; }
    // Another clip: the value being dragged is dropped, nothing is written.
    void setClipID(const foundation::Uuid& clipID);
    std::optional<double> draftDuration() const { return m_draftDuration; }

    // Chooses a tile, as a click does.
    void choose(ClipTransitionChoice choice);
    TransitionChoiceTile* tile(ClipTransitionChoice choice) const;
    ui::RichSlider* slider() const { return m_slider; }
    QLabel* caption() const { return m_caption; }
    QLabel* note() const { return m_note; }

private:
    void refresh();
    void modelChanged(StudioProperty property);
    void commitDraft();

    RecordingStudioModel& m_model;
    foundation::Uuid m_clipID;
    std::optional<double> m_draftDuration;
    TransitionChoiceTile* m_tiles[3] = {};
    ui::TokenLabel* m_caption = nullptr;
    ui::TokenLabel* m_note = nullptr;
    ui::RichSlider* m_slider = nullptr;
};

}  // namespace studio
