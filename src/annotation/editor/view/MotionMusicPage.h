#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "motion/session/ScreenshotMotionSession.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;

namespace ui {
class MotionAnimation;
class EditorSoftButton;
class EditorSwitch;
class InspectorCard;
class RichSlider;
}  // namespace ui

namespace annotation {

class MotionRowIcon;

// A sound file's length as "m:ss" (rounded to whole seconds, halves away from zero), with
// " · loops" when the film runs longer than the sound (by more than 0.05 s).
std::string motionMusicLengthText(double duration, double filmDuration);
// The "Starts at" slider's upper end for a sound of `duration`: max(floor(duration − 2), 1).
double motionMusicStartRange(double duration);

// The row of one built-in track: its symbol on a circle (filled when it is the soundtrack), its
// title and kind, and a check (a speaker while the preview plays) when chosen.
class MotionMusicRow : public QAbstractButton {
    Q_OBJECT
public:
    MotionMusicRow(motion::BundledMusic track, bool isSelected, bool isPlaying, QWidget* parent = nullptr);
    void setState(bool isSelected, bool isPlaying);
    motion::BundledMusic track() const { return m_track; }
    bool isSelected() const { return m_selected; }
    bool isPlaying() const { return m_playing; }
    // While the preview plays, the speaker's waves light one after the other: the lit wave
    // (0 the inner, 1 the outer), none between rounds and while not playing.
    std::optional<int> litWave() const;
    bool isWaving() const { return m_wave.state() == QAbstractAnimation::Running; }
    // The label's opacity: 1 while hovered or selected, 0.92 otherwise; the hover eases it
    // over 0.12 s.
    double labelOpacity() const;
    ui::MotionAnimation* hoverMotion() const { return m_hover; }
    QSize sizeHint() const override { return {260, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    motion::BundledMusic m_track;
    bool m_selected;
    bool m_playing;
    bool m_hovered = false;
    ui::MotionAnimation* m_hover;
    ui::EditorPressFeedback m_press{0.98, this};
    // One round of the waves, 0 … 1, repeating while playing.
    QVariantAnimation m_wave;
};

// The Music page of the Motion inspector: the built-in tracks, the user's own file, the button
// that adds one, the music's controls and the warning of a file that couldn't be used. It
// keeps nothing; everything follows the session. Main thread only.
class MotionMusicPage : public QWidget {
    Q_OBJECT
public:
    // Asks for a sound file and answers with it, or with nothing when the user cancelled.
    using FileChooser = std::function<void(QWidget* page, std::function<void(std::optional<std::filesystem::path>)>)>;

    MotionMusicPage(motion::ScreenshotMotionSession& session, const ui::InspectorContext& context,
                    FileChooser chooser = {}, QWidget* parent = nullptr);

    const std::vector<MotionMusicRow*>& trackRows() const { return m_rows; }
    QWidget* customRow() const { return m_customRow; }
    QLabel* customTitle() const { return m_customTitle; }
    QLabel* customLength() const { return m_customLength; }
    MotionRowIcon* removeButton() const { return m_remove; }
    ui::EditorSoftButton* addButton() const { return m_add; }
    QWidget* controls() const { return m_controls; }
    ui::RichSlider* volumeSlider() const { return m_volume; }
    ui::RichSlider* startSlider() const { return m_start; }
    ui::EditorSwitch* fadeSwitch() const { return m_fade; }
    QWidget* beatRow() const { return m_beatRow; }
    ui::EditorSwitch* beatSwitch() const { return m_beat; }
    // The warning line and its text; shown while the session has a music error.
    QWidget* warningRow() const { return m_warningRow; }
    QLabel* warning() const { return m_warning; }

    void chooseFile();

private:
    void refresh();
    void rebuildControls();

    motion::ScreenshotMotionSession& m_session;
    ui::InspectorContext m_context;
    FileChooser m_chooser;
    QWidget* m_content = nullptr;
    std::vector<MotionMusicRow*> m_rows;
    QWidget* m_customRow = nullptr;
    QLabel* m_customTitle = nullptr;
    QLabel* m_customLength = nullptr;
    MotionRowIcon* m_remove = nullptr;
    ui::EditorSoftButton* m_add = nullptr;
    QWidget* m_controlsHolder = nullptr;
    QWidget* m_controls = nullptr;
    std::optional<motion::MotionSoundtrack> m_builtFor;
    bool m_builtWithBeat = false;
    ui::RichSlider* m_volume = nullptr;
    ui::RichSlider* m_start = nullptr;
    ui::EditorSwitch* m_fade = nullptr;
    QWidget* m_beatRow = nullptr;
    ui::EditorSwitch* m_beat = nullptr;
    QWidget* m_warningRow = nullptr;
    QLabel* m_warning = nullptr;
};

}  // namespace annotation
