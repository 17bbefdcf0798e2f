#include "studio/timeline/view/StudioCameraSceneBlock.h"

#include <algorithm>

#include <QActionGroup>
#include <QApplication>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

#include "studio/model/RecordingStudioModel.h"
#include "ui/DesignTokens.h"
#include "ui/InterfaceText.h"
#include "ui/SymbolIcons.h"

namespace studio {

namespace {

constexpr double kTextThreshold = 70;
constexpr double kLabelSpacing = 4;
constexpr RecordingCameraSceneLook kLooks[] = {RecordingCameraSceneLook::full, RecordingCameraSceneLook::side,
                                               RecordingCameraSceneLook::small};

}  // namespace

QString cameraSceneLookTitle(RecordingCameraSceneLook look) {
    switch (look) {
    case RecordingCameraSceneLook::full: return QStringLiteral("Full");
    case RecordingCameraSceneLook::side: return QStringLiteral("Side");
    case RecordingCameraSceneLook::small: return QStringLiteral("Small");
    }
    return {};
}

QString cameraSceneLabel(RecordingCameraSceneLook look) {
    if (look == RecordingCameraSceneLook::full) return QStringLiteral("Camera only");
    return QStringLiteral("Camera ") + cameraSceneLookTitle(look).toLower();
}

StudioCameraSceneBlock::StudioCameraSceneBlock(RecordingStudioModel& model, QWidget* parent)
    : StudioLaneBlock(model, parent) {
    setStatesJump(true);
}

// On a timeline without length the moment still shows, as a small block at the start.
void StudioCameraSceneBlock::setBlock(const RecordingCameraSceneTimelineBlock& block, const StudioTimelineScale& scale) {
    m_block = block;
    m_scale = scale;
    const auto frame = StudioLaneBlockFrame::place(scale, block.editorStart, block.editorEnd);
    setFrame(frame.value_or(StudioLaneBlockFrame{
        0, std::min(StudioLaneBlockFrame::kMinimumWidth, std::max(1.0, scale.contentWidth()))}));
}

bool StudioCameraSceneBlock::isSelected() const { return model().selectedCameraSceneID() == m_block.scene.id; }

bool StudioCameraSceneBlock::showsText() const { return frame().width > kTextThreshold; }

QString StudioCameraSceneBlock::tip() const { return QStringLiteral("Only the camera shows here"); }

StudioLaneBlockPaint StudioCameraSceneBlock::blockPaint() const {
    StudioLaneBlockPaint paint;
    paint.color = ui::tokens::cameraTint.resolve(this);
    paint.isSelected = isSelected();
    paint.isHovered = isHovered();
    paint.colorScheme = ui::appearanceFor(this);
    return paint;
}

void StudioCameraSceneBlock::paintContent(QPainter& painter, const QRectF& block) {
    constexpr double kSymbol = 9;
    const QFont font = studioLaneFont(12.5, QFont::Bold);
    const ui::InterfaceTextMetrics metrics(font);
    const QString text = showsText() ? cameraSceneLabel(m_block.scene.look) : QString();
    const double width = kSymbol + (text.isEmpty() ? 0 : kLabelSpacing + metrics.horizontalAdvance(text));
    const double x = block.center().x() - width / 2;
    const double midY = block.center().y();
    ui::paintSymbol(painter, "person.fill", QRectF(x, midY - kSymbol / 2, kSymbol, kSymbol), Qt::white,
                    ui::kSymbolBold);
    if (text.isEmpty()) return;
    painter.setFont(font);
    painter.setPen(Qt::white);
    ui::drawInterfaceText(painter, QPointF(x + kSymbol + kLabelSpacing, midY + (metrics.ascent() - metrics.descent()) / 2), text, painter.font());
}

void StudioCameraSceneBlock::beginDrag() {
    m_dragBase = m_block;
    if (!model().cameraSceneEditSnapshot()) model().setCameraSceneEditSnapshot(model().cameraScenes());
    model().selectCameraScene(m_block.scene.id);
}

// A trim keeps a second of the moment, but never by itself lengthens a moment that was shorter.
void StudioCameraSceneBlock::changeDrag(StudioLaneBlockPart part, double translation) {
    if (!m_dragBase) return;
    const RecordingCameraSceneTimelineBlock& base = *m_dragBase;
    const double shortest = std::min(kShortestTrim, base.scene.end - base.scene.start);
    const TimeRange span = draggedSpan({{base.scene.start, base.scene.end}, base.editorStart, base.editorEnd}, part,
                                       translation, shortest, m_scale);
    RecordingCameraScene scene = base.scene;
    scene.start = span.lower;
    scene.end = span.upper;
    model().dragCameraScene(scene);
}

void StudioCameraSceneBlock::endDrag(StudioLaneBlockPart part) {
    m_dragBase.reset();
    model().commitCameraSceneEdit(part == StudioLaneBlockPart::body ? "Move Camera Moment" : "Change Camera Moment");
}

// Ends any text editing in the window first, as a click elsewhere would.
void StudioCameraSceneBlock::click() {
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    model().selectCameraScene(m_block.scene.id);
}

void StudioCameraSceneBlock::fillMenu(QMenu& menu) {
    RecordingStudioModel* studio = &model();
    const foundation::Uuid id = m_block.scene.id;
    menu.addSection(QStringLiteral("Camera"));
    auto* looks = new QActionGroup(&menu);
    looks->setExclusive(true);
    for (const RecordingCameraSceneLook look : kLooks) {
        QAction* action = menu.addAction(cameraSceneLookTitle(look));
        action->setCheckable(true);
        action->setChecked(look == m_block.scene.look);
        looks->addAction(action);
        connect(action, &QAction::triggered, studio, [studio, id, look] { studio->updateCameraScene(id, look); });
    }
    addRemoveItem(menu, [studio, id] { studio->removeCameraScene(id); });
}

}  // namespace studio
