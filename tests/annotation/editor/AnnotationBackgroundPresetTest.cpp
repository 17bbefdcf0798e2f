// Saved looks: names, the library format and the store's start, saves and refusals.
#include "annotation/editor/AnnotationBackgroundPresetStore.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "annotation/editor/StoredLookConversion.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "support/TempStorage.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;
using Store = AnnotationBackgroundPresetStore;

AnnotationBackgroundPreset preset(std::string name, std::optional<foundation::Uuid> id = std::nullopt) {
    return {id.value_or(foundation::Uuid::make()), std::move(name), storedBackground(AnnotationBackgroundSettings{})};
}

std::vector<std::string> names(const std::vector<AnnotationBackgroundPreset>& presets) {
    std::vector<std::string> out;
    for (const auto& p : presets) out.push_back(p.name);
    return out;
}

std::string encoded(const std::vector<AnnotationBackgroundPreset>& presets) {
    return *foundation::json::encode(presets, foundation::json::Coding::History);
}

TEST(AnnotationBackgroundPresetTest, NamesAreNormalizedAndCut) {
    struct Case {
        const char* name;
        const char* in;
        std::string out;
    } const kCases[] = {
        {"blanks and breaks", "  Two\n  words\t ", "Two words"},
        {"no-break and line separators", "a\u00A0b\u2028c", "a b c"},
        {"only blanks", " \t\r\n ", ""},
        {"sixty letters", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", std::string(48, 'a')},
        {"composed", "Cafe\u0301", "Caf\u00E9"},
        {"an emoji counts once", "\U0001F44D\U0001F3FD" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "\U0001F44D\U0001F3FD" + std::string(47, 'a')},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnnotationBackgroundPreset::normalizedName(c.in), c.out);
    }
    EXPECT_TRUE(AnnotationBackgroundPreset::namesClash("Caf\u00E9", "cafe"));
    EXPECT_FALSE(AnnotationBackgroundPreset::namesClash("Look", "Look 2"));
}

