#pragma once

#include <QImage>
#include <QObject>
#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/Clock.h"
#include "platform/MovieReader.h"

namespace platform {
class MovieFrameStream;
}

namespace ui {

// What a movie's pictures are played with. Everything must outlive the player.
struct MoviePlayback {
    const platform::MovieReader& movies;
    // Pictures are shown when their time comes on this clock.
    const foundation::Clock& clock;
    foundation::Scheduler& scheduler;
};

// Plays the pictures of a movie file without sound for a view to draw: each picture when its
// time comes, the late ones passed over, from the first picture on (the clock starts with it,
// so a slow start drops nothing). Played once it keeps its last picture; looped it starts over
// at the end, the last picture showing until the next first one. Main thread only.
class MoviePicturePlayer final : public QObject {
    Q_OBJECT

public:
    explicit MoviePicturePlayer(MoviePlayback playback, QObject* parent = nullptr);
    // The scheduled step points at this player: it stops first.
    ~MoviePicturePlayer() override;

    // Starts the movie, with pictures at most `maxPixelSize` on their longer side (0: as
    // stored). Whatever played before stops.
    void play(const std::filesystem::path& file, int maxPixelSize, bool looping);
    // Stops decoding; the last picture stays until clear().
    void stop();
    void clear();

    // True while pictures are still to come.
    bool isPlaying() const { return m_stream != nullptr; }
    // The picture to show now; null until the first one is decoded.
    const QImage& picture() const { return m_picture; }
    // Why the movie stopped early, once it did.
    const std::optional<platform::MovieError>& failure() const { return m_failure; }

signals:
    void pictureChanged();
    // Decoding ended: at the end of a movie played once, or on a failure.
    void finished();

private:
    void start();
    // Shows the latest picture that is due, then waits for the next one's time, or for the
    // decoder when none is buffered yet.
    void showDueFrame();

    MoviePlayback m_playback;
    std::filesystem::path m_file;
    int m_maxPixelSize = 0;
    bool m_looping = false;
    QImage m_picture;
    std::optional<platform::MovieError> m_failure;
    std::unique_ptr<platform::MovieFrameStream> m_stream;  // while pictures are to come
    // The clock's uptime at the movie's time 0, set when its first picture is ready.
    std::optional<double> m_movieStart;
    foundation::ScheduledTask m_nextFrame;
};

}  // namespace ui
