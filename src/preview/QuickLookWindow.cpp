#include "preview/QuickLookWindow.h"

#include <QCloseEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMovie>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "app/shell/DesignTokens.h"
#include "platform/MovieReader.h"
#include "ui/SymbolIcons.h"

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

}  // namespace

QuickLookWindow::QuickLookWindow(const platform::MovieReader* movies, QWidget* parent)
    : QWidget(parent, Qt::Window), m_movies(movies) {
    setObjectName(QStringLiteral("QuickLookWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(kMinimumSize);
}

QuickLookWindow::~QuickLookWindow() = default;

QSizeF QuickLookWindow::fitSize(QSizeF picture, QSizeF bounds) {
    if (picture.isEmpty() || bounds.isEmpty()) return {};
    const double scale =
        std::min({1.0, bounds.width() / picture.width(), bounds.height() / picture.height()});
    return picture * scale;
}

void QuickLookWindow::clear() {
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
    } else if (m_movies) {
        auto frame = m_movies->firstFrame(file, 0);
        if (frame) {
            m_picture = *frame;
            m_content = QuickLookContent::movie;
        } else {
            m_message =
                QString::fromUtf8(platform::describe(frame.error()).data(),
                                  static_cast<int>(platform::describe(frame.error()).size()));
        }
    }
    if (m_content == QuickLookContent::nothing && m_message.isEmpty())
        m_message = QStringLiteral("This file can't be previewed.");

    const QSizeF bounds = QSizeF(available.size()) * kScreenShare;
    QSize size = fitSize(QSizeF(m_picture.size()), bounds).toSize();
    size = size.expandedTo(kMinimumSize);
    QRect frame(QPoint(0, 0), size);
    frame.moveCenter(available.center());
    setGeometry(frame);
    update();
}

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
    painter.fillRect(rect(), app::tokens::windowBackground.resolve(app::Appearance::dark));
    const QImage image = currentImage();
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(pictureRect(), image);
    }
    if (m_content == QuickLookContent::movie) {
        // The movie's first picture, marked as a movie.
        const QRectF badge(QRectF(rect()).center() - QPointF(28, 28), QSizeF(56, 56));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 102));
        painter.drawEllipse(badge);
        ui::paintSymbol(painter, "play.fill", badge.adjusted(17, 16, -15, -16), Qt::white);
    }
    if (!m_message.isEmpty()) {
        painter.setPen(app::tokens::textSecondary.resolve(app::Appearance::dark));
        painter.setFont(app::fontSmall());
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
