#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/Clock.h"
#include "ui/widgets/MoviePicturePlayer.h"

class QMovie;


namespace preview {

// What the Quick Look window shows of a file.
enum class QuickLookContent {
    nothing,    // no file, or one that can't be shown
    picture,    // a still picture at fit size
    animation,  // an animated picture (GIF) that plays
    movie,      // a movie, playing from its first picture
};

// What the window plays movies with. Everything must outlive the window.
using QuickLookPlayback = ui::MoviePlayback;

// Our stand-in for the system's Quick Look panel: one file at a time, a picture drawn at the
// largest size that fits (never enlarged), a GIF playing, a movie playing once from its start
// and then keeping its last picture (without sound: there is no sound output yet). Space and
// Escape close it as the close button does; a close by the user emits `closing` first, while
// orderOut() takes it away silently. Either stops a movie's decoding. Main thread only.
class QuickLookWindow final : public QWidget {
    Q_OBJECT

public:
    explicit QuickLookWindow(QuickLookPlayback playback, QWidget* parent = nullptr);
    ~QuickLookWindow() override;

    // Loads the file and sizes the window to it, within `available` (a screen's usable area,
    // global coordinates), centred there.
    void setFile(const std::filesystem::path& file, const QRect& available);
    // Hides the window without the user's close.
    void orderOut();

    QuickLookContent content() const { return m_content; }
    // The picture on screen now (the current frame of an animation or movie); null for
    // nothing, and for a movie until its first picture is decoded.
    QImage currentImage() const;
    // True while a movie has pictures still to come.
    bool isPlaying() const;
    // The area the picture is drawn in, in window coordinates.
    QRectF pictureRect() const;

    // The largest size of `picture` inside `bounds` that keeps its proportions, never larger
    // than the picture itself.
    static QSizeF fitSize(QSizeF picture, QSizeF bounds);

signals:
    // The user is closing the window (close button, Space or Escape).
    void closing();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void clear();
    // Starts decoding the movie with pictures at most `maxPixelSize` on their longer side.
    void playMovie(const std::filesystem::path& file, int maxPixelSize);
    void stopMovie();

    QuickLookPlayback m_playback;
    QuickLookContent m_content = QuickLookContent::nothing;
    QImage m_picture;
    std::unique_ptr<QMovie> m_animation;
    QString m_message;
    std::unique_ptr<ui::MoviePicturePlayer> m_movie;  // while a movie shows
};

}  // namespace preview
