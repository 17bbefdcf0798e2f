#include "studio/document/VideoCompressionSettings.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace json = foundation::json;
using studio::VideoCompressionSettings;
using studio::VideoExportContainer;
using studio::VideoExportFrameRate;

std::string encoded(const VideoCompressionSettings& settings) {
    return json::encode(settings, json::Coding::History).value();
}

std::expected<VideoCompressionSettings, json::DecodeError> decoded(std::string_view text) {
    return json::decode<VideoCompressionSettings>(text, json::Coding::History);
}

TEST(VideoCompressionSettingsTest, DefaultWritesFiveKeysAndReadsBackEqual) {
    const std::string text = encoded({});
    EXPECT_EQ(text, R"({"quality":"Medium","speed":"Fast","codec":"H.264","resolution":"Original",)"
                    R"("removeAudio":false})");
    const auto back = decoded(text);
    ASSERT_TRUE(back.has_value()) << back.error().description;
    EXPECT_EQ(*back, VideoCompressionSettings{});
    EXPECT_FALSE(back->container || back->frameRate || back->motionBlurEnabled);
}

TEST(VideoCompressionSettingsTest, EveryFieldRoundTripsWithItsRawString) {
    const VideoCompressionSettings settings{.quality = studio::VideoCompressionQuality::low,
                                            .speed = studio::VideoCompressionSpeed::ultrafast,
                                            .codec = studio::VideoCompressionCodec::hevc,
                                            .resolution = studio::VideoCompressionResolution::p1440,
                                            .removeAudio = true,
                                            .container = VideoExportContainer::mp4,
                                            .frameRate = VideoExportFrameRate::fps30,
                                            .motionBlurEnabled = false};
    const std::string text = encoded(settings);
    EXPECT_EQ(text, R"({"quality":"Low","speed":"Ultrafast","codec":"HEVC","resolution":"1440p",)"
                    R"("removeAudio":true,"container":"MP4","frameRate":"30 fps","motionBlurEnabled":false})");
    EXPECT_EQ(decoded(text), settings);
}

TEST(VideoCompressionSettingsTest, EqualityUsesEffectiveValues) {
    const auto with = [](auto change) {
        VideoCompressionSettings settings;
        change(settings);
        return settings;
    };
    struct Case {
        const char* name;
        VideoCompressionSettings other;
        bool equal;
    };
    const Case cases[] = {
        {"absent frame rate counts as 60 fps", with([](auto& s) { s.frameRate = VideoExportFrameRate::fps60; }), true},
        {"30 fps differs", with([](auto& s) { s.frameRate = VideoExportFrameRate::fps30; }), false},
        {"absent blur counts as on", with([](auto& s) { s.motionBlurEnabled = true; }), true},
        {"blur off differs", with([](auto& s) { s.motionBlurEnabled = false; }), false},
        {"absent container is a value of its own", with([](auto& s) { s.container = VideoExportContainer::mov; }), false},
        {"speed alone counts", with([](auto& s) { s.speed = studio::VideoCompressionSpeed::slow; }), false},
        {"removing audio counts", with([](auto& s) { s.removeAudio = true; }), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoCompressionSettings{} == c.other, c.equal);
    }
}

TEST(VideoCompressionSettingsTest, RequiredKeysAreStrict) {
    struct Case {
        const char* name;
        const char* text;
        bool decodes;
    };
    const Case cases[] = {
        {"optional keys missing", R"({"quality":"High","speed":"Slow","codec":"HEVC","resolution":"720p","removeAudio":true})", true},
        {"optional keys null", R"({"quality":"High","speed":"Slow","codec":"HEVC","resolution":"720p","removeAudio":true,"container":null,"frameRate":null,"motionBlurEnabled":null})", true},
        {"removeAudio missing", R"({"quality":"High","speed":"Slow","codec":"HEVC","resolution":"720p"})", false},
        {"quality in lower case", R"({"quality":"high","speed":"Slow","codec":"HEVC","resolution":"720p","removeAudio":true})", false},
        {"codec by its case name", R"({"quality":"High","speed":"Slow","codec":"h264","resolution":"720p","removeAudio":true})", false},
        {"removeAudio as text", R"({"quality":"High","speed":"Slow","codec":"HEVC","resolution":"720p","removeAudio":"true"})", false},
        {"unknown frame rate", R"({"quality":"High","speed":"Slow","codec":"HEVC","resolution":"720p","removeAudio":true,"frameRate":"24 fps"})", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decoded(c.text).has_value(), c.decodes);
    }
    EXPECT_EQ(decoded(cases[6].text)->frameRate, std::nullopt);
}

TEST(VideoCompressionSettingsTest, ContainerFromFileExtension) {
    struct Case {
        const char* extension;
        std::optional<VideoExportContainer> container;
    };
    const Case cases[] = {{"mov", VideoExportContainer::mov}, {"MOV", VideoExportContainer::mov},
                          {"mP4", VideoExportContainer::mp4}, {"m4v", std::nullopt},
                          {"mpeg", std::nullopt},            {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        EXPECT_EQ(studio::containerForExtension(c.extension), c.container);
    }
}

}  // namespace
