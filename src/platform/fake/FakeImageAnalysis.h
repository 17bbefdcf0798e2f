#pragma once

#include <mutex>
#include <optional>

#include "platform/ImageAnalysis.h"

namespace platform {

// Person masks the test chose: by default an ellipse standing on the bottom edge (a head and
// shoulders in the middle of the picture) at 256 × 144; or a mask the test set; or none, as
// without a model; saliency the test set. Records the mask calls and their quality. Safe to use from several threads.
class FakeImageAnalysis final : public ImageAnalysis {
public:
    // The answer to every following call; none makes every call fail.
    void setMask(std::optional<QImage> mask);
    [[nodiscard]] int callCount() const;
    [[nodiscard]] std::optional<PersonSegmentationQuality> lastQuality() const;

    [[nodiscard]] std::optional<QImage> personMask(const QImage& image,
                                                   PersonSegmentationQuality quality) override;

    // Saliency: whatever the test set (none by default).
    void setSaliency(PictureSaliency saliency);
    [[nodiscard]] PictureSaliency saliency(const QImage& image) override;

    // The default answer: a filled ellipse at the centre of the lower part, 255 inside.
    static QImage standingPersonMask(int width = 256, int height = 144);

private:
    mutable std::mutex m_mutex;
    std::optional<QImage> m_mask = standingPersonMask();        // guarded by m_mutex
    PictureSaliency m_saliency;                                 // guarded by m_mutex
    int m_calls = 0;                                            // guarded by m_mutex
    std::optional<PersonSegmentationQuality> m_lastQuality;     // guarded by m_mutex
};

}  // namespace platform