TEST(AnnotationBackgroundPresetTest, SanitizingMakesNamesAndIdsUnique) {
    struct Case {
        const char* name;
        std::vector<std::string> in;
        std::vector<std::string> out;
    } const kCases[] = {
        {"case and accents", {"Dark", "dark", "D\u00E0rk"}, {"Dark", "dark 2", "D\u00E0rk 3"}},
        {"a suffix already taken", {"A", "A 2", "A"}, {"A", "A 2", "A 3"}},
        {"empty names", {" ", ""}, {"Untitled Preset", "Untitled Preset 2"}},
        {"a long clashing name", {std::string(48, 'x'), std::string(48, 'X')}, {std::string(48, 'x'), std::string(46, 'X') + " 2"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        std::vector<AnnotationBackgroundPreset> presets;
        for (const std::string& name : c.in) presets.push_back(preset(name));
        EXPECT_EQ(names(AnnotationBackgroundPreset::sanitized(presets)), c.out);
    }
    const auto id = foundation::Uuid::make();
    const auto fixed = AnnotationBackgroundPreset::sanitized({preset("One", id), preset("Two", id)});
    EXPECT_EQ(fixed[0].id, id);
    EXPECT_NE(fixed[1].id, id);
    EXPECT_EQ(fixed[1].name, "Two");
    const std::vector<AnnotationBackgroundPreset> clean{preset("One"), preset("Two")};
    EXPECT_EQ(AnnotationBackgroundPreset::sanitized(clean), clean);
}

TEST(AnnotationBackgroundPresetTest, SwitchedOffBlurAndBorderNeverMakeADifference) {
    AnnotationBackgroundSettings a, b;
    b.progressiveBlur.strength = 40;
    b.border.color = {"black", "Black", 0, 0, 0, 1};
    b.customWallpaper = AnnotationCustomWallpaper{"/walls/old.jpg"};
    EXPECT_EQ(normalizedForPresetComparison(a), normalizedForPresetComparison(b));
    b.watermark.text = "draft";
    EXPECT_NE(normalizedForPresetComparison(a), normalizedForPresetComparison(b)) << "the watermark counts";
}

class AnnotationBackgroundPresetStoreTest : public testing_support::TempStorage {
protected:
    std::string library() const { return settings::read(m_defaults, settings::backgroundPresetLibrary)->bytes; }
    int writes = 0;
    void countWrites() {
        QObject::connect(&m_defaults, &platform::Defaults::changed, [this] { ++writes; });
    }
    platform::Defaults m_defaults;
};

TEST_F(AnnotationBackgroundPresetStoreTest, SavesInOrderWithUpperCaseIdsAndRefusesWithoutWriting) {
    countWrites();
    Store store(m_defaults);
    EXPECT_EQ(writes, 0) << "an empty start writes nothing";
    const auto saved = store.savePreset("  My   look ", AnnotationBackgroundSettings{});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->name, "My look");
    ASSERT_TRUE(store.savePreset("Second", AnnotationBackgroundSettings{}));
    EXPECT_EQ(names(store.presets()), (std::vector<std::string>{"My look", "Second"}));
    const std::string bytes = library();
    EXPECT_EQ(bytes.rfind("{\"version\":1,\"presets\":[{\"id\":\"" + saved->id.toString() + "\",\"name\":\"My look\",\"background\":", 0), 0u)
        << bytes;
    EXPECT_EQ(bytes.find("activePresetID"), std::string::npos);

    AnnotationBackgroundSettings gone;
    gone.style = AnnotationBackgroundStyle::customWallpaper({root() / "gone.jpg"});
    const int before = writes;
    EXPECT_FALSE(store.savePreset("my LOOK", AnnotationBackgroundSettings{}));
    EXPECT_FALSE(store.savePreset("   ", AnnotationBackgroundSettings{}));
    EXPECT_FALSE(store.savePreset("Third", gone));
    EXPECT_EQ(writes, before) << "refusals write nothing";

    store.setActivePresetID(saved->id);
    EXPECT_EQ(store.activePreset(), saved);
    EXPECT_NE(library().find("\"activePresetID\":\"" + saved->id.toString() + "\""), std::string::npos);
    EXPECT_EQ(store.deletePreset(saved->id), saved);
    EXPECT_FALSE(store.activePresetID());
    EXPECT_FALSE(store.deletePreset(saved->id));

    Store reopened(m_defaults);
    EXPECT_EQ(reopened.presets(), store.presets());
}

TEST_F(AnnotationBackgroundPresetStoreTest, AnUnreadableLibraryStartsEmptyAndIsKeptOnce) {
    const std::string version2 = "{\"version\":2,\"presets\":[]}";
    settings::write(m_defaults, settings::backgroundPresetLibrary, foundation::Data{version2});
    settings::write(m_defaults, settings::legacyBackgroundPresets, foundation::Data{encoded({preset("Old")})});
    {
        Store store(m_defaults);
        EXPECT_TRUE(store.presets().empty());
        EXPECT_EQ(library(), version2) << "nothing written at start";
    }
    Store store(m_defaults);
    countWrites();
    store.savePreset("First", AnnotationBackgroundSettings{});
    store.savePreset("Second", AnnotationBackgroundSettings{});
    EXPECT_EQ(settings::read(m_defaults, settings::backgroundPresetRecovery)->bytes, version2);
    EXPECT_EQ(writes, 3) << "the recovery key once, the library twice";
    EXPECT_TRUE(settings::isStored(m_defaults, settings::legacyBackgroundPresets)) << "legacy left alone";
}

// A library read in part (a preset without a background beside one with) opens with what reads,
// and the bytes as they were go to the recovery key before the first write leaves the rest out.
TEST_F(AnnotationBackgroundPresetStoreTest, ALibraryReadInPartOpensWithWhatReadsAndIsKept) {
    const auto kept = preset("Kept");
    std::string partly = "{\"version\":1,\"presets\":" + encoded({kept});
    partly.insert(partly.size() - 1, R"(,{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","name":"Broken"})");
    partly += "}";
    settings::write(m_defaults, settings::backgroundPresetLibrary, foundation::Data{partly});
    Store store(m_defaults);
    EXPECT_EQ(names(store.presets()), std::vector<std::string>{"Kept"});
    EXPECT_EQ(library(), partly) << "nothing written at start";
    store.savePreset("Second", AnnotationBackgroundSettings{});
    const auto recovery = settings::read(m_defaults, settings::backgroundPresetRecovery);
    ASSERT_TRUE(recovery);
    EXPECT_EQ(recovery->bytes, partly);
    EXPECT_EQ(names(Store(m_defaults).presets()), (std::vector<std::string>{"Kept", "Second"}));
}

