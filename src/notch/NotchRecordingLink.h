#pragma once

#include <optional>
#include <string>

#include <QObject>

namespace notch {

// The recorder's state as the recording pill shows it. Only `idle` counts as free; a pill
// shown before the recording runs (`idle` or `starting`) reads as starting.
enum class NotchRecordingState { idle, starting, recording, paused, finishing };

// What the running recording is for: a movie, or a GIF made from it.
enum class NotchRecordingPurpose { video, gif };

// The running screen recording as the notch's recording pill sees it: its state, time,
// purpose and source, and the pill's Stop, Retake, Pause, Resume and Discard. The app hands in
// an adapter over the screen recording manager; tests hand in a fake. Main thread only.
class NotchRecordingLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    [[nodiscard]] virtual NotchRecordingState state() const = 0;
    // Seconds of the current recording, paused time left out; 0 before it runs.
    [[nodiscard]] virtual double elapsedTime() const = 0;
    [[nodiscard]] virtual NotchRecordingPurpose purpose() const = 0;
    // What is being recorded ("Screen · 2560 × 1440", "Files · Downloads", "Area · 640 × 480");
    // none while idle or without a source.
    [[nodiscard]] virtual std::optional<std::string> sourceLabel() const = 0;
    // The source's symbol name: "display", "macwindow", or "rectangle.dashed" (an area, and
    // also when there is no source).
    [[nodiscard]] virtual std::string sourceSymbol() const = 0;

    // Ignored while idle or finishing; a recording still starting is thrown away, any other is
    // saved and shown.
    virtual void stop() = 0;
    // While recording or paused: finishes this take and starts a new one of the same source.
    virtual void restart() = 0;
    // Only while recording.
    virtual void pause() = 0;
    // Only while paused.
    virtual void resume() = 0;
    // While not idle: ends the recording and throws the footage away.
    virtual void discard() = 0;

signals:
    // Any of state(), elapsedTime(), purpose(), sourceLabel() or sourceSymbol() changed.
    void recordingChanged();
};

}  // namespace notch
