#include "recorder/CaptureManifest.h"

#include <gtest/gtest.h>

#include "recorder/RecordingSession.h"

namespace recorder {
namespace {

using foundation::Date;

constexpr const char* kRequiredOnly =
    R"({"createdAt":"2025-03-05T13:07:09Z","duration":12.5,"includesMicrophone":true,)"
    R"("includesSystemAudio":false,"pixelHeight":1080,"pixelScale":2,"pixelWidth":1920,"version":1})";

TEST(CaptureManifest, CameraLessRecordingWritesNoCameraKeysAndNoNulls) {
    CaptureManifest manifest;
    manifest.createdAt = Date::fromUnixSeconds(1741180029);
    manifest.duration = 12.5;
    manifest.pixelWidth = 1920;
    manifest.pixelHeight = 1080;
    manifest.pixelScale = 2;
    manifest.includesMicrophone = true;
    manifest.sourceDisplayID = 69733378;
    manifest.pointerSynthesized = true;
    manifest.pressEffectsBaked = false;
    manifest.pressEffectsEnabled = true;

    const std::string bytes = RecordingSession::encode(manifest).value();
    EXPECT_EQ(bytes,
              R"({"createdAt":"2025-03-05T13:07:09Z","duration":12.5,"includesMicrophone":true,)"
              R"("includesSystemAudio":false,"pixelHeight":1080,"pixelScale":2,"pixelWidth":1920,)"
              R"("pointerSynthesized":true,"pressEffectsBaked":false,"pressEffectsEnabled":true,)"
              R"("sourceDisplayID":69733378,"version":1})");
    EXPECT_EQ(RecordingSession::decode<CaptureManifest>(bytes).value(), manifest);
}

TEST(CaptureManifest, RequiredKeysAloneDecodeAndWriteBackTheSame) {
    const auto manifest = RecordingSession::decode<CaptureManifest>(kRequiredOnly);
    ASSERT_TRUE(manifest.has_value()) << manifest.error().description;
    EXPECT_EQ(manifest->sourceDisplayID, std::nullopt);
    EXPECT_EQ(manifest->cameraLeadIn, std::nullopt);
    EXPECT_EQ(manifest->pressEffectsEnabled, std::nullopt);
    EXPECT_EQ(RecordingSession::encode(*manifest).value(), kRequiredOnly);
}

TEST(CaptureManifest, CameraKeysRoundTrip) {
    CaptureManifest manifest;
    manifest.createdAt = Date::fromUnixSeconds(1741180029);
    manifest.cameraLeadIn = 0.125;
    manifest.cameraWidth = 1280;
    manifest.cameraHeight = 720;
    const std::string bytes = RecordingSession::encode(manifest).value();
    EXPECT_NE(bytes.find(R"("cameraHeight":720,"cameraLeadIn":0.125,"cameraWidth":1280,)"), std::string::npos);
    EXPECT_EQ(RecordingSession::decode<CaptureManifest>(bytes).value(), manifest);
}

TEST(CaptureManifest, RejectsBadFiles) {
    const std::string base = kRequiredOnly;
    const auto with = [&](const std::string& replace, const std::string& by) {
        std::string text = base;
        text.replace(text.find(replace), replace.size(), by);
        return text;
    };
    struct Case {
        const char* name;
        std::string json;
    };
    const Case cases[] = {
        {"missing includesMicrophone", with(R"("includesMicrophone":true,)", "")},
        {"null version", with(R"("version":1)", R"("version":null)")},
        {"date as a number", with(R"("2025-03-05T13:07:09Z")", "762872829")},
        {"fractional width", with(R"("pixelWidth":1920)", R"("pixelWidth":1920.5)")},
        {"string for a flag", with(R"("includesSystemAudio":false)", R"("includesSystemAudio":"no")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RecordingSession::decode<CaptureManifest>(c.json).has_value());
    }
    // An optional value that can't be read is left out.
    for (const char* display : {"-1", "4294967296", R"("main")"}) {
        SCOPED_TRACE(display);
        const auto manifest = RecordingSession::decode<CaptureManifest>(
            with(R"("version":1)", std::string(R"("version":1,"sourceDisplayID":)") + display));
        ASSERT_TRUE(manifest.has_value()) << manifest.error().description;
        EXPECT_EQ(manifest->sourceDisplayID, std::nullopt);
    }
}

TEST(CaptureManifest, ToleratesUnknownKeysAndTheLargestDisplayID) {
    std::string text = kRequiredOnly;
    text.insert(1, R"("futureKey":{"a":1},"sourceDisplayID":4294967295,)");
    const auto manifest = RecordingSession::decode<CaptureManifest>(text);
    ASSERT_TRUE(manifest.has_value()) << manifest.error().description;
    EXPECT_EQ(manifest->sourceDisplayID, 4294967295u);
}

TEST(CaptureManifest, Equality) {
    CaptureManifest a;
    CaptureManifest b = a;
    b.pressEffectsEnabled = false;
    EXPECT_NE(a, b);  // absent is not false

    // Whole seconds on disk: a fractional start time doesn't survive the file.
    a.createdAt = Date::fromUnixSeconds(1741180029.4);
    EXPECT_NE(RecordingSession::decode<CaptureManifest>(RecordingSession::encode(a).value()).value(), a);

    a.createdAt = Date::fromUnixSeconds(1741180029);
    a.duration = std::nan("");
    EXPECT_NE(a, a);
    EXPECT_FALSE(RecordingSession::encode(a).has_value());
}

}  // namespace
}  // namespace recorder
