#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>

#include "recorder/CameraCutout.h"
#include "studio/render/StudioCameraBubble.h"

namespace platform {
class ImageAnalysis;
}

namespace studio::render {

// The renderer's camera cut-out from the person segmentation: each user (an export's
// compositors, the preview canvas) holds its own. Background blur always asks for the balanced
// mask; the free-standing person asks for the accurate one where `personQuality` says so
// (exports). Thread-safe.
//
// Siblings share the results of the newest camera pictures: an export draws more frames than the
// camera took (60 a second over a 30 fps camera), and the compositors that draw the same picture
// one after the other have it cut out once.
class SegmentedCameraCutout final : public StudioCameraCutout {
public:
    enum class PersonQuality { balanced, accurate };

    // `analysis` outlives the instance and its siblings.
    SegmentedCameraCutout(platform::ImageAnalysis& analysis, PersonQuality personQuality);

    std::optional<QImage> backgroundBlurImage(const QImage& camera, double blurFraction) override;
    std::optional<QImage> personCutout(const QImage& camera) override;
    std::shared_ptr<StudioCameraCutout> sibling() const override;

private:
    // A picture and what is made of it: the same pixels and the same ask give the same result.
    struct Key {
        QSize size;
        std::size_t hash = 0;
        double blurFraction = -1;  // the person alone: below 0

        bool operator==(const Key&) const = default;
    };
    // The results of the newest pictures, each made by the first sibling that asks while the
    // others wait for it.
    class Recent {
    public:
        std::optional<QImage> find(const Key& key, const std::function<std::optional<QImage>()>& make);

    private:
        std::mutex m_lock;
        std::deque<std::pair<Key, std::shared_future<std::optional<QImage>>>> m_entries;  // guarded by m_lock
    };

    SegmentedCameraCutout(platform::ImageAnalysis& analysis, PersonQuality personQuality,
                          std::shared_ptr<Recent> recent);
    static Key keyOf(const QImage& camera, double blurFraction);

    platform::ImageAnalysis& m_analysis;
    recorder::CameraCutout m_cutout;
    const PersonQuality m_personQuality;
    const std::shared_ptr<Recent> m_recent;
};

}  // namespace studio::render
