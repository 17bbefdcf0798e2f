#include "studio/export/GIFExportOptions.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/Defaults.h"

namespace {

using studio::GIFExportOptions;
using studio::VideoCompressionResolution;
using Kind = GIFExportOptions::Kind;
using FrameRate = GIFExportOptions::FrameRate;

TEST(GIFExportOptionsTest, LoadTakesOnlyValidValues) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: nothing stored
        GIFExportOptions expected;
    };
    const GIFExportOptions defaults;
    const Case cases[] = {
        {"nothing stored", nullptr, defaults},
        {"kind absent is gif", R"({"resolution":"480p","frameRate":24})", {VideoCompressionResolution::p480, FrameRate::fps24, Kind::gif}},
        {"all three", R"({"resolution":"1080p","frameRate":10,"kind":"apng"})", {VideoCompressionResolution::p1080, FrameRate::fps10, Kind::apng}},
        {"Original drops the whole value", R"({"resolution":"Original","frameRate":10,"kind":"apng"})", defaults},
        {"1440p drops the whole value", R"({"resolution":"1440p","frameRate":10})", defaults},
        {"30 is no GIF frame rate", R"({"resolution":"480p","frameRate":30})", defaults},
        {"unknown kind is gif", R"({"resolution":"480p","frameRate":10,"kind":"webp"})", {VideoCompressionResolution::p480, FrameRate::fps10, Kind::gif}},
        {"frame rate missing", R"({"resolution":"480p"})", defaults},
        {"not JSON", "480p", defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Defaults store;
        if (c.stored) store.setData("gifExportOptions", foundation::Data{c.stored});
        EXPECT_EQ(GIFExportOptions::load(store), c.expected);
        if (c.stored) { EXPECT_EQ(store.data("gifExportOptions")->bytes, c.stored) << "left alone"; }
    }
    EXPECT_EQ(defaults, (GIFExportOptions{VideoCompressionResolution::p720, FrameRate::fps15, Kind::gif}));
}

TEST(GIFExportOptionsTest, SaveThenLoadGivesTheSameValue) {
    platform::Defaults store;
    for (auto resolution : {VideoCompressionResolution::p1080, VideoCompressionResolution::p720,
                            VideoCompressionResolution::p480}) {
        for (auto rate : {FrameRate::fps10, FrameRate::fps15, FrameRate::fps24}) {
            for (auto kind : {Kind::gif, Kind::apng}) {
                const GIFExportOptions options{resolution, rate, kind};
                options.save(store);
                EXPECT_EQ(GIFExportOptions::load(store), options);
            }
        }
    }
    GIFExportOptions{VideoCompressionResolution::p720, FrameRate::fps15, Kind::gif}.save(store);
    EXPECT_EQ(store.data("gifExportOptions")->bytes, R"({"resolution":"720p","frameRate":15,"kind":"gif"})");
}

TEST(GIFExportOptionsTest, TemporaryNamesAreFreshAndNotCreated) {
    const auto first = GIFExportOptions::temporaryOutputURL(Kind::gif);
    const auto second = GIFExportOptions::temporaryOutputURL(Kind::gif);
    const auto animatedPng = GIFExportOptions::temporaryOutputURL(Kind::apng);
    ASSERT_TRUE(first && second && animatedPng);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(first->parent_path(), second->parent_path());
    EXPECT_EQ(first->parent_path().filename(), "Kestrelcapture");
    EXPECT_EQ(first->extension(), ".gif");
    EXPECT_EQ(animatedPng->extension(), ".png");
    const std::string name = first->filename().string();
    EXPECT_TRUE(name.starts_with("GIF-"));
    EXPECT_EQ(name.size(), 4u + 36u + 4u);
    EXPECT_FALSE(std::filesystem::exists(*first));
}

}  // namespace
