#pragma once

#include <QImage>
#include <filesystem>
#include <memory>

#include "platform/fake/FakeMoviePlayer.h"

namespace bench_support {

// A movie player for the Studio benchmarks: the fake player does the playing and timing, and
// the benchmark says which picture shows (`currentFrame`).
class ForwardingFakePlayer : public platform::MoviePlayer {
public:
    ForwardingFakePlayer(const std::filesystem::path& movie, double seconds) { m_player.setFileDuration(movie, seconds); }
    void replaceItem(std::optional<platform::PlayerItem> item) override { m_player.replaceItem(std::move(item)); }
    bool hasItem() const override { return m_player.hasItem(); }
    double duration() const override { return m_player.duration(); }
    void setAudioMix(platform::PlayerAudioMix mix) override { m_player.setAudioMix(std::move(mix)); }
    void setMuted(bool muted) override { m_player.setMuted(muted); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void setRate(float rate) override { m_player.setRate(rate); }
    float rate() const override { return m_player.rate(); }
    double currentTime() const override { return m_player.currentTime(); }
    void seek(double seconds, platform::SeekTolerance tolerance, SeekCompletion done) override {
        m_player.seek(seconds, tolerance, std::move(done));
        m_player.completeSeeks();
    }
    void setTickHandler(double interval, std::function<void(double)> onTick) override {
        m_player.setTickHandler(interval, std::move(onTick));
    }
    void setEndHandler(std::function<void()> onEnd) override { m_player.setEndHandler(std::move(onEnd)); }
    void setLooping(bool looping) override { m_player.setLooping(looping); }
    void setFrameHandler(std::function<void()> onFrame) override { m_player.setFrameHandler(std::move(onFrame)); }
    void setFrameGrade(FrameGrade grade) override { m_player.setFrameGrade(std::move(grade)); }

private:
    platform::FakeMoviePlayer m_player;
};

}  // namespace bench_support
