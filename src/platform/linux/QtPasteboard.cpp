#include "platform/linux/QtPasteboard.h"

#include <string>

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariant>

namespace platform {

namespace {

const QString kQtImageType = QStringLiteral("application/x-qt-image");

// Whether Qt decodes bytes of `mimeType` by itself once the picture is dropped: PNG is built
// in, JPEG and GIF come with its base plugins. Asking Qt (supportedMimeTypes()) would load
// every image plugin it has, and the libraries behind them, to answer.
bool qtDecodes(const std::string& mimeType) {
    return mimeType == "image/png" || mimeType == "image/jpeg" || mimeType == "image/gif";
}

// A picture on the clipboard: its URL, its bytes under their own type, and the picture in
// every other image type Qt writes, made from the decoded rendition while it is held and from
// the bytes once it is dropped.
class PictureMimeData final : public QMimeData {
public:
    PictureMimeData(const PasteboardImage& image, const QUrl& url)
        : m_rendition(image.rendition),
          m_decodable(qtDecodes(image.mimeType)) {
        setUrls({url});
        // GNOME's and other GTK file managers paste a file from this type, not from the URL list.
        setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
        m_bytesType = QString::fromStdString(image.mimeType);
        setData(m_bytesType, QByteArray(image.bytes.data(), static_cast<qsizetype>(image.bytes.size())));
    }

    // Frees the held picture; a picture that only the rendition can give (bytes Qt can't read)
    // is kept.
    void dropRendition() {
        if (m_decodable) m_rendition = QImage();
    }

    [[nodiscard]] bool holdsRendition() const { return !m_rendition.isNull(); }

    [[nodiscard]] bool hasPicture() const { return !m_rendition.isNull() || m_decodable; }

    QStringList formats() const override {
        QStringList result = QMimeData::formats();
        if (hasPicture()) result.append(kQtImageType);
        return result;
    }

    bool hasFormat(const QString& mimeType) const override {
        return (mimeType == kQtImageType && hasPicture()) || QMimeData::hasFormat(mimeType);
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
        if (mimeType != kQtImageType) return QMimeData::retrieveData(mimeType, type);
        if (!m_rendition.isNull()) return m_rendition;
        if (!m_decodable) return {};
        // Decoded for this one request and not kept.
        return QImage::fromData(QMimeData::data(m_bytesType));
    }

private:
    QImage m_rendition;
    QString m_bytesType;
    bool m_decodable;
};

}  // namespace

QtPasteboard::QtPasteboard(std::chrono::milliseconds renditionLifetime) : m_renditionLifetime(renditionLifetime) {}

void QtPasteboard::writeImage(const PasteboardImage& image) {
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(image.file.string()));
    auto* mime = new PictureMimeData(image, url);
    if (mime->holdsRendition()) {
        // The clipboard owns the data and deletes it when it is replaced, which ends the timer.
        QTimer::singleShot(m_renditionLifetime, mime, [mime] { mime->dropRendition(); });
    }
    QGuiApplication::clipboard()->setMimeData(mime);  // the clipboard owns it
}

void QtPasteboard::writeFile(const std::filesystem::path& file) { writeFiles({file}); }

void QtPasteboard::writeFiles(const std::vector<std::filesystem::path>& files) {
    auto mime = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QByteArray copied = "copy";
    for (const auto& file : files) {
        const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
        urls.append(url);
        copied += "\n" + url.toEncoded();
    }
    mime->setUrls(urls);
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), copied);
    QGuiApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
}

void QtPasteboard::writeText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace platform
