#pragma once

#include <optional>

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

namespace platform {

// The program's item in the desktop's tray (status area): one small picture with a tool tip,
// which reports clicks. It shows no menu of its own: the owner builds one for each click and
// pops it up where the click was. Without a tray host nothing is shown and nothing fails.
// Main thread only.
class StatusItem : public QObject {
    Q_OBJECT

public:
    // A primary click is a plain left click; a secondary click is a right click, or a left
    // click with Alt or Super held (the keys that stand for Option and Control).
    enum class Click { primary, secondary };

    // How a picture is drawn: a template is a black-on-clear shape that the item tints to suit
    // the tray; an original keeps its colours.
    enum class ImageKind { original, templated };

    using QObject::QObject;

    // Puts the item in the tray; when no tray host runs yet, it appears once one does.
    // Installing again does nothing.
    virtual void install() = 0;
    // The item is in a tray now.
    [[nodiscard]] virtual bool isVisible() const = 0;

    virtual void setImage(const QImage& image, ImageKind kind) = 0;
    virtual void setToolTip(const QString& toolTip) = 0;
    // Drawn pressed (while a surface it opened is open).
    virtual void setHighlighted(bool highlighted) = 0;

    // Where the item is on the desktop, in global logical coordinates; none when unknown.
    [[nodiscard]] virtual std::optional<QRect> geometry() const = 0;

signals:
    // `position` is where the pointer was, in global logical coordinates.
    void clicked(platform::StatusItem::Click click, QPoint position);
};

}  // namespace platform
