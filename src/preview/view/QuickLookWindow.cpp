#include "preview/view/QuickLookWindow.h"

#include <QCloseEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMovie>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "ui/DesignTokens.h"
#include "ui/widgets/MoviePicturePlayer.h"
#include "platform/MovieReader.h"

namespace preview {

namespace {

// The part of the screen a picture may take, and the smallest window.
constexpr double kScreenShare = 0.8;
constexpr QSize kMinimumSize{360, 240};

std::string lowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

bool looksLikeMovie(const std::filesystem::path& file) {
    static constexpr std::array kMovieExtensions{".mov", ".mp4", ".m4v", ".mkv", ".webm"};
    const std::string extension = lowerExtension(file);
    return std::find(kMovieExtensions.begin(), kMovieExtensions.end(), extension) !=
           kMovieExtensions.end();
}

QString describeMovieError(platform::MovieError error) {
    const std::string_view text = platform::describe(error);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QuickLookWindow::QuickLookWindow(QuickLookPlayback playback, QWidget* parent)
    : QWidget(parent, Qt::Window), m_playback(playback) {
    setObjectName(QStringLiteral("QuickLookWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(kMinimumSize);
}

// The scheduled step points at this window: it must not outlive it.
QuickLookWindow::~QuickLookWindow() { stopMovie(); }

QSizeF QuickLookWindow::fitSize(QSizeF picture, QSizeF bounds) {
    if (picture.isEmpty() || bounds.isEmpty()) return {};
    const double scale =
        std::min({1.0, bounds.width() / picture.width(), bounds.height() / picture.height()});
    return picture * scale;
}

void QuickLookWindow::clear() {
    stopMovie();
    if (m_animation) {
        m_animation->stop();
        m_animation.reset();
    }
    m_picture = QImage();
    m_message.clear();
    m_content = QuickLookContent::nothing;
}

void QuickLookWindow::setFile(const std::filesystem::path& file, const QRect& available) {
    clear();
    const QString path = QString::fromStdString(file.string());
    setWindowTitle(QString::fromStdString(file.filename().string()));

    QImageReader reader(path);
    reader.setAutoTransform(true);
    QSize pictureSize;
    if (!looksLikeMovie(file) && reader.canRead()) {
        if (reader.supportsAnimation() && reader.imageCount() != 1) {
            m_animation = std::make_unique<QMovie>(path);
            connect(m_animation.get(), &QMovie::frameChanged, this, [this] { update(); });
            m_animation->start();
            m_picture = m_animation->currentImage();
            m_content = QuickLookContent::animation;
        } else {
            m_picture = reader.read();
            m_content = m_picture.isNull() ? QuickLookContent::nothing : QuickLookContent::picture;
        }
    } else {
        // The header alone sizes the window; the pictures come from the decoder.
        const auto info = m_playback.movies.probe(file);
        if (!info)
            m_message = describeMovieError(info.error());
        else if (!info->hasVideo)
            m_message = describeMovieError(platform::MovieError::NoVideoTrack);
        else if (info->pixelWidth > 0 && info->pixelHeight > 0) {
            m_content = QuickLookContent::movie;
            pictureSize = QSize(info->pixelWidth, info->pixelHeight);
        }
    }
    if (m_content == QuickLookContent::nothing && m_message.isEmpty())
        m_message = QStringLiteral("This file can't be previewed.");
    if (!m_picture.isNull()) pictureSize = m_picture.size();

    const QSizeF bounds = QSizeF(available.size()) * kScreenShare;
    const QSizeF fitted = fitSize(QSizeF(pictureSize), bounds);
    QRect frame(QPoint(0, 0), fitted.toSize().expandedTo(kMinimumSize));
    frame.moveCenter(available.center());
    setGeometry(frame);
    if (m_content == QuickLookContent::movie) {
        // Decoded no larger than drawn, in device pixels.
        const double longest = std::max(fitted.width(), fitted.height()) * devicePixelRatioF();
        playMovie(file, static_cast<int>(std::ceil(longest)));
    }
    update();
}

void QuickLookWindow::playMovie(const std::filesystem::path& file, int maxPixelSize) {
    m_movie = std::make_unique<ui::MoviePicturePlayer>(m_playback);
    connect(m_movie.get(), &ui::MoviePicturePlayer::pictureChanged, this, [this] {
        m_picture = m_movie->picture();
        update();
    });
    connect(m_movie.get(), &ui::MoviePicturePlayer::finished, this, [this] {
        // The end: the last picture stays.
        if (m_picture.isNull() && m_movie->failure()) {
            m_message = describeMovieError(*m_movie->failure());
            update();
        }
    });
    m_movie->play(file, maxPixelSize, /*looping=*/false);
}

bool QuickLookWindow::isPlaying() const { return m_movie && m_movie->isPlaying(); }

void QuickLookWindow::stopMovie() { m_movie.reset(); }  // cancels the decoder and waits for it

void QuickLookWindow::orderOut() {
    hide();
    clear();
}

QImage QuickLookWindow::currentImage() const {
    if (m_animation) return m_animation->currentImage();
    return m_picture;
}

QRectF QuickLookWindow::pictureRect() const {
    const QImage image = currentImage();
    const QSizeF size = fitSize(QSizeF(image.size()), QSizeF(this->size()));
    QRectF area(QPointF(0, 0), size);
    area.moveCenter(QRectF(rect()).center());
    return area;
}

void QuickLookWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::tokens::windowBackground.resolve(ui::Appearance::dark));
    const QImage image = currentImage();
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), image);
    }
    if (!m_message.isEmpty()) {
        painter.setPen(ui::tokens::textSecondary.resolve(ui::Appearance::dark));
        painter.setFont(ui::fontSmall());
        painter.drawText(rect(), Qt::AlignCenter, m_message);
    }
}

void QuickLookWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickLookWindow::closeEvent(QCloseEvent* event) {
    emit closing();
    clear();
    event->accept();
}

}  // namespace preview
