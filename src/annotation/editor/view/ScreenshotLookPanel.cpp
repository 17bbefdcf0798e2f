#include "annotation/editor/view/ScreenshotLookPanel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "annotation/editor/look/LookThumbnail.h"
#include "annotation/editor/view/BackdropPicker.h"
#include "annotation/editor/view/LookPanelPads.h"
#include "annotation/editor/view/PanelButtons.h"
#include "annotation/editor/view/SavedLookTiles.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorKitLogic.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/LookNamePrompt.h"
#include "ui/widgets/RichSlider.h"

namespace annotation {

namespace {

using S = AnnotationBackgroundSettings;

constexpr AnnotationShadowStyle kShadowStyles[] = {
    AnnotationShadowStyle::soft, AnnotationShadowStyle::long_, AnnotationShadowStyle::glow,
    AnnotationShadowStyle::crisp};
constexpr AnnotationWindowFrame kFrames[] = {
    AnnotationWindowFrame::none, AnnotationWindowFrame::window, AnnotationWindowFrame::browser,
    AnnotationWindowFrame::macBook};
constexpr AnnotationWindowFrameTone kTones[] = {AnnotationWindowFrameTone::light,
                                                AnnotationWindowFrameTone::dark,
                                                AnnotationWindowFrameTone::automatic};
constexpr FrameOutline kOutlines[] = {FrameOutline::none, FrameOutline::light, FrameOutline::dark};

template <typename T, std::size_t N>
int indexOf(const T (&list)[N], T value) {
    for (std::size_t i = 0; i < N; ++i)
        if (list[i] == value) return int(i);
    return -1;
}

std::vector<AnnotationCustomWallpaper> recentOf(const AnnotationWallpaperStore* store) {
    return store ? store->recentWallpapers() : std::vector<AnnotationCustomWallpaper>{};
}

// A titled row of a card: the title on the left, the control on the right.
QWidget* titledRow(const QString& title, QWidget* control, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    auto* label = new ui::TokenLabel(title, ui::tokens::textPrimary, row);
    label->setFont(ui::interfaceFont(13, QFont::Normal));
    line->addWidget(label);
    control->setParent(row);
    line->addWidget(control, 1);
    return row;
}

}  // namespace

ScreenshotLookPanel::ScreenshotLookPanel(AnnotationEditorModel& model, LookPanelHost host, QWidget* parent)
    : QWidget(parent), m_model(model), m_host(std::move(host)) {
    const ui::InspectorContext context;
    const S& look = m_model.backgroundSettings();
    if (!look.style.isNone()) m_lastBackdrop = look.style;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Saved looks.
    m_startOver = new AccentTextButton("Start over", "Take the background, frame and tilt off");
    connect(m_startOver, &QAbstractButton::clicked, this, &ScreenshotLookPanel::startOver);
    auto* saved = new ui::InspectorGroup("Saved looks", context, m_startOver, this);
    m_savedContent = new QWidget(saved);
    m_savedColumn = new QVBoxLayout(m_savedContent);
    m_savedColumn->setContentsMargins(0, 0, 0, 0);
    saved->addWidget(m_savedContent);
    column->addWidget(saved);
    column->addWidget(new ui::InspectorDivider(context, this));

    // Background.
    m_backgroundSwitch = new ui::EditorSwitch("Background");
    m_backgroundSwitch->onChange = [this](bool on) { setBackgroundEnabled(on); };
    auto* background = new ui::InspectorGroup("Background", context, m_backgroundSwitch, this);
    BackdropPicker::Host pickerHost;
    pickerHost.onSelect = [this](const AnnotationBackgroundStyle& style) { selectBackdrop(style); };
    pickerHost.onPickImage = [this] {
        if (m_host.onEditorAction) m_host.onEditorAction();
        if (m_host.onPickImage) m_host.onPickImage();
    };
    pickerHost.columnCount = 6;
    pickerHost.desktopPicture = [store = m_host.wallpapers]() -> std::optional<std::filesystem::path> {
        return store ? store->desktopPicture() : std::nullopt;
    };
    m_picker = new BackdropPicker(m_host.defaults, look.style, recentOf(m_host.wallpapers),
                                  std::move(pickerHost), background);
    background->addWidget(m_picker);
    column->addWidget(background);
    column->addWidget(new ui::InspectorDivider(context, this));

    // Frame: padding, corners, shadow.
    auto* frame = new ui::InspectorGroup("Frame", context, nullptr, this);
    m_frameCard = new ui::InspectorCard(frame->childContext(), frame);
    const S defaults;
    addSlider(m_frameCard, "Padding", lookRanges::padding.hi, defaults.padding, ui::percentText,
              &S::padding);
    addSlider(
        m_frameCard, "Corners", lookRanges::cornerRadius.hi, defaults.cornerRadius,
        [](double v) { return ui::percentText(v / lookRanges::cornerRadius.hi); },
        &S::cornerRadius);
    addSlider(m_frameCard, "Shadow", lookRanges::shadow.hi, defaults.shadow, ui::percentText,
              &S::shadow);
    m_shadowStyle = new ui::InspectorMenuRow("Style", {"Soft", "Long", "Glow", "Crisp"},
                                             indexOf(kShadowStyles, look.shadowStyle));
    m_shadowStyle->chips()->onSelect = [this](int i) { setShadowStyle(kShadowStyles[i]); };
    m_frameCard->addRow(m_shadowStyle);
    frame->addWidget(m_frameCard);
    m_frameNote = ui::makeInspectorNote(
        "Turn on a background to give the screenshot room, rounded corners and a shadow.", frame);
    frame->addWidget(m_frameNote);
    column->addWidget(frame);

    // Window and Outline, then Blur and Grain: only with a backdrop.
    m_windowGroup = new ui::InspectorGroup("Window and Outline", context, nullptr, this);
    m_windowGroup->layout()->setContentsMargins(0, 16, 0, 0);
    m_windowGroup->addWidget(buildWindowSection(m_windowGroup));
    column->addWidget(m_windowGroup);
    m_blurGroup = new ui::InspectorGroup("Blur and Grain", context, nullptr, this);
    m_blurGroup->layout()->setContentsMargins(0, 16, 0, 0);
    auto* blurCard = new ui::InspectorCard(m_blurGroup->childContext(), m_blurGroup);
    addSlider(blurCard, "Blur", 1, 0, ui::percentText, &S::backdropBlur);
    addSlider(blurCard, "Grain", 1, 0, ui::percentText, &S::backdropGrain)
        ->setToolTip(QStringLiteral("A fine film grain over the background"));
    m_blurGroup->addWidget(blurCard);
    column->addWidget(m_blurGroup);
    column->addStretch(1);

    connect(&m_model, &AnnotationEditorModel::propertyChanged, this,
            [this](EditorProperty property) {
                if (property == EditorProperty::backgroundSettings) refresh();
                if (property == EditorProperty::coveredPreviewImage) refreshPicture();
            });
    connect(&m_host.presets, &AnnotationBackgroundPresetStore::presetsChanged, this,
            &ScreenshotLookPanel::rebuildSavedLooks);
    if (m_host.wallpapers) {
        connect(m_host.wallpapers, &AnnotationWallpaperStore::recentWallpapersChanged, this,
                [this] { m_picker->setRecentImages(recentOf(m_host.wallpapers)); });
    }
    m_picture = makeLookThumbnailPicture(m_model.coveredPreviewImage());
    rebuildSavedLooks();
    refresh();
}

QWidget* ScreenshotLookPanel::buildWindowSection(ui::InspectorGroup* group) {
    const S& look = m_model.backgroundSettings();
    auto* section = new QWidget(group);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* tiles = new QWidget(section);
    auto* grid = new QGridLayout(tiles);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);
    int c = 0;
    for (const AnnotationWindowFrame frame : kFrames) {
        auto* tile = new WindowFrameTile(frame, frame == look.windowFrame, tiles);
        tile->setMinimumWidth(10);
        connect(tile, &QAbstractButton::clicked, this, [this, frame] { selectWindowFrame(frame); });
        grid->addWidget(tile, 0, c);
        grid->setColumnStretch(c++, 1);
        m_frameTiles.push_back(tile);
    }
    column->addWidget(tiles);

