#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <QAbstractButton>
#include <QWidget>

#include "studio/inspector/StudioFilePanel.h"
#include "studio/inspector/StudioSoundEdits.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;

namespace ui {
class EditorProgressRing;
class RollingText;
class EditorSoftButton;
class InspectorCard;
class InspectorGroup;
class InspectorMenuRow;
}  // namespace ui

namespace studio {

class RecordingStudioModel;

// The pill that stands in for "Save Sound" while the sound export runs, has finished or has
// failed: the progress ring and percentage, "Show" or "Try Again", 32 high on a faint rounded
// fill with a hairline inside; the whole pill takes clicks.
class StudioSoundExportPill : public QAbstractButton {
    Q_OBJECT
public:
    explicit StudioSoundExportPill(QWidget* parent = nullptr);
    void setLook(const StudioSaveSoundLook& look, double progress);
    ui::EditorProgressRing* ring() const { return m_ring; }
    // The exporting pill's percentage: a new number rolls up into place.
    ui::RollingText* percent() const { return m_percent; }
    QSize sizeHint() const override { return {120, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont titleFont() const;
    double contentWidth() const;
    void placeRing();
    StudioSaveSoundLook m_look;
    ui::EditorProgressRing* m_ring;
    ui::RollingText* m_percent;
};

// "Save Sound" and its pill, following the model's sound export: a click starts the export,
// cancels the running one, or shows the written file in the file manager.
class StudioSaveSoundControl : public QWidget {
    Q_OBJECT
public:
    StudioSaveSoundControl(RecordingStudioModel& model, std::function<void(const std::filesystem::path&)> reveal,
                           QWidget* parent = nullptr);
    const StudioSaveSoundLook& look() const { return m_look; }
    ui::EditorSoftButton* button() const { return m_button; }
    StudioSoundExportPill* pill() const { return m_pill; }
    void refresh();

private:
    void activate();
    RecordingStudioModel& m_model;
    std::function<void(const std::filesystem::path&)> m_reveal;
    StudioSaveSoundLook m_look;
    ui::EditorSoftButton* m_button;
    StudioSoundExportPill* m_pill;
};

// The soundtrack in use: a waveform symbol, its name (shortened in the middle), a warning when
// its length is off from the video's by more than a quarter second, and its length; 32 high.
// The tooltip is the name, or the warning's help over the warning.
class StudioSoundtrackRow : public QWidget {
    Q_OBJECT
public:
    explicit StudioSoundtrackRow(QWidget* parent = nullptr);
    void setSoundtrack(std::string name, double duration, std::optional<double> mismatch);
    const std::string& name() const { return m_name; }
    // The warning's help; none while the lengths agree.
    std::optional<std::string> warningHelp() const;
    QRectF warningRect() const { return m_warningRect; }
    QSize sizeHint() const override { return {240, 32}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_name;
    double m_duration = 0;
    std::optional<double> m_mismatch;
    QRectF m_warningRect;
};

// The sound section's "Soundtrack" page: the format of the saved sound ("Save as" M4A or WAV),
// "Save Sound" with the export's progress, "Replace" (or "Add" for a silent recording) to use
// an audio file as the recording's sound, the soundtrack in use with its clear button, and why
// the last soundtrack import failed. It keeps no state: it follows the model, whose tasks
// import the file and write the sound. Main thread only.
class StudioSoundtrackPage : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // Asks for the soundtrack file; empty: the audio open panel.
        FileChooser chooseAudio;
        // Shows the saved sound in the file manager; empty: opens its folder.
        std::function<void(const std::filesystem::path&)> revealFile;
    };

    StudioSoundtrackPage(RecordingStudioModel& model, Services services, const ui::InspectorContext& context,
                         QWidget* parent = nullptr);

    // "Choose a Soundtrack": the picked file is imported by the model; a cancel does nothing.
    void chooseSoundtrack();

    ui::InspectorGroup* group() const { return m_group; }
    ui::InspectorCard* formatCard() const { return m_formatCard; }
    ui::InspectorMenuRow* formatRow() const { return m_format; }
    StudioSaveSoundControl* saveSound() const { return m_save; }
    ui::EditorSoftButton* chooseButton() const { return m_choose; }
    QWidget* soundtrackLine() const { return m_soundtrackLine; }
    StudioSoundtrackRow* soundtrackRow() const { return m_soundtrackRow; }
    QAbstractButton* clearButton() const { return m_clear; }
    QLabel* error() const { return m_error; }

private:
    void refresh();

    RecordingStudioModel& m_model;
    Services m_services;
    ui::InspectorGroup* m_group = nullptr;
    ui::InspectorCard* m_formatCard = nullptr;
    ui::InspectorMenuRow* m_format = nullptr;
    StudioSaveSoundControl* m_save = nullptr;
    ui::EditorSoftButton* m_choose = nullptr;
    QWidget* m_soundtrackLine = nullptr;
    StudioSoundtrackRow* m_soundtrackRow = nullptr;
    QAbstractButton* m_clear = nullptr;
    QLabel* m_error = nullptr;
};

}  // namespace studio
