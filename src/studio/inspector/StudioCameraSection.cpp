#include "studio/inspector/StudioCameraSection.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QShowEvent>

#include "studio/inspector/InspectorDisclosure.h"
#include "studio/inspector/StudioCameraPreviews.h"
#include "studio/inspector/StudioCameraSceneRow.h"
#include "studio/inspector/StudioCameraSidebarState.h"
#include "studio/inspector/StudioCameraTiles.h"
#include "studio/inspector/StudioInspectorTexts.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

using Bubble = RecordingCameraBubbleSettings;

constexpr std::array kBlurs{RecordingCameraBackgroundBlur::off, RecordingCameraBackgroundBlur::light,
                            RecordingCameraBackgroundBlur::strong};

// The grade sliders, in order.
struct GradeSlider {
    StudioCameraSection::Slider slider;
    const char* title;
    double StudioColorGrade::*field;
};
constexpr std::array kGradeSliders{
    GradeSlider{StudioCameraSection::Slider::brightness, "Brightness", &StudioColorGrade::brightness},
    GradeSlider{StudioCameraSection::Slider::contrast, "Contrast", &StudioColorGrade::contrast},
    GradeSlider{StudioCameraSection::Slider::saturation, "Saturation", &StudioColorGrade::saturation},
    GradeSlider{StudioCameraSection::Slider::warmth, "Warmth", &StudioColorGrade::warmth},
};

QString text(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

QVBoxLayout* cameraBareColumn(QWidget* widget, int spacing) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Tiles in rows of four equal columns.
QGridLayout* fourColumnGrid(const std::vector<QWidget*>& tiles, int columnSpacing, int rowSpacing) {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(columnSpacing);
    grid->setVerticalSpacing(rowSpacing);
    for (std::size_t i = 0; i < tiles.size(); ++i) grid->addWidget(tiles[i], int(i / 4), int(i % 4));
    for (int column = 0; column < 4; ++column) grid->setColumnStretch(column, 1);
    return grid;
}

// The properties that change what the two scoped groups show: the settings in scope, the
// clip in scope, and the canvas the corners and sides are measured on.
bool changesScopedCamera(StudioProperty property) {
    switch (property) {
    case StudioProperty::style:
    case StudioProperty::pieceLooks:
    case StudioProperty::clipTimeline:
    case StudioProperty::selectedClipID:
    case StudioProperty::currentTime:
    case StudioProperty::hasCameraVideo:
    case StudioProperty::videoSize:
    case StudioProperty::exportAspect:
    case StudioProperty::exportAspectMode:
    case StudioProperty::videoCropRect:
        return true;
    default:
        return false;
    }
}

}  // namespace

StudioCameraSection::StudioCameraSection(RecordingStudioModel& model, StudioCameraSidebarState& state,
                                         const ui::InspectorContext& context, QWidget* parent)
    : QWidget(parent), m_model(model), m_state(state) {
    setObjectName("cameraSectionContent");
    auto* column = cameraBareColumn(this, 0);
    buildCameraGroup(context, column);
    buildLookGroup(context, column);
    buildMomentsGroup(context, column);
    m_previews = new StudioCameraPreviews(m_model, m_state, this);

    connect(&m_state, &StudioCameraSidebarState::picturesChanged, this, &StudioCameraSection::refreshPictures);
    connect(&m_model, &RecordingStudioModel::propertyChanged, this, [this](StudioProperty property) {
        if (changesScopedCamera(property)) refresh();
        if (property == StudioProperty::cameraScenes || property == StudioProperty::clipTimeline) rebuildMoments();
        if ((property == StudioProperty::session || property == StudioProperty::isLoaded) && m_onScreen &&
            m_previewMovie != m_model.screenMovieURL()) {
            startPreviews();
        }
    });
    refresh();
    refreshPictures();
    rebuildMoments();
}

StudioCameraSection::~StudioCameraSection() { m_previews->cancel(); }

