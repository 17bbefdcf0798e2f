#include "studio/render/SegmentedCameraCutout.h"

#include <algorithm>

#include <QHashFunctions>

namespace studio::render {

namespace {

// Enough for the pictures the three compositors of an export draw at once, and one more.
constexpr std::size_t kRecentPictures = 4;

}  // namespace

std::optional<QImage> SegmentedCameraCutout::Recent::find(const Key& key,
                                                          const std::function<std::optional<QImage>()>& make) {
    std::promise<std::optional<QImage>> made;
    std::shared_future<std::optional<QImage>> earlier;
    {
        std::lock_guard lock(m_lock);
        const auto known = std::ranges::find(m_entries, key, &decltype(m_entries)::value_type::first);
        if (known != m_entries.end()) {
            earlier = known->second;
        } else {
            m_entries.emplace_back(key, made.get_future().share());
            if (m_entries.size() > kRecentPictures) m_entries.pop_front();
        }
    }
    if (earlier.valid()) return earlier.get();
    std::optional<QImage> result = make();
    made.set_value(result);
    return result;
}

SegmentedCameraCutout::SegmentedCameraCutout(platform::ImageAnalysis& analysis, PersonQuality personQuality)
    : SegmentedCameraCutout(analysis, personQuality, std::make_shared<Recent>()) {}

SegmentedCameraCutout::SegmentedCameraCutout(platform::ImageAnalysis& analysis, PersonQuality personQuality,
                                             std::shared_ptr<Recent> recent)
    : m_analysis(analysis), m_cutout(analysis), m_personQuality(personQuality), m_recent(std::move(recent)) {}

std::shared_ptr<StudioCameraCutout> SegmentedCameraCutout::sibling() const {
    return std::shared_ptr<SegmentedCameraCutout>(new SegmentedCameraCutout(m_analysis, m_personQuality, m_recent));
}

SegmentedCameraCutout::Key SegmentedCameraCutout::keyOf(const QImage& camera, double blurFraction) {
    return Key{camera.size(), qHashBits(camera.constBits(), std::size_t(camera.sizeInBytes())), blurFraction};
}

std::optional<QImage> SegmentedCameraCutout::backgroundBlurImage(const QImage& camera, double blurFraction) {
    return m_recent->find(keyOf(camera, blurFraction),
                          [&] { return m_cutout.backgroundBlurImage(camera, false, blurFraction); });
}

std::optional<QImage> SegmentedCameraCutout::personCutout(const QImage& camera) {
    return m_recent->find(keyOf(camera, -1),
                          [&] { return m_cutout.cutoutImage(camera, m_personQuality == PersonQuality::accurate); });
}

}  // namespace studio::render
