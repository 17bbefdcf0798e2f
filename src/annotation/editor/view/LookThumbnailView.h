#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <filesystem>
#include <optional>

#include "annotation/editor/look/LookThumbnail.h"
#include "foundation/BackgroundTask.h"

class QPainter;
class QWidget;

namespace annotation {

// The decoded backdrop picture a look preview draws: a built-in wallpaper's thumbnail, else the
// picture itself at most 240 pixels across. Decoded off the main thread through the shared
// wallpaper preview cache; the owner repaints when it arrives. Main thread only.
class LookBackdropPicture : public QObject {
    Q_OBJECT

public:
    explicit LookBackdropPicture(QWidget* owner);
    ~LookBackdropPicture() override;

    // Loads the picture of a wallpaper style; any other style needs none.
    void setStyle(const AnnotationBackgroundStyle& style);
    const QImage* picture() const { return m_picture ? &*m_picture : nullptr; }
    // The picture's file was asked for and could not be read.
    bool failed() const { return m_failed; }

private:
    QPointer<QWidget> m_owner;
    std::optional<std::filesystem::path> m_file;
    std::optional<QImage> m_picture;
    bool m_failed = false;
    foundation::CancellationToken m_request;
    foundation::Lifetime m_lifetime;
};

// Draws `thumbnail` into `rect` of a widget, clipped to a rounded rectangle of `radius`, in the
// widget's appearance.
void paintLookThumbnail(QPainter& painter, const QRectF& rect, double radius,
                        const LookThumbnail& thumbnail, const LookBackdropPicture& backdrop,
                        const QWidget* widget);

}  // namespace annotation
