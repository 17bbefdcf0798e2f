#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/InputSynth.h"

namespace platform {

// An InputSynth that records what it is asked to post and keeps a pointer of its own: a move
// or a scroll puts the pointer where asked, and a test moves it "by hand" with
// setPointerLocation(). A hook lets a test react to each scroll (slide a scripted page).
class FakeInputSynth final : public InputSynth {
public:
    struct Call {
        enum class Kind { scroll, move };
        Kind kind = Kind::move;
        QPointF point;
        ScrollDirection direction = ScrollDirection::down;  // scroll calls
        int clicks = 0;                                     // scroll calls

        bool operator==(const Call&) const = default;
    };

    void setMayPostEvents(bool may) { m_mayPost = may; }
    void setPointerLocation(QPointF point) { m_pointer = point; }
    // The next call fails with `error` (after being recorded); later calls work again.
    void failNextCallWith(InputSynthError error) { m_nextFailure = error; }
    // Runs after each scroll that succeeds, with the direction and the clicks.
    void onScroll(std::function<void(ScrollDirection, int)> hook) { m_onScroll = std::move(hook); }

    // Every call, in order, failed ones included.
    [[nodiscard]] const std::vector<Call>& calls() const { return m_calls; }
    // The clicks of every recorded scroll, down counted positive and up negative.
    [[nodiscard]] int netClicksDown() const;

    [[nodiscard]] bool mayPostEvents() const override { return m_mayPost; }
    [[nodiscard]] std::expected<void, InputSynthError> scroll(ScrollDirection direction, int clicks,
                                                              QPointF point) override;
    [[nodiscard]] std::expected<void, InputSynthError> movePointer(QPointF point) override;
    [[nodiscard]] QPointF pointerLocation() const override { return m_pointer; }

private:
    bool m_mayPost = true;
    QPointF m_pointer;
    std::optional<InputSynthError> m_nextFailure;
    std::function<void(ScrollDirection, int)> m_onScroll;
    std::vector<Call> m_calls;
};

}  // namespace platform
