#include "annotation/editor/view/ScreenshotTiltPanel.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/LookPanelLogic.h"
#include "annotation/editor/TiltPanelLogic.h"
#include "annotation/editor/look/LookThumbnail.h"
#include "annotation/editor/view/MovePad.h"
#include "annotation/editor/view/PanelButtons.h"
#include "annotation/editor/view/TiltPresetTile.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace annotation {

namespace {

constexpr AnnotationProgressiveBlurMode kShapes[] = {AnnotationProgressiveBlurMode::radial,
                                                     AnnotationProgressiveBlurMode::directional};

int shapeIndex(AnnotationProgressiveBlurMode mode) {
    return mode == AnnotationProgressiveBlurMode::directional ? 1 : 0;
}

}  // namespace

ScreenshotTiltPanel::ScreenshotTiltPanel(AnnotationEditorModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    const ui::InspectorContext context;
    const AnnotationBackgroundSettings& look = m_model.backgroundSettings();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Presets.
    auto* presets = new ui::InspectorGroup("Presets", context, nullptr, this);
    auto* grid = new QWidget(presets);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(8);
    int index = 0;
    for (const TiltPreset preset : allTiltPresets()) {
        auto* tile = new TiltPresetTile(preset, look.style, matches(preset, look.camera), grid);
        connect(tile, &QAbstractButton::clicked, this, [this, preset] { applyPreset(preset); });
        cells->addWidget(tile, index / 3, index % 3);
        m_tiles.push_back(tile);
        ++index;
    }
    for (int c = 0; c < 3; ++c) cells->setColumnStretch(c, 1);
    presets->addWidget(grid);
    column->addWidget(presets);
    column->addWidget(new ui::InspectorDivider(context, this));

    // Adjust.
    m_reset = new AccentTextButton("Reset", "Put the screenshot back flat");
    m_reset->setHidesWhenDisabled(true);
    connect(m_reset, &QAbstractButton::clicked, this, &ScreenshotTiltPanel::resetCamera);
    auto* adjust = new ui::InspectorGroup("Adjust", context, m_reset, this);
    auto* adjustContent = new QWidget(adjust);
    auto* adjustColumn = new QVBoxLayout(adjustContent);
    adjustColumn->setContentsMargins(0, 0, 0, 0);
    adjustColumn->setSpacing(14);
    auto* sliders = new ui::InspectorCard(adjust->childContext(), adjustContent);
    addSlider(
        sliders, "Turn", lookRanges::turn.lo, lookRanges::turn.hi, 0, 0, turnText,
        [](const auto& s) { return -s.camera.rotationYDegrees; },
        [](auto& s, double v) { s.camera.rotationYDegrees = -v; });
    addSlider(
        sliders, "Lean", lookRanges::lean.lo, lookRanges::lean.hi, 0, 0, leanText,
        [](const auto& s) { return s.camera.rotationXDegrees; },
        [](auto& s, double v) { s.camera.rotationXDegrees = v; });
    addSlider(
        sliders, "Roll", lookRanges::roll.lo, lookRanges::roll.hi, 0, 0, rollText,
        [](const auto& s) { return s.camera.rollDegrees; },
        [](auto& s, double v) { s.camera.rollDegrees = v; });
    addSlider(
        sliders, "Zoom", lookRanges::zoom.lo, lookRanges::zoom.hi, 1, 1, ui::percentText,
        [](const auto& s) { return s.camera.zoom; }, [](auto& s, double v) { s.camera.zoom = v; });
    addSlider(
        sliders, "Depth", lookRanges::depth.lo, lookRanges::depth.hi, 24, std::nullopt,
        [](double v) {
            return ui::percentText((v - lookRanges::depth.lo) /
                                   (lookRanges::depth.hi - lookRanges::depth.lo));
        },
        [](const auto& s) { return s.camera.fieldOfViewDegrees; },
        [](auto& s, double v) { s.camera.fieldOfViewDegrees = v; });
    // One box width down the card, so the tracks line up.
    int box = 0;
    for (const BoundSlider& bound : m_sliders) box = std::max(box, bound.slider->readout()->boxWidth().value_or(0));
    for (const BoundSlider& bound : m_sliders) bound.slider->readout()->setBoxWidth(box);
    adjustColumn->addWidget(sliders);

    auto* move = new QWidget(adjustContent);
    auto* moveColumn = new QVBoxLayout(move);
    moveColumn->setContentsMargins(0, 0, 0, 0);
    moveColumn->setSpacing(8);
    auto* moveRow = new QHBoxLayout();
    moveRow->setSpacing(6);
    moveRow->addWidget(ui::makeInspectorLabel("Move", move));
    ui::addFlexibleSpace(moveRow, 8);
    m_recentre = new SmallSymbolButton("arrow.counterclockwise", "Centre it again", move);
    connect(m_recentre, &QAbstractButton::clicked, this, &ScreenshotTiltPanel::recentre);
    moveRow->addWidget(m_recentre);
    m_moveState = new ui::TokenLabel(QString(), ui::tokens::textSecondary, move);
    m_moveState->setFont(ui::interfaceFont(12, QFont::Normal));
    moveRow->addWidget(m_moveState);
    moveColumn->addLayout(moveRow);
    m_pad = new MovePad(QPointF(look.camera.panX, look.camera.panY), move);
    m_pad->onChange = [this](QPointF pan) { setPan(pan); };
    moveColumn->addWidget(m_pad);
    adjustColumn->addWidget(move);
    adjust->addWidget(adjustContent);
    column->addWidget(adjust);
    column->addWidget(new ui::InspectorDivider(context, this));

    // Focus blur.
    m_blurSwitch = new ui::EditorSwitch("Focus blur");
    m_blurSwitch->onChange = [this](bool on) { setFocusBlurEnabled(on); };
    auto* blur = new ui::InspectorGroup("Focus blur", context, m_blurSwitch, this);
    m_blurContent = new QWidget(blur);
    m_blurContent->setToolTip(QStringLiteral(
        "Keeps the middle sharp and softens the rest, like a camera's depth of field"));
    auto* blurColumn = new QVBoxLayout(m_blurContent);
    blurColumn->setContentsMargins(0, 0, 0, 0);
    blurColumn->setSpacing(18);
    auto* blurCard = new ui::InspectorCard(blur->childContext(), m_blurContent);
    m_shape = new ui::InspectorMenuRow("Shape", {"Circle", "Band"},
                                       shapeIndex(look.progressiveBlur.mode));
    m_shape->chips()->onSelect = [this](int i) { setFocusBlurShape(kShapes[i]); };
    blurCard->addRow(m_shape);
    addSlider(
        blurCard, "Strength", 2, lookRanges::blurStrength.hi, 18, std::nullopt,
        [](double v) { return ui::percentText(v / lookRanges::blurStrength.hi); },
        [](const auto& s) { return s.progressiveBlur.strength; },
        [](auto& s, double v) { s.progressiveBlur.strength = v; });
    addSlider(
        blurCard, "Sharp area", lookRanges::blurFocusSize.lo, lookRanges::blurFocusSize.hi, 0.45,
        std::nullopt, ui::percentText, [](const auto& s) { return s.progressiveBlur.focusSize; },
        [](auto& s, double v) { s.progressiveBlur.focusSize = v; });
    blurColumn->addWidget(blurCard);
    blur->addWidget(m_blurContent);
    column->addWidget(blur);
    column->addStretch(1);

    connect(&m_model, &AnnotationEditorModel::propertyChanged, this,
            [this](EditorProperty property) {
                if (property == EditorProperty::backgroundSettings) refresh();
                if (property == EditorProperty::coveredPreviewImage) refreshPicture();
            });
    refreshPicture();
    refresh();
}

