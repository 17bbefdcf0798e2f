#include "library/HistoryFiles.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <ctime>
#include <string_view>
#include <system_error>

#include <QString>

#include "foundation/Paths.h"
#include "foundation/Uuid.h"
#include "platform/ImageCodec.h"
#include "platform/MovieReader.h"
#include "platform/linux/QtImageCodec.h"

namespace library {

fs::path historyFolderURL() { return foundation::storageRoot() / "History"; }

std::string captureFileName(foundation::Date date, std::string_view pathExtension) {
    return "Kestrel Capture " + date.formattedLocal("yyyy-MM-dd 'at' HH.mm.ss") + "." +
           std::string(pathExtension);
}

std::optional<foundation::Date> captureDateOfFileName(std::string_view fileName) {
    constexpr std::string_view kPrefix = "Kestrel Capture ";
    // "yyyy-MM-dd at HH.mm.ss": digits where the pattern has '9'.
    constexpr std::string_view kPattern = "9999-99-99 at 99.99.99";
    if (!fileName.starts_with(kPrefix)) return std::nullopt;
    const std::string_view stamp = fileName.substr(kPrefix.size());
    if (stamp.size() <= kPattern.size() || (stamp[kPattern.size()] != '.' && stamp[kPattern.size()] != '-')) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < kPattern.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(stamp[i])) != 0;
        if (kPattern[i] == '9' ? !digit : stamp[i] != kPattern[i]) return std::nullopt;
    }
    const auto number = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (stamp[i] - '0');
        return value;
    };
    std::tm local{};
    local.tm_year = number(0, 4) - 1900;
    local.tm_mon = number(5, 2) - 1;
    local.tm_mday = number(8, 2);
    local.tm_hour = number(14, 2);
    local.tm_min = number(17, 2);
    local.tm_sec = number(20, 2);
    local.tm_isdst = -1;  // the zone's rule for that day
    const std::tm asWritten = local;
    const std::time_t seconds = std::mktime(&local);
    // mktime carries fields out of range over ("02-30" to March); such a name was never made.
    if (seconds == static_cast<std::time_t>(-1) || local.tm_mday != asWritten.tm_mday ||
        local.tm_mon != asWritten.tm_mon || local.tm_min != asWritten.tm_min || local.tm_sec != asWritten.tm_sec) {
        return std::nullopt;
    }
    return foundation::Date::fromUnixSeconds(static_cast<double>(seconds));
}

fs::path uniqueHistoryFileURL(const fs::path& source, foundation::Date now) {
    std::string extension = source.extension().string();
    extension = extension.size() > 1 ? extension.substr(1) : "png";
    const fs::path folder = historyFolderURL();
    const std::string name = captureFileName(now, extension);
    std::error_code error;
    if (!fs::exists(folder / name, error)) return folder / name;

    const std::string stem = name.substr(0, name.size() - extension.size() - 1);
    for (int number = 1; number <= 10000; ++number) {
        const fs::path candidate = folder / (stem + "-" + std::to_string(number) + "." + extension);
        if (!fs::exists(candidate, error)) return candidate;
    }
    return folder / ("Kestrelcapture_" + foundation::Uuid::make().toString() + "." + extension);
}

bool isPlainFileName(std::string_view fileName) {
    return !fileName.empty() && fileName != "." && fileName != ".." &&
           fileName.find('/') == std::string_view::npos && fileName.find('\0') == std::string_view::npos;
}

std::optional<fs::path> historyFileURL(std::string_view fileName) {
    if (!isPlainFileName(fileName)) return std::nullopt;
    return historyFolderURL() / fileName;
}

bool isHistorySideFile(const fs::path& file) {
    const std::string name = file.filename().string();
    if (name.starts_with('.')) return true;
    if (file.extension() == ".zephyrsnap") return true;
    return file.stem().extension() == ".base";
}

bool isPictureFile(const fs::path& file) {
    static constexpr std::array<std::string_view, 10> kExtensions{
        ".png", ".jpg", ".jpeg", ".gif", ".heic", ".heif", ".webp", ".bmp", ".tif", ".tiff"};
    std::string extension = file.extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::ranges::find(kExtensions, extension) != kExtensions.end();
}

bool isInHistoryFolder(const fs::path& url) {
    // Whole components: a sibling folder "History 2" is not "History".
    std::string folder = foundation::standardized(historyFolderURL()).string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return foundation::standardized(url).string().starts_with(folder + "/");
}

void removeItemIfPresent(const fs::path& url) {
    std::error_code ignored;
    fs::remove_all(url, ignored);
}

fs::path baseImageURL(const fs::path& imageURL) {
    const fs::path folder = imageURL.parent_path();
    const std::string stem = imageURL.stem().string();
    const std::string extension = imageURL.extension().string();
    return folder / (stem + ".base" + extension);
}

fs::path savedAnnotationDocumentURL(const fs::path& imageURL) {
    fs::path document = imageURL;
    document += ".saved.zephyrsnap";
    return document;
}

fs::path savedBaseImageURL(const fs::path& imageURL) {
    return imageURL.parent_path() / (imageURL.stem().string() + ".saved.base" + imageURL.extension().string());
}

