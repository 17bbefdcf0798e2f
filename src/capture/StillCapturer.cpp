#include "capture/StillCapturer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <future>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "capture/OwnWindowHider.h"
#include "capture/WindowShadow.h"
#include "foundation/AtomicFile.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/SerialQueue.h"
#include "foundation/TempFolder.h"
#include "foundation/Uuid.h"
#include "library/HistoryFiles.h"
#include "notch/NotchBandTrim.h"
#include "platform/PngEncoder.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/ScreenSource.h"

namespace capture {

namespace fs = std::filesystem;

namespace {

using CaptureError = ScreenshotCapturer::CaptureError;

// How capture PNGs are compressed: zlib level 4 with the adaptive filter (each row filtered
// five ways, the one that looks smallest kept), deflated in bands on several cores. Measured
// with bench/tools/stills-figures.sh on 3840 × 2160 pictures on two cores, against libpng's
// defaults (level 6, adaptive) in the same run: a real desktop 0.24× the time at 0.97× the
// size, an interface picture 0.3× the time at 0.88×, a photo 0.25× the time at 1.05×. Level 3
// is as quick but stops looking for longer matches, which left a desktop 1.35× larger; level
// 5 saves another 1 to 5 % for up to 1.7× the time on photos.
constexpr platform::PngOptions kCapturePngOptions{.compressionLevel = 4,
                                                  .filter = platform::PngFilter::adaptive};

// One logical pixel is one point at 72 DPI, so a capture at scale 2 is stored as 144 DPI.
constexpr double kPointsPerInch = 72;
constexpr double kInchesPerMeter = 1 / 0.0254;

CaptureError captureError(platform::CaptureError error) {
    switch (error) {
        case platform::CaptureError::displayUnavailable:
            return CaptureError::displayUnavailable;
        case platform::CaptureError::windowUnavailable:
            return CaptureError::windowUnavailable;
        case platform::CaptureError::grabFailed:
            return CaptureError::grabFailed;
    }
    return CaptureError::grabFailed;
}

// Pixels per logical pixel, at least 1 (a missing or nonsensical scale counts as 1).
double atLeastOne(double scale) { return scale >= 1 && std::isfinite(scale) ? scale : 1; }

// The PNG bytes of a capture at 72 × `scale` DPI.
std::expected<std::string, platform::PngError> encodeCapture(const QImage& image, double scale) {
    platform::PngOptions options = kCapturePngOptions;
    options.pixelsPerMeter =
        static_cast<int>(std::lround(kPointsPerInch * atLeastOne(scale) * kInchesPerMeter));
    return platform::encodePng(image, options);
}

bool isEmptyFile(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

// Writes all of `bytes` to `path`, created (0600) or truncated; a symbolic link in its place
// is refused. Returns the errno of the failing call, 0 on success. `touched` tells whether the
// file may now hold a part of the bytes.
int writeWhole(const fs::path& path, std::string_view bytes, bool& touched) {
    touched = false;
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return errno;
    }
    touched = true;
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            return error;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return ::close(fd) == 0 ? 0 : errno;
}

std::string errnoText(int error, const fs::path& path) {
    return foundation::fileError(std::error_code(error, std::generic_category()), path).description;
}

// Creates `path` exclusively. 0 when it was made, else the errno (EEXIST when taken).
int createExclusively(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    return 0;
}

}  // namespace

std::string_view describe(ScreenshotCapturer::CaptureError error) {
    switch (error) {
        case CaptureError::displayUnavailable:
            return platform::describe(platform::CaptureError::displayUnavailable);
        case CaptureError::windowUnavailable:
            return platform::describe(platform::CaptureError::windowUnavailable);
        case CaptureError::couldNotWrite: break;
        case CaptureError::grabFailed:
            return platform::describe(platform::CaptureError::grabFailed);
    }
    return "The screenshot couldn't be written to disk.";
}

ScreenshotCapturer::ScreenshotCapturer(platform::ScreenSource& source, OwnWindowHider& ownWindows)
    : m_source(source),
      m_ownWindows(ownWindows),
      m_encodeQueue(std::make_unique<foundation::SerialQueue>("capture.png-encoding")) {}

// The queue's destructor finishes the encodes already queued, so no written file is cut short.
ScreenshotCapturer::~ScreenshotCapturer() = default;

template <typename Grab>
auto ScreenshotCapturer::grabWithoutOwnWindows(const QRectF& grabbed, Grab&& grab) {
    struct ShowAgain {
        OwnWindowHider& windows;
        ~ShowAgain() { windows.show(); }
    };
    m_ownWindows.hide(grabbed);
    const ShowAgain showAgain{m_ownWindows};
    return std::forward<Grab>(grab)();
}

std::expected<ScreenshotCapturer::Shot, CaptureError> ScreenshotCapturer::captureArea(
    std::uint32_t displayID, const QRectF& rect) {
    const auto displays = m_source.displays();
    const auto display = std::ranges::find(displays, displayID, &platform::Screen::displayID);
    if (display == displays.end()) {
        return std::unexpected(CaptureError::displayUnavailable);
    }
    const QRectF global = rect.translated(display->frame.topLeft());
    auto image =
        grabWithoutOwnWindows(global, [&] { return m_source.grabArea(displayID, global); });
    if (!image) {
        return std::unexpected(captureError(image.error()));
    }
    return Shot{std::move(*image), atLeastOne(display->scaleFactor)};
}

std::expected<ScreenshotCapturer::Shot, CaptureError> ScreenshotCapturer::captureWindow(
    std::uint32_t windowID, WindowShadow shadow) {
    const auto windows = m_source.windows();
    const auto window = std::ranges::find_if(
        windows, [windowID](const auto& candidate) { return candidate.info.windowID == windowID; });
    if (window == windows.end()) {
        return std::unexpected(CaptureError::windowUnavailable);
    }
    auto image =
        grabWithoutOwnWindows(window->info.frame, [&] { return m_source.grabWindow(windowID); });
    if (!image) {
        return std::unexpected(captureError(image.error()));
    }
    // The source gives the window at the scale of the display that holds most of it.
    const double scale = atLeastOne(image->devicePixelRatio());
    if (shadow == WindowShadow::kept) return Shot{withWindowShadow(*image), scale};
    return Shot{std::move(*image), scale};
}

std::expected<ScreenshotCapturer::Shot, CaptureError> ScreenshotCapturer::captureDisplay(
    std::uint32_t displayID) {
    const auto displays = m_source.displays();
    const auto display = std::ranges::find(displays, displayID, &platform::Screen::displayID);
    if (display == displays.end()) {
        return std::unexpected(CaptureError::displayUnavailable);
    }
    auto image =
        grabWithoutOwnWindows(display->frame, [&] { return m_source.grabDisplay(displayID); });
    if (!image) {
        return std::unexpected(captureError(image.error()));
    }
    // The band under a camera housing goes; displays without one keep their picture.
    return Shot{notch::trimNotchBand(*image, displayID, displays),
                atLeastOne(display->scaleFactor)};
}

std::expected<fs::path, CaptureError> ScreenshotCapturer::temporaryPNGURL(foundation::Date now) {
    const auto folder = foundation::privateTempFolder();
    if (!folder) {
        foundation::log::notice("Couldn't make the temporary folder: " +
                                folder.error().description);
        return std::unexpected(CaptureError::couldNotWrite);
    }
    const std::string name = library::captureFileName(now, "png");
    const std::string base = name.substr(0, name.size() - std::string_view(".png").size());

    constexpr int kNumberedNames = 10000;
    constexpr int kUuidAttempts = 10;
    for (int attempt = 0; attempt <= kNumberedNames + kUuidAttempts; ++attempt) {
        std::string candidate;
        if (attempt == 0) {
            candidate = name;
        } else if (attempt <= kNumberedNames) {
            candidate = base + "-" + std::to_string(attempt) + ".png";
        } else {
            candidate = "Kestrelcapture_" + foundation::Uuid::make().toString() + ".png";
        }
        const fs::path path = *folder / candidate;
        const int error = createExclusively(path);
        if (error == 0) {
            return path;
        }
        if (error != EEXIST) {
            foundation::log::notice("Couldn't reserve a capture file: " + errnoText(error, path));
            return std::unexpected(CaptureError::couldNotWrite);
        }
    }
    foundation::log::notice("Couldn't reserve a capture file: every name is taken");
    return std::unexpected(CaptureError::couldNotWrite);
}

QByteArray ScreenshotCapturer::encodePNG(const QImage& image, double scale) {
    const auto bytes = encodeCapture(image, scale);
    if (!bytes) {
        return {};
    }
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

ScreenshotCapturer::WriteResult ScreenshotCapturer::writePNG(const QImage& image,
                                                             const fs::path& url, double scale) {
    const auto bytes = encodeCapture(image, scale);
    if (!bytes) {
        foundation::log::notice("Couldn't encode a capture as PNG: " +
                                std::string(platform::describe(bytes.error())));
        // The empty file reserved for this capture would otherwise stay behind.
        if (isEmptyFile(url)) {
            std::error_code ignored;
            fs::remove(url, ignored);
        }
        return std::unexpected(CaptureError::couldNotWrite);
    }
    bool touched = false;
    if (const int error = writeWhole(url, *bytes, touched)) {
        foundation::log::notice("Couldn't write a capture: " + errnoText(error, url));
        if (touched || isEmptyFile(url)) {
            std::error_code ignored;
            fs::remove(url, ignored);
        }
        return std::unexpected(CaptureError::couldNotWrite);
    }
    return {};
}

void ScreenshotCapturer::writePNGInBackground(QImage image, fs::path url, double scale,
                                              QObject* context,
                                              std::function<void(WriteResult)> done) {
    foundation::runOffMain(
        {.queue = *m_encodeQueue,
         .poster = platform::mainThreadPoster(),
         .receiver = platform::lifetimeOf(context)},
        [image = std::move(image), url = std::move(url), scale] {
            return writePNG(image, url, scale);
        },
        std::move(done));
}

void ScreenshotCapturer::writeShotInBackground(QImage image, fs::path url, double scale,
                                               int thumbnailMaxPixelSize, QObject* context,
                                               std::function<void(RenderedResult)> done) {
    foundation::runOffMain(
        {.queue = *m_encodeQueue,
         .poster = platform::mainThreadPoster(),
         .receiver = platform::lifetimeOf(context)},
        [image = std::move(image), url = std::move(url), scale,
         thumbnailMaxPixelSize]() -> RenderedResult {
            // The thumbnail is scaled beside the encoding, not after it.
            const auto scaled = [&image, thumbnailMaxPixelSize] {
                return thumbnailMaxPixelSize > 0
                           ? library::downsampledImage(image, thumbnailMaxPixelSize)
                           : QImage();
            };
            std::future<QImage> thumbnail;
            try {
                if (thumbnailMaxPixelSize > 0) {
                    thumbnail = std::async(std::launch::async, scaled);
                }
            } catch (const std::system_error&) {
                // No thread to spare: scaled after the encoding instead.
            }
            const WriteResult written = writePNG(image, url, scale);
            Renditions renditions{.picture = image};
            renditions.thumbnail = thumbnail.valid() ? thumbnail.get() : scaled();
            if (!written) return std::unexpected(written.error());
            return renditions;
        },
        std::move(done));
}

void ScreenshotCapturer::returnFreedMemory() {
    m_encodeQueue->async([] { foundation::returnFreedMemory(); });
}

std::expected<void, foundation::ReplacementError> ScreenshotCapturer::replaceFilesSafely(
    std::span<const foundation::FileReplacement> replacements,
    std::span<const std::filesystem::path> removals) {
    return foundation::replaceFilesSafely(replacements, removals);
}

}  // namespace capture
