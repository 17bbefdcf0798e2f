#include "platform/linux/QtPasteboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QString>
#include <QUrl>

namespace platform {

void QtPasteboard::writeImage(const PasteboardImage& image) {
    auto mime = std::make_unique<QMimeData>();
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(image.file.string()));
    mime->setUrls({url});
    // GNOME's and other GTK file managers paste a file from this type, not from the URL list.
    mime->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    mime->setData(QString::fromStdString(image.mimeType),
                  QByteArray(image.bytes.data(), static_cast<qsizetype>(image.bytes.size())));
    // Qt offers the decoded picture under every other image type it can write, converting
    // only when a paste asks for one; the bytes set above win for their own type.
    if (!image.rendition.isNull()) mime->setImageData(image.rendition);
    QGuiApplication::clipboard()->setMimeData(mime.release());  // the clipboard owns it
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