ui::RichSlider* ScreenshotTiltPanel::addSlider(
    QWidget* card, const QString& title, double lo, double hi, double defaultValue,
    std::optional<double> fillOrigin, std::function<std::string(double)> text,
    std::function<double(const AnnotationBackgroundSettings&)> read,
    std::function<void(AnnotationBackgroundSettings&, double)> write) {
    auto* owner = static_cast<ui::InspectorCard*>(card);
    ui::RichSlider::Options options{
        title.toStdString(), {lo, hi}, defaultValue, std::move(text), fillOrigin};
    auto* slider = new ui::RichSlider(std::move(options), read(m_model.backgroundSettings()),
                                      owner->childContext());
    slider->onChange = [this] {
        if (onEditorAction) onEditorAction();
    };
    slider->onEnded = [] {};
    slider->setValueBinding = [this, write = std::move(write)](double value) {
        store([&](AnnotationBackgroundSettings& s) { write(s, value); });
    };
    owner->addRow(slider);
    m_sliders.push_back({title, slider, std::move(read)});
    return slider;
}

ui::RichSlider* ScreenshotTiltPanel::slider(const QString& title) const {
    for (const BoundSlider& bound : m_sliders)
        if (bound.title == title) return bound.slider;
    return nullptr;
}

void ScreenshotTiltPanel::setLookPicture(std::optional<QImage> picture) {
    m_lendsPicture = true;
    m_picture = std::move(picture);
    for (TiltPresetTile* tile : m_tiles) tile->setLookPicture(m_picture);
}

