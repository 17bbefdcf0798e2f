#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>

#include "foundation/Clock.h"
#include "ui/widgets/MoviePicturePlayer.h"

namespace library {

// A movie playing over a card's thumbnail while the pointer rests on it: muted, looping,
// filling the thumbnail (cropped where the proportions differ, never letterboxed). Nothing is
// read until the pointer has rested kStartDelay seconds, so a sweep across the grid opens no
// movie; the pictures then fade in over kFadeDuration after kFadeDelay. It never takes the
// pointer: clicks and drags reach the card under it. A movie that can't be read shows nothing
// and says nothing. Main thread only.
class CaptureHoverPlayerView final : public QWidget {
    Q_OBJECT

public:
    static constexpr double kStartDelay = 0.35;
    static constexpr double kFadeDelay = 0.08;
    static constexpr double kFadeDuration = 0.25;

    CaptureHoverPlayerView(ui::MoviePlayback playback, QWidget* parent = nullptr);

    // Asks for the movie at `file`: after the delay it plays. The movie already asked for
    // changes nothing (a pending start goes on).
    void showMovie(const std::filesystem::path& file);
    // Ends the movie and any pending start at once.
    void stop();
    // The preview as a whole fades in and out with the card's hover (0…1), over the fade of
    // its own start.
    void setFade(double fade);
    // The pictures are cut to a rounded rectangle of this radius (0: square corners).
    void setCornerRadius(double radius);

    // For tests: the movie asked for, whether it plays, and the pictures' opacity now.
    const std::optional<std::filesystem::path>& movie() const { return m_movie; }
    bool isPlaying() const { return m_playing; }
    double opacity() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start(const std::filesystem::path& file);

    ui::MoviePlayback m_playback;
    ui::MoviePicturePlayer m_player;
    double m_fade = 1;
    double m_cornerRadius = 0;
    std::optional<std::filesystem::path> m_movie;
    foundation::ScheduledTask m_startTask;
    foundation::ScheduledTask m_fadeStep;
    bool m_playing = false;
    double m_fadeStart = 0;  // the clock's uptime when the fade begins
};

}  // namespace library