namespace {

// Pictures of the history are read through the program's codec, HEIC included.
const platform::ImageCodec& pictureCodec() {
    static const platform::QtImageCodec codec;
    return codec;
}

PixelSize pixelSize(QSize size) {
    return PixelSize{static_cast<double>(size.width()), static_cast<double>(size.height())};
}

}  // namespace

std::optional<PixelSize> imagePixelSize(const fs::path& url) {
    const auto size = pictureCodec().pixelSize(url);
    if (!size) return std::nullopt;
    return pixelSize(size->stored);
}

std::optional<PixelSize> uprightImagePixelSize(const fs::path& url) {
    const auto size = pictureCodec().pixelSize(url);
    if (!size) return std::nullopt;
    return pixelSize(size->upright);
}

std::expected<PixelSize, std::string> importablePictureSize(const fs::path& url) {
    const std::string name = "“" + url.filename().string() + "”";
    std::error_code error;
    const fs::file_status status = fs::status(url, error);
    if (error) return std::unexpected("Couldn't read " + name + ": " + error.message());
    if (!fs::is_regular_file(status)) return std::unexpected(name + " isn't a file.");
    const auto size = pictureCodec().pixelSize(url);
    if (!size) return std::unexpected(name + " isn't a picture that can be opened.");
    // Told before any pixel is decoded, whatever memory the decode would have taken.
    const std::int64_t width = size->stored.width();
    const std::int64_t height = size->stored.height();
    if (width * height > platform::kLargestPicturePixels) {
        return std::unexpected(name + " is too large to open: " + std::to_string(width) + " × " +
                               std::to_string(height) + " pixels is more than the " +
                               std::to_string(platform::kLargestPicturePixels / 1'000'000) +
                               " megapixels a picture may have.");
    }
    // The header alone would let in a picture cut short, which would show half grey.
    if (!pictureCodec().checkWhole(url)) {
        return std::unexpected(name + " is cut short or damaged, so it can't be opened as a picture.");
    }
    return pixelSize(size->stored);
}

namespace {

// Whether every pixel of an ARGB32 picture has full alpha.
bool allOpaque(const QImage& picture) {
    const int width = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QRgb all = 0xFFFFFFFF;
        for (int x = 0; x < width; ++x) all &= row[x];
        if (qAlpha(all) != 0xFF) return false;
    }
    return true;
}

}  // namespace

QImage downsampledImage(const fs::path& url, double maxPixelSize) {
    if (!std::isfinite(maxPixelSize)) return {};
    const double limit = std::clamp(std::ceil(maxPixelSize), 1.0, 1e9);
    return pictureCodec().downsampledImage(url, static_cast<int>(limit)).value_or(QImage());
}

QImage downsampledImage(const QImage& picture, double maxPixelSize) {
    if (picture.isNull() || !std::isfinite(maxPixelSize)) return {};
    const int limit = std::max(1, static_cast<int>(std::ceil(maxPixelSize)));
    QImage colours;
    if (picture.format() == QImage::Format_ARGB32 && allOpaque(picture)) {
        // Read as RGB32 in place: the alpha bytes are all full, so nothing is copied.
        colours = QImage(picture.constBits(), picture.width(), picture.height(),
                         picture.bytesPerLine(), QImage::Format_RGB32);
    } else {
        colours = picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                    : QImage::Format_RGB32);
        if (colours.hasAlphaChannel() && allOpaque(colours)) {
            colours = colours.convertToFormat(QImage::Format_RGB32);
        }
    }
    const QSize size = platform::sizeFittedWithin(colours.size(), limit);
    QImage result = size == colours.size()
                        ? colours.copy()
                        : colours.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(1);
    return result;
}

bool isMuchTallerThanWide(double width, double height) {
    return width > 0 && height >= 2 * width;
}

namespace {

// How many rows from the top of a picture `width` wide fill a frame of the shape `frame` at
// the picture's width.
int rowsInFrame(double width, QSizeF frame) {
    if (frame.width() <= 0 || frame.height() <= 0) return 1;
    return std::max(1, static_cast<int>(std::lround(width * frame.height() / frame.width())));
}

}  // namespace

QImage thumbnailForFrame(const fs::path& url, QSizeF frame, double maxPixelSize) {
    const auto size = uprightImagePixelSize(url);
    if (!size || !isMuchTallerThanWide(size->width, size->height) || !std::isfinite(maxPixelSize)) {
        return downsampledImage(url, maxPixelSize);
    }
    const double limit = std::clamp(std::ceil(maxPixelSize), 1.0, 1e9);
    return pictureCodec()
        .downsampledTop(url, rowsInFrame(size->width, frame), static_cast<int>(limit))
        .value_or(QImage());
}

QImage thumbnailForFrame(const QImage& picture, QSizeF frame, double maxPixelSize) {
    if (picture.isNull() || !isMuchTallerThanWide(picture.width(), picture.height())) {
        return downsampledImage(picture, maxPixelSize);
    }
    const int rows = std::min(picture.height(), rowsInFrame(picture.width(), frame));
    return downsampledImage(picture.copy(0, 0, picture.width(), rows), maxPixelSize);
}

VideoInfo videoInfo(const platform::MovieReader& movies, const fs::path& url) {
    const auto info = movies.probe(url);
    if (!info) return {};
    return VideoInfo{info->pixelWidth, info->pixelHeight, info->duration};
}

}  // namespace library