TEST_F(AnnotationBackgroundPresetStoreTest, MigratesLegacyPresetsAndRemovesBothKeys) {
    const auto second = preset("Second");
    settings::write(m_defaults, settings::legacyBackgroundPresets, foundation::Data{encoded({preset("First"), second})});
    settings::write(m_defaults, settings::legacyBackgroundActivePresetID, second.id.toString());
    Store store(m_defaults);
    EXPECT_EQ(names(store.presets()), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(store.activePresetID(), second.id);
    EXPECT_FALSE(settings::isStored(m_defaults, settings::legacyBackgroundPresets));
    EXPECT_FALSE(settings::isStored(m_defaults, settings::legacyBackgroundActivePresetID));
    EXPECT_EQ(Store::loadLibrary(m_defaults).source, Store::LoadSource::current);

    // A legacy key that holds no data: unreadable with nothing to keep.
    platform::Defaults other;
    settings::write(other, settings::legacyBackgroundActivePresetID, "x");
    other.setString("annotationBackgroundPresets", "not data");
    Store odd(other);
    EXPECT_EQ(Store::loadLibrary(other).source, Store::LoadSource::unreadable);
    odd.savePreset("New", AnnotationBackgroundSettings{});
    EXPECT_FALSE(settings::isStored(other, settings::backgroundPresetRecovery));
}

TEST_F(AnnotationBackgroundPresetStoreTest, RepairsAtStartOnlyWhenNeeded) {
    const auto id = foundation::Uuid::make();
    Store::Library stored{1, {preset("One", id), preset("Two", id)}, foundation::Uuid::make()};
    settings::write(m_defaults, settings::backgroundPresetLibrary,
                    foundation::Data{*foundation::json::encode(stored, foundation::json::Coding::History)});
    {
        Store store(m_defaults);
        EXPECT_NE(store.presets()[1].id, id);
        EXPECT_FALSE(store.activePresetID()) << "an id of no preset is dropped";
    }
    const std::string repaired = library();
    countWrites();
    Store again(m_defaults);
    EXPECT_EQ(writes, 0) << "a clean library is not written at start";
    EXPECT_EQ(library(), repaired);
}

TEST_F(AnnotationBackgroundPresetStoreTest, APresetWithAMissingPictureCannotBeActive) {
    const fs::path picture = root() / "wall.png";
    writeFile(picture, "x");
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::customWallpaper({picture});
    Store store(m_defaults);
    const auto saved = store.savePreset("Wall", look);
    ASSERT_TRUE(saved);
    fs::remove(picture);
    EXPECT_TRUE(saved->isWallpaperMissing());
    countWrites();
    store.setActivePresetID(saved->id);
    EXPECT_FALSE(store.activePresetID());
    EXPECT_EQ(writes, 0);
    writeFile(picture, "back");
    store.setActivePresetID(saved->id);
    EXPECT_EQ(store.activePreset(), saved) << "it serves again once its picture is back";
}

}  // namespace
}  // namespace annotation
