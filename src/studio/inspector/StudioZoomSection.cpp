#include "studio/inspector/StudioZoomSection.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>

#include "studio/inspector/RoundedScrollBox.h"
#include "studio/inspector/StudioZoomChoices.h"
#include "studio/inspector/TimelineListRow.h"
#include "studio/inspector/ZoomListRow.h"
#include "studio/inspector/ZoomAimPad.h"
#include "studio/inspector/ZoomLookTiles.h"
#include "studio/model/RecordingStudioModel.h"
#include "studio/model/StudioDefaults.h"
#include "studio/timeline/RecordingTimelineThumbnailStore.h"
#include "studio/timeline/StudioTimelineScale.h"
#include "studio/timeline/view/StudioZoomCueBlock.h"
#include "studio/zoom/ZoomCueSynthesizer.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

namespace {

QVBoxLayout* plainColumn(QWidget* widget, int spacing) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout* plainRow(QWidget* widget, int spacing) {
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// The context of the controls of the group whose column `stack` is.
ui::InspectorContext zoomControlsContext(QVBoxLayout* stack) {
    auto* group = qobject_cast<ui::InspectorGroup*>(stack->parentWidget()->parentWidget());
    return group ? group->childContext() : ui::InspectorContext{};
}

constexpr int kListHeight = 300;

QString qtext(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

StudioZoomSection::StudioZoomSection(RecordingStudioModel& model, StudioZoomServices services,
                                     const ui::InspectorContext& context, QWidget* parent)
    : StudioModelView(model,
                      {StudioProperty::zoomEnabled, StudioProperty::zoomCues, StudioProperty::selectedCueID,
                       StudioProperty::zoomLookRevision, StudioProperty::pointerCapture, StudioProperty::style,
                       StudioProperty::clipTimeline, StudioProperty::exportAspect, StudioProperty::sourceDuration},
                      parent),
      m_services(std::move(services)),
      m_context(context) {
    setObjectName("studioZoomSection");
    rebuild();
}

bool StudioZoomSection::isStale() {
    // An aim-pad drag writes the zoom at every step: the pad stays and follows the point.
    if (!m_c.pad || !m_c.pad->isDragging()) return true;
    if (const auto cue = m_model.selectedZoomCue()) {
        m_c.pad->setPoint(cue->pinnedPoint);
        if (m_c.nearEdge) m_c.nearEdge->setVisible(zoomAimIsNearEdge(cue->pinnedPoint, cue->zoom));
    }
    return false;
}

void StudioZoomSection::screenStillChanged() {
    if (m_c.pad) rebuild();
}

void StudioZoomSection::build(QWidget* body, QVBoxLayout* column) {
    if (m_c.list) m_listScroll = m_c.list->verticalScrollBar()->value();
    m_c = {};
    buildZoomGroup(body, column);
    if (const auto cue = m_model.selectedZoomCue()) buildThisZoom(body, column, *cue);
}

void StudioZoomSection::buildZoomGroup(QWidget* body, QVBoxLayout* column) {
    const bool enabled = m_model.zoomEnabled();
    m_c.zoomSwitch = new ui::EditorSwitch("Zoom");
    m_c.zoomSwitch->setOn(enabled);
    m_c.zoomSwitch->setToolTip(enabled ? "Turn every zoom off" : "Turn zooms on");
    m_c.zoomSwitch->onChange = [this](bool on) { m_model.setZoomEnabled(on); };
    QVBoxLayout* group = addGroupColumn("Zoom", m_context, m_c.zoomSwitch, body, column);
    m_c.zoomContent = group->parentWidget();
    const ui::InspectorContext controls = zoomControlsContext(group);
    group->setSpacing(12);

    auto* buttons = new QWidget(m_c.zoomContent);
    QHBoxLayout* buttonRow = plainRow(buttons, 8);
    m_c.add = new ui::EditorSoftButton("Add at Playhead", "plus.viewfinder", ui::EditorSoftButton::Role::normal, true,
                                     buttons);
    m_c.add->setToolTip("Add a zoom at the playhead  (Z)");
    connect(m_c.add, &QAbstractButton::clicked, this, [this] { addAtPlayhead(); });
    buttonRow->addWidget(m_c.add, 1);
    if (const std::size_t presses = m_model.recordedPressTimes().size(); presses > 0) {
        m_c.fromClicks = new ui::EditorSoftButton("From Clicks", "cursorarrow.click.2", ui::EditorSoftButton::Role::normal,
                                                false, buttons);
        m_c.fromClicks->setToolTip(QString::fromStdString(fromClicksTooltip(presses)));
        connect(m_c.fromClicks, &QAbstractButton::clicked, this, [this] { makeZoomsFromClicks(); });
        buttonRow->addWidget(m_c.fromClicks, 1);
    }
    group->addWidget(buttons);

    const std::vector<RecordingZoomTimelineBlock> blocks = m_model.zoomBlocks();
    if (const auto hint = zoomListHint(blocks.size(), m_model.zoomCues().size())) {
        m_c.hint = ui::makeInspectorNote(std::string(*hint), m_c.zoomContent);
        group->addWidget(m_c.hint);
    } else {
        // A long list (a recording with dozens of zooms) scrolls in its own box, so "This Zoom"
        // stays close below it.
        m_c.list = new RoundedScrollBox({.radius = 10, .fill = 0, .border = 0, .maxHeight = kListHeight},
                                        m_c.zoomContent);
        m_c.list->setObjectName("zoomList");
        auto* list = new ui::InspectorCard(controls, m_c.list);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const RecordingZoomTimelineBlock& block = blocks[i];
            const bool selected = m_model.selectedCueID() == block.cue.id;
            // Only a still that is already there: the list never asks for one. The filmstrip
            // is cut along the recording, so it is found at the zoom's own start.
            std::optional<QImage> still;
            if (const RecordingTimelineThumbnailStore* thumbnails = m_services.thumbnails;
                thumbnails && thumbnails->duration() > 0) {
                const RecordingTimelineThumbnailStore::Key key{0, thumbnails->index(0, block.cue.start + 0.3)};
                if (const auto found = thumbnails->images().find(key); found != thumbnails->images().end())
                    still = found->second;
            }
            auto* row = new ZoomListRow(
                int(i) + 1, block, selected, std::move(still),
                [this, id = block.cue.id, start = block.editorStart] {
                    m_model.selectZoom(id);
                    m_model.seek(start);
                },
                selected ? makeRowAccessory(block.cue, list) : nullptr, list);
            m_c.rows.push_back(row);
            list->addRow(row);
        }
        m_c.list->setContent(list);
        group->addWidget(m_c.list);
        const auto selected = std::ranges::find_if(m_c.rows, &ZoomListRow::isSelected);
        m_c.list->revealWhenLaidOut(m_listScroll, selected != m_c.rows.end() ? *selected : nullptr);
    }

    auto* fillCard = new ui::InspectorCard(controls, m_c.zoomContent);
    m_c.fillFrame = new ui::InspectorSwitch("Fill the frame", m_model.style().zoomFillsFrame, fillCard);
    m_c.fillFrame->setToolTip(
        "As a zoom comes in, the screen grows to fill the whole video - the background and corners go - and settles "
        "back as it ends");
    m_c.fillFrame->control()->onChange = [this](bool on) {
        RecordingStudioStyle style = m_model.style();
        style.zoomFillsFrame = on;
        m_model.setStyle(std::move(style));
    };
    fillCard->addRow(m_c.fillFrame);
    group->addWidget(fillCard);
    m_c.zoomContent->setEnabled(enabled);
}

QWidget* StudioZoomSection::makeRowAccessory(const zoom::ZoomCue& cue, QWidget* parent) {
    auto* accessory = new QWidget(parent);
    QHBoxLayout* row = plainRow(accessory, 8);
    m_c.use = new ui::EditorSwitch("Use this zoom", accessory);
    m_c.use->setOn(cue.isEnabled);
    m_c.use->setToolTip(cue.isEnabled ? "Skip this zoom, keeping it on the timeline" : "Use this zoom again");
    m_c.use->onChange = [this](bool on) { setUsesZoom(on); };
    row->addWidget(m_c.use, 0, Qt::AlignVCenter);

    auto* button = new StudioRowMenuButton("Duplicate, apply to all, use as default, remove", "Zoom actions", accessory);
    m_c.menu = new QMenu(button);
    m_c.menu->setObjectName("zoomMenu");
    const auto icon = [this](const char* symbol, const ui::ColorToken& color) {
        return QIcon(ui::symbolPixmap(symbol, QSize(14, 14), color.resolve(this), devicePixelRatioF()));
    };
    QAction* duplicate = m_c.menu->addAction(icon("plus.square.on.square", ui::tokens::textPrimary), "Duplicate");
    duplicate->setEnabled(m_model.canDuplicateSelectedZoom());
    connect(duplicate, &QAction::triggered, this, [this, id = cue.id] { m_model.duplicateZoom(id); });
    if (m_model.zoomCues().size() >= 2) {
        QAction* all =
            m_c.menu->addAction(icon("square.stack.3d.down.right", ui::tokens::textPrimary), "Apply to All Zooms");
        all->setEnabled(m_model.canApplyZoomToAll());
        connect(all, &QAction::triggered, this, [this] { m_model.applySelectedZoomToAll(); });
    }
    const bool isDefault = m_model.selectedZoomMatchesDefaultLook();
    QAction* useDefault = m_c.menu->addAction(icon("checkmark.seal", ui::tokens::textPrimary),
                                            isDefault ? "Default for New Zooms" : "Use as Default for New Zooms");
    useDefault->setEnabled(!isDefault);
    connect(useDefault, &QAction::triggered, this, [this] { m_model.useSelectedZoomAsDefault(); });
    m_c.menu->addSeparator();
    QAction* remove = m_c.menu->addAction(icon("trash", ui::tokens::danger), "Remove Zoom");
    connect(remove, &QAction::triggered, this, [this, id = cue.id] { m_model.removeZoom(id); });
    button->setMenu(m_c.menu);
    row->addWidget(button, 0, Qt::AlignVCenter);
    accessory->adjustSize();
    return accessory;
}

void StudioZoomSection::buildThisZoom(QWidget* body, QVBoxLayout* column, const zoom::ZoomCue& cue) {
    column->addSpacing(4);
    QVBoxLayout* group = addGroupColumn("This Zoom", m_context, nullptr, body, column);
    column->addSpacing(16);
    m_c.thisZoom = group->parentWidget();
    const ui::InspectorContext controls = zoomControlsContext(group);
    group->setSpacing(14);

    auto* settings = new ui::InspectorCard(controls, m_c.thisZoom);
    std::vector<std::string> depths;
    for (double depth : kZoomDepths) depths.push_back(zoomAmountText(depth).toStdString());
    m_c.depth = new ui::InspectorMenuRow("Depth", depths, int(nearestZoomDepthIndex(cue.zoom)));
    m_c.depth->chips()->onSelect = [this](int i) { setDepth(kZoomDepths[std::size_t(i)]); };
    settings->addRow(m_c.depth);
    std::vector<std::string> follows;
    int followed = 0;
    for (std::size_t i = 0; i < kZoomFollowChoices.size(); ++i) {
        follows.emplace_back(kZoomFollowChoices[i].title);
        if (kZoomFollowChoices[i].mode == cue.anchorMode) followed = int(i);
    }
    m_c.follow = new ui::InspectorMenuRow("Follow", follows, followed);
    m_c.follow->chips()->onSelect = [this](int i) { setFollow(kZoomFollowChoices[std::size_t(i)].mode); };
    settings->addRow(m_c.follow);
    group->addWidget(settings);

    if (cue.anchorMode == zoom::ZoomAnchorMode::pinnedAnchor) {
        auto* aim = new ui::InspectorCard(controls, m_c.thisZoom);
        const QSizeF canvas = m_model.canvasSize();
        std::optional<QImage> still = m_services.screenStill ? m_services.screenStill() : std::nullopt;
        m_c.pad = new ZoomAimPad({.point = cue.pinnedPoint,
                                .zoom = cue.zoom,
                                .screen = std::move(still),
                                .aspect = canvas.height() > 0 ? canvas.width() / canvas.height() : 16.0 / 9.0});
        m_c.pad->setToolTip("Drag the dot to aim. The box is what the zoom shows.");
        m_c.pad->onBegan = [this] {
            if (!m_model.zoomEditSnapshot()) m_model.setZoomEditSnapshot(m_model.zoomCues());
        };
        m_c.pad->onChange = [this](zoom::Point point) {
            if (auto selected = m_model.selectedZoomCue()) {
                selected->pinnedPoint = point;
                m_model.updateZoomCue(*selected);
            }
        };
        m_c.pad->onEnded = [this] { m_model.commitZoomEdit("Aim Zoom"); };
        aim->addRow(m_c.pad);
        m_c.nearEdge = ui::makeInspectorNote("Near the edge, the zoom stops at the recording's edge, so the spot sits "
                                           "off-centre.",
                                           aim);
        m_c.nearEdge->setVisible(zoomAimIsNearEdge(cue.pinnedPoint, cue.zoom));
        aim->addRow(m_c.nearEdge);
        const recorder::PointerCaptureFile& pointer = m_model.pointerCapture();
        if (!pointer.travel.empty() || !pointer.presses.empty()) {
            m_c.aimAtPointer = new ui::EditorSoftButton("Aim at Pointer", "scope");
            m_c.aimAtPointer->setToolTip("Point this zoom where the pointer is at the playhead");
            connect(m_c.aimAtPointer, &QAbstractButton::clicked, this, [this] { aimAtPointer(); });
            aim->addRow(m_c.aimAtPointer);
        }
        group->addWidget(aim);
    }

    auto* motion = new QWidget(m_c.thisZoom);
    QVBoxLayout* motionStack = plainColumn(motion, 8);
    motionStack->addWidget(new ui::TokenLabel("Motion", ui::tokens::textPrimary, motion));
    motionStack->itemAt(0)->widget()->setFont(ui::interfaceFont(13, QFont::Normal));
    auto* motionTiles = new QWidget(motion);
    QHBoxLayout* motionRow = plainRow(motionTiles, 6);
    const zoom::ZoomStyle shown = effectiveZoomStyle(cue);
    for (const ZoomMotionChoice& choice : kZoomMotionChoices) {
        auto* tile = new ZoomMotionTile(choice.style, std::string(choice.title), choice.style == shown, motionTiles);
        tile->setToolTip(qtext(choice.tooltip));
        connect(tile, &QAbstractButton::clicked, this, [this, style = choice.style] { setMotion(style); });
        m_c.motionTiles.push_back(tile);
        motionRow->addWidget(tile, 1, Qt::AlignVCenter);
    }
    motionStack->addWidget(motionTiles);
    group->addWidget(motion);

    auto* angle = new QWidget(m_c.thisZoom);
    QVBoxLayout* angleStack = plainColumn(angle, 8);
    angleStack->addWidget(new ui::InspectorShuffleLabel("Angle", "Turn this zoom to another angle at random  R",
                                                        [this] { m_model.turnSelectedZoomToRandomAngle(); }, angle));
    auto* angleTiles = new QWidget(angle);
    QHBoxLayout* angleRow = plainRow(angleTiles, 6);
    for (const zoom::TiltPreset preset : kZoomAngleChoices) {
        auto* tile = new StudioAngleTile(preset, preset == cue.angle, angleTiles);
        connect(tile, &QAbstractButton::clicked, this, [this, preset] { setAngle(preset); });
        m_c.angleTiles.push_back(tile);
        angleRow->addWidget(tile, 1, Qt::AlignVCenter);
    }
    angleStack->addWidget(angleTiles);
    group->addWidget(angle);
    m_c.thisZoom->setEnabled(m_model.zoomEnabled());
}

// --- Operations

void StudioZoomSection::addAtPlayhead() { m_model.addZoom(m_model.currentTime()); }

void StudioZoomSection::makeZoomsFromClicks() {
    std::vector<zoom::ZoomCue> cues =
        zoom::ZoomCueSynthesizer::synthesize(m_model.pointerCapture(), m_model.sourceDuration());
    m_model.replaceZoomCues(applyingNewZoomLook(std::move(cues), m_model.defaults()), "Reset Zooms");
}

void StudioZoomSection::editSelectedZoom(const std::function<void(zoom::ZoomCue&)>& change,
                                         const std::string& actionName) {
    auto cue = m_model.selectedZoomCue();
    if (!cue) return;
    change(*cue);
    if (!m_model.zoomEditSnapshot()) m_model.setZoomEditSnapshot(m_model.zoomCues());
    m_model.updateZoomCue(*cue);
    m_model.commitZoomEdit(actionName);
}

void StudioZoomSection::setUsesZoom(bool on) {
    editSelectedZoom([on](zoom::ZoomCue& cue) { cue.isEnabled = on; }, on ? "Use Zoom" : "Skip Zoom");
}

void StudioZoomSection::setDepth(double depth) {
    editSelectedZoom([depth](zoom::ZoomCue& cue) { cue.zoom = depth; }, "Zoom Depth");
}

void StudioZoomSection::setFollow(zoom::ZoomAnchorMode mode) {
    std::optional<zoom::Point> pointer;
    if (mode == zoom::ZoomAnchorMode::pinnedAnchor) pointer = m_model.pointerLocation(m_model.currentTime());
    editSelectedZoom(
        [mode, pointer](zoom::ZoomCue& cue) {
            cue.anchorMode = mode;
            if (pointer) cue.pinnedPoint = *pointer;
        },
        "Zoom Follow");
}

void StudioZoomSection::aimAtPointer() {
    const auto pointer = m_model.pointerLocation(m_model.currentTime());
    if (!pointer) return;
    editSelectedZoom([pointer](zoom::ZoomCue& cue) { cue.pinnedPoint = *pointer; }, "Aim Zoom");
}

void StudioZoomSection::setMotion(zoom::ZoomStyle style) {
    editSelectedZoom(
        [style](zoom::ZoomCue& cue) {
            cue.style = style;
            cue.skipsEasing = false;
        },
        "Zoom Motion");
}

void StudioZoomSection::setAngle(zoom::TiltPreset preset) {
    editSelectedZoom([preset](zoom::ZoomCue& cue) { cue.angle = preset; }, "Zoom Angle");
}

}  // namespace studio
