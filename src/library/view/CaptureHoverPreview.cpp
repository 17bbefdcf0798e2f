#include "library/view/CaptureHoverPreview.h"

#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "library/view/CaptureLibraryThumbnail.h"

namespace library {

namespace {
constexpr double kFadeStep = 1.0 / 60;
}

CaptureHoverPlayerView::CaptureHoverPlayerView(ui::MoviePlayback playback, QWidget* parent)
    : QWidget(parent), m_playback(playback), m_player(playback) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    connect(&m_player, &ui::MoviePicturePlayer::pictureChanged, this, [this] { update(); });
}

void CaptureHoverPlayerView::showMovie(const std::filesystem::path& file) {
    if (m_movie == file) return;
    stop();
    m_movie = file;
    QPointer<CaptureHoverPlayerView> self(this);
    m_startTask = m_playback.scheduler.schedule(kStartDelay, [self, file] {
        // A start that runs late finds another movie wanted, or none.
        if (self && self->m_movie == file) self->start(file);
    });
}

void CaptureHoverPlayerView::start(const std::filesystem::path& file) {
    m_playing = true;
    m_fadeStart = m_playback.clock.uptime() + kFadeDelay;
    // Pictures no larger than the view shows them.
    const double longest = std::max(width(), height()) * devicePixelRatioF();
    m_player.play(file, static_cast<int>(std::ceil(longest)), /*looping=*/true);
}

void CaptureHoverPlayerView::stop() {
    m_startTask.cancel();
    m_fadeStep.cancel();
    m_player.clear();
    m_playing = false;
    m_movie.reset();
    update();
}

double CaptureHoverPlayerView::opacity() const {
    if (!m_playing) return 0;
    return m_fade * std::clamp((m_playback.clock.uptime() - m_fadeStart) / kFadeDuration, 0.0, 1.0);
}

void CaptureHoverPlayerView::setFade(double fade) {
    if (fade == m_fade) return;
    m_fade = fade;
    update();
}

void CaptureHoverPlayerView::setCornerRadius(double radius) {
    if (radius == m_cornerRadius) return;
    m_cornerRadius = radius;
    update();
}

void CaptureHoverPlayerView::paintEvent(QPaintEvent*) {
    const QImage& picture = m_player.picture();
    if (picture.isNull()) return;
    const double alpha = opacity();
    if (alpha < m_fade && m_playing) {
        // The fade goes on between pictures (a still movie gives only one).
        QPointer<CaptureHoverPlayerView> self(this);
        m_fadeStep.cancel();
        m_fadeStep = m_playback.scheduler.schedule(kFadeStep, [self] {
            if (self) self->update();
        });
    }
    if (alpha <= 0) return;
    QPainter painter(this);
    painter.setOpacity(alpha);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    clipToRoundedCorners(painter, rect(), m_cornerRadius);
    // Fills the view: scaled to cover it, centred, the overflow cut off.
    const QSizeF covered =
        QSizeF(picture.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(0, 0), covered);
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, picture);
}

}  // namespace library
