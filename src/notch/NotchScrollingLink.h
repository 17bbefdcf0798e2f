#pragma once

#include <QObject>

namespace notch {

// The running scrolling capture as the notch's scrolling pill sees it: how tall the stitched
// picture has grown, whether it is being saved, and the pill's Done and Cancel. The app hands
// in an adapter over the capture's session. Main thread only.
class NotchScrollingLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Pixels stitched so far; 0 until the capture reports a height.
    [[nodiscard]] virtual int pixelHeight() const = 0;
    // The capture is ending with a picture, which is being saved.
    [[nodiscard]] virtual bool isFinishing() const = 0;
    // Done: the capture ends with its picture. Nothing when none runs or it is ending already.
    virtual void finish() = 0;
    // Cancel: the capture ends without a picture. Nothing when none runs or it is ending
    // already.
    virtual void cancel() = 0;

signals:
    // pixelHeight() or isFinishing() changed.
    void progressChanged();
};

}  // namespace notch
