#include "studio/inspector/StudioCameraSceneRow.h"

#include <algorithm>

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/StudioTimelineScale.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

namespace {

constexpr const char* kLookHelp =
    "Full: only the camera. Side: a big circle beside the screen. Small: a circle in a corner.";

std::string lookTitle(RecordingCameraSceneLook look) {
    switch (look) {
    case RecordingCameraSceneLook::full: return "Full";
    case RecordingCameraSceneLook::side: return "Side";
    case RecordingCameraSceneLook::small: return "Small";
    }
    return "Full";
}

// The person symbol in the camera moments' orange.
class CameraSceneSymbol : public QWidget {
public:
    explicit CameraSceneSymbol(QWidget* parent) : QWidget(parent) { setFixedSize(16, 22); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        ui::paintSymbol(p, "person.crop.rectangle", QRectF(1, 4, 14, 14), ui::tokens::cameraTint.resolve(this));
    }
};

// The moment's times as a plain button taking the width that is left.
class SceneTimeButton : public QAbstractButton {
public:
    SceneTimeButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        QFont font = ui::numberFont(12, QFont::Medium);
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(22);
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 4, 22}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(font());
        p.setPen(ui::tokens::textPrimary.resolve(this));
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The trash symbol, small and secondary, with no fill of its own.
class SceneRemoveButton : public QAbstractButton {
public:
    explicit SceneRemoveButton(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(20, 22);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setToolTip("Remove this camera moment");
        setAccessibleName("Remove this camera moment");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = ui::tokens::textSecondary.resolve(this);
        ui::paintSymbol(p, "trash", QRectF(4, 5.5, 11, 11), isDown() ? ui::alpha(ink, 0.6) : ink);
    }
};

}  // namespace

QString cameraSceneTimeText(const RecordingCameraSceneTimelineBlock& block) {
    return studioTimeLabel(block.editorStart) + " - " + studioTimeLabel(block.editorEnd);
}

StudioCameraSceneRow::StudioCameraSceneRow(RecordingStudioModel& model, RecordingCameraSceneTimelineBlock block,
                                           QWidget* parent)
    : QWidget(parent), m_model(model), m_block(std::move(block)) {
    setObjectName("cameraSceneRow");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(8);
    header->addWidget(new CameraSceneSymbol(this));
    m_time = new SceneTimeButton(cameraSceneTimeText(m_block), this);
    const foundation::Uuid id = m_block.scene.id;
    const double start = m_block.editorStart;
    connect(m_time, &QAbstractButton::clicked, this, [this, id, start] {
        m_model.selectCameraScene(id);
        m_model.seek(start);
    });
    header->addWidget(m_time, 1);
    m_remove = new SceneRemoveButton(this);
    // The row goes with the moment: the model's change is made once the click is over.
    connect(m_remove, &QAbstractButton::clicked, this, [this, id] { m_model.removeCameraScene(id); });
    header->addWidget(m_remove);
    column->addLayout(header);

    std::vector<std::string> titles;
    for (RecordingCameraSceneLook look : kCameraSceneLooks) titles.push_back(lookTitle(look));
    const auto selected = std::ranges::find(kCameraSceneLooks, m_block.scene.look) - kCameraSceneLooks.begin();
    m_looks = new ui::LookChips(std::move(titles), static_cast<int>(selected), false, this);
    m_looks->setToolTip(kLookHelp);
    m_looks->onSelect = [this, id](int index) {
        if (index < 0 || index >= static_cast<int>(kCameraSceneLooks.size())) return;
        m_model.updateCameraScene(id, kCameraSceneLooks[static_cast<std::size_t>(index)]);
    };
    column->addWidget(m_looks);

    connect(&m_model, &RecordingStudioModel::propertyChanged, this, [this](StudioProperty property) {
        if (property == StudioProperty::selectedCameraSceneID) update();
    });
}

bool StudioCameraSceneRow::isSelected() const { return m_model.selectedCameraSceneID() == m_block.scene.id; }

void StudioCameraSceneRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    const QColor fill = isSelected() ? ui::alpha(ui::tokens::accent.resolve(this), 0.12)
                                     : ui::alpha(ui::tokens::textPrimary.resolve(this), 0.04);
    p.fillPath(shape, fill);
}

}  // namespace studio
