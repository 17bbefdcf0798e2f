#include "studio/document/RecordingEditDocument.h"

#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "studio/document/RecordingClipTimeline.h"

namespace {

namespace json = foundation::json;
using namespace studio;

constexpr const char* kStyle =
    R"({"background":{"none":{}},"padding":0.06,"cornerRadius":0.02,"shadow":0.45,"cameraIsVisible":true,)"
    R"("cameraCenterX":0.86,"cameraCenterY":0.82,"cameraSize":0.34,"cameraRoundness":0.12})";

std::string fixture() {
    std::ifstream file(std::string(KC_TEST_DATA_DIR) + "/edit.json");
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::expected<RecordingEditDocument, json::DecodeError> read(const std::string& text) {
    return json::decode<RecordingEditDocument>(text, json::Coding::Session);
}

TEST(RecordingEditDocumentTest, FixtureRoundTrip) {
    const auto document = read(fixture());
    ASSERT_TRUE(document) << document.error().description;
    EXPECT_EQ(document->formatVersion, 5);
    EXPECT_FALSE(document->zoomEnabled);
    ASSERT_EQ(document->zoomCues.size(), 1u);
    ASSERT_TRUE(document->clips);
    EXPECT_EQ(document->clips->size(), 2u);
    EXPECT_EQ((*document->clips)[0].transitionOut->kind, RecordingClipTransition::Kind::fadeToBlack);
    EXPECT_EQ(document->videoCropRect, (UnitRect{0.1, 0.2, 0.5, 0.6}));  // from the older key
    EXPECT_EQ(document->keystrokeCaptionPlacement(), RecordingKeystrokePlacement::bottomCenter);
    EXPECT_EQ(document->exportAspectPreset(), ExportAspectPreset::wide16x9);
    EXPECT_EQ(document->exportSettings->container, VideoExportContainer::mp4);
    EXPECT_EQ(document->cameraScenes->front().look, RecordingCameraSceneLook::side);
    EXPECT_EQ(document->pieceLooks->front().padding, 0.2);
    EXPECT_EQ(document->backgroundMusic->videoStart, 2.0);
    EXPECT_FALSE(document->backgroundMusic->videoEnd);
    EXPECT_EQ(document->soundEffects->clickSound, RecordingClickSound::soft);
    EXPECT_EQ(styleFromStored(document->style, {}).cursorScale, 2);

    const auto mix = document->audioMix();
    EXPECT_EQ(mix, (RecordingAudioMix{2, 0, 1, false}));
    const auto bar = document->subtitleBarStyle();
    EXPECT_EQ(bar.verticalPosition, 0.8);
    EXPECT_EQ(bar.look, SubtitleLook::glass);
    EXPECT_EQ(bar.font, SubtitleFont::clean);  // "Comic" is no font we know
    EXPECT_EQ(bar.preset, SubtitlePreset::karaoke);
    EXPECT_TRUE(bar.highlightsSpokenWord);

    const auto bytes = encodeEditDocument(*document);
    ASSERT_TRUE(bytes) << bytes.error().description;
    EXPECT_EQ(bytes->find("canvasCropRect"), std::string::npos);
    EXPECT_EQ(bytes->find("someFutureKey"), std::string::npos);
    EXPECT_NE(bytes->find(R"("videoCropRect":[[0.1,0.2],[0.5,0.6]])"), std::string::npos);
    // Sorted keys, whatever the order they were read or set in.
    EXPECT_LT(bytes->find("\"annotations\""), bytes->find("\"audioExportFormat\""));
    EXPECT_LT(bytes->find("\"audioExportFormat\""), bytes->find("\"audioVolume\""));
    EXPECT_TRUE(bytes->starts_with(R"({"annotations":[{"animation":"fade","end":2,)")) << *bytes;
    EXPECT_TRUE(bytes->ends_with(R"("zoomEnabled":false})"));

    const auto again = read(*bytes);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *document);
    EXPECT_EQ(*encodeEditDocument(*again), *bytes);
}

TEST(RecordingEditDocumentTest, SmallestDocumentAndFailures) {
    const auto smallest = read(std::string(R"({"style":)") + kStyle + "}");
    ASSERT_TRUE(smallest);
    EXPECT_EQ(smallest->formatVersion, 1);
    EXPECT_TRUE(smallest->zoomEnabled);
    EXPECT_TRUE(smallest->zoomCues.empty());
    RecordingEditDocument expected;
    expected.style = smallest->style;
    EXPECT_EQ(*smallest, expected);
    EXPECT_EQ(smallest->audioMix(), (RecordingAudioMix{1, 1, 1, true}));
    EXPECT_EQ(smallest->subtitleBarStyle(), SubtitleBarStyle{});
    EXPECT_EQ(*encodeEditDocument(*smallest),
              R"({"formatVersion":1,"style":{"background":{"none":{}},"cameraCenterX":0.86,"cameraCenterY":0.82,)"
              R"("cameraIsVisible":true,"cameraRoundness":0.12,"cameraSize":0.34,"cornerRadius":0.02,"padding":0.06,)"
              R"("shadow":0.45},"zoomCues":[],"zoomEnabled":true})");

    // Without a look the file is no edit document.
    for (const char* broken : {R"({"zoomEnabled":true,"clips":[]})", "[]"}) EXPECT_FALSE(read(broken)) << broken;

    // Any other value that can't be read keeps its default, the rest reads, and it is named.
    const std::string style = kStyle;
    struct Case {
        std::string json;
        const char* dropped;
        std::function<void(RecordingEditDocument&)> expected;  // from the smallest document
    };
    const Case partly[] = {
        {R"({"style":{"padding":0.1}})", "style", [](RecordingEditDocument& d) { d.style = {}; }},
        {R"({"style":)" + style + R"(,"zoomEnabled":"yes"})", "zoomEnabled", [](RecordingEditDocument&) {}},
        {R"({"style":)" + style + R"(,"audioVolume":"loud"})", "audioVolume", [](RecordingEditDocument&) {}},
        {R"({"style":)" + style + R"(,"videoCropRect":[0,0,1,1]})", "videoCropRect", [](RecordingEditDocument&) {}},
        {R"({"style":)" + style + R"(,"cameraScenes":[{"id":"0D1C2B3A-4F5E-4D6C-8B7A-666666666666","start":2,"end":5,"look":"huge"}]})",
         "cameraScenes[0].look",
         [](RecordingEditDocument& d) {
             d.cameraScenes = std::vector{RecordingCameraScene{
                 .id = *foundation::Uuid::fromString("0D1C2B3A-4F5E-4D6C-8B7A-666666666666"), .start = 2, .end = 5}};
         }},
    };
    for (const Case& c : partly) {
        SCOPED_TRACE(c.json);
        std::vector<json::DroppedValue> dropped;
        const auto document = json::decode<RecordingEditDocument>(c.json, json::Coding::Session, &dropped);
        ASSERT_TRUE(document) << document.error().description;
        ASSERT_EQ(dropped.size(), 1u);
        EXPECT_EQ(dropped[0].path, c.dropped);
        RecordingEditDocument expectedDocument = *smallest;
        c.expected(expectedDocument);
        EXPECT_EQ(*document, expectedDocument);
    }
    // A placement no case names is kept as it was written, read as the default, and written
    // back unchanged.
    std::vector<json::DroppedValue> dropped;
    const auto unknownPlacement =
        json::decode<RecordingEditDocument>(R"({"style":)" + style + R"(,"keystrokePlacement":"middle"})",
                                            json::Coding::Session, &dropped);
    ASSERT_TRUE(unknownPlacement) << unknownPlacement.error().description;
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(unknownPlacement->keystrokePlacement, "middle");
    EXPECT_EQ(unknownPlacement->keystrokeCaptionPlacement(), RecordingKeystrokePlacement::bottomCenter);
    EXPECT_NE(encodeEditDocument(*unknownPlacement)->find(R"("keystrokePlacement":"middle")"), std::string::npos);
    EXPECT_NE(*unknownPlacement, *read(R"({"style":)" + style + R"(,"keystrokePlacement":"bottomCenter"})"));

    // With both crop keys the older one is not read at all.
    const auto both = read(R"({"style":)" + style + R"(,"videoCropRect":[[0,0],[1,1]],"canvasCropRect":"junk"})");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->videoCropRect, (UnitRect{0, 0, 1, 1}));
}

