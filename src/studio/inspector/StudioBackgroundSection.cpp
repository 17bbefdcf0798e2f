#include "studio/inspector/StudioBackgroundSection.h"

#include <QPointer>
#include <QVBoxLayout>

#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "annotation/editor/view/BackdropPicker.h"
#include "annotation/editor/view/PanelButtons.h"
#include "studio/inspector/InspectorDisclosure.h"
#include "studio/inspector/StudioFilePanel.h"
#include "studio/inspector/StudioBackgroundEdits.h"
#include "studio/inspector/StudioInspectorTexts.h"
#include "studio/inspector/StudioMotionBackdropPanel.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

using S = RecordingStudioStyle;

constexpr int kPickerColumns = 5;

std::vector<annotation::AnnotationCustomWallpaper> recentOf(
    const annotation::AnnotationWallpaperStore* store) {
    return store ? store->recentWallpapers() : std::vector<annotation::AnnotationCustomWallpaper>{};
}

// The non-blocking open panel for one picture.
void openImagePanel(QWidget* window, StudioBackgroundSectionHost::ImageAnswer answer) {
    QStringList patterns;
    for (const std::string& extension : annotation::AnnotationWallpaperStore::acceptedImageExtensions())
        patterns << QStringLiteral("*.") + QString::fromStdString(extension);
    openFilePanel(window, "Choose a Background Image", QStringLiteral("Images (%1)").arg(patterns.join(' ')),
                  QStandardPaths::PicturesLocation, std::move(answer));
}

}  // namespace

StudioBackgroundSection::StudioBackgroundSection(RecordingStudioModel& model,
                                                 StudioBackgroundSectionHost host,
                                                 const ui::InspectorContext& context,
                                                 QWidget* parent)
    : QWidget(parent), m_model(model), m_host(std::move(host)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto addGroup = [&](const std::string& title) {
        if (!m_groups.empty()) column->addWidget(new ui::InspectorDivider(context, this));
        auto* group = new ui::InspectorGroup(title, context, nullptr, this);
        group->setObjectName(QString::fromStdString(title));
        column->addWidget(group);
        m_groups.push_back(group);
        return group;
    };

    // Background: the picker, with the recording's motion backdrop on its Motion tab.
    m_background = addGroup("Background");
    m_motion =
        new StudioMotionBackdropPanel(m_model, m_host.state, m_background->childContext(), this);
    m_motion->hide();
    buildPicker();

    // Frame: padding, corners, shadow, blur and the directional shadow.
    ui::InspectorGroup* frame = addGroup("Frame");
    auto* frameCard = new ui::InspectorCard(frame->childContext(), frame);
    for (const StudioLookSlider& bound : frameSliders()) addLookSlider(frameCard, bound);
    m_advanced =
        new InspectorDisclosure("Advanced shadow", m_host.state.showsAdvancedShadow, frameCard);
    m_advanced->onToggle = [this](bool open) {
        m_host.state.showsAdvancedShadow = open;
        m_advanced->setOpen(open);
    };
    m_directional = new ui::InspectorSwitch("Directional shadow",
                                            editedLook(m_model).shadowDirectional, m_advanced);
    m_directional->control()->onChange = [this](bool on) {
        setLookValue(m_model, [on](S& style) { style.shadowDirectional = on; });
    };
    m_advanced->addWidget(m_directional);
    auto* directionalCard = new ui::InspectorCard(frameCard->childContext(), m_advanced);
    for (const StudioLookSlider& bound : directionalShadowSliders())
        addLookSlider(directionalCard, bound);
    m_directionalSliders = directionalCard;
    m_advanced->addWidget(directionalCard);
    frameCard->addRow(m_advanced);
    frame->addWidget(frameCard);

    // Screen: the recording's brightness and contrast, whatever clip is in scope.
    ui::InspectorGroup* screen = addGroup("Screen");
    auto* screenCard = new ui::InspectorCard(screen->childContext(), screen);
    for (const StudioGradeSlider& bound : screenGradeSliders()) {
        auto* slider = new ui::RichSlider({bound.title, {-1, 1}, 0, signedPercentText, 0.0},
                                          m_model.style().screenGrade.*bound.field,
                                          screenCard->childContext());
        slider->setValueBinding = [this, field = bound.field](double value) {
            setScreenGradeValue(m_model, field, value);
        };
        screenCard->addRow(slider);
        m_sliders.push_back({bound.title, slider, [this, field = bound.field] {
                                 return m_model.style().screenGrade.*field;
                             }});
    }
    screen->addWidget(screenCard);
    column->addStretch(1);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this,
            [this](StudioProperty property) {
                switch (property) {
                    case StudioProperty::style:
                    case StudioProperty::pieceLooks:
                    case StudioProperty::clipTimeline:
                    case StudioProperty::selectedClipID:
                        refresh();
                        break;
                    // The playhead moves often while playing: only a new edit target matters.
                    case StudioProperty::currentTime:
                        if (lookPieceID(m_model) != m_pickerPieceID) refresh();
                        break;
                    default:
                        break;
                }
            });
    if (m_host.wallpaperStore) {
        connect(m_host.wallpaperStore,
                &annotation::AnnotationWallpaperStore::recentWallpapersChanged, this,
                [this] { m_picker->setRecentImages(recentOf(m_host.wallpaperStore)); });
    }
    refresh();
}

