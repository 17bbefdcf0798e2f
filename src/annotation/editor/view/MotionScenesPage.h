#pragma once

#include <QWidget>
#include <vector>

#include "motion/session/ScreenshotMotionSession.h"
#include "ui/widgets/InspectorContext.h"

class QLabel;
class QLineEdit;

namespace ui {
class EditorSwitch;
class InspectorMenuRow;
class RichSlider;
}  // namespace ui

namespace annotation {

class MotionCardLookTile;
class MotionCardTemplateTile;

// The group of one title scene: its switch, and while on its words, template, colour, text
// size, alignment and length. Every control hands a changed copy of the card to the session
// (`setIntro` or `setOutro`), which shows the scene on the canvas.
class MotionSceneGroup : public QWidget {
    Q_OBJECT
public:
    enum class Scene { intro, outro };
    MotionSceneGroup(motion::ScreenshotMotionSession& session, Scene scene, const ui::InspectorContext& context,
                     QWidget* parent = nullptr);
    ui::EditorSwitch* toggle() const { return m_switch; }
    QLabel* offNote() const { return m_offNote; }
    QWidget* editor() const { return m_editor; }
    QLineEdit* headline() const { return m_headline; }
    QLineEdit* secondLine() const { return m_secondLine; }
    const std::vector<MotionCardTemplateTile*>& templateTiles() const { return m_templates; }
    const std::vector<MotionCardLookTile*>& lookTiles() const { return m_looks; }
    ui::InspectorMenuRow* sizeRow() const { return m_size; }
    ui::InspectorMenuRow* alignRow() const { return m_align; }
    ui::RichSlider* lengthSlider() const { return m_length; }
    QLabel* emptyNote() const { return m_emptyNote; }

private:
    const motion::MotionCard& card() const;
    void edit(const std::function<void(motion::MotionCard&)>& change);
    void refresh();

    motion::ScreenshotMotionSession& m_session;
    Scene m_scene;
    ui::EditorSwitch* m_switch;
    QLabel* m_offNote;
    QWidget* m_editor;
    QLineEdit* m_headline;
    QLineEdit* m_secondLine;
    std::vector<MotionCardTemplateTile*> m_templates;
    std::vector<MotionCardLookTile*> m_looks;
    ui::InspectorMenuRow* m_size;
    ui::InspectorMenuRow* m_align;
    ui::RichSlider* m_length;
    QLabel* m_emptyNote;
};

// The Scenes page of the Motion inspector: the intro scene's group above the ending scene's.
class MotionScenesPage : public QWidget {
    Q_OBJECT
public:
    MotionScenesPage(motion::ScreenshotMotionSession& session, const ui::InspectorContext& context,
                     QWidget* parent = nullptr);
    MotionSceneGroup* intro() const { return m_intro; }
    MotionSceneGroup* outro() const { return m_outro; }

private:
    MotionSceneGroup* m_intro;
    MotionSceneGroup* m_outro;
};

}  // namespace annotation
