#include "studio/document/RecordingStudioStylePresetStore.h"

#include <string>

#include <gtest/gtest.h>

#include "foundation/JsonCoding.h"
#include "platform/Defaults.h"
#include "support/TempStorage.h"

namespace {

namespace json = foundation::json;
using namespace studio;
using Store = RecordingStudioStylePresetStore;

constexpr const char* kStyle =
    R"({"background":{"none":{}},"padding":0.06,"cornerRadius":0.02,"shadow":0.45,"cameraIsVisible":true,)"
    R"("cameraCenterX":0.86,"cameraCenterY":0.82,"cameraSize":0.34,"cameraRoundness":0.12})";

std::string presetJson(const std::string& id, const std::string& name, const char* style = kStyle) {
    return R"({"id":")" + id + R"(","name":)" + json::Value(name).dump() + R"(,"style":)" + style + "}";
}

std::string libraryJson(const std::vector<std::string>& presets, const std::string& active = {}, int version = 1) {
    std::string text = R"({"version":)" + std::to_string(version) + R"(,"presets":[)";
    for (size_t i = 0; i < presets.size(); ++i) text += (i ? "," : "") + presets[i];
    text += "]";
    if (!active.empty()) text += R"(,"activePresetID":")" + active + "\"";
    return text + "}";
}

const std::string kA = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
const std::string kB = "7F9619FF-8B86-D011-B42D-00C04FC964FF";
const std::string kC = "8F9619FF-8B86-D011-B42D-00C04FC964FF";

class PresetStoreTest : public testing_support::TempStorage {
protected:
    void store(const std::string& bytes) { m_defaults.setData(Store::libraryKey, foundation::Data{bytes}); }
    std::string stored() const { return m_defaults.data(Store::libraryKey).value_or(foundation::Data{}).bytes; }
    std::unique_ptr<Store> open() { return std::make_unique<Store>(m_defaults, BundledWallpapers{}, root() / "aside"); }

    platform::Defaults m_defaults;
};

TEST(PresetNameTest, Cleaning) {
    EXPECT_EQ(cleanPresetName("  Warm \n\t  Light  "), "Warm Light");
    EXPECT_EQ(cleanPresetName(" \u2003 "), "Untitled Preset");
    const std::string sixty(60, 'x');
    EXPECT_EQ(cleanPresetName(sixty), std::string(48, 'x'));
    // 48 user-perceived characters, however many code points each takes.
    std::string flags;
    for (int i = 0; i < 50; ++i) flags += "\U0001F1EB\U0001F1F7";  // a flag: two code points
    EXPECT_EQ(cleanPresetName(flags), flags.substr(0, 48 * 8));
    EXPECT_TRUE(presetNamesMatch("Café", "CAFE"));
    EXPECT_TRUE(presetNamesMatch("my look", "My Look"));
    EXPECT_FALSE(presetNamesMatch("My Look", "My Looks"));
}

TEST_F(PresetStoreTest, ReadingCleansAndWritesBackOnlyWhenChanged) {
    const std::string sixty(60, 'n');
    store(libraryJson({presetJson(kA, "Café"), presetJson(kA, "cafe"), presetJson(kB, "CAFE"), presetJson(kC, ""),
                       presetJson("9F9619FF-8B86-D011-B42D-00C04FC964FF", "   "),
                       presetJson("AF9619FF-8B86-D011-B42D-00C04FC964FF", sixty),
                       presetJson("BF9619FF-8B86-D011-B42D-00C04FC964FF", sixty)},
                      kB));
    const auto presets = open();
    std::vector<std::string> names;
    for (const auto& preset : presets->presets()) names.push_back(preset.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Café", "cafe 2", "CAFE 3", "Untitled Preset", "Untitled Preset 2",
                                               std::string(48, 'n'), std::string(46, 'n') + " 2"}));
    EXPECT_EQ(presets->presets()[0].id.toString(), kA);
    EXPECT_NE(presets->presets()[1].id.toString(), kA);  // the repeated id is renewed
    EXPECT_EQ(presets->activePresetID()->toString(), kB);
    EXPECT_NE(stored().find("cafe 2"), std::string::npos);  // written back

    // A clean library stays byte for byte as it was.
    const std::string clean = libraryJson({presetJson(kA, "Mine")}, kA);
    store(clean);
    open();
    EXPECT_EQ(stored(), clean);

    // An active id naming no preset is dropped and written back without it.
    store(libraryJson({presetJson(kA, "Mine")}, kC));
    EXPECT_FALSE(open()->activePresetID());
    EXPECT_EQ(stored(), libraryJson({presetJson(kA, "Mine")}));
}

TEST_F(PresetStoreTest, UnreadableLibraryIsKeptAsideBeforeTheFirstWrite) {
    for (const std::string& unreadable :
         {libraryJson({presetJson(kA, "Future")}, kA, 2), libraryJson({presetJson(kA, "Broken", R"({"padding":1})")}),
          std::string("{not json")}) {
        SCOPED_TRACE(unreadable);
        std::filesystem::remove_all(root() / "aside");
        store(unreadable);
        const auto presets = open();
        EXPECT_TRUE(presets->presets().empty());
        EXPECT_FALSE(presets->activePresetID());
        EXPECT_EQ(stored(), unreadable);  // untouched until a change

        ASSERT_TRUE(presets->saveCurrentLook(RecordingStudioStyle{}));
        ASSERT_TRUE(std::filesystem::exists(root() / "aside"));
        std::vector<std::filesystem::path> kept(std::filesystem::directory_iterator(root() / "aside"), {});
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), unreadable);
        presets->selectPreset(std::nullopt);  // copied once only
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root() / "aside"), {}), 1);
        EXPECT_NE(stored().find(R"("version":1)"), std::string::npos);
    }
}

