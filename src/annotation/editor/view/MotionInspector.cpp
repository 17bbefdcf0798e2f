#include "annotation/editor/view/MotionInspector.h"

#include <algorithm>
#include <string>

#include <QVBoxLayout>

#include "annotation/editor/view/MotionMovementPage.h"
#include "annotation/editor/view/MotionScenesPage.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/ChangeFade.h"

namespace annotation {

namespace {

struct SectionRow {
    MotionInspectorSection section;
    std::string_view raw;
    std::string_view title;
    std::string_view symbol;
};

constexpr SectionRow kSections[] = {
    {MotionInspectorSection::shots, "shots", "Shots", "film.stack"},
    {MotionInspectorSection::movement, "movement", "Movement", "wind"},
    {MotionInspectorSection::cards, "cards", "Scenes", "textformat"},
    {MotionInspectorSection::music, "music", "Music", "music.note"},
    {MotionInspectorSection::exportVideo, "export", "Export", "square.and.arrow.up"},
};

const SectionRow& row(MotionInspectorSection section) {
    return *std::ranges::find(kSections, section, &SectionRow::section);
}

}  // namespace

std::string_view rawValue(MotionInspectorSection section) { return row(section).raw; }
std::string_view title(MotionInspectorSection section) { return row(section).title; }
std::string_view symbol(MotionInspectorSection section) { return row(section).symbol; }

std::optional<MotionInspectorSection> motionInspectorSection(std::string_view raw) {
    for (const SectionRow& r : kSections)
        if (r.raw == raw) return r.section;
    return std::nullopt;
}

MotionInspector::MotionInspector(motion::ScreenshotMotionSession& session, MotionPagePicture picture,
                                 MotionMusicPage::FileChooser chooseMusic, QWidget* parent)
    : QWidget(parent), m_session(session), m_picture(std::move(picture)), m_chooseMusic(std::move(chooseMusic)) {
    setObjectName("motionInspector");
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    std::vector<ui::EditorSidebar::Section> sections;
    for (const SectionRow& r : kSections)
        sections.push_back({std::string(r.raw), std::string(r.title), std::string(r.symbol)});
    m_sidebar = new ui::EditorSidebar(
        std::move(sections), std::string(rawValue(m_section)), false,
        [this](const ui::EditorSidebar::Section& section, const ui::InspectorContext& context) -> QWidget* {
            const auto chosen = motionInspectorSection(section.id);
            return chosen ? makePage(*chosen, context) : nullptr;
        },
        this);
    m_sidebar->onSelect = [this](const std::string& id) {
        if (const auto chosen = motionInspectorSection(id)) setSection(*chosen);
    };
    stack->addWidget(m_sidebar);
    // Nothing of the inspector takes input while the film exports.
    m_sidebar->setEnabled(!m_session.isExporting());
    connect(&m_session, &motion::ScreenshotMotionSession::propertyChanged, this,
            [this](motion::MotionProperty property) {
                if (property == motion::MotionProperty::isExporting) m_sidebar->setEnabled(!m_session.isExporting());
            });
}

void MotionInspector::setSection(MotionInspectorSection section) {
    if (section == m_section) return;
    m_section = section;
    // The panel is made anew for the new page: the old one's picture fades out over it.
    if (!m_pageFade || m_pageFade->parentWidget() != m_sidebar->panel()) m_pageFade = new ui::ChangeFade(m_sidebar->panel());
    m_pageFade->begin(ui::SpringCurve{0.18, 0.85, 0}, ui::editorReduceMotion());
    m_sidebar->setSelection(std::string(rawValue(section)));
}

QWidget* MotionInspector::page() const { return m_sidebar->content(); }

QWidget* MotionInspector::makePage(MotionInspectorSection section, const ui::InspectorContext& context) {
    switch (section) {
    case MotionInspectorSection::shots: return new MotionShotsPage(m_session, m_picture, context);
    case MotionInspectorSection::movement: return new MotionMovementPage(m_session, context);
    case MotionInspectorSection::cards: return new MotionScenesPage(m_session, context);
    case MotionInspectorSection::music: return new MotionMusicPage(m_session, context, m_chooseMusic);
    case MotionInspectorSection::exportVideo: return new MotionVideoPage(m_session, context);
    }
    return nullptr;
}

}  // namespace annotation
