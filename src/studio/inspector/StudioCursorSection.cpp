#include "studio/inspector/StudioCursorSection.h"

#include <QBoxLayout>
#include <QGridLayout>

#include "studio/inspector/CursorPictures.h"
#include "studio/inspector/StudioCursorChoices.h"
#include "studio/inspector/StudioEmptyState.h"
#include "studio/model/RecordingStudioModel.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace studio {

namespace {

// The context of the controls of the group whose column `stack` is.
ui::InspectorContext controlsContext(QVBoxLayout* stack) {
    auto* group = qobject_cast<ui::InspectorGroup*>(stack->parentWidget()->parentWidget());
    return group ? group->childContext() : ui::InspectorContext{};
}

}  // namespace

StudioCursorSection::StudioCursorSection(RecordingStudioModel& model, StudioCursorServices services,
                                         const ui::InspectorContext& context, QWidget* parent)
    : StudioModelView(model,
                      {StudioProperty::style, StudioProperty::manifest, StudioProperty::pointerCapture,
                       StudioProperty::showsClickEffects, StudioProperty::soundEffects},
                      parent),
      m_services(std::move(services)),
      m_context(context) {
    setObjectName("studioCursorSection");
    rebuild();
}

bool StudioCursorSection::isStale() {
    // A slider's drag writes the look at every step: the controls stay, only the values move.
    const bool sliding = (m_c.size && m_c.size->isDragging()) || (m_c.rippleSize && m_c.rippleSize->isDragging());
    if (!sliding) return true;
    const RecordingStudioStyle& style = m_model.style();
    m_c.size->setValue(style.cursorScale);
    if (m_c.rippleSize) m_c.rippleSize->setValue(style.clickRippleSize);
    StudioCursorPreview::Look look = m_c.preview->look();
    look.scale = style.cursorScale;
    m_c.preview->setLook(look);
    m_previewLook = look;
    return false;
}

void StudioCursorSection::build(QWidget* body, QVBoxLayout* column) {
    m_c = {};
    if (cursorSectionLayout(m_model).drawnFromData) {
        buildDrawnPointer(body, column);
    } else {
        buildFilmedPointer(body, column);
    }
}

