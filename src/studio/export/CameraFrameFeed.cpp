#include "studio/export/CameraFrameFeed.h"

namespace studio {

std::unique_ptr<CameraFrameFeed> CameraFrameFeed::make(std::unique_ptr<platform::CompositionPictureReader> reader,
                                                       double offset)
{
    if (!reader || !reader->hasVideo()) return nullptr;
    return std::unique_ptr<CameraFrameFeed>(new CameraFrameFeed(std::move(reader), offset));
}

CameraFrameFeed::CameraFrameFeed(std::unique_ptr<platform::CompositionPictureReader> reader, double offset)
    : m_reader(std::move(reader)), m_offset(offset)
{
}

std::optional<QImage> CameraFrameFeed::frame(double seconds)
{
    while (!m_isFinished) {
        if (m_pending) {
            if (seconds < m_pending->time && m_current) break;
            m_current = std::move(m_pending->picture);
            m_pending.reset();
        }
        auto next = m_reader->next();
        if (!next) {
            m_isFinished = true;
            break;
        }
        if (next->image.isNull()) continue;
        m_pending = Pending{std::move(next->image), next->presentationTime + m_offset};
    }
    return m_current;
}

}  // namespace studio