ui::RichSlider* StudioBackgroundSection::addLookSlider(ui::InspectorCard* card,
                                                       const StudioLookSlider& bound) {
    auto* slider = new ui::RichSlider(
        {bound.title, {bound.lo, bound.hi}, bound.defaultValue, bound.valueText, std::nullopt},
        editedLook(m_model).*bound.field, card->childContext());
    slider->setValueBinding = [this, field = bound.field](double value) {
        setLookValue(m_model, [field, value](S& style) { style.*field = value; });
    };
    card->addRow(slider);
    m_sliders.push_back(
        {bound.title, slider, [this, field = bound.field] { return editedLook(m_model).*field; }});
    return slider;
}

void StudioBackgroundSection::buildPicker() {
    m_pickerPieceID = lookPieceID(m_model);
    m_pickerMotionOn = m_model.style().motionBackground.has_value();
    if (m_picker) {
        // The motion panel is lent to the picker while its tab shows: take it back first.
        m_motion->hide();
        m_motion->setParent(this);
        m_picker->hide();
        m_picker->deleteLater();
    }
    annotation::BackdropPicker::Host host;
    host.onSelect = [this](const annotation::AnnotationBackgroundStyle& picked) {
        selectBackdrop(m_model, picked);
    };
    host.onPickImage = [this] { chooseBackgroundImage(); };
    host.motion = annotation::BackdropMotionTab{
        .isOn = m_pickerMotionOn,
        .setOn = [this](bool on) { setMotionOn(m_model, m_host.state, on); },
        .content = m_motion,
    };
    host.columnCount = kPickerColumns;
    host.desktopPicture = [store = m_host.wallpaperStore]() -> std::optional<std::filesystem::path> {
        return store ? store->desktopPicture() : std::nullopt;
    };
    m_picker = new annotation::BackdropPicker(
        m_host.defaults, pickerBackdrop(editedLook(m_model).background),
        recentOf(m_host.wallpaperStore), std::move(host), m_background);
    m_background->addWidget(m_picker);
}

void StudioBackgroundSection::chooseBackgroundImage() {
    // The answer may come after the section was rebuilt or closed: it writes the look edited then.
    QPointer<RecordingStudioModel> model(&m_model);
    annotation::AnnotationWallpaperStore* store = m_host.wallpaperStore;
    auto answer = [model, store](std::optional<std::filesystem::path> file) {
        if (!file || file->empty() || !model) return;
        useBackgroundImage(*model, store, *file);
    };
    if (m_host.chooseImage) {
        m_host.chooseImage(window(), std::move(answer));
    } else {
        openImagePanel(window(), std::move(answer));
    }
}

ui::RichSlider* StudioBackgroundSection::slider(const std::string& title) const {
    for (const BoundSlider& bound : m_sliders)
        if (bound.title == title) return bound.slider;
    return nullptr;
}

ui::InspectorGroup* StudioBackgroundSection::group(const std::string& title) const {
    for (ui::InspectorGroup* group : m_groups)
        if (group->objectName().toStdString() == title) return group;
    return nullptr;
}

void StudioBackgroundSection::refresh() {
    if (lookPieceID(m_model) != m_pickerPieceID) buildPicker();
    const RecordingStudioStyle look = editedLook(m_model);
    m_picker->setSelection(pickerBackdrop(look.background));
    const bool motionOn = m_model.style().motionBackground.has_value();
    if (motionOn != m_pickerMotionOn) {
        m_pickerMotionOn = motionOn;
        m_picker->setMotion(annotation::BackdropMotionTab{
            .isOn = motionOn,
            .setOn = [this](bool on) { setMotionOn(m_model, m_host.state, on); },
            .content = m_motion,
        });
    }
    m_motion->refresh();

    for (const BoundSlider& bound : m_sliders) bound.slider->setValue(bound.read());
    const StudioBackgroundControls controls = backgroundControls(m_model);
    slider("Blur")->parentWidget()->setVisible(controls.showsBlur);
    annotation::setPanelPartEnabled(m_advanced, controls.advancedShadowEnabled);
    m_directional->control()->setOn(look.shadowDirectional);
    const bool ownLook = lookPieceID(m_model).has_value();
    annotation::setPanelPartEnabled(m_directional, controls.directionalSwitchEnabled);
    m_directional->setToolTip(
        ownLook ? QStringLiteral("Every clip shares the directional shadow: set it with All clips")
                : QString());
    annotation::setPanelPartEnabled(m_directionalSliders, controls.directionalSlidersEnabled);
}

}  // namespace studio
