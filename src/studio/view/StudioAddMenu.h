#pragma once

#include <QMenu>
#include <array>
#include <functional>

namespace studio {

class RecordingStudioModel;

// The Studio's "Add" menu: a zoom at the playhead, a camera moment (only with a camera movie)
// and, under "Annotation", one item per annotation kind. Every item but "Image" calls the
// model at once; "Image" asks the window for a picture first (`chooseImage`), and the model
// adds it once one is chosen. Items follow the model as it changes. Main thread only.
class StudioAddMenu final : public QMenu {
    Q_OBJECT

public:
    // `model` outlives the menu.
    StudioAddMenu(RecordingStudioModel& model, std::function<void()> chooseImage,
                  QWidget* parent = nullptr);

    void refresh();

private:
    RecordingStudioModel& m_model;
    QAction* m_zoom = nullptr;
    QAction* m_cameraMoment = nullptr;
    std::array<QAction*, 6> m_annotations{};
};

}  // namespace studio