    auto* card = new ui::InspectorCard(group->childContext(), section);
    m_address = new QLineEdit(QString::fromStdString(look.browserAddress));
    m_address->setAccessibleName(QStringLiteral("Address"));
    m_address->setPlaceholderText(QStringLiteral("Leave blank"));
    m_address->setAlignment(Qt::AlignRight);
    m_address->setFrame(false);
    m_address->setFont(ui::interfaceFont(13, QFont::Normal));
    ui::followAppearance(m_address, [this] { paintAddressField(); });
    connect(m_address, &QLineEdit::textEdited, this,
            [this](const QString& text) { setBrowserAddress(text.toStdString()); });
    m_addressRow = titledRow(QStringLiteral("Address"), m_address, card);
    card->addRow(m_addressRow);
    m_frameTone = new ui::InspectorMenuRow("Frame color", {"Light", "Dark", "Auto"},
                                           indexOf(kTones, look.windowFrameTone));
    m_frameTone->setToolTip(
        QStringLiteral("Auto matches the screenshot: a dark frame round a dark picture"));
    m_frameTone->chips()->onSelect = [this](int i) { setWindowFrameTone(kTones[i]); };
    card->addRow(m_frameTone);
    m_outline = new ui::InspectorMenuRow("Outline", {"None", "Light", "Dark"}, 0);
    m_outline->chips()->onSelect = [this](int i) { setFrameOutline(kOutlines[i]); };
    card->addRow(m_outline);
    column->addWidget(card);

