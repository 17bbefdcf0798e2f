#include "platform/fake/FakeInputSynth.h"

namespace platform {

int FakeInputSynth::netClicksDown() const {
    int net = 0;
    for (const Call& call : m_calls) {
        if (call.kind == Call::Kind::scroll) {
            net += call.direction == ScrollDirection::down ? call.clicks : -call.clicks;
        }
    }
    return net;
}

std::expected<void, InputSynthError> FakeInputSynth::scroll(ScrollDirection direction, int clicks,
                                                            QPointF point) {
    m_calls.push_back({Call::Kind::scroll, point, direction, clicks});
    if (m_nextFailure) {
        const InputSynthError error = *m_nextFailure;
        m_nextFailure.reset();
        return std::unexpected(error);
    }
    m_pointer = point;
    if (clicks > 0 && m_onScroll) {
        m_onScroll(direction, clicks);
    }
    return {};
}

std::expected<void, InputSynthError> FakeInputSynth::movePointer(QPointF point) {
    m_calls.push_back({Call::Kind::move, point});
    if (m_nextFailure) {
        const InputSynthError error = *m_nextFailure;
        m_nextFailure.reset();
        return std::unexpected(error);
    }
    m_pointer = point;
    return {};
}

}  // namespace platform
