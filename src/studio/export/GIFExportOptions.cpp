#include "studio/export/GIFExportOptions.h"

#include "foundation/TempFolder.h"
#include "foundation/Uuid.h"
#include "platform/Defaults.h"

namespace studio {

namespace json = foundation::json;

namespace {

constexpr std::string_view kDefaultsKey = "gifExportOptions";

}  // namespace

std::string_view rawValue(GIFExportOptions::Kind kind) { return json::enumName(kind); }

std::string_view fileExtension(GIFExportOptions::Kind kind) {
    return kind == GIFExportOptions::Kind::apng ? "png" : "gif";
}

void GIFExportOptions::encode(json::ObjectWriter& out) const {
    out.set("resolution", resolution);
    out.set("frameRate", static_cast<int>(frameRate));
    out.set("kind", kind);
}

std::expected<GIFExportOptions, json::DecodeError> GIFExportOptions::decode(const json::ObjectReader& in) {
    GIFExportOptions options;
    options.resolution = in.required<VideoCompressionResolution>("resolution");
    const int rate = in.required<int>("frameRate");
    options.kind = in.value<Kind>("kind", Kind::gif);
    if (in.failed()) return in.finish(options);
    switch (rate) {
    case 10:
    case 15:
    case 24:
        options.frameRate = static_cast<FrameRate>(rate);
        return options;
    default:
        return std::unexpected(json::DecodeError{"The frame rate " + std::to_string(rate) +
                                                 " is not 10, 15 or 24."});
    }
}

GIFExportOptions GIFExportOptions::load(const platform::Defaults& defaults) {
    const auto stored = defaults.data(kDefaultsKey);
    if (!stored) return {};
    auto decoded = json::decode<GIFExportOptions>(stored->bytes, json::Coding::Session);
    if (!decoded) return {};
    switch (decoded->resolution) {
    case VideoCompressionResolution::p1080:
    case VideoCompressionResolution::p720:
    case VideoCompressionResolution::p480:
        return *decoded;
    default:
        return {};
    }
}

void GIFExportOptions::save(platform::Defaults& defaults) const {
    json::ObjectWriter out(json::Coding::History);  // keys in the order written
    encode(out);
    auto bytes = json::serialize(out.take(), json::Coding::History);
    if (!bytes) return;
    defaults.setData(kDefaultsKey, foundation::Data{std::move(*bytes)});
}

std::expected<std::filesystem::path, foundation::FileError> GIFExportOptions::temporaryOutputURL(Kind kind) {
    auto folder = foundation::privateTempFolder();
    if (!folder) return std::unexpected(folder.error());
    return *folder / "Kestrelcapture" /
           ("GIF-" + foundation::Uuid::make().toString() + "." + std::string(fileExtension(kind)));
}

VideoCompressionSettings GIFExportOptions::movieSettings() const {
    VideoCompressionSettings movie;
    movie.quality = VideoCompressionQuality::high;
    movie.speed = VideoCompressionSpeed::fast;
    movie.codec = VideoCompressionCodec::h264;
    movie.resolution = resolution;
    movie.removeAudio = true;
    movie.container = VideoExportContainer::mov;
    movie.frameRate = VideoExportFrameRate::fps30;
    movie.motionBlurEnabled = false;
    return movie;
}

}  // namespace studio