    auto* position = new QWidget(section);
    auto* row = new QHBoxLayout(position);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(ui::makeInspectorLabel("Position", position));
    ui::addFlexibleSpace(row, 8);
    m_pad = new AlignmentPad(look.alignment, position);
    m_pad->onSelect = [this](AnnotationBackgroundAlignment alignment) {
        selectAlignment(alignment);
    };
    row->addWidget(m_pad);
    column->addWidget(position);
    return section;
}

ui::RichSlider* ScreenshotLookPanel::addSlider(ui::InspectorCard* card, const QString& title, double hi,
                                               double defaultValue, std::function<std::string(double)> text,
                                               double S::*field) {
    ui::RichSlider::Options options{
        title.toStdString(), {0, hi}, defaultValue, std::move(text), std::nullopt};
    auto* slider = new ui::RichSlider(std::move(options), m_model.backgroundSettings().*field,
                                      card->childContext());
    slider->onChange = [this] {
        if (m_host.onEditorAction) m_host.onEditorAction();
    };
    slider->onEnded = [] {};
    slider->setValueBinding = [this, field](double value) {
        store([&](S& s) { s.*field = value; });
    };
    card->addRow(slider);
    m_sliders.push_back({title, slider, field});
    return slider;
}

ui::RichSlider* ScreenshotLookPanel::slider(const QString& title) const {
    for (const BoundSlider& bound : m_sliders)
        if (bound.title == title) return bound.slider;
    return nullptr;
}

QWidget* ScreenshotLookPanel::frameCard() const { return m_frameCard; }

void ScreenshotLookPanel::setLookPicture(std::optional<QImage> picture) {
    m_lendsPicture = true;
    m_picture = std::move(picture);
    if (m_firstLook) m_firstLook->setLookPicture(m_picture);
    for (SavedLookTile* tile : m_savedTiles) tile->setLookPicture(m_picture);
}

void ScreenshotLookPanel::refreshPicture() {
    if (m_lendsPicture) return;
    m_picture = makeLookThumbnailPicture(m_model.coveredPreviewImage());
    if (m_firstLook) m_firstLook->setLookPicture(m_picture);
    for (SavedLookTile* tile : m_savedTiles) tile->setLookPicture(m_picture);
}