// A library read in part (a preset that can't be read beside one that can) opens with what reads,
// and is kept aside as it was before the first write leaves the rest out.
TEST_F(PresetStoreTest, ALibraryReadInPartOpensWithWhatReadsAndIsKeptAside) {
    const std::string partly = libraryJson({presetJson(kA, "Mine"), presetJson(kB, "Broken", R"({"padding":1})")}, kA);
    store(partly);
    const auto presets = open();
    ASSERT_EQ(presets->presets().size(), 1u);
    EXPECT_EQ(presets->presets()[0].name, "Mine");
    EXPECT_EQ(presets->activePresetID()->toString(), kA);
    EXPECT_EQ(stored(), partly);

    ASSERT_TRUE(presets->saveCurrentLook(RecordingStudioStyle{}));
    ASSERT_TRUE(std::filesystem::exists(root() / "aside"));
    std::vector<std::filesystem::path> kept(std::filesystem::directory_iterator(root() / "aside"), {});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), partly);
}

TEST_F(PresetStoreTest, SavingMyLook) {
    auto presets = open();
    int presetSignals = 0;
    int activeSignals = 0;
    QObject::connect(presets.get(), &Store::presetsChanged, [&] { ++presetSignals; });
    QObject::connect(presets.get(), &Store::activePresetIDChanged, [&] { ++activeSignals; });

    RecordingStudioStyle first;
    first.padding = 0.1;
    const auto saved = presets->saveCurrentLook(first);
    ASSERT_TRUE(saved);
    RecordingStudioStyle second;
    second.padding = 0.2;
    const auto again = presets->saveCurrentLook(second);
    ASSERT_EQ(presets->presets().size(), 1u);
    EXPECT_EQ(again->id, saved->id);
    EXPECT_EQ(presets->presets()[0].style, StoredRecordingStudioStyle::fromStyle(second));
    EXPECT_EQ(presets->activePresetID(), saved->id);
    EXPECT_EQ(presetSignals, 2);
    EXPECT_EQ(activeSignals, 1);
    EXPECT_EQ(presets->styleForNewRecording(), *again);
    // Written in declaration order, not sorted.
    EXPECT_TRUE(stored().starts_with(R"({"version":1,"presets":[{"id":")" + saved->id.toString() + R"(","name":"My Look","style":{"background")"))
        << stored();

    // A stored "my look" is updated in place and keeps its spelling.
    store(libraryJson({presetJson(kA, "Other"), presetJson(kB, "my löok")}));
    presets = open();
    const auto updated = presets->saveCurrentLook(second);
    EXPECT_EQ(updated->id.toString(), kB);
    EXPECT_EQ(updated->name, "my löok");
    EXPECT_EQ(presets->presets().size(), 2u);
}

TEST_F(PresetStoreTest, MissingWallpapers) {
    writeFile(root() / "mine.jpg", "jpg");
    RecordingStudioStyle look;
    look.background = {AnnotationCustomWallpaper{root() / "mine.jpg"}};
    auto presets = open();
    ASSERT_TRUE(presets->saveCurrentLook(look));
    const auto id = *presets->activePresetID();
    EXPECT_TRUE(presets->styleForNewRecording());

    std::filesystem::remove(root() / "mine.jpg");
    EXPECT_FALSE(presets->styleForNewRecording());
    EXPECT_EQ(presets->activePresetID(), id);  // left set
    const std::string before = stored();
    EXPECT_FALSE(presets->saveCurrentLook(look));
    EXPECT_EQ(stored(), before);

    presets->selectPreset(std::nullopt);
    EXPECT_FALSE(presets->activePresetID());
    presets->selectPreset(id);  // its wallpaper is gone: ignored
    EXPECT_FALSE(presets->activePresetID());
    presets->selectPreset(foundation::Uuid::make());
    EXPECT_FALSE(presets->activePresetID());

    // Clearing writes even when nothing was active.
    m_defaults.remove(Store::libraryKey);
    presets->selectPreset(std::nullopt);
    EXPECT_FALSE(stored().empty());
}

TEST_F(PresetStoreTest, BuiltInWallpaperFromAnOlderInstallStaysAvailable) {
    writeFile(root() / "res" / "wallpaper-tide.jpg", "jpg");
    BundledWallpapers bundled;
    bundled.resourceFolder = root() / "res";
    bundled.wallpapers = {{"tide", "Tide"}};
    std::string style = kStyle;
    style.replace(style.find(R"({"none":{}})"), 11, R"({"customWallpaper":{"path":"/old/app/wallpaper-tide.jpg"}})");
    store(libraryJson({presetJson(kA, "Tide", style.c_str())}, kA));
    Store presets(m_defaults, bundled, std::nullopt);
    ASSERT_EQ(presets.presets().size(), 1u);
    EXPECT_TRUE(presets.styleForNewRecording());
}

}  // namespace
