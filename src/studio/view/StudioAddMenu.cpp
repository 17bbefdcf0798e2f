#include "studio/view/StudioAddMenu.h"

#include <string_view>

#include "studio/model/RecordingStudioModel.h"
#include "studio/render/StudioAnnotationPresentation.h"
#include "ui/DesignTokens.h"
#include "ui/SymbolIcons.h"

namespace studio {

using render::StudioAnnotationKind;

StudioAddMenu::StudioAddMenu(RecordingStudioModel& model, std::function<void()> chooseImage,
                             QWidget* parent)
    : QMenu(QStringLiteral("Add"), parent), m_model(model) {
    const QColor ink = ui::tokens::textPrimary.resolve(this);
    const auto item = [this, ink](const char* title, std::string_view symbol,
                                  std::function<void()> action) {
        QAction* added = addAction(QString::fromUtf8(title));
        const QPixmap icon = ui::symbolPixmap(symbol, QSize(16, 16), ink, devicePixelRatioF());
        if (!icon.isNull()) added->setIcon(QIcon(icon));
        connect(added, &QAction::triggered, this, [action = std::move(action)] { action(); });
        return added;
    };

    m_zoom =
        item("Zoom", "plus.magnifyingglass", [this] { m_model.addZoom(m_model.currentTime()); });
    // Shown only: the window's key handler serves the key.
    m_zoom->setShortcut(QKeySequence(Qt::Key_Z));
    m_zoom->setShortcutContext(Qt::WidgetShortcut);
    m_cameraMoment = item("Camera Moment", "person.crop.rectangle",
                          [this] { m_model.addCameraSceneAtPlayhead(); });
    addSection(QStringLiteral("Annotation"));
    for (std::size_t i = 0; i < render::kAnnotationKinds.size(); ++i) {
        const StudioAnnotationKind kind = render::kAnnotationKinds[i];
        const std::string title = render::title(kind);
        if (kind == StudioAnnotationKind::image) {
            m_annotations[i] = item(title.c_str(), render::symbolName(kind), [chooseImage] {
                if (chooseImage) chooseImage();
            });
        } else {
            m_annotations[i] =
                item(title.c_str(), render::symbolName(kind), [this, kind] { m_model.addAnnotation(kind); });
        }
    }

    connect(&m_model, &RecordingStudioModel::propertyChanged, this, [this] { refresh(); });
    refresh();
}

void StudioAddMenu::refresh() {
    const bool loaded = m_model.isLoaded();
    m_zoom->setEnabled(loaded && m_model.zoomEnabled());
    m_cameraMoment->setVisible(loaded && m_model.hasCameraVideo());
    for (QAction* annotation : m_annotations) annotation->setEnabled(loaded);
}

}  // namespace studio
