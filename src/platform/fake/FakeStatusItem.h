#pragma once

#include <QImage>
#include <QString>

#include "platform/StatusItem.h"

namespace platform {

// A status item that remembers what it was given; click() plays a click.
class FakeStatusItem final : public StatusItem {
    Q_OBJECT

public:
    using StatusItem::StatusItem;

    void install() override { ++installs; }
    [[nodiscard]] bool isVisible() const override { return installs > 0 && trayAvailable; }
    void setImage(const QImage& newImage, ImageKind newKind) override {
        image = newImage;
        kind = newKind;
        ++imageChanges;
    }
    void setToolTip(const QString& newToolTip) override { toolTip = newToolTip; }
    void setHighlighted(bool newHighlighted) override { highlighted = newHighlighted; }
    [[nodiscard]] std::optional<QRect> geometry() const override { return itemGeometry; }

    void click(Click which, QPoint position = {}) { emit clicked(which, position); }

    int installs = 0;
    bool trayAvailable = true;
    QImage image;
    ImageKind kind = ImageKind::original;
    int imageChanges = 0;
    QString toolTip;
    bool highlighted = false;
    std::optional<QRect> itemGeometry;
};

}  // namespace platform
