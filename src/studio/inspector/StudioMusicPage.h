#pragma once

#include <string>
#include <vector>

#include <QAbstractButton>
#include <QWidget>

#include "studio/inspector/StudioFilePanel.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;
class QVBoxLayout;

namespace ui {
class EditorSoftButton;
class InspectorCard;
class InspectorGroup;
class InspectorSwitch;
class RichSlider;
}  // namespace ui

namespace studio {

class RecordingStudioModel;
struct StudioMusicSlider;
struct StudioMusicSwitch;

// The song under the recording: a green music tile, the song's name (shortened in the middle)
// over its length and the part of the video it plays under, and a clear button; 46 high.
class StudioMusicRow : public QWidget {
    Q_OBJECT
public:
    explicit StudioMusicRow(QWidget* parent = nullptr);
    void setSong(std::string name, std::string subtitle);
    const std::string& name() const { return m_name; }
    const std::string& subtitle() const { return m_subtitle; }
    QAbstractButton* clearButton() const { return m_clear; }
    QSize sizeHint() const override { return {280, 46}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::string m_name;
    std::string m_subtitle;
    QAbstractButton* m_clear;
};

// "Whole video": the text on a faint capsule, 26 high, that shrinks a little while pressed.
class StudioWholeVideoButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit StudioWholeVideoButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::EditorPressFeedback m_press;
};

// The sound section's "Music" page: "Add Music" while there is no song; else the song's row,
// a card with its "Volume", the part of the video it plays under with "Whole video", "Start
// song at" for a song longer than the video, "Quieter while you talk" when a voice was
// recorded and "Fade in and out", and a note on moving it on the timeline. Why the last import
// failed follows in orange. It keeps no state and makes no undo step: every control writes the
// model's music settings. Main thread only.
class StudioMusicPage : public QWidget {
    Q_OBJECT
public:
    StudioMusicPage(RecordingStudioModel& model, FileChooser chooseAudio, const ui::InspectorContext& context,
                    QWidget* parent = nullptr);

    // "Choose Music": the picked file is imported by the model; a cancel does nothing.
    void chooseMusic();

    ui::InspectorGroup* group() const { return m_group; }
    // Null while there is music.
    ui::EditorSoftButton* addButton() const { return m_add; }
    // Null while there is none.
    StudioMusicRow* musicRow() const { return m_row; }
    ui::InspectorCard* card() const { return m_card; }
    // "Volume", "Start song at"; null when not shown.
    ui::RichSlider* slider(const std::string& title) const;
    // "Quieter while you talk", "Fade in and out"; null when not shown.
    ui::InspectorSwitch* musicSwitch(const std::string& title) const;
    QWidget* partRow() const { return m_partRow; }
    QAbstractButton* wholeVideoButton() const { return m_wholeVideo; }
    QLabel* note() const { return m_note; }
    QLabel* error() const { return m_error; }

private:
    // What decides which controls exist; the values in them are refreshed in place.
    struct Shape {
        bool hasMusic = false;
        double songStartLimit = 0;  // 0: no "Start song at"
        bool hasVoice = false;
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;
    void rebuild();
    void refresh();

    RecordingStudioModel& m_model;
    FileChooser m_chooseAudio;
    ui::InspectorContext m_context;
    ui::InspectorGroup* m_group = nullptr;
    QVBoxLayout* m_holder = nullptr;
    QWidget* m_body = nullptr;
    Shape m_shape;
    ui::EditorSoftButton* m_add = nullptr;
    StudioMusicRow* m_row = nullptr;
    ui::InspectorCard* m_card = nullptr;
    std::vector<std::pair<const StudioMusicSlider*, ui::RichSlider*>> m_sliders;
    std::vector<std::pair<const StudioMusicSwitch*, ui::InspectorSwitch*>> m_switches;
    QWidget* m_partRow = nullptr;
    QAbstractButton* m_wholeVideo = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace studio