void ScreenshotLookPanel::paintAddressField() {
    // The window decides light or dark; the field keeps the panel's colours, on no fill.
    QPalette palette = m_address->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, ui::tokens::textPrimary.resolve(this));
    palette.setColor(QPalette::PlaceholderText, ui::tokens::textTertiary.resolve(this));
    m_address->setPalette(palette);
}

// --- edits ---------------------------------------------------------------------------------

void ScreenshotLookPanel::store(const std::function<void(S&)>& change) { storeLookChange(m_model, change); }

void ScreenshotLookPanel::edit(const std::function<void(S&)>& change) {
    if (m_host.onEditorAction) m_host.onEditorAction();
    storeLookChange(m_model, change, lookSpring());
}

std::optional<LookTransition> ScreenshotLookPanel::lookSpring() const {
    return panelSpring(kLookSpringResponse, ui::editorReduceMotion());
}

void ScreenshotLookPanel::setBackgroundEnabled(bool enabled) {
    edit([this, enabled](S& s) { s = withBackground(std::move(s), enabled, m_lastBackdrop); });
}

void ScreenshotLookPanel::selectBackdrop(const AnnotationBackgroundStyle& style) {
    edit([&style](S& s) { s = withBackdrop(std::move(s), style); });
}

void ScreenshotLookPanel::startOver() {
    if (m_host.onEditorAction) m_host.onEditorAction();
    m_model.setBackgroundSettings(S{}, lookSpring());
}

void ScreenshotLookPanel::setShadowStyle(AnnotationShadowStyle style) {
    edit([style](S& s) { s.shadowStyle = style; });
}

void ScreenshotLookPanel::selectWindowFrame(AnnotationWindowFrame frame) {
    edit([frame](S& s) { s.windowFrame = frame; });
}

void ScreenshotLookPanel::setWindowFrameTone(AnnotationWindowFrameTone tone) {
    edit([tone](S& s) { s.windowFrameTone = tone; });
}

void ScreenshotLookPanel::setFrameOutline(FrameOutline outline) {
    edit([outline](S& s) { s.border = applyFrameOutline(s.border, outline); });
}

void ScreenshotLookPanel::setBrowserAddress(const std::string& address) {
    store([&address](S& s) { s.browserAddress = address; });
}

void ScreenshotLookPanel::selectAlignment(AnnotationBackgroundAlignment alignment) {
    edit([alignment](S& s) { s.alignment = alignment; });
}

void ScreenshotLookPanel::saveCurrentLook() {
    if (m_host.onEditorAction) m_host.onEditorAction();
    const auto name =
        m_host.promptForName ? m_host.promptForName(window()) : ui::promptForLookName(window());
    if (!name) return;
    const auto saved = saveLook(m_host.presets, *name, m_model.backgroundSettings());
    if (saved) return;
    const auto text = describe(saved.error());
    if (!text || !m_host.showNotice) return;
    m_host.showNotice({.symbol = "exclamationmark.triangle",
                       .title = text->title,
                       .detail = text->detail,
                       .duration = std::chrono::duration<double>(2.2)});
}

void ScreenshotLookPanel::applySavedLook(const AnnotationBackgroundPreset& preset) {
    if (m_host.onEditorAction) m_host.onEditorAction();
    m_model.setBackgroundSettings(savedLookSettings(preset), lookSpring());
    m_model.setAppliedBackgroundPresetID(preset.id);
}

void ScreenshotLookPanel::deleteSavedLook(const AnnotationBackgroundPreset& preset) {
    m_host.presets.deletePreset(preset.id);
}

// --- showing the look ------------------------------------------------------------------------