// A sound-effects record takes the default of every key it lacks or can't read (a click sound
// that names no case: names match exactly).
TEST(RecordingEditDocumentTest, SoundEffectsKeysMayBeMissing) {
    struct Case {
        const char* name;
        const char* record;
        std::optional<RecordingSoundEffectsSettings> expected;
    };
    const std::vector<Case> cases{
        {"onlyClicks", R"({"clicks":true})", RecordingSoundEffectsSettings{.clicks = true}},
        {"empty", "{}", RecordingSoundEffectsSettings{}},
        {"volumeAndTyping", R"({"typing":true,"volume":0.2})", RecordingSoundEffectsSettings{.typing = true, .volume = 0.2}},
        {"mechanical", R"({"zooms":true,"clickSound":"mechanical"})",
         RecordingSoundEffectsSettings{.clickSound = RecordingClickSound::mechanical, .zooms = true}},
        {"capitalSoft", R"({"clicks":true,"clickSound":"Soft"})", RecordingSoundEffectsSettings{.clicks = true}},
        {"wrongType", R"({"clicks":"yes"})", RecordingSoundEffectsSettings{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = read(std::string(R"({"style":)") + kStyle + R"(,"soundEffects":)" + c.record + "}");
        ASSERT_TRUE(document) << document.error().description;
        EXPECT_EQ(document->soundEffects, c.expected);
    }
}

TEST(RecordingEditDocumentTest, EqualityIsExact) {
    const auto base = *read(fixture());
    auto reordered = base;
    reordered.zoomCues.push_back(ZoomCue{{{"id", "second"}}});
    auto swapped = reordered;
    std::swap(swapped.zoomCues[0], swapped.zoomCues[1]);
    EXPECT_NE(swapped, reordered);

    auto one = base;
    one.voiceVolume = 1;
    auto absent = base;
    absent.voiceVolume.reset();
    EXPECT_NE(one, absent);
    EXPECT_EQ(one.audioMix(), absent.audioMix());

    auto notANumber = base;
    notANumber.trimStart = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(notANumber, notANumber);
}

TEST(RecordingEditDocumentTest, NonFiniteNumbersFailNamingWhere) {
    auto document = *read(fixture());
    document.style.padding = std::numeric_limits<double>::infinity();
    const auto style = encodeEditDocument(document);
    ASSERT_FALSE(style);
    EXPECT_NE(style.error().description.find("style.padding"), std::string::npos) << style.error().description;

    document = *read(fixture());
    (*document.clips)[1].speed = std::numeric_limits<double>::quiet_NaN();
    const auto clip = encodeEditDocument(document);
    ASSERT_FALSE(clip);
    EXPECT_NE(clip.error().description.find("clips[1].speed"), std::string::npos) << clip.error().description;
}

TEST(RecordingEditDocumentTest, TrimPairWithoutClipsOpensAsOneClip) {
    const auto document = read(R"({"style":)" + std::string(kStyle) + R"(,"trimStart":2,"trimEnd":10})");
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->clips);
    const auto timeline = RecordingClipTimeline::fromLegacyTrim(12, document->trimStart, document->trimEnd);
    ASSERT_EQ(timeline.segments.size(), 1u);
    EXPECT_EQ(timeline.segments[0].sourceStart, 2);
    EXPECT_EQ(timeline.segments[0].sourceEnd, 10);
}

}  // namespace
