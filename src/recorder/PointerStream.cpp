#include "recorder/PointerStream.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_set>

namespace recorder {

namespace {

using TravelKind = PointerTravelSample::PointerTravelKind;

constexpr double kRangeSlack = 0.001;  // positions this far outside the frame are clamped
constexpr double kMinimumStep = 1.0 / 120.0;

struct ReferenceSize {
    double width = 1000;
    double height = 1000;

    double pixels(double dx, double dy) const { return std::hypot(dx * width, dy * height); }
};

bool isUsablePosition(double time, double x, double y) {
    return std::isfinite(time) && std::isfinite(x) && std::isfinite(y) && x >= -kRangeSlack &&
           x <= 1 + kRangeSlack && y >= -kRangeSlack && y <= 1 + kRangeSlack;
}

std::optional<std::string> knownArtwork(const std::optional<std::string>& id,
                                        const std::unordered_set<std::string>& known) {
    if (!id || !known.contains(*id)) return std::nullopt;
    return id;
}

std::vector<PointerArtwork> usableArtwork(const std::vector<PointerArtwork>& artwork) {
    std::vector<PointerArtwork> result;
    std::unordered_set<std::string> seen;
    for (const PointerArtwork& entry : artwork) {
        if (entry.artworkID.empty()) continue;
        // The first entry claims the id, whether or not it is usable itself.
        if (!seen.insert(entry.artworkID).second) continue;
        const bool usable = !entry.imageData.bytes.empty() && std::isfinite(entry.anchorPoint.x) &&
                            std::isfinite(entry.anchorPoint.y) &&
                            std::isfinite(entry.referenceSize.width) &&
                            std::isfinite(entry.referenceSize.height) &&
                            entry.referenceSize.width > 0 && entry.referenceSize.height > 0;
        if (usable) result.push_back(entry);
    }
    return result;
}

// A sample that jumps far away and straight back between two neighbours of the same kind and
// cursor is a glitch of the event source, not a movement.
std::vector<PointerTravelSample> withoutSpikes(const std::vector<PointerTravelSample>& samples,
                                               const ReferenceSize& size) {
    if (samples.size() < 3) return samples;
    const double diagonal = std::hypot(size.width, size.height);
    const double jump = std::max(0.24 * diagonal, 160.0);
    const double close = std::max(0.025 * diagonal, 16.0);
    std::vector<PointerTravelSample> result;
    result.reserve(samples.size());
    result.push_back(samples.front());
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        const auto& before = samples[i - 1];
        const auto& sample = samples[i];
        const auto& after = samples[i + 1];
        const bool alike = before.kind == sample.kind && sample.kind == after.kind &&
                           before.artworkID == sample.artworkID &&
                           sample.artworkID == after.artworkID;
        if (alike) {
            const double d1 = size.pixels(sample.x - before.x, sample.y - before.y);
            const double d2 = size.pixels(after.x - sample.x, after.y - sample.y);
            const double d3 = size.pixels(after.x - before.x, after.y - before.y);
            if (d1 > jump && d2 > jump && d3 < close) continue;
        }
        result.push_back(sample);
    }
    result.push_back(samples.back());
    return result;
}

std::vector<PointerTravelSample> thinned(const std::vector<PointerTravelSample>& samples,
                                         const ReferenceSize& size, double minimumDistance,
                                         double maximumInterval) {
    if (samples.size() < 3) return samples;
    std::vector<PointerTravelSample> result;
    result.reserve(samples.size());
    result.push_back(samples.front());
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        const auto& sample = samples[i];
        const auto& last = result.back();
        const double dt = sample.time - last.time;
        const double distance = size.pixels(sample.x - last.x, sample.y - last.y);
        const bool distinct = sample.kind != last.kind || sample.artworkID != last.artworkID;
        if (distinct || dt >= maximumInterval || (dt >= kMinimumStep && distance >= minimumDistance)) {
            result.push_back(sample);
        }
    }
    if (!(result.back() == samples.back())) result.push_back(samples.back());
    return result;
}

template <typename T>
void sortByTime(std::vector<T>& items) {
    // Stable: equal times keep their order in the capture.
    std::stable_sort(items.begin(), items.end(),
                     [](const T& a, const T& b) { return a.time < b.time; });
}

