#include "studio/view/StudioExportEstimate.h"

#include <cmath>
#include <cstdio>

#include <QLocale>

#include "foundation/JsonCoding.h"
#include "platform/Defaults.h"
#include "studio/export/ExportSpeed.h"
#include "studio/export/MovieExportSettings.h"
#include "studio/model/StudioDefaults.h"
#include "studio/timeline/StudioTimelineScale.h"
#include "ui/ReadoutTexts.h"

namespace studio {

namespace json = foundation::json;

std::optional<StudioExportEstimate> StudioExportEstimate::video(const VideoCompressionSettings& settings,
                                                                QSizeF canvasSize, double length,
                                                                std::optional<double> secondsPerWork) {
    const auto bytes = estimatedMovieByteCount(settings, canvasSize, length);
    const auto work = ExportSpeed::work(settings, canvasSize, length);
    if (!bytes || !work) return std::nullopt;
    return StudioExportEstimate{*bytes, ExportSpeed::estimatedSeconds(*work, secondsPerWork)};
}

std::optional<StudioExportEstimate> StudioExportEstimate::gif(const GIFExportOptions& options, QSizeF canvasSize,
                                                              double length, std::optional<double> secondsPerWork) {
    if (!(length > 0) || !(canvasSize.width() > 0) || !(canvasSize.height() > 0)) return std::nullopt;
    VideoCompressionSettings sized;
    sized.resolution = options.resolution;
    const QSize output = MovieExportSettings::outputSize(sized, canvasSize);
    const double pixels = double(output.width()) * output.height();
    const double frames = length * static_cast<int>(options.frameRate);
    const double bytes = options.kind == GIFExportOptions::Kind::gif ? 0.6 * pixels + 0.04 * pixels * frames
                                                                     : 0.35 * pixels * frames;
    const double base =
        video(options.movieSettings(), canvasSize, length, secondsPerWork).value_or(StudioExportEstimate{}).seconds;
    // The encoding runs at the speed the rendering was measured at.
    const double encoding = pixels * frames / 45'000'000.0 * secondsPerWork.value_or(1.0);
    return StudioExportEstimate{static_cast<std::int64_t>(bytes), base + encoding};
}

std::string StudioExportEstimate::timeText(double seconds) {
    if (seconds < 5) return "under 5 s";
    if (seconds < 60) return "about " + std::to_string(5 * std::llround(seconds / 5)) + " s";
    return "about " + std::to_string(std::max<long long>(1, std::llround(seconds / 60))) + " min";
}

std::string estimateText(bool isAnimatedImage, const StudioExportEstimate& estimate) {
    const QString bytes = QLocale::c().formattedDataSize(estimate.bytes, 1, QLocale::DataSizeSIFormat);
    return std::string(isAnimatedImage ? "About" : "Up to") + " " + bytes.toStdString() + " \u00B7 " +
           StudioExportEstimate::timeText(estimate.seconds);
}

namespace StudioExportSheetRules {

std::vector<VideoCompressionResolution> offeredResolutions(QSizeF canvasSize) {
    using R = VideoCompressionResolution;
    const double shorter = std::min(canvasSize.width(), canvasSize.height());
    if (!(shorter > 0)) return {R::original, R::p1440, R::p1080, R::p720, R::p480};
    std::vector<R> offered{R::original};
    for (auto [resolution, lines] : {std::pair{R::p1440, 1440}, {R::p1080, 1080}, {R::p720, 720}, {R::p480, 480}}) {
        if (lines < shorter) offered.push_back(resolution);
    }
    return offered;
}

VideoCompressionResolution effectiveResolution(VideoCompressionResolution resolution, QSizeF canvasSize) {
    const auto offered = offeredResolutions(canvasSize);
    return std::find(offered.begin(), offered.end(), resolution) != offered.end() ? resolution
                                                                                  : VideoCompressionResolution::original;
}

std::vector<VideoCompressionResolution> offeredGifResolutions(QSizeF canvasSize) {
    using R = VideoCompressionResolution;
    const double shorter = std::min(canvasSize.width(), canvasSize.height());
    if (!(shorter > 0)) return {R::p1080, R::p720, R::p480};
    std::vector<R> offered;
    for (auto [resolution, lines] : {std::pair{R::p1080, 1080}, {R::p720, 720}, {R::p480, 480}}) {
        if (lines <= shorter) offered.push_back(resolution);
    }
    if (offered.empty()) offered.push_back(R::p480);
    return offered;
}

GIFExportOptions effectiveGifOptions(GIFExportOptions options, QSizeF canvasSize) {
    const auto offered = offeredGifResolutions(canvasSize);
    if (std::find(offered.begin(), offered.end(), options.resolution) == offered.end()) {
        options.resolution = offered.front();
    }
    return options;
}

std::optional<QSize> outputPixelSize(StudioExportFormat format, const VideoCompressionSettings& settings,
                                     const GIFExportOptions& gifOptions, QSizeF canvasSize) {
    if (!(canvasSize.width() > 0) || !(canvasSize.height() > 0)) return std::nullopt;
    if (format == StudioExportFormat::gif) {
        return MovieExportSettings::encodedSize(effectiveGifOptions(gifOptions, canvasSize).movieSettings(), canvasSize);
    }
    VideoCompressionSettings sized = settings;
    sized.resolution = effectiveResolution(settings.resolution, canvasSize);
    return MovieExportSettings::encodedSize(sized, canvasSize);
}

std::string lengthText(double seconds) { return ui::clockText(seconds); }

std::string partBoundText(double seconds) {
    return studioTimeLabel(seconds).toStdString();
}

std::string sizeText(QSize size) {
    return std::to_string(size.width()) + " \u00D7 " + std::to_string(size.height());
}

std::string formatCaption(StudioExportFormat format) {
    switch (format) {
    case StudioExportFormat::mov: return "Best for editing in other video apps.";
    case StudioExportFormat::mp4: return "Plays everywhere - browsers, phones, chat apps.";
    case StudioExportFormat::gif: return "Loops by itself in docs, chats and READMEs. No sound.";
    }
    return {};
}

std::string qualityCaption(VideoCompressionQuality quality) {
    switch (quality) {
    case VideoCompressionQuality::high: return "Barely compressed - best for editing further.";
    case VideoCompressionQuality::medium: return "Sharp, at a sensible size. Right for most.";
    case VideoCompressionQuality::low: return "The smallest file, for quick sharing.";
    }
    return {};
}

std::string frameRateCaption(const VideoCompressionSettings& settings) {
    return settings.effectiveFrameRate() == VideoExportFrameRate::fps30 ? "Smaller and quicker to make."
                                                                       : "Smooth zooms and scrolling.";
}

std::string gifKindCaption(GIFExportOptions::Kind kind) {
    return kind == GIFExportOptions::Kind::gif ? "A GIF loops by itself, with no sound."
                                               : "An animated PNG keeps every colour. Much bigger than a GIF.";
}

std::optional<std::string> gifLengthWarning(double length) {
    if (!(length > 20)) return std::nullopt;
    return lengthText(length) + " is long for a GIF. Export a part, or a smaller size.";
}

StudioExportFormat initialFormat(const platform::Defaults& defaults, const VideoCompressionSettings& settings) {
    if (defaults.boolValue(kLastWasGIFKey)) return StudioExportFormat::gif;
    return settings.container == VideoExportContainer::mp4 ? StudioExportFormat::mp4 : StudioExportFormat::mov;
}

void remember(platform::Defaults& defaults, const StudioExportChoice& choice, bool copiesToClipboard) {
    defaults.setBool(kLastWasGIFKey, choice.kind == StudioExportChoice::Kind::gif);
    defaults.setBool(kCopiesToClipboardKey, copiesToClipboard);
    if (choice.kind == StudioExportChoice::Kind::gif) {
        choice.gifOptions.save(defaults);
        return;
    }
    storeDefaultSettings(defaults, choice.settings);
}

void storeDefaultSettings(platform::Defaults& defaults, const VideoCompressionSettings& settings) {
    if (auto encoded = json::encode(settings, json::Coding::Session)) {
        defaults.setData(kRecordingExportDefaultSettingsKey, foundation::Data{std::move(*encoded)});
    }
}

}  // namespace StudioExportSheetRules

}  // namespace studio
