#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <vector>

namespace studio {

class RecordingStudioModel;
class RoundedScrollBox;
class StudioTranscriptWordView;

// A stretch of transcript words, first … last (indices into the model's words).
struct TranscriptSelection {
    std::size_t lower = 0;
    std::size_t upper = 0;
    bool contains(std::size_t index) const { return lower <= index && index <= upper; }
    std::size_t count() const { return upper - lower + 1; }
    bool operator==(const TranscriptSelection&) const = default;
};

// A click on word `index`: with Shift and a selection, the selection stretches to the word and
// the playhead stays; otherwise the word alone is selected and the playhead jumps to it.
struct TranscriptTap {
    TranscriptSelection selection;
    bool jumps = false;
    bool operator==(const TranscriptTap&) const = default;
};
TranscriptTap tapTranscriptWord(const std::optional<TranscriptSelection>& current,
                                std::size_t index, bool shift);

// The cut-by-text editor: every recognised word as a chip, flowed like running text in a
// scrolling box (at most 260 high). A click jumps to a word, Shift-click stretches the
// selection, and the selection bar's cut button (or Delete) cuts the selected words' time out
// of the video as one undo step; Escape or the clear button drops the selection. While the panel
// has the focus it takes Delete and Escape before the window's keys. Cut words stay, struck
// through. While playing with nothing selected the box follows the spoken word.
class StudioTranscriptEditPanel : public QWidget {
    Q_OBJECT
public:
    explicit StudioTranscriptEditPanel(RecordingStudioModel& model, QWidget* parent = nullptr);

    const std::optional<TranscriptSelection>& selection() const { return m_selection; }
    void tapWord(std::size_t index, Qt::KeyboardModifiers modifiers);
    void cutSelection();
    void clearSelection();

    std::size_t chipCount() const { return m_chips.size(); }
    StudioTranscriptWordView* chip(std::size_t index) const { return m_chips.at(index); }
    RoundedScrollBox* scrollArea() const { return m_scroll; }
    QAbstractButton* cutButton() const { return m_cut; }
    QAbstractButton* clearButton() const { return m_clear; }
    QWidget* selectionBar() const { return m_bar; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuildChips();
    void refreshChips();
    void refreshSelectionBar();
    void followSpokenWord();

    RecordingStudioModel& m_model;
    std::optional<TranscriptSelection> m_selection;
    std::vector<StudioTranscriptWordView*> m_chips;
    RoundedScrollBox* m_scroll;
    QWidget* m_flowHost;
    QWidget* m_bar;
    QAbstractButton* m_cut;
    QAbstractButton* m_clear;
};

// One word of the transcript editor: its text (struck through when cut) on a small rounded
// fill that says whether it is selected, spoken now or a filler word. A click anywhere on it
// runs `action` with the modifiers held.
class StudioTranscriptWordView : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString text;
        bool isSelected = false;
        bool isActive = false;
        bool isCut = false;
        bool isFiller = false;
        bool operator==(const State&) const = default;
    };
    // The fill behind the word; the first that applies wins.
    enum class Fill { none, selected, selectedCut, active, filler };
    static Fill fillFor(const State& state);

    explicit StudioTranscriptWordView(State state, QWidget* parent = nullptr);
    std::function<void(Qt::KeyboardModifiers)> action;
    const State& state() const { return m_state; }
    void setState(State state);
    Fill fill() const { return fillFor(m_state); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    State m_state;
};

}  // namespace studio
