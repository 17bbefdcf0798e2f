#include "studio/view/StudioSidebar.h"

#include <QPointer>
#include <QBoxLayout>
#include <QShowEvent>

#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "studio/inspector/StudioCaptionsRules.h"
#include "studio/inspector/StudioCursorSection.h"
#include "studio/inspector/StudioZoomSection.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/view/StudioClipSection.h"
#include "studio/view/StudioInspectorViews.h"
#include "studio/view/StudioKeysSection.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

namespace {

// A section switch crossfades the panel from the old content to the new on this spring.
constexpr ui::SpringCurve kSwitchSpring{0.18, 0.85, 0};

// The groups a section without plugged-in content shows, empty, by the model's state.
std::vector<std::string> emptyFrameGroups(StudioSection section, const RecordingStudioModel& model) {
    switch (section) {
    case StudioSection::background:
        return {"Background", "Frame", "Screen"};
    case StudioSection::cursor:
        if (model.manifest() && model.manifest()->pointerSynthesized.value_or(false))
            return {"Cursor", "Movement", "Clicks"};
        return {"Cursor"};
    case StudioSection::zoom:
        if (model.selectedZoomCue()) return {"Zoom", "This Zoom"};
        return {"Zoom"};
    case StudioSection::annotate:
        if (model.selectedAnnotation()) return {};
        if (!model.annotations().empty()) return {"Annotate", "In This Video"};
        return {"Annotate"};
    case StudioSection::clip:
        return {"Clips"};
    case StudioSection::camera: {
        const auto scoped = model.lookTargetClipID();
        const RecordingCameraBubbleSettings& camera = scoped ? model.look(*scoped).camera : model.style().camera;
        if (camera.isVisible && model.hasCameraVideo()) return {"Camera", "Look", "Camera Moments"};
        return {"Camera", "Camera Moments"};
    }
    case StudioSection::captions:
        if (captionsSectionState(model) == StudioCaptionsSectionState::full) return {};
        return {"Captions"};
    case StudioSection::sound:
        return {"Sound"};
    case StudioSection::keys:
        return {"Keys"};
    }
    return {};
}

// The clip banner at the top of the background and camera sections: present while a clip is
// in scope, rebuilt when the clip, its number or whether it has its own settings change.
class ClipScopeSlot : public StudioModelView {
public:
    ClipScopeSlot(RecordingStudioModel& model, StudioSection section, QWidget* parent)
        : StudioModelView(model,
                          {StudioProperty::clipTimeline, StudioProperty::selectedClipID, StudioProperty::currentTime,
                           StudioProperty::pieceLooks},
                          parent),
          m_section(section) {
        setObjectName("clipScopeSlot");
        m_shown = scope();
        rebuild();
    }

protected:
    bool isStale() override {
        const auto now = scope();
        if (now == m_shown) return false;
        // The same clip taking or giving back its own look keeps the banner: the choice glides.
        if (now && m_shown && now->clip == m_shown->clip && now->number == m_shown->number && m_banner) {
            m_shown = now;
            m_banner->setOwn(now->isOwn);
            return false;
        }
        m_shown = now;
        return true;
    }

    void build(QWidget*, QVBoxLayout* column) override {
        setVisible(m_shown.has_value());
        if (!m_shown) return;
        const bool camera = m_section == StudioSection::camera;
        const std::string help = camera ? "Give this clip a camera of its own - full, beside, small, anywhere"
                                        : "Give this clip a background and frame of its own, easing in where it begins";
        column->addWidget(m_banner = new ClipScopeBanner(m_shown->number, m_shown->isOwn, help,
                                              [this, clip = m_shown->clip, camera](bool own) {
                                                  if (camera) {
                                                      m_model.setCustomCamera(own, clip);
                                                  } else {
                                                      m_model.setCustomLook(own, clip);
                                                  }
                                              }));
    }

private:
    struct Scope {
        foundation::Uuid clip;
        int number = 1;
        bool isOwn = false;
        bool operator==(const Scope&) const = default;
    };

    std::optional<Scope> scope() const {
        const auto clip = m_model.lookTargetClipID();
        if (!clip) return std::nullopt;
        Scope scope{*clip, clipNumber(m_model.clipTimeline(), *clip), false};
        const auto& looks = m_model.pieceLooks();
        if (const auto found = looks.find(*clip); found != looks.end()) {
            scope.isOwn = m_section == StudioSection::camera ? found->second.camera.has_value()
                                                             : found->second.hasOverrides();
        }
        return scope;
    }

