#pragma once

#include <string>
#include <vector>

#include <QWidget>

#include "studio/model/StudioProperty.h"
#include "ui/widgets/InspectorContext.h"

class QVBoxLayout;

namespace studio {

class RecordingStudioModel;

// A part of the side panel whose content is built again when a model property it watches
// changes (and `isStale()` agrees). The old content goes once the event is over: it may hold
// the control whose click caused the change. A subclass calls rebuild() at the end of its
// constructor.
class StudioModelView : public QWidget {
    Q_OBJECT
public:
    StudioModelView(RecordingStudioModel& model, std::vector<StudioProperty> watched, QWidget* parent = nullptr);
    RecordingStudioModel& model() const { return m_model; }

protected:
    // Fills the new content's column.
    virtual void build(QWidget* body, QVBoxLayout* column) = 0;
    // Whether what the content shows changed; always, unless a subclass knows better.
    virtual bool isStale() { return true; }
    void rebuild();

    RecordingStudioModel& m_model;

private:
    std::vector<StudioProperty> m_watched;
    QVBoxLayout* m_stack;
    QWidget* m_body = nullptr;
};

// Adds a group to `column` and hands back the column of its controls.
QVBoxLayout* addGroupColumn(const std::string& title, const ui::InspectorContext& context, QWidget* accessory,
                            QWidget* body, QVBoxLayout* column);

}  // namespace studio