void StudioCursorSection::buildDrawnPointer(QWidget* body, QVBoxLayout* column) {
    const RecordingStudioStyle& style = m_model.style();
    const CursorSectionLayout layout = cursorSectionLayout(m_model);
    const bool shown = !style.hidesCursor;

    auto* accessory = new ui::InspectorSwitch("Show cursor", shown);
    accessory->setToolTip("Show the pointer in the video");
    m_c.showCursor = accessory->control();
    m_c.showCursor->onChange = [this](bool on) { setShowsCursor(on); };
    QVBoxLayout* cursor = addGroupColumn("Cursor", m_context, accessory, body, column);
    QWidget* content = cursor->parentWidget();
    cursor->setSpacing(12);

    const StudioCursorPreview::Look look{.scale = style.cursorScale,
                                         .style = style.cursorStyle,
                                         .tilts = style.cursorTilts,
                                         .squishes = style.cursorSquishes,
                                         .showsRipple = layout.showsRipple && m_model.showsClickEffects(),
                                         .isHidden = style.hidesCursor};
    m_c.preview = new StudioCursorPreview(look, content);
    if (m_previewLook) m_c.preview->animateFrom(*m_previewLook);
    m_previewLook = look;
    cursor->addWidget(m_c.preview);

    m_c.grid = new QWidget(content);
    auto* grid = new QGridLayout(m_c.grid);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int index = 0;
    for (const CursorStyleChoice& choice : offeredCursorStyles(style.cursorStyle)) {
        auto* tile = new CursorStyleTile(choice.style, std::string(choice.title), choice.style == style.cursorStyle,
                                         m_c.grid);
        tile->setToolTip(QString::fromUtf8(choice.help.data(), qsizetype(choice.help.size())));
        connect(tile, &QAbstractButton::clicked, this, [this, which = choice.style] { setCursorStyle(which); });
        grid->addWidget(tile, index / 4, index % 4);
        m_c.tiles.push_back(tile);
        ++index;
    }
    for (int c = 0; c < 4; ++c) grid->setColumnStretch(c, 1);
    m_c.grid->setEnabled(shown);
    cursor->addWidget(m_c.grid);

    m_c.size = new ui::RichSlider({"Size", {1, 4}, 1.7, cursorFactorText, std::nullopt}, style.cursorScale,
                                controlsContext(cursor), content);
    m_c.size->setValueBinding = [this](double value) {
        changeStyle([value](RecordingStudioStyle& s) { s.cursorScale = value; });
    };
    m_c.size->setEnabled(shown);
    cursor->addWidget(m_c.size);

    // Movement.
    QVBoxLayout* movement = addGroupColumn("Movement", m_context, nullptr, body, column);
    m_c.movement = movement->parentWidget()->parentWidget();
    QWidget* moves = movement->parentWidget();
    movement->setSpacing(10);
    std::vector<std::string> titles;
    int chosen = 0;
    for (std::size_t i = 0; i < kCursorSmoothingChoices.size(); ++i) {
        titles.emplace_back(kCursorSmoothingChoices[i].title);
        if (kCursorSmoothingChoices[i].smoothing == style.cursorSmoothing) chosen = int(i);
    }
    m_c.motion = new ui::InspectorMenuRow("Motion", titles, chosen, moves);
    m_c.motion->setToolTip(QString::fromUtf8(kCursorSmoothingChoices[std::size_t(chosen)].help.data()));
    m_c.motion->chips()->onSelect = [this](int i) {
        setCursorSmoothing(kCursorSmoothingChoices[std::size_t(i)].smoothing);
    };
    movement->addWidget(m_c.motion);
    if (cursorStyleTilts(style.cursorStyle)) {
        m_c.tilt = styleSwitch("Tilt while moving", "Lean the pointer the way it's moving",
                             &RecordingStudioStyle::cursorTilts, moves);
        movement->addWidget(m_c.tilt);
    }
    m_c.hideIdle = styleSwitch("Hide when still", "Fade the pointer out while it rests, back in as it moves",
                             &RecordingStudioStyle::hidesIdleCursor, moves);
    movement->addWidget(m_c.hideIdle);
    moves->setEnabled(shown);

    // Clicks.
    QVBoxLayout* clicks = addGroupColumn("Clicks", m_context, nullptr, body, column);
    m_c.clicks = clicks->parentWidget()->parentWidget();
    QWidget* presses = clicks->parentWidget();
    clicks->setSpacing(10);
    m_c.squish = styleSwitch("Squish on click", "Press the pointer down a little as you click, then spring it back",
                           &RecordingStudioStyle::cursorSquishes, presses);
    clicks->addWidget(m_c.squish);
    if (layout.showsRipple) {
        m_c.ripple = new ui::InspectorSwitch("Ripple on click", m_model.showsClickEffects(), presses);
        m_c.ripple->control()->onChange = [this](bool on) { m_model.setShowsClickEffects(on); };
        clicks->addWidget(m_c.ripple);
        if (m_model.showsClickEffects()) {
            m_c.rippleSize = new ui::RichSlider({"Ripple size", {0.5, 3.0}, 1.0, cursorFactorText, std::nullopt},
                                              style.clickRippleSize, controlsContext(clicks), presses);
            m_c.rippleSize->setValueBinding = [this](double value) {
                changeStyle([value](RecordingStudioStyle& s) { s.clickRippleSize = value; });
            };
            clicks->addWidget(m_c.rippleSize);
        }
    }
    addClickSound(presses, clicks);
    presses->setEnabled(shown);
}