    StudioSection m_section;
    std::optional<Scope> m_shown;
    QPointer<ClipScopeBanner> m_banner;
};

// The page rows under the sound group, rebuilt when what they show changes.
class SoundPagesSlot : public StudioModelView {
public:
    SoundPagesSlot(RecordingStudioModel& model, ui::InspectorPanelState* panel, QWidget* parent)
        : StudioModelView(model, {StudioProperty::replacementAudio, StudioProperty::music, StudioProperty::soundEffects},
                          parent),
          m_panel(panel) {
        setObjectName("soundPages");
        rebuild();
    }

protected:
    void build(QWidget* body, QVBoxLayout* column) override {
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(2);
        for (const StudioSoundPage& page : studioSoundPages(m_model.replacementAudio().has_value(),
                                                            m_model.music().has_value(), m_model.soundEffects())) {
            auto* row = new StudioPageRow(page.title, page.symbol, page.summary, body);
            row->setObjectName(QString::fromStdString(page.id));
            connect(row, &QAbstractButton::clicked, this, [panel = m_panel, id = page.id] {
                if (panel) panel->setOpenPage(id);
            });
            column->addWidget(row);
        }
    }

private:
    QPointer<ui::InspectorPanelState> m_panel;
};

}  // namespace

StudioSidebar::StudioSidebar(RecordingStudioModel& model, StudioSection& section, StudioSidebarServices services,
                             QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_section(section),
      m_services(std::move(services)),
      m_seenCue(model.selectedCueID()),
      m_seenMusic(model.isMusicSelected()),
      m_seenAnnotation(model.selectedAnnotationID()),
      m_seenClip(model.selectedClipID()) {
    setObjectName("studioSidebar");
    setFixedWidth(388);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    m_contents[StudioSection::clip] = [](StudioSidebar& sidebar, const ui::InspectorContext& context) -> QWidget* {
        return new StudioClipSection(sidebar, context);
    };
    m_contents[StudioSection::keys] = [](StudioSidebar& sidebar, const ui::InspectorContext& context) -> QWidget* {
        return new StudioKeysSection(sidebar, context);
    };
    m_contents[StudioSection::cursor] = [](StudioSidebar& sidebar, const ui::InspectorContext& context) -> QWidget* {
        StudioCursorServices services{
            .isInputMonitoringGranted = sidebar.services().inputMonitoring.isGranted,
            .requestInputMonitoring = [&sidebar] { askForInputMonitoring(sidebar.services()); }};
        return new StudioCursorSection(sidebar.model(), std::move(services), context);
    };
    m_contents[StudioSection::zoom] = [](StudioSidebar& sidebar, const ui::InspectorContext& context) -> QWidget* {
        StudioZoomServices services{.thumbnails = sidebar.services().thumbnails,
                                    .screenStill = [&sidebar] { return sidebar.state().cameraScreenFrame; }};
        auto* section = new StudioZoomSection(sidebar.model(), std::move(services), context);
        connect(&sidebar, &StudioSidebar::screenStillChanged, section, &StudioZoomSection::screenStillChanged);
        return section;
    };
    connect(&model, &RecordingStudioModel::propertyChanged, this, &StudioSidebar::modelChanged);
    rebuildEditor();
}

StudioSidebar::~StudioSidebar() {
    disconnect(&m_model, nullptr, this, nullptr);
    m_stillTask.cancel();
}

void StudioSidebar::setSectionContent(StudioSection section, SectionContent content) {
    m_contents[section] = std::move(content);
    if (section == shownSection()) rebuildContent();
}

std::vector<StudioSection> StudioSidebar::visibleSections() const {
    return visibleStudioSections(m_model.hasCameraVideo());
}

StudioSection StudioSidebar::shownSection() const { return shownStudioSection(m_section, m_model.hasCameraVideo()); }

void StudioSidebar::rebuildEditor() {
    m_builtWithCamera = m_model.hasCameraVideo();
    std::vector<ui::EditorSidebar::Section> tabs;
    for (StudioSection section : visibleSections())
        tabs.push_back({std::string(rawValue(section)), std::string(tabTitle(section)), std::string(tabSymbol(section))});
    auto* editor = new ui::EditorSidebar(
        std::move(tabs), std::string(rawValue(shownSection())), true,
        [this](const ui::EditorSidebar::Section& tab, const ui::InspectorContext& context) -> QWidget* {
            return sectionContent(studioSectionFromRaw(tab.id).value_or(StudioSection::background), context);
        },
        this);
    editor->setObjectName("studioEditorSidebar");
    // The Studio's panels take its panel colour.
    editor->setPanelFill(ui::tokens::cardBackground);
    editor->onSelect = [this](const std::string& id) {
        if (const auto section = studioSectionFromRaw(id)) select(*section);
    };
    if (m_editor) {
        layout()->replaceWidget(m_editor, editor);
        m_editor->hide();
        m_editor->deleteLater();
    } else {
        layout()->addWidget(editor);
    }
    m_editor = editor;
}

void StudioSidebar::rebuildContent() { rebuildEditor(); }

QWidget* StudioSidebar::sectionContent(StudioSection section, const ui::InspectorContext& context) {
    auto* frame = new QWidget;
    frame->setObjectName(QString::fromUtf8(rawValue(section).data(), rawValue(section).size()) + "Section");
    auto* stack = new QVBoxLayout(frame);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    if (section == StudioSection::sound) {
        if (QWidget* page = openSoundPage(context)) {
            stack->addWidget(page);
            return frame;
        }
    }
    if (section == StudioSection::background || section == StudioSection::camera)
        stack->addWidget(new ClipScopeSlot(m_model, section, frame));
    if (const auto found = m_contents.find(section); found != m_contents.end() && found->second) {
        if (QWidget* content = found->second(*this, context)) stack->addWidget(content);
    } else {
        for (const std::string& title : emptyFrameGroups(section, m_model))
            stack->addWidget(new ui::InspectorGroup(title, context, nullptr, frame));
    }
    if (section == StudioSection::sound) stack->addWidget(new SoundPagesSlot(m_model, context.panel, frame));
    return frame;
}

QWidget* StudioSidebar::openSoundPage(const ui::InspectorContext& context) {
    if (!context.panel || !context.panel->openPage()) return nullptr;
    const std::string& open = *context.panel->openPage();
    for (const StudioSoundPage& page : studioSoundPages(m_model.replacementAudio().has_value(), m_model.music().has_value(),
                                                       m_model.soundEffects())) {
        if (page.id != open) continue;
        auto* shown = new ui::InspectorPage(page.id, page.title, page.symbol, page.summary, context);
        shown->setObjectName(QString::fromStdString(page.id) + ".page");
        if (const auto found = m_pageContents.find(page.id); found != m_pageContents.end() && found->second) {
            if (QWidget* content = found->second(*this, shown->childContext())) shown->addWidget(content);
        }
        return shown;
    }
    return nullptr;
}

void StudioSidebar::setPageContent(const std::string& pageID, SectionContent content) {
    m_pageContents[pageID] = std::move(content);
    if (shownSection() == StudioSection::sound) rebuildContent();
}

void StudioSidebar::select(StudioSection section) {
    if (section == m_section) return;
    m_section = section;
    const bool animates = !ui::editorReduceMotion() && m_editor->content();
    if (animates) ++m_animatedSwitches;
    // The panel is made anew for the new section: the old one's picture fades out over it.
    if (!m_switch || m_switch->parentWidget() != m_editor->panel()) m_switch = new ui::ChangeFade(m_editor->panel());
    m_switch->begin(kSwitchSpring, !animates);
    m_editor->setSelection(std::string(rawValue(shownSection())));
    emit sectionShown(shownSection());
}

void StudioSidebar::followBinding() {
    m_editor->setSelection(std::string(rawValue(shownSection())));
    emit sectionShown(shownSection());
}

void StudioSidebar::modelChanged(StudioProperty property) {
    std::optional<StudioSection> reveal;
    // A zoom's or an annotation's selection moved from `seen` to `now`.
    const auto follow = [this](StudioSection section, std::optional<foundation::Uuid>& seen,
                               const std::optional<foundation::Uuid>& now) {
        const auto shown = revealSection(section, seen.has_value(), now.has_value(), m_model.selectedClipID().has_value());
        seen = now;
        return shown;
    };
    switch (property) {
    case StudioProperty::selectedCueID:
        reveal = follow(StudioSection::zoom, m_seenCue, m_model.selectedCueID());
        break;
    case StudioProperty::isMusicSelected: {
        const bool now = m_model.isMusicSelected();
        if (now != m_seenMusic) reveal = revealMusicSection(now);
        m_seenMusic = now;
        break;
    }
    case StudioProperty::selectedAnnotationID:
        reveal = follow(StudioSection::annotate, m_seenAnnotation, m_model.selectedAnnotationID());
        break;
    case StudioProperty::selectedClipID: {
        const auto now = m_model.selectedClipID();
        reveal = revealClipSection(m_seenClip, now);
        m_seenClip = now;
        break;
    }
    case StudioProperty::hasCameraVideo:
        if (m_model.hasCameraVideo() != m_builtWithCamera) rebuildEditor();
        return;
    case StudioProperty::session:
    case StudioProperty::isLoaded:
        if (m_onScreen && m_stillMovie != m_model.screenMovieURL()) startStillTask();
        return;
    default:
        return;
    }
    if (reveal) select(*reveal);
}

void StudioSidebar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || m_onScreen) return;
    m_onScreen = true;
    if (m_services.wallpapers) m_services.wallpapers->refresh();
    startStillTask();
}

void StudioSidebar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    m_onScreen = false;
    m_stillTask.cancel();
    m_stillMovie.reset();
}

void StudioSidebar::startStillTask() {
    const std::filesystem::path movie = m_model.screenMovieURL();
    m_stillMovie = movie;
    ++m_stillLoads;
    m_model.loadPosterFrame(movie, m_stillTask.next(), [this](std::optional<QImage> still) {
        m_state.cameraScreenFrame = std::move(still);
        emit screenStillChanged();
    });
}

}  // namespace studio
