#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/MoviePlayer.h"

namespace platform {

// A MoviePlayer whose time the test moves: advance() plays it on by so many seconds of wall
// time (times the rate), firing ticks and the end; seeks wait until completeSeeks(). A file
// item's length comes from setFileDuration(); a composition's from its edits.
class FakeMoviePlayer final : public MoviePlayer {
public:
    void replaceItem(std::optional<PlayerItem> item) override;
    [[nodiscard]] bool hasItem() const override { return m_item.has_value(); }
    [[nodiscard]] double duration() const override { return m_duration; }
    void setAudioMix(PlayerAudioMix mix) override;
    void setMuted(bool muted) override { m_muted = muted; }
    void play() override { setRate(1); }
    void pause() override { setRate(0); }
    void setRate(float rate) override;
    [[nodiscard]] float rate() const override { return m_rate; }
    [[nodiscard]] double currentTime() const override { return m_time; }
    void seek(double seconds, SeekTolerance tolerance, SeekCompletion done = {}) override;
    void setTickHandler(double interval, std::function<void(double)> onTick) override;
    void setEndHandler(std::function<void()> onEnd) override { m_onEnd = std::move(onEnd); }
    void setLooping(bool looping) override { m_looping = looping; }
    [[nodiscard]] std::shared_ptr<const QImage> currentFrame() const override { return m_frame; }
    void setFrameHandler(std::function<void()> onFrame) override { m_onFrame = std::move(onFrame); }
    void setFrameGrade(FrameGrade grade) override { m_grade = std::move(grade); }
    void closeReaders() override
    {
        if (m_rate == 0) ++m_readerCloses;
    }
    // closeReaders() calls made while paused.
    [[nodiscard]] int readerCloses() const { return m_readerCloses; }

    // Knobs.
    void setFileDuration(const std::filesystem::path& file, double seconds) { m_fileDurations[file.string()] = seconds; }
    // Plays on for `seconds` of wall time: ticks every interval of it, the end when reached.
    void advance(double seconds);
    // Lands the newest seek (finished) and shows a picture there.
    void completeSeeks();

    // What a test checks.
    struct Seek {
        double seconds = 0;
        SeekTolerance tolerance;
    };
    [[nodiscard]] const std::vector<Seek>& seeks() const { return m_seeks; }
    [[nodiscard]] bool hasPendingSeek() const { return static_cast<bool>(m_pending); }
    [[nodiscard]] const std::vector<PlayerAudioMix>& installedMixes() const { return m_mixes; }
    [[nodiscard]] bool muted() const { return m_muted; }
    [[nodiscard]] bool isLooping() const { return m_looping; }
    [[nodiscard]] const std::optional<PlayerItem>& item() const { return m_item; }

private:
    void showFrame();

    std::optional<PlayerItem> m_item;
    std::map<std::string, double> m_fileDurations;
    double m_duration = 0;
    double m_time = 0;
    float m_rate = 0;
    int m_readerCloses = 0;
    bool m_muted = false;
    bool m_looping = false;
    double m_tickInterval = 0.02;
    double m_sinceTick = 0;
    std::function<void(double)> m_onTick;
    std::function<void()> m_onEnd;
    std::function<void()> m_onFrame;
    FrameGrade m_grade;
    std::shared_ptr<const QImage> m_frame;
    struct PendingSeek {
        double seconds = 0;
        SeekCompletion done;
    };
    std::optional<PendingSeek> m_pending;
    std::vector<Seek> m_seeks;
    std::vector<PlayerAudioMix> m_mixes;
};

}  // namespace platform