void StudioCameraSection::buildCameraGroup(const ui::InspectorContext& context, QVBoxLayout* column) {
    m_show = new ui::EditorSwitch("Show camera");
    m_show->setToolTip("Show the camera in the video");
    m_show->onChange = [this](bool on) { change([on](Bubble& s) { s.isVisible = on; }); };
    auto* group = new ui::InspectorGroup("Camera", context, m_show, this);
    group->setObjectName("cameraGroup");
    column->addWidget(group);

    auto* body = new QWidget(group);
    auto* stack = cameraBareColumn(body, 12);
    for (StudioCameraChoice choice : kCameraLayoutChoices) {
        auto* tile = new CameraLayoutTile(choice, body);
        tile->setToolTip(text(cameraChoiceHelp(choice)));
        connect(tile, &QAbstractButton::clicked, this, [this, choice] { chooseCameraLayout(m_model, choice); });
        m_layoutTiles.push_back(tile);
    }
    stack->addLayout(fourColumnGrid({m_layoutTiles.begin(), m_layoutTiles.end()}, 7, 9));

    m_details = new QWidget(body);
    auto* details = cameraBareColumn(m_details, 12);
    m_position = new QWidget(m_details);
    auto* position = cameraBareColumn(m_position, 8);
    position->setContentsMargins(0, 4, 0, 0);
    auto* positionTitle = new ui::TokenLabel("Position", ui::tokens::textPrimary, m_position);
    positionTitle->setFont(ui::interfaceFont(13, QFont::Normal));
    position->addWidget(positionTitle);
    m_pad = new CameraCornerPad(m_position);
    m_pad->onSelect = [this](StudioCameraCorner corner) { moveCamera(m_model, corner); };
    position->addWidget(m_pad);
    details->addWidget(m_position);

    m_layoutCard = new ui::InspectorCard(group->childContext(), m_details);
    const auto menuRow = [this](Row which, const std::string& title, std::vector<std::string> options,
                                const std::string& help, std::function<void(int)> choose) {
        auto* row = new ui::InspectorMenuRow(title, std::move(options), 0, m_layoutCard);
        if (!help.empty()) row->setToolTip(QString::fromStdString(help));
        row->chips()->onSelect = std::move(choose);
        m_layoutCard->addRow(row);
        m_rows[which] = row;
    };
    const auto switchRow = [this](Row which, const std::string& title, const std::string& help,
                                  std::function<void(bool)> write) {
        auto* row = new ui::InspectorSwitch(title, false, m_layoutCard);
        row->setToolTip(QString::fromStdString(help));
        row->control()->onChange = std::move(write);
        m_layoutCard->addRow(row);
        m_rows[which] = row;
    };
    menuRow(Row::sideAcross, "Side", {"Left", "Right"}, "", [this](int i) {
        setCameraSide(m_model, i == 0 ? StudioCameraSide::left : StudioCameraSide::right);
    });
    menuRow(Row::sideUpDown, "Side", {"Top", "Bottom"}, "", [this](int i) {
        setCameraSide(m_model, i == 0 ? StudioCameraSide::top : StudioCameraSide::bottom);
    });
    menuRow(Row::screen, "Screen", {"Fill", "Fit"}, "Fill covers the screen's half, cropping its edges; Fit shows all of it",
            [this](int i) { change([i](Bubble& s) { s.splitFitsScreen = i == 1; }); });
    switchRow(Row::besideTilt, "3D", "Turn the screen a little towards the camera, in perspective",
              [this](bool on) { change([on](Bubble& s) { s.besideTilt = on; }); });
    addSlider(Slider::width, m_layoutCard, "Width", 0.2, 0.65, 0.3, ui::percentText, std::nullopt,
              [this](double v) { change([v](Bubble& s) { s.splitShare = v; }); });
    addSlider(Slider::besideSize, m_layoutCard, "Size", 0.2, 0.65, 0.45, ui::percentText, std::nullopt,
              [this](double v) { change([v](Bubble& s) { s.splitShare = v; }); });
    addSlider(Slider::size, m_layoutCard, "Size", 0.12, largestCameraSize(RecordingCameraLayout::wide), 0.34,
              ui::percentText, std::nullopt, [this](double v) { setCameraSize(m_model, v); });
    addSlider(Slider::cutoutSize, m_layoutCard, "Size", 0.12, largestCameraSize(RecordingCameraLayout::cutout), 0.34,
              ui::percentText, std::nullopt, [this](double v) { setCameraSize(m_model, v); });
    addSlider(Slider::spacing, m_layoutCard, "Spacing", 0, 0.1, 0.04, cameraSpacingText, std::nullopt,
              [this](double v) { change([v](Bubble& s) { s.splitSpacing = v; }); });
    addSlider(Slider::roundness, m_layoutCard, "Roundness", 0.05, 0.5, 0.12, cameraRoundnessText, std::nullopt,
              [this](double v) { change([v](Bubble& s) { s.roundness = v; }); });
    switchRow(Row::shrinksDuringZoom, "Shrink during zooms",
              "While the screen zooms in, the camera gets smaller in its corner, and grows back as the zoom ends",
              [this](bool on) { change([on](Bubble& s) { s.shrinksDuringZoom = on; }); });
    menuRow(Row::backgroundBlur, "Background blur", {"Off", "Light", "Strong"},
            "Blur the room behind you and keep you sharp", [this](int i) {
                if (i < 0 || i >= int(kBlurs.size())) return;
                change([i](Bubble& s) { s.backgroundBlur = kBlurs[std::size_t(i)]; });
            });
    switchRow(Row::mirror, "Mirror", "Flip the camera left to right, like a mirror",
              [this](bool on) { change([on](Bubble& s) { s.mirrored = on; }); });
    details->addWidget(m_layoutCard);
    stack->addWidget(m_details);
    group->addWidget(body);
}