PointerCaptureFile sanitized(const PointerCaptureFile& capture, std::vector<PointerArtwork> artwork,
                             const ReferenceSize& size, double minimumDistance,
                             double maximumInterval) {
    std::unordered_set<std::string> known;
    for (const auto& entry : artwork) known.insert(entry.artworkID);

    std::vector<PointerTravelSample> travel;
    travel.reserve(capture.travel.size());
    for (const auto& sample : capture.travel) {
        if (!isUsablePosition(sample.time, sample.x, sample.y)) continue;
        travel.push_back({std::max(0.0, sample.time), std::clamp(sample.x, 0.0, 1.0),
                          std::clamp(sample.y, 0.0, 1.0), sample.kind,
                          knownArtwork(sample.artworkID, known)});
    }
    sortByTime(travel);
    travel = thinned(withoutSpikes(travel, size), size, minimumDistance, maximumInterval);

    std::vector<PointerPressEvent> presses;
    presses.reserve(capture.presses.size());
    for (const auto& press : capture.presses) {
        if (!isUsablePosition(press.time, press.x, press.y)) continue;
        presses.push_back({std::max(0.0, press.time), std::clamp(press.x, 0.0, 1.0),
                           std::clamp(press.y, 0.0, 1.0), std::max<std::int64_t>(0, press.button),
                           press.phase, knownArtwork(press.artworkID, known), press.onOwnWindow});
    }
    sortByTime(presses);

    std::vector<RecordingKeystrokeEvent> keystrokes;
    for (const auto& keystroke : capture.keystrokes) {
        if (!std::isfinite(keystroke.time) || keystroke.key.empty()) continue;
        RecordingKeystrokeEvent kept{std::max(0.0, keystroke.time), {}, keystroke.key};
        for (const auto& modifier : keystroke.modifiers) {
            if (!modifier.empty()) kept.modifiers.push_back(modifier);
        }
        keystrokes.push_back(std::move(kept));
    }
    sortByTime(keystrokes);

    std::optional<std::vector<double>> keyPresses;
    if (capture.keyPresses) {
        keyPresses.emplace();
        for (double time : *capture.keyPresses) {
            if (std::isfinite(time)) keyPresses->push_back(std::max(0.0, time));
        }
        std::sort(keyPresses->begin(), keyPresses->end());
    }

    return {.formatVersion = 1,
            .travel = std::move(travel),
            .presses = std::move(presses),
            .keystrokes = std::move(keystrokes),
            .keyPresses = std::move(keyPresses),
            .artwork = std::move(artwork),
            .isSanitized = true};
}

int kindRank(PointerStreamEvent::Kind kind) {
    switch (kind) {
    case PointerStreamEvent::Kind::travel:
    case PointerStreamEvent::Kind::drag:
        return 0;
    case PointerStreamEvent::Kind::press:
        return 1;
    case PointerStreamEvent::Kind::release:
        return 2;
    }
    return 0;
}

std::vector<PointerStreamEvent> orderedEvents(const PointerCaptureFile& capture) {
    // Small keys are sorted, and each event is built once, in its final place.
    struct Key {
        double time;
        int rank;
        std::size_t order;  // also says where the event comes from
    };
    std::vector<Key> keys;
    keys.reserve(capture.travel.size() + capture.presses.size());
    const auto finite = [](double t, double x, double y) {
        return std::isfinite(t) && std::isfinite(x) && std::isfinite(y);
    };
    const std::size_t travelCount = capture.travel.size();
    for (std::size_t i = 0; i < travelCount; ++i) {
        const auto& s = capture.travel[i];
        if (finite(s.time, s.x, s.y)) keys.push_back({s.time, 0, 2 * i});
    }
    for (std::size_t i = 0; i < capture.presses.size(); ++i) {
        const auto& p = capture.presses[i];
        if (!finite(p.time, p.x, p.y)) continue;
        const auto kind = p.phase == PointerPressEvent::PressPhase::down ? PointerStreamEvent::Kind::press
                                                                         : PointerStreamEvent::Kind::release;
        keys.push_back({p.time, kindRank(kind), 2 * (travelCount + i) + 1});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.time != b.time) return a.time < b.time;
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.order < b.order;  // unique: the sort is as stable as it needs to be
    });
    std::vector<PointerStreamEvent> result;
    result.reserve(keys.size());
    for (const Key& key : keys) {
        if (key.order % 2 == 0) {
            const auto& s = capture.travel[key.order / 2];
            const auto kind = s.kind == TravelKind::drag ? PointerStreamEvent::Kind::drag
                                                         : PointerStreamEvent::Kind::travel;
            result.push_back({s.time, s.x, s.y, kind, std::nullopt, s.artworkID});
        } else {
            const auto& p = capture.presses[(key.order - 1) / 2 - travelCount];
            const auto kind = p.phase == PointerPressEvent::PressPhase::down ? PointerStreamEvent::Kind::press
                                                                             : PointerStreamEvent::Kind::release;
            result.push_back({p.time, p.x, p.y, kind, p.button, p.artworkID});
        }
    }
    return result;
}

}  // namespace

PointerStream PointerStream::make(const PointerCaptureFile& capture, double referenceWidth,
                                  double referenceHeight, double minimumDistance,
                                  double maximumInterval) {
    PointerStream stream = forReplay(capture, referenceWidth, referenceHeight, minimumDistance,
                                     maximumInterval);
    if (capture.isSanitized) stream.sanitizedCapture = capture;
    return stream;
}

PointerStream PointerStream::forReplay(const PointerCaptureFile& capture, double referenceWidth,
                                       double referenceHeight, double minimumDistance,
                                       double maximumInterval) {
    PointerStream stream;
    if (capture.isSanitized) {
        stream.artwork = capture.artwork;
        stream.samples = orderedEvents(capture);
        return stream;
    }
    ReferenceSize size;
    if (std::isfinite(referenceWidth) && referenceWidth > 0) size.width = referenceWidth;
    if (std::isfinite(referenceHeight) && referenceHeight > 0) size.height = referenceHeight;
    // Written so that NaN falls back too.
    const double distance = minimumDistance >= 0 ? minimumDistance : 0.0;
    const double interval = maximumInterval >= kMinimumStep ? maximumInterval : kMinimumStep;
    stream.artwork = usableArtwork(capture.artwork);
    stream.sanitizedCapture = sanitized(capture, stream.artwork, size, distance, interval);
    stream.samples = orderedEvents(stream.sanitizedCapture);
    return stream;
}

}  // namespace recorder
