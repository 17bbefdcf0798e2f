#include "studio/inspector/StudioModelView.h"

#include <algorithm>

#include <QBoxLayout>

#include "studio/model/RecordingStudioModel.h"
#include "ui/widgets/InspectorViews.h"

namespace studio {

StudioModelView::StudioModelView(RecordingStudioModel& model, std::vector<StudioProperty> watched, QWidget* parent)
    : QWidget(parent), m_model(model), m_watched(std::move(watched)) {
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(0);
    connect(&model, &RecordingStudioModel::propertyChanged, this, [this](StudioProperty property) {
        if (std::ranges::find(m_watched, property) != m_watched.end() && isStale()) rebuild();
    });
}

void StudioModelView::rebuild() {
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    build(m_body, column);
    m_stack->addWidget(m_body);
}

QVBoxLayout* addGroupColumn(const std::string& title, const ui::InspectorContext& context, QWidget* accessory,
                            QWidget* body, QVBoxLayout* column) {
    auto* group = new ui::InspectorGroup(title, context, accessory, body);
    column->addWidget(group);
    auto* controls = new QWidget(group);
    group->addWidget(controls);
    auto* stack = new QVBoxLayout(controls);
    stack->setContentsMargins(0, 0, 0, 0);
    return stack;
}

}  // namespace studio