ui::RichSlider* StudioCameraSection::addSlider(Slider which, ui::InspectorCard* card, const std::string& title,
                                               double lo, double hi, double defaultValue,
                                               std::function<std::string(double)> text,
                                               std::optional<double> fillOrigin, std::function<void(double)> write) {
    auto* slider =
        new ui::RichSlider({title, {lo, hi}, defaultValue, std::move(text), fillOrigin}, defaultValue, card->childContext());
    slider->setValueBinding = std::move(write);
    card->addRow(slider);
    m_sliders[which] = slider;
    return slider;
}

void StudioCameraSection::buildLookGroup(const ui::InspectorContext& context, QVBoxLayout* column) {
    m_lookGroup = new ui::InspectorGroup("Look", context, nullptr, this);
    m_lookGroup->setObjectName("lookGroup");
    column->addWidget(m_lookGroup);
    auto* body = new QWidget(m_lookGroup);
    auto* stack = cameraBareColumn(body, 12);
    for (render::StudioCameraLook look : kStudioCameraLooks) {
        auto* tile = new CameraLookTile(look, body);
        tile->setToolTip(text(cameraLookHelp(look)));
        connect(tile, &QAbstractButton::clicked, this,
                [this, look] { change([look](Bubble& s) { s.grade = render::grade(look); }); });
        m_lookTiles.push_back(tile);
    }
    stack->addLayout(fourColumnGrid({m_lookTiles.begin(), m_lookTiles.end()}, 6, 8));

    m_adjust = new InspectorDisclosure("Adjust", m_state.showsCameraAdjust(), body);
    m_adjust->onToggle = [this](bool open) {
        m_state.setShowsCameraAdjust(open);
        m_adjust->setOpen(open);
    };
    // "Custom" at the end of the disclosure's label while the grade is no look's.
    auto* label = new QHBoxLayout(m_adjust->header());
    label->setContentsMargins(0, 0, 0, 0);
    label->addStretch(1);
    m_custom = new ui::TokenLabel("Custom", ui::tokens::textSecondary, m_adjust->header());
    m_custom->setFont(ui::interfaceFont(11, QFont::Normal));
    m_custom->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(m_custom);
    auto* card = new ui::InspectorCard(m_lookGroup->childContext(), m_adjust);
    for (const GradeSlider& bound : kGradeSliders) {
        addSlider(bound.slider, card, bound.title, -1, 1, 0, signedPercentText, 0.0, [this, field = bound.field](double v) {
            change([field, v](Bubble& s) { s.grade.*field = v; });
        });
    }
    m_adjust->addWidget(card);
    stack->addWidget(m_adjust);
    m_lookGroup->addWidget(body);
}

