#include "studio/document/RecordingStudioStyle.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/JsonCoding.h"
#include "foundation/Paths.h"
#include "platform/Defaults.h"
#include "studio/document/StoredRecordingStudioStyle.h"
#include "support/TempStorage.h"

namespace {

namespace json = foundation::json;
using namespace studio;

// Only the nine required keys.
constexpr const char* kMinimal =
    R"({"background":{"none":{}},"padding":0.1,"cornerRadius":0.03,"shadow":0.2,"cameraIsVisible":false,)"
    R"("cameraCenterX":0.5,"cameraCenterY":0.4,"cameraSize":0.3,"cameraRoundness":0.5})";

StoredRecordingStudioStyle storedWith(const std::string& extraKeys) {
    std::string text = kMinimal;
    text.pop_back();
    text += "," + extraKeys + "}";
    auto stored = json::decode<StoredRecordingStudioStyle>(text, json::Coding::History);
    EXPECT_TRUE(stored) << text;
    return stored.value_or(StoredRecordingStudioStyle{});
}

TEST(RecordingStudioStyleTest, NewLookAndEquality) {
    const auto style = RecordingStudioStyle::make({}, {});
    EXPECT_EQ(style, RecordingStudioStyle{});
    EXPECT_EQ(style.camera.center, (UnitPoint{0.86, 0.82}));
    EXPECT_EQ(style.camera.layout, RecordingCameraLayout::wide);
    EXPECT_EQ(style.cursorSmoothing, CursorSmoothing::smooth);

    auto turned = style;
    turned.shadowAngle = 30.0000001;
    EXPECT_NE(turned, style);
    auto shared = style;
    shared.camera.splitShare = 0.4;
    EXPECT_NE(shared, style);
    auto notANumber = style;
    notANumber.padding = std::nan("");
    EXPECT_NE(notANumber, notANumber);
}

TEST(RecordingStudioStyleTest, LayoutsShadowsAndCameraOnlyLooks) {
    EXPECT_FALSE(placesCameraBesideScreen(RecordingCameraLayout::camera));
    EXPECT_FALSE(placesCameraBesideScreen(RecordingCameraLayout::cutout));
    EXPECT_TRUE(placesCameraBesideScreen(RecordingCameraLayout::beside));
    for (auto layout : {RecordingCameraLayout::camera, RecordingCameraLayout::split, RecordingCameraLayout::beside}) {
        EXPECT_FALSE(floatsOverScreen(layout));
    }
    EXPECT_TRUE(floatsOverScreen(RecordingCameraLayout::cutout));
    EXPECT_FALSE(gradientColors(RecordingPopOutBackdrop::none));
    EXPECT_EQ(gradientColors(RecordingPopOutBackdrop::mint)->second, (SrgbColor{0.08, 0.52, 0.56}));

    RecordingStudioStyle style;
    style.shadow = 0;
    EXPECT_EQ(style.cardShadow(1000).radius, 0);
    EXPECT_EQ(style.cardShadow(1000).opacity, 0);
    style.shadow = 1;
    EXPECT_DOUBLE_EQ(style.cardShadow(1000).radius, 45);
    EXPECT_DOUBLE_EQ(style.cardShadow(1000).offsetY, 15.75);
    style.shadowDirectional = true;
    style.shadowDistance = 0.5;
    style.shadowAngle = 0;
    const auto down = style.cardShadow(1000);
    EXPECT_NEAR(down.offsetX, 0, 1e-9);
    EXPECT_NEAR(down.offsetY, 40, 1e-9);
    EXPECT_DOUBLE_EQ(down.radius, 50);
    style.shadowAngle = 90;
    EXPECT_NEAR(style.cardShadow(1000).offsetX, 40, 1e-9);
    EXPECT_NEAR(style.cardShadow(1000).offsetY, 0, 1e-9);

    RecordingStudioStyle split;
    split.camera.layout = RecordingCameraLayout::split;
    split.camera.size = 0.5;
    EXPECT_EQ(split.replacingCameraOnlyLayout(), split);
    RecordingStudioStyle cameraOnly = split;
    cameraOnly.camera.layout = RecordingCameraLayout::camera;
    const auto replaced = cameraOnly.replacingCameraOnlyLayout().camera;
    EXPECT_EQ(replaced.layout, RecordingCameraLayout::wide);
    EXPECT_EQ(replaced.size, 0.34);
}

TEST(StoredRecordingStudioStyleTest, MinimalStyleReadsTheDefaults) {
    const auto style = styleFromStored(storedWith("\"zoomFillsFrame\":null"), {});
    EXPECT_TRUE(style.background.isNone());
    EXPECT_EQ(style.cursorScale, 1.7);
    EXPECT_EQ(style.camera.layout, RecordingCameraLayout::bubble);  // not the new look's `wide`
    EXPECT_FALSE(style.camera.shrinksDuringZoom);                  // not the new look's true
    EXPECT_EQ(style.camera.backgroundBlur, RecordingCameraBackgroundBlur::off);
    EXPECT_EQ(style.camera.popOutBackdrop, RecordingPopOutBackdrop::none);
    EXPECT_EQ(style.cursorSmoothing, CursorSmoothing::smooth);
    EXPECT_EQ(style.shadowDistance, 0.35);
    EXPECT_EQ(style.shadowAngle, 30);
    EXPECT_EQ(style.shadowBlur, 0.5);
    EXPECT_EQ(style.cursorStyle, CursorStyle::mac);
    EXPECT_TRUE(style.cursorTilts && style.cursorSquishes && style.zoomFillsFrame);
    EXPECT_EQ(style.clickRippleSize, 1);
    EXPECT_EQ(style.screenGrade, StudioColorGrade{});
    EXPECT_EQ(style.camera.grade, StudioColorGrade{});
    EXPECT_FALSE(style.motionBackground);
    EXPECT_FALSE(style.camera.isVisible);
    EXPECT_EQ(style.camera.center, (UnitPoint{0.5, 0.4}));
}

TEST(StoredRecordingStudioStyleTest, ClampsAndUnknownNames) {
    struct Case {
        const char* keys;
        std::function<bool(const RecordingStudioStyle&)> holds;
    };
    const Case cases[] = {
        {R"("cameraSplitShare":0.9)", [](auto& s) { return s.camera.splitShare == 0.65; }},
        {R"("cameraSplitShare":0.1)", [](auto& s) { return s.camera.splitShare == 0.2; }},
        {R"("cameraSplitSpacing":-1)", [](auto& s) { return s.camera.splitSpacing == 0.0; }},
        {R"("cameraSplitSpacing":0.5)", [](auto& s) { return s.camera.splitSpacing == 0.1; }},
        {R"("shadowAngle":270)", [](auto& s) { return s.shadowAngle == 180; }},
        {R"("clickRippleSize":0.1)", [](auto& s) { return s.clickRippleSize == 0.5; }},
        {R"("backgroundBlur":2)", [](auto& s) { return s.backgroundBlur == 1; }},
        // Numbers that size what each frame draws are held to their sliders' ranges.
        {R"("cursorScale":40)", [](auto& s) { return s.cursorScale == 4; }},
        {R"("cursorScale":0.2)", [](auto& s) { return s.cursorScale == 1; }},
        {R"("cameraLayout":"Split")", [](auto& s) { return s.camera.layout == RecordingCameraLayout::bubble; }},
        {R"("cameraBackgroundBlur":"medium")",
         [](auto& s) { return s.camera.backgroundBlur == RecordingCameraBackgroundBlur::off; }},
        {R"("cursorStyle":"ring","cursorSmoothing":"silky")",
         [](auto& s) { return s.cursorStyle == CursorStyle::ring && s.cursorSmoothing == CursorSmoothing::silky; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        EXPECT_TRUE(c.holds(styleFromStored(storedWith(c.keys), {})));
    }
    struct Required {
        const char* key;
        double stored;
        std::function<double(const RecordingStudioStyle&)> read;
        double expected;
    };
    const Required required[] = {
        {"shadow", 30, [](auto& s) { return s.shadow; }, 1},
        {"shadow", -1, [](auto& s) { return s.shadow; }, 0},
        {"cameraSize", 50, [](auto& s) { return s.camera.size; }, 0.6},
        {"cameraSize", 0, [](auto& s) { return s.camera.size; }, 0.12},
    };
    for (const Required& r : required) {
        SCOPED_TRACE(std::string(r.key) + " " + std::to_string(r.stored));
        auto stored = *json::decode<StoredRecordingStudioStyle>(kMinimal, json::Coding::History);
        (r.key == std::string("shadow") ? stored.shadow : stored.cameraSize) = r.stored;
        EXPECT_EQ(r.read(styleFromStored(stored, {})), r.expected);
    }
    for (const char* broken : {R"({"padding":0.1})", R"({"background":{"none":{}},"padding":"wide"})"}) {
        EXPECT_FALSE(json::decode<StoredRecordingStudioStyle>(broken, json::Coding::History));
    }
    std::string wrongType = kMinimal;
    wrongType.insert(1, R"("cursorTilts":"yes",)");
    EXPECT_EQ(json::decode<StoredRecordingStudioStyle>(wrongType, json::Coding::History).value(),
              json::decode<StoredRecordingStudioStyle>(kMinimal, json::Coding::History).value());
}

TEST(StoredRecordingStudioStyleTest, DefaultLookWritesNoOptionalKey) {
    const auto bytes = json::encode(StoredRecordingStudioStyle::fromStyle(RecordingStudioStyle{}), json::Coding::History);
    ASSERT_TRUE(bytes);
    for (const char* key : {"hidesCursor", "cameraMirrored", "cameraSplitShare", "cameraSplitSpacing", "cameraSplitFits",
                            "cameraBesideTilt", "cameraGrade", "screenGrade", "backgroundBlur", "hidesIdleCursor",
                            "shadowDirectional", "motionBackground", "cursorTilts", "cursorSquishes",
                            "clickRippleSize", "zoomFillsFrame"}) {
        EXPECT_EQ(bytes->find("\"" + std::string(key) + "\""), std::string::npos) << key;
    }
    EXPECT_NE(bytes->find(R"("cameraShrinksDuringZoom":true)"), std::string::npos);
    EXPECT_TRUE(bytes->starts_with(R"({"background":{"none":{}},"padding":0.06,)"));

    // A changed look reads back as it was, within the write tolerances.
    RecordingStudioStyle look;
    look.background = {BackdropGradient{"g", "Glow", {{"a", "A", 1, 0, 0, 1}}, {0, 0}, {1, 1}}};
    look.camera.mirrored = true;
    look.camera.splitShare = 0.3;
    look.camera.grade.warmth = 0.2;
    look.motionBackground = StudioMotionBackground{StudioMotionStyle::waves, StudioMotionPalette::candy, 2};
    look.cursorTilts = false;
    look.zoomFillsFrame = false;
    look.clickRippleSize = 1.0004;
    const auto written = StoredRecordingStudioStyle::fromStyle(look);
    EXPECT_FALSE(written.clickRippleSize);
    const auto reread = json::decode<StoredRecordingStudioStyle>(*json::encode(written, json::Coding::Session),
                                                                 json::Coding::Session);
    ASSERT_TRUE(reread);
    EXPECT_EQ(*reread, written);
    auto expected = look;
    expected.clickRippleSize = 1;
    EXPECT_EQ(styleFromStored(*reread, {}), expected);
}

TEST(StoredRecordingStudioStyleTest, BackdropCases) {
    struct Case {
        const char* text;
        bool reads;
    };
    const Case cases[] = {
        {R"({"none":{}})", true},
        {R"({"solid":{"_0":{"id":"r","title":"Red","red":1,"green":0,"blue":0,"alpha":1}}})", true},
        {R"({"customWallpaper":{"path":"/tmp/w.jpg"},"other":1})", true},
        {R"({})", false},
        {R"({"none":{},"solid":{}})", false},
        {R"({"solid":{}})", false},
        {R"({"none":3})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = json::decode<StoredBackgroundStyle>(c.text, json::Coding::History);
        EXPECT_EQ(read.has_value(), c.reads);
        if (read) {
            EXPECT_EQ(*json::decode<StoredBackgroundStyle>(*json::encode(*read, json::Coding::History),
                                                           json::Coding::History),
                      *read);
        }
    }
}

class RememberedStudioLooksTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        writeFile(root() / "Wallpapers" / "wallpaper-tide.jpg", "jpg");
    }
    BundledWallpapers bundled(bool withTide = true) const {
        BundledWallpapers result;
        if (withTide) result.resourceFolder = root();
        result.wallpapers = {{"tide", "Tide"}};
        result.gradients = {BackdropGradient{"a", "A", {}, {}, {}}, BackdropGradient{"z", "Z", {}, {}, {}}};
        return result;
    }
    platform::Defaults m_defaults;
};

TEST_F(RememberedStudioLooksTest, BackdropDefaultsAndRemembering) {
    const auto tide = AnnotationBackgroundStyle{AnnotationCustomWallpaper{root() / "Wallpapers" / "wallpaper-tide.jpg"}};
    EXPECT_EQ(RememberedStudioLooks(m_defaults, bundled()).lastUsedBackground(), tide);
    EXPECT_EQ(RememberedStudioLooks(m_defaults, bundled(false)).lastUsedBackground(),
              AnnotationBackgroundStyle{bundled().gradients.back()});
    EXPECT_TRUE(RememberedStudioLooks(m_defaults, {}).lastUsedBackground().isNone());

    m_defaults.setData(RememberedStudioLooks::backgroundKey, foundation::Data{"garbage"});
    EXPECT_EQ(RememberedStudioLooks(m_defaults, bundled()).lastUsedBackground(), tide);

    RememberedStudioLooks looks(m_defaults, bundled());
    const AnnotationBackgroundStyle red{StoredColor{"r", "Red", 1, 0, 0, 1}};
    looks.rememberBackground(red);
    EXPECT_EQ(looks.lastUsedBackground(), red);

    // A built-in wallpaper stored where an older install kept it resolves to the present image.
    looks.rememberBackground({AnnotationCustomWallpaper{"/old/place/wallpaper-tide.jpg"}});
    EXPECT_EQ(looks.lastUsedBackground(), tide);
    looks.rememberBackground({AnnotationCustomWallpaper{"/old/place/wallpaper-dune.jpg"}});
    EXPECT_EQ(looks.lastUsedBackground(), (AnnotationBackgroundStyle{AnnotationCustomWallpaper{"/old/place/wallpaper-dune.jpg"}}));
}

// A wallpaper the program ships is stored by its name, in the remembered backdrop (settings)
// and in the look of an edit, and comes back from the copy of the program that reads it, even
// while the writer's copy is still on disk; a name is never taken for a file where the program
// runs. A file of the user's keeps its path.
TEST_F(RememberedStudioLooksTest, ABuiltInWallpaperIsStoredByItsName) {
    namespace fs = std::filesystem;
    const fs::path before = foundation::resourceFolder();
    const fs::path workingFolder = fs::current_path();
    foundation::setResourceFolder(root());
    RememberedStudioLooks looks(m_defaults, bundled());
    looks.rememberBackground(*bundled().builtInWallpaper("tide"));
    EXPECT_EQ(m_defaults.data(RememberedStudioLooks::backgroundKey)->bytes,
              R"({"customWallpaper":{"path":"wallpaper-tide.jpg"}})");
    RecordingStudioStyle style;
    style.background = *bundled().builtInWallpaper("tide");
    EXPECT_EQ(StoredRecordingStudioStyle::fromStyle(style).background,
              (StoredBackgroundStyle{StoredBackgroundStyle::CustomWallpaper{"wallpaper-tide.jpg"}}));
    style.background = AnnotationBackgroundStyle{AnnotationCustomWallpaper{"/home/someone/Pictures/sea.jpg"}};
    EXPECT_EQ(StoredRecordingStudioStyle::fromStyle(style).background,
              (StoredBackgroundStyle{StoredBackgroundStyle::CustomWallpaper{"/home/someone/Pictures/sea.jpg"}}));

    const fs::path moved = root() / "moved";
    writeFile(moved / "Wallpapers" / "wallpaper-tide.jpg", "jpg");
    writeFile(root() / "cwd" / "wallpaper-tide.jpg", "not ours");
    foundation::setResourceFolder(moved);
    BundledWallpapers movedCopy = bundled();
    movedCopy.resourceFolder = moved;
    fs::current_path(root() / "cwd");
    const auto back = RememberedStudioLooks(m_defaults, movedCopy).lastUsedBackground();
    fs::current_path(workingFolder);
    foundation::setResourceFolder(before);
    EXPECT_EQ(back, (AnnotationBackgroundStyle{AnnotationCustomWallpaper{moved / "Wallpapers" / "wallpaper-tide.jpg"}}));
}

TEST_F(RememberedStudioLooksTest, RememberedCamera) {
    RememberedStudioLooks looks(m_defaults, {});
    EXPECT_EQ(looks.lastUsedCamera(), RecordingCameraBubbleSettings{});
    m_defaults.setData(RememberedStudioLooks::cameraKey, foundation::Data{"{not json"});
    EXPECT_EQ(looks.lastUsedCamera(), RecordingCameraBubbleSettings{});

    struct Case {
        const char* name;
        UnitPoint center;
        double size;
        RecordingCameraLayout layout;
        UnitPoint expectedCenter;
        double expectedSize;
        RecordingCameraLayout expectedLayout;
    };
    const Case cases[] = {
        {"old default bubble", {0.85, 0.82}, 0.26, RecordingCameraLayout::bubble, {0.86, 0.82}, 0.34,
         RecordingCameraLayout::bubble},
        {"old size elsewhere", {0.2, 0.2}, 0.26, RecordingCameraLayout::portrait, {0.2, 0.2}, 0.34,
         RecordingCameraLayout::portrait},
        {"other size kept", {0.85, 0.82}, 0.3, RecordingCameraLayout::split, {0.85, 0.82}, 0.3,
         RecordingCameraLayout::split},
        {"camera only becomes wide", {0.5, 0.5}, 0.4, RecordingCameraLayout::camera, {0.5, 0.5}, 0.4,
         RecordingCameraLayout::wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCameraBubbleSettings camera;
        camera.isVisible = false;
        camera.center = c.center;
        camera.size = c.size;
        camera.layout = c.layout;
        camera.shrinksDuringZoom = false;
        looks.rememberCamera(camera);
        const auto back = looks.lastUsedCamera();
        EXPECT_TRUE(back.isVisible);
        EXPECT_EQ(back.center, c.expectedCenter);
        EXPECT_EQ(back.size, c.expectedSize);
        EXPECT_EQ(back.layout, c.expectedLayout);
        EXPECT_FALSE(back.shrinksDuringZoom);
    }

    // Stored without the key, a remembered camera shrinks during zooms.
    std::string stored = kMinimal;
    m_defaults.setData(RememberedStudioLooks::cameraKey, foundation::Data{stored});
    EXPECT_TRUE(looks.lastUsedCamera().shrinksDuringZoom);
    EXPECT_EQ(looks.newStyle().camera, looks.lastUsedCamera());
}

}  // namespace
