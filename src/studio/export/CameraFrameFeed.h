#pragma once

#include <memory>
#include <optional>

#include <QImage>

#include "platform/CompositionReading.h"

namespace studio {

// The camera movie read front to back once during an export: for each frame, the last camera
// picture whose time on the screen movie's clock (its own time + `offset`) is not after the
// asked time; the first picture before that, the last after the movie ends. Keeps one picture
// in hand and one read ahead and never seeks: times must not go back (an earlier time gets the
// same picture again). One thread at a time.
class CameraFrameFeed {
public:
    // None when the reader has no video.
    static std::unique_ptr<CameraFrameFeed> make(std::unique_ptr<platform::CompositionPictureReader> reader,
                                                 double offset);

    // None only when the movie gave no picture at all.
    std::optional<QImage> frame(double seconds);

private:
    CameraFrameFeed(std::unique_ptr<platform::CompositionPictureReader> reader, double offset);

    struct Pending {
        QImage picture;
        double time = 0;
    };

    std::unique_ptr<platform::CompositionPictureReader> m_reader;
    double m_offset;
    std::optional<QImage> m_current;
    std::optional<Pending> m_pending;
    bool m_isFinished = false;
};

}  // namespace studio
