#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>

#include "platform/MovieWriter.h"

namespace platform {

// Records what a movie writer is given, in memory. Knobs: a busy encoder (not ready), a
// failure on the next append or at finish, a factory that cannot create.
class FakeMovieWriter final : public MovieWriter {
public:
    struct VideoSample {
        QImage frame;
        double time = 0;
    };
    struct AudioSample {
        int track = 0;
        std::vector<float> samples;
        double time = 0;
    };
    // Everything the writer got; outlives the writer, so a test can look after finish().
    struct Log {
        MovieWriterSettings settings;
        std::vector<VideoSample> video;
        std::vector<AudioSample> audio;
        bool finished = false;
        bool cancelled = false;
        std::optional<double> endTime;
        // The times given to flushAtPause, with how many frames had been appended then.
        struct Flush {
            double time = 0;
            std::size_t videoCount = 0;
        };
        std::vector<Flush> pauseFlushes;
        // Knobs.
        bool ready = true;
        std::optional<MovieWriteError> failNextAppendWith;
        std::optional<MovieWriteError> failFinishWith;
        // What the file kept of a movie that failed (its last whole fragment's end).
        std::optional<double> keptDuration;
    };

    explicit FakeMovieWriter(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    bool isReadyForVideo() const override { return m_log->ready; }
    std::expected<void, MovieWriteError> appendVideo(const QImage& frame, double time) override;
    std::expected<void, MovieWriteError> appendAudio(int track, std::span<const float> samples,
                                                     double time) override;
    std::optional<MovieWriteError> failure() const override { return m_failure; }
    std::expected<void, MovieWriteError> finish(std::optional<double> endTime) override;
    void cancel() override { m_log->cancelled = true; }
    void flushAtPause(double time) override { m_log->pauseFlushes.push_back({time, m_log->video.size()}); }
    std::optional<double> keptDuration() const override {
        return m_failure ? m_log->keptDuration : std::nullopt;
    }

private:
    std::expected<void, MovieWriteError> takeFailure();

    std::shared_ptr<Log> m_log;
    std::optional<MovieWriteError> m_failure;
};

class FakeMovieWriterFactory final : public MovieWriterFactory {
public:
    std::expected<std::unique_ptr<MovieWriter>, MovieWriteError> create(
        const MovieWriterSettings& settings) override;

    // The log of each writer made, oldest first.
    std::vector<std::shared_ptr<FakeMovieWriter::Log>> logs;
    std::optional<MovieWriteError> failCreateWith;
    // When set, makes the writers instead (an encoder with timing of its own, say); the
    // settings are still logged.
    std::function<std::unique_ptr<MovieWriter>(const MovieWriterSettings&)> makeWriter;
};

}  // namespace platform
