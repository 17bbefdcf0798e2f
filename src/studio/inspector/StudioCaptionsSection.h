#pragma once

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "studio/captions/RecordingCaptionFile.h"
#include "studio/inspector/CaptionLanguagePicker.h"
#include "studio/inspector/StudioCaptionsRules.h"
#include "ui/widgets/InspectorContext.h"

class QAbstractButton;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace platform {
class Defaults;
}

namespace ui {
class EditorSoftButton;
class EditorSwitch;
class InspectorMenuRow;
class InspectorSwitch;
class RichSlider;
}  // namespace ui

namespace studio {

class CaptionLookCard;
class CaptionPresetTile;
class CaptionSwatches;
class RecordingStudioModel;
class StudioCaptionsEditGroup;
class StudioCaptionsSidebarState;

// The name the save panel proposes for the captions of a recording titled `title`: the title as
// a file name (a "/" in it never makes a folder), then the kind's extension.
std::string captionsFileName(const std::string& title, RecordingCaptionFile kind);

// What the captions section asks of the program. Each hook may be empty: the section then uses
// Qt's own save dialog, opens the saved file's folder, beeps with QApplication, lists no
// languages and draws its samples without a still.
struct StudioCaptionsServices {
    platform::Defaults& defaults;
    CaptionLanguageSource languages;
    // A still of the movie (a third in, at most 480 × 480); `done` on the main thread with a
    // null image when there is none.
    std::function<void(const std::filesystem::path& movie, std::function<void(QImage)> done)>
        loadPosterFrame;
    // The save panel, offering `proposedName` for a file of `kind`; none when cancelled.
    std::function<std::optional<std::filesystem::path>(const std::string& proposedName,
                                                       RecordingCaptionFile kind)>
        chooseCaptionsFile;
    // Shows the saved file selected in the file manager.
    std::function<void(const std::filesystem::path&)> revealFile;
    std::function<void()> beep;
    // Where the user adds speech models for more languages; empty: the Language page does not
    // tell.
    std::filesystem::path speechModelFolder;
};

// The sidebar's captions section: makes captions from the narration, shows or hides them,
// styles and places the caption bar, picks the language, saves SRT or WebVTT files, removes
// the captions and edits them (the "Edit" group). It shows one of four states, following the
// model's transcription and whether captions exist; none of its style controls makes an undo
// step. Its own data is the sidebar state it is handed.
class StudioCaptionsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* languagePageID = "captions.language";

    StudioCaptionsSection(RecordingStudioModel& model, StudioCaptionsServices services,
                          StudioCaptionsSidebarState& state, const ui::InspectorContext& context,
                          QWidget* parent = nullptr);

    StudioCaptionsSectionState shownState() const { return m_shown; }
    // Writes the captions file the way the save menu does, to `file` (a test's way past the
    // panel); false when the write failed.
    bool saveCaptionsFile(RecordingCaptionFile kind, const std::filesystem::path& file);
    void chooseAndSaveCaptionsFile(RecordingCaptionFile kind);

    // The controls, for tests and screenshots; null where the shown state has none.
    ui::EditorSwitch* showSwitch() const { return m_showSwitch; }
    const std::vector<CaptionPresetTile*>& presetTiles() const { return m_presetTiles; }
    const std::vector<CaptionLookCard*>& lookCards() const { return m_lookCards; }
    QLabel* styleNote() const { return m_styleNote; }
    QWidget* styleBlock() const { return m_styleBlock; }
    QWidget* lookBlock() const { return m_lookBlock; }
    QWidget* textCard() const { return m_textCard; }
    ui::EditorSoftButton* saveButton() const { return m_saveButton; }
    QLabel* saveError() const { return m_saveError; }
    ui::InspectorMenuRow* positionRow() const { return m_position; }
    QComboBox* fontMenu() const { return m_fontMenu; }
    CaptionSwatches* textSwatches() const { return m_textSwatches; }
    ui::RichSlider* sizeSlider() const { return m_size; }
    ui::InspectorSwitch* wordSwitch() const { return m_wordSwitch; }
    QWidget* highlightRow() const { return m_highlightRow; }
    QLabel* highlightTitle() const { return m_highlightTitle; }
    CaptionSwatches* highlightSwatches() const { return m_highlightSwatches; }
    QAbstractButton* languagePageRow() const { return m_pageRow; }
    QWidget* languagePage() const { return m_page; }
    ui::EditorSoftButton* listenAgainButton() const { return m_listenAgain; }
    ui::EditorSoftButton* removeButton() const { return m_remove; }
    QLabel* languageNote() const { return m_languageNote; }
    ui::EditorSoftButton* speechModelsButton() const { return m_speechModels; }
    StudioCaptionsEditGroup* editGroup() const { return m_edit; }
    QAbstractButton* makeCaptionsButton() const { return m_makeCaptions; }
    QAbstractButton* tryAgainButton() const { return m_tryAgain; }
    QLabel* failureLabel() const { return m_failure; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void buildEmpty(QVBoxLayout* stack);
    void buildTranscribing(QVBoxLayout* stack);
    void buildFailed(QVBoxLayout* stack);
    void buildFull(QVBoxLayout* stack);
    QWidget* buildCaptionsGroup();
    QWidget* buildTextGroup();
    void buildLanguage(QVBoxLayout* stack);
    void refresh();
    void refreshSamples();
    void loadPreviewFrame();
    void changeStyle(const std::function<void(SubtitleBarStyle&)>& change);
    CaptionLanguagePicker* makePicker(QWidget* parent);
    void clearControls();

    RecordingStudioModel& m_model;
    StudioCaptionsServices m_services;
    StudioCaptionsSidebarState& m_state;
    ui::InspectorContext m_context;
    StudioCaptionsSectionState m_shown = StudioCaptionsSectionState::empty;
    std::string m_shownFailure;
    QWidget* m_content = nullptr;
    int m_previewRequest = 0;
    std::filesystem::path m_previewMovie;

    ui::EditorSwitch* m_showSwitch = nullptr;  // kept across rebuilds: the panel header may hold it
    std::vector<CaptionPresetTile*> m_presetTiles;
    std::vector<CaptionLookCard*> m_lookCards;
    QLabel* m_styleNote = nullptr;
    QWidget* m_styleBlock = nullptr;
    QWidget* m_lookBlock = nullptr;
    QWidget* m_textCard = nullptr;
    ui::EditorSoftButton* m_saveButton = nullptr;
    QLabel* m_saveError = nullptr;
    ui::InspectorMenuRow* m_position = nullptr;
    QComboBox* m_fontMenu = nullptr;
    CaptionSwatches* m_textSwatches = nullptr;
    ui::RichSlider* m_size = nullptr;
    ui::InspectorSwitch* m_wordSwitch = nullptr;
    QWidget* m_highlightRow = nullptr;
    QLabel* m_highlightTitle = nullptr;
    CaptionSwatches* m_highlightSwatches = nullptr;
    QAbstractButton* m_pageRow = nullptr;
    QWidget* m_page = nullptr;
    ui::EditorSoftButton* m_listenAgain = nullptr;
    ui::EditorSoftButton* m_remove = nullptr;
    QLabel* m_languageNote = nullptr;
    ui::EditorSoftButton* m_speechModels = nullptr;
    StudioCaptionsEditGroup* m_edit = nullptr;
    QAbstractButton* m_makeCaptions = nullptr;
    QAbstractButton* m_tryAgain = nullptr;
    QLabel* m_failure = nullptr;
};

}  // namespace studio