void ScreenshotTiltPanel::refreshPicture() {
    if (m_lendsPicture) return;
    m_picture = makeLookThumbnailPicture(m_model.coveredPreviewImage());
    for (TiltPresetTile* tile : m_tiles) tile->setLookPicture(m_picture);
}

void ScreenshotTiltPanel::store(const std::function<void(AnnotationBackgroundSettings&)>& change) {
    storeLookChange(m_model, change);
}

void ScreenshotTiltPanel::edit(const std::function<void(AnnotationBackgroundSettings&)>& change) {
    if (onEditorAction) onEditorAction();
    storeLookChange(m_model, change, panelSpring(kTiltSpringResponse, ui::editorReduceMotion()));
}

void ScreenshotTiltPanel::applyPreset(TiltPreset preset) {
    edit([preset](AnnotationBackgroundSettings& s) { s.camera = camera(preset); });
}

void ScreenshotTiltPanel::resetCamera() {
    edit([](AnnotationBackgroundSettings& s) { s.camera = flatCamera(); });
}

void ScreenshotTiltPanel::recentre() {
    edit([](AnnotationBackgroundSettings& s) {
        s.camera.panX = 0;
        s.camera.panY = 0;
    });
}

void ScreenshotTiltPanel::setPan(QPointF pan) {
    // The card follows the pad's knob under the pointer: no spring between them.
    if (onEditorAction) onEditorAction();
    store([pan](AnnotationBackgroundSettings& s) {
        s.camera.panX = pan.x();
        s.camera.panY = pan.y();
    });
}

void ScreenshotTiltPanel::setFocusBlurEnabled(bool enabled) {
    edit([enabled](AnnotationBackgroundSettings& s) { s.progressiveBlur.isEnabled = enabled; });
}

void ScreenshotTiltPanel::setFocusBlurShape(AnnotationProgressiveBlurMode mode) {
    edit([mode](AnnotationBackgroundSettings& s) { s.progressiveBlur.mode = mode; });
}

void ScreenshotTiltPanel::refresh() {
    const AnnotationBackgroundSettings& look = m_model.backgroundSettings();
    for (TiltPresetTile* tile : m_tiles) {
        tile->setBackdrop(look.style);
        tile->setSelected(matches(tile->preset(), look.camera));
    }
    for (const BoundSlider& bound : m_sliders) bound.slider->setValue(bound.read(look));
    const bool flat = look.camera.isNeutral();
    m_reset->setEnabled(!flat);
    m_reset->update();
    const bool centred = isPanCentered(look.camera);
    m_recentre->setVisible(!centred);
    m_moveState->setText(centred ? QStringLiteral("Centered") : QStringLiteral("Moved"));
    m_pad->setPan(QPointF(look.camera.panX, look.camera.panY));
    m_blurSwitch->setOn(look.progressiveBlur.isEnabled);
    setPanelPartEnabled(m_blurContent, look.progressiveBlur.isEnabled);
    m_shape->chips()->setSelected(shapeIndex(look.progressiveBlur.mode));
}

}  // namespace annotation
