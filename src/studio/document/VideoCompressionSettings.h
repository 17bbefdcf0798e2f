#pragma once

#include <optional>
#include <string_view>

#include "foundation/JsonCoding.h"

namespace studio {

// Bit budget per pixel of an exported movie.
enum class VideoCompressionQuality { high, medium, low };
// The encoding speed the user asked for: stored and compared, no encoder setting follows it.
enum class VideoCompressionSpeed { ultrafast, fast, medium, slow };
enum class VideoCompressionCodec { h264, hevc };
// The target length of the output's shorter side (1440, 1080, 720, 480 pixels); `original`
// keeps the source size. The GIF options reuse it for animated images.
enum class VideoCompressionResolution { original, p1440, p1080, p720, p480 };
// The container of an exported movie. The file's extension is the raw value in lower case.
enum class VideoExportContainer { mov, mp4 };
enum class VideoExportFrameRate { fps30, fps60 };

std::string_view rawValue(VideoExportContainer container);  // "MOV", "MP4"
std::string_view fileExtension(VideoExportContainer container);  // "mov", "mp4"
// From a file extension, without regard to case; an extension that names neither gives none.
std::optional<VideoExportContainer> containerForExtension(std::string_view extension);
// 30 or 60.
int framesPerSecond(VideoExportFrameRate rate);

// How a movie export is encoded. Decoding is strict: a missing required key, a value of the
// wrong type or an unknown raw string fails the whole record (callers that need a value
// substitute their own default). The three optional fields are left out when absent.
struct VideoCompressionSettings {
    VideoCompressionQuality quality = VideoCompressionQuality::medium;
    VideoCompressionSpeed speed = VideoCompressionSpeed::fast;
    VideoCompressionCodec codec = VideoCompressionCodec::h264;
    VideoCompressionResolution resolution = VideoCompressionResolution::original;
    bool removeAudio = false;
    // Absent: the movie writer uses MOV, but absent is a value of its own for equality.
    std::optional<VideoExportContainer> container;
    // Absent counts as 60 fps.
    std::optional<VideoExportFrameRate> frameRate;
    // Absent counts as on.
    std::optional<bool> motionBlurEnabled;

    VideoExportFrameRate effectiveFrameRate() const {
        return frameRate.value_or(VideoExportFrameRate::fps60);
    }
    bool effectiveMotionBlurEnabled() const { return motionBlurEnabled.value_or(true); }

    // Compares effective frame rates and motion-blur flags; containers as stored.
    bool operator==(const VideoCompressionSettings& other) const;

    void encode(foundation::json::ObjectWriter& out) const;
    static std::expected<VideoCompressionSettings, foundation::json::DecodeError> decode(
        const foundation::json::ObjectReader& in);
};

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::VideoCompressionQuality> {
    static constexpr std::array cases{std::pair{studio::VideoCompressionQuality::high, "High"},
                                      std::pair{studio::VideoCompressionQuality::medium, "Medium"},
                                      std::pair{studio::VideoCompressionQuality::low, "Low"}};
};

template <>
struct foundation::json::EnumNames<studio::VideoCompressionSpeed> {
    static constexpr std::array cases{std::pair{studio::VideoCompressionSpeed::ultrafast, "Ultrafast"},
                                      std::pair{studio::VideoCompressionSpeed::fast, "Fast"},
                                      std::pair{studio::VideoCompressionSpeed::medium, "Medium"},
                                      std::pair{studio::VideoCompressionSpeed::slow, "Slow"}};
};

template <>
struct foundation::json::EnumNames<studio::VideoCompressionCodec> {
    static constexpr std::array cases{std::pair{studio::VideoCompressionCodec::h264, "H.264"},
                                      std::pair{studio::VideoCompressionCodec::hevc, "HEVC"}};
};

template <>
struct foundation::json::EnumNames<studio::VideoCompressionResolution> {
    static constexpr std::array cases{std::pair{studio::VideoCompressionResolution::original, "Original"},
                                      std::pair{studio::VideoCompressionResolution::p1440, "1440p"},
                                      std::pair{studio::VideoCompressionResolution::p1080, "1080p"},
                                      std::pair{studio::VideoCompressionResolution::p720, "720p"},
                                      std::pair{studio::VideoCompressionResolution::p480, "480p"}};
};

template <>
struct foundation::json::EnumNames<studio::VideoExportContainer> {
    static constexpr std::array cases{std::pair{studio::VideoExportContainer::mov, "MOV"},
                                      std::pair{studio::VideoExportContainer::mp4, "MP4"}};
};

template <>
struct foundation::json::EnumNames<studio::VideoExportFrameRate> {
    static constexpr std::array cases{std::pair{studio::VideoExportFrameRate::fps30, "30 fps"},
                                      std::pair{studio::VideoExportFrameRate::fps60, "60 fps"}};
};