void ScreenshotLookPanel::rebuildSavedLooks() {
    // Later: the tile whose click saved or deleted a look is still running its handler.
    if (m_savedBody) {
        m_savedBody->hide();
        m_savedBody->deleteLater();
    }
    m_firstLook = nullptr;
    m_savedTiles.clear();
    m_addLook = nullptr;
    const S& look = m_model.backgroundSettings();
    const auto& presets = m_host.presets.presets();
    if (presets.empty()) {
        m_firstLook = new FirstLookCard(look, m_savedContent);
        m_firstLook->setLookPicture(m_picture);
        connect(m_firstLook, &QAbstractButton::clicked, this, &ScreenshotLookPanel::saveCurrentLook);
        m_savedBody = m_firstLook;
    } else {
        auto* body = new QWidget(m_savedContent);
        auto* grid = new QGridLayout(body);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(10);
        int index = 0;
        for (const AnnotationBackgroundPreset& preset : presets) {
            auto* tile = new SavedLookTile(preset, savedLookMatches(preset, look), body);
            tile->setLookPicture(m_picture);
            connect(tile, &QAbstractButton::clicked, this,
                    [this, preset] { applySavedLook(preset); });
            tile->onDelete = [this, preset] { deleteSavedLook(preset); };
            grid->addWidget(tile, index / 4, index % 4);
            m_savedTiles.push_back(tile);
            ++index;
        }
        auto* add = new AddLookTile(body);
        connect(add, &QAbstractButton::clicked, this, &ScreenshotLookPanel::saveCurrentLook);
        grid->addWidget(add, index / 4, index % 4);
        for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
        m_addLook = add;
        m_savedBody = body;
    }
    m_savedColumn->addWidget(m_savedBody);
}

void ScreenshotLookPanel::refreshSavedLookSelection() {
    const S& look = m_model.backgroundSettings();
    if (m_firstLook) m_firstLook->setSettings(look);
    for (SavedLookTile* tile : m_savedTiles)
        tile->setSelected(savedLookMatches(tile->preset(), look));
}

void ScreenshotLookPanel::refresh() {
    const S& look = m_model.backgroundSettings();
    const bool hasBackdrop = !look.style.isNone();
    if (hasBackdrop) m_lastBackdrop = look.style;
    refreshSavedLookSelection();

    m_backgroundSwitch->setOn(hasBackdrop);
    m_backgroundSwitch->setToolTip(hasBackdrop
                                       ? QStringLiteral("Take the background away")
                                       : QStringLiteral("Put the screenshot on a background"));
    m_picker->setSelection(look.style);

    for (const BoundSlider& bound : m_sliders) bound.slider->setValue(look.*bound.field);
    setPanelPartEnabled(m_frameCard, hasBackdrop);
    m_frameNote->setVisible(!hasBackdrop);
    setPanelPartEnabled(m_shadowStyle, look.shadow > 0.001);
    m_shadowStyle->chips()->setSelected(indexOf(kShadowStyles, look.shadowStyle));

    m_windowGroup->setVisible(hasBackdrop);
    m_blurGroup->setVisible(hasBackdrop);
    const bool wallpaper = look.style.wallpaper() != nullptr;
    ui::RichSlider* blur = slider("Blur");
    setPanelPartEnabled(blur, wallpaper);
    blur->setToolTip(
        wallpaper
            ? QStringLiteral("Soften the wallpaper or image")
            : QStringLiteral(
                  "Blur softens wallpapers and images; gradients and colours are smooth already"));

    for (WindowFrameTile* tile : m_frameTiles) tile->setSelected(tile->frame() == look.windowFrame);
    m_addressRow->parentWidget()->setVisible(look.windowFrame == AnnotationWindowFrame::browser);
    m_frameTone->parentWidget()->setVisible(look.windowFrame != AnnotationWindowFrame::none);
    m_outline->parentWidget()->setVisible(look.windowFrame != AnnotationWindowFrame::macBook);
    const QString address = QString::fromStdString(look.browserAddress);
    if (m_address->text() != address) m_address->setText(address);
    m_frameTone->chips()->setSelected(indexOf(kTones, look.windowFrameTone));
    m_outline->chips()->setSelected(
        indexOf(kOutlines, frameOutline(look.border).value_or(FrameOutline::none)));

    const bool tilted = look.camera.isActive();
    m_pad->setSelection(look.alignment);
    m_pad->setEnabled(!tilted);
    m_pad->setToolTip(
        tilted ? QStringLiteral("A tilted screenshot is moved in Tilt")
               : QStringLiteral(
                     "Where the screenshot sits: a side or corner lets it run off that edge"));
    m_pad->update();
}

}  // namespace annotation