void StudioCameraSection::buildMomentsGroup(const ui::InspectorContext& context, QVBoxLayout* column) {
    auto* group = new ui::InspectorGroup("Camera Moments", context, nullptr, this);
    group->setObjectName("cameraMomentsGroup");
    column->addWidget(group);
    auto* body = new QWidget(group);
    auto* stack = cameraBareColumn(body, 10);
    m_momentList = new QWidget(body);
    m_momentColumn = cameraBareColumn(m_momentList, 6);
    stack->addWidget(m_momentList);
    m_addMoment = new ui::EditorSoftButton("Add at Playhead", "person.crop.rectangle", ui::EditorSoftButton::Role::normal,
                                           false, body);
    connect(m_addMoment, &QAbstractButton::clicked, this, [this] { m_model.addCameraSceneAtPlayhead(); });
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addWidget(m_addMoment);
    buttonRow->addStretch(1);
    stack->addLayout(buttonRow);
    stack->addWidget(ui::makeInspectorNote("Change the camera for part of the video.", body));
    group->addWidget(body);
}

CameraLayoutTile* StudioCameraSection::layoutTile(StudioCameraChoice choice) const {
    for (CameraLayoutTile* tile : m_layoutTiles)
        if (tile->choice() == choice) return tile;
    return nullptr;
}

CameraLookTile* StudioCameraSection::lookTile(render::StudioCameraLook look) const {
    for (CameraLookTile* tile : m_lookTiles)
        if (tile->look() == look) return tile;
    return nullptr;
}

bool StudioCameraSection::isShown(QWidget* control) const {
    for (QWidget* w = control; w && w != this; w = w->parentWidget())
        if (w->isHidden()) return false;
    return true;
}

void StudioCameraSection::change(const std::function<void(Bubble&)>& edit) {
    Bubble settings = cameraSettings(m_model);
    edit(settings);
    setCameraSettings(m_model, settings);
}