void StudioCursorSection::buildFilmedPointer(QWidget* body, QVBoxLayout* column) {
    QVBoxLayout* cursor = addGroupColumn("Cursor", m_context, nullptr, body, column);
    QWidget* content = cursor->parentWidget();
    cursor->setSpacing(12);
    if (cursorSectionLayout(m_model).showsClickSound) addClickSound(content, cursor);
    // Asked each time the section is drawn: granting it elsewhere shows at the next redraw.
    const bool granted = !m_services.isInputMonitoringGranted || m_services.isInputMonitoringGranted();
    if (granted) {
        m_c.notice = new StudioEmptyState({.symbol = "cursorarrow.motionlines",
                                         .title = "Pointer filmed in",
                                         .detail = "This recording has the pointer in its picture, so its size, look "
                                                   "and ripple stay as recorded. New recordings can change them."},
                                        content);
    } else {
        m_c.notice = new StudioEmptyState(
            {.symbol = "cursorarrow.motionlines",
             .title = "Make the pointer editable",
             .detail = "This recording has the pointer in its picture. Allow Input Monitoring and new recordings let "
                       "you change its size, look and click ripple.",
             .actionTitle = "Allow Input Monitoring",
             .actionSymbol = "lock.open",
             .action = [this] {
                 if (m_services.requestInputMonitoring) m_services.requestInputMonitoring();
                 rebuild();
             }},
            content);
    }
    cursor->addWidget(m_c.notice);
}

void StudioCursorSection::addClickSound(QWidget* parent, QVBoxLayout* stack) {
    const RecordingSoundEffectsSettings& effects = m_model.soundEffects();
    m_c.clickSound = new ui::InspectorSwitch("Click sound", effects.clicks, parent);
    m_c.clickSound->setToolTip("A click sound wherever you clicked");
    m_c.clickSound->control()->onChange = [this](bool on) {
        RecordingSoundEffectsSettings changed = m_model.soundEffects();
        changed.clicks = on;
        m_model.setSoundEffects(changed);
    };
    stack->addWidget(m_c.clickSound);
    if (!effects.clicks) return;
    std::vector<std::string> titles;
    int chosen = 0;
    for (std::size_t i = 0; i < kClickSounds.size(); ++i) {
        titles.emplace_back(clickSoundTitle(kClickSounds[i]));
        if (kClickSounds[i] == effects.clickSound) chosen = int(i);
    }
    m_c.soundPicker = new ui::PillPicker(titles, chosen, parent);
    m_c.soundPicker->onSelect = [this](int i) { setClickSound(kClickSounds[std::size_t(i)]); };
    stack->addWidget(m_c.soundPicker);
}

ui::InspectorSwitch* StudioCursorSection::styleSwitch(const char* title, const char* help,
                                                      bool RecordingStudioStyle::*field, QWidget* parent) {
    auto* row = new ui::InspectorSwitch(title, m_model.style().*field, parent);
    row->setToolTip(QString::fromUtf8(help));
    row->control()->onChange = [this, field](bool on) {
        changeStyle([field, on](RecordingStudioStyle& s) { s.*field = on; });
    };
    return row;
}

void StudioCursorSection::changeStyle(const std::function<void(RecordingStudioStyle&)>& change) {
    RecordingStudioStyle style = m_model.style();
    change(style);
    m_model.setStyle(std::move(style));
}

void StudioCursorSection::setShowsCursor(bool on) {
    changeStyle([on](RecordingStudioStyle& s) { s.hidesCursor = !on; });
}

void StudioCursorSection::setCursorStyle(CursorStyle style) {
    changeStyle([style](RecordingStudioStyle& s) { s.cursorStyle = style; });
}

void StudioCursorSection::setCursorSmoothing(CursorSmoothing smoothing) {
    changeStyle([smoothing](RecordingStudioStyle& s) { s.cursorSmoothing = smoothing; });
}

void StudioCursorSection::setClickSound(RecordingClickSound sound) {
    RecordingSoundEffectsSettings effects = m_model.soundEffects();
    effects.clickSound = sound;
    m_model.setSoundEffects(effects);
}

}  // namespace studio
