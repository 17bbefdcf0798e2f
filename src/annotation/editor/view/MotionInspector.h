#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string_view>

#include "annotation/editor/view/MotionMusicPage.h"
#include "annotation/editor/view/MotionShotsPage.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "ui/widgets/ChangeFade.h"

namespace ui {
class EditorSidebar;
}  // namespace ui

namespace annotation {

// The five pages of the Motion inspector, in rail order.
enum class MotionInspectorSection { shots, movement, cards, music, exportVideo };

std::string_view rawValue(MotionInspectorSection section);  // "shots", …, "export"
std::string_view title(MotionInspectorSection section);     // "Shots", "Movement", "Scenes", "Music", "Export"
std::string_view symbol(MotionInspectorSection section);
std::optional<MotionInspectorSection> motionInspectorSection(std::string_view raw);

// The inspector column of the editor's Motion mode: a rail of five sections (shots, movement,
// scenes, music, export) beside the chosen page. It starts on Shots, keeps only the section
// shown, and takes no input while the film exports. Main thread only.
class MotionInspector : public QWidget {
    Q_OBJECT
public:
    MotionInspector(motion::ScreenshotMotionSession& session, MotionPagePicture picture,
                    MotionMusicPage::FileChooser chooseMusic = {}, QWidget* parent = nullptr);
    MotionInspectorSection section() const { return m_section; }
    void setSection(MotionInspectorSection section);
    ui::EditorSidebar* sidebar() const { return m_sidebar; }
    // The picture its pages draw.
    const MotionPagePicture& picture() const { return m_picture; }
    // The page shown now. A new page crossfades in over the old on a spring (response 0.18 s),
    // at once under reduce motion.
    QWidget* page() const;
    ui::ChangeFade* pageFade() const { return m_pageFade; }

private:
    QWidget* makePage(MotionInspectorSection section, const ui::InspectorContext& context);

    motion::ScreenshotMotionSession& m_session;
    MotionPagePicture m_picture;
    MotionMusicPage::FileChooser m_chooseMusic;
    MotionInspectorSection m_section = MotionInspectorSection::shots;
    ui::EditorSidebar* m_sidebar;
    QPointer<ui::ChangeFade> m_pageFade;
};

}  // namespace annotation