void StudioCameraSection::refresh() {
    const Bubble s = cameraSettings(m_model);
    m_show->setOn(s.isVisible);
    const StudioCameraChoice choice = currentCameraChoice(s);
    const StudioCameraSide side = cameraSide(m_model, s);
    for (CameraLayoutTile* tile : m_layoutTiles) {
        tile->setSelected(tile->choice() == choice);
        tile->setSide(side);
    }
    m_details->setVisible(s.isVisible);
    m_position->setVisible(floatsOverScreen(s.layout));
    m_pad->setSelected(cameraCorner(m_model, s));

    // A control stands in a holder of the card: the holder goes with it.
    const auto show = [](QWidget* control, bool shown) { control->parentWidget()->setVisible(shown); };
    const std::vector<StudioCameraControl> controls = cameraLayoutControls(s.layout);
    const auto has = [&](StudioCameraControl control) { return std::ranges::find(controls, control) != controls.end(); };
    const bool tall = m_model.canvasSize().height() > m_model.canvasSize().width();
    show(m_rows[Row::sideAcross], has(StudioCameraControl::side) && !tall);
    show(m_rows[Row::sideUpDown], has(StudioCameraControl::side) && tall);
    show(m_rows[Row::screen], has(StudioCameraControl::screen));
    show(m_rows[Row::besideTilt], has(StudioCameraControl::besideTilt));
    show(m_rows[Row::shrinksDuringZoom], has(StudioCameraControl::shrinksDuringZoom));
    show(m_sliders[Slider::width], has(StudioCameraControl::width));
    show(m_sliders[Slider::besideSize], has(StudioCameraControl::besideSize));
    const bool cutout = s.layout == RecordingCameraLayout::cutout;
    show(m_sliders[Slider::size], has(StudioCameraControl::size) && !cutout);
    show(m_sliders[Slider::cutoutSize], has(StudioCameraControl::size) && cutout);
    show(m_sliders[Slider::spacing], has(StudioCameraControl::spacing));
    show(m_sliders[Slider::roundness], has(StudioCameraControl::roundness));
    show(m_rows[Row::backgroundBlur], !cutout);

    const int sideIndex = side == StudioCameraSide::left || side == StudioCameraSide::top ? 0 : 1;
    static_cast<ui::InspectorMenuRow*>(m_rows[Row::sideAcross])->chips()->setSelected(sideIndex);
    static_cast<ui::InspectorMenuRow*>(m_rows[Row::sideUpDown])->chips()->setSelected(sideIndex);
    static_cast<ui::InspectorMenuRow*>(m_rows[Row::screen])->chips()->setSelected(s.splitFitsScreen ? 1 : 0);
    static_cast<ui::InspectorMenuRow*>(m_rows[Row::backgroundBlur])
        ->chips()
        ->setSelected(int(std::ranges::find(kBlurs, s.backgroundBlur) - kBlurs.begin()));
    static_cast<ui::InspectorSwitch*>(m_rows[Row::besideTilt])->control()->setOn(s.besideTilt);
    static_cast<ui::InspectorSwitch*>(m_rows[Row::shrinksDuringZoom])->control()->setOn(s.shrinksDuringZoom);
    static_cast<ui::InspectorSwitch*>(m_rows[Row::mirror])->control()->setOn(s.mirrored);

    const auto value = [this](Slider which, double v) {
        if (!m_sliders[which]->isDragging()) m_sliders[which]->setValue(v);
    };
    value(Slider::width, s.splitShare.value_or(0.3));
    value(Slider::besideSize, s.splitShare.value_or(0.45));
    value(Slider::size, s.size);
    value(Slider::cutoutSize, s.size);
    value(Slider::spacing, s.splitSpacing.value_or(0.04));
    value(Slider::roundness, s.roundness);

    m_lookGroup->setVisible(s.isVisible && m_model.hasCameraVideo());
    const auto look = render::cameraLookMatching(s.grade);
    for (CameraLookTile* tile : m_lookTiles) tile->setSelected(look == tile->look());
    m_custom->setVisible(!look);
    for (const GradeSlider& bound : kGradeSliders) value(bound.slider, s.grade.*bound.field);
}

void StudioCameraSection::refreshPictures() {
    for (CameraLayoutTile* tile : m_layoutTiles) tile->setPictures(m_state.cameraFaceFrame(), m_state.cameraCutFrame());
    for (CameraLookTile* tile : m_lookTiles) tile->setFrame(m_state.lookPicture(tile->look()));
}

void StudioCameraSection::rebuildMoments() {
    // The old rows go once the event is over: one may hold the trash button that was clicked.
    for (StudioCameraSceneRow* row : m_momentRows) {
        row->hide();
        m_momentColumn->removeWidget(row);
        row->deleteLater();
    }
    m_momentRows.clear();
    for (const RecordingCameraSceneTimelineBlock& block : m_model.cameraSceneBlocks()) {
        auto* row = new StudioCameraSceneRow(m_model, block, m_momentList);
        m_momentColumn->addWidget(row);
        m_momentRows.push_back(row);
    }
    m_momentList->setVisible(!m_model.cameraScenes().empty());
}

void StudioCameraSection::startPreviews() {
    m_previewMovie = m_model.screenMovieURL();
    m_previews->loadCameraPreviews();
}

void StudioCameraSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous() || m_onScreen) return;
    m_onScreen = true;
    startPreviews();
}

void StudioCameraSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    m_onScreen = false;
    m_previews->cancel();
}

}  // namespace studio
