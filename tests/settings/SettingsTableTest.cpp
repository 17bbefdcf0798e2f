#include "settings/Settings.h"

#include <set>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "platform/Defaults.h"

namespace settings {
namespace {

using Value = platform::Defaults::Value;

template <typename S>
constexpr bool isChoice = false;
template <typename E>
constexpr bool isChoice<ChoiceSetting<E>> = true;

// Kinds with a default of their own; the others read as nothing when absent.
template <typename S>
constexpr bool hasDefault = std::is_same_v<S, BoolSetting> || std::is_same_v<S, IntegerSetting> ||
                            std::is_same_v<S, DoubleSetting> || isChoice<S>;

// The table, plus one entry of each kind the table holds none of today.
template <typename Visitor>
void forEachEntry(Visitor&& visit) {
    forEachSetting(visit);
    visit(IntegerSetting{"test.integer", 7});
    visit(DoubleSetting{"test.double", 0.25});
}

TEST(SettingsTableTest, KeysAreUniqueAndNotEmpty) {
    std::set<std::string_view> seen;
    forEachSetting([&](const auto& setting) {
        SCOPED_TRACE(std::string(setting.key));
        EXPECT_FALSE(setting.key.empty());
        EXPECT_TRUE(seen.insert(setting.key).second) << "key used twice";
    });
}

TEST(SettingsTableTest, AnAbsentKeyReadsItsDefault) {
    forEachEntry([](const auto& setting) {
        using S = std::decay_t<decltype(setting)>;
        SCOPED_TRACE(std::string(setting.key));
        const platform::Defaults defaults;
        if constexpr (hasDefault<S>) {
            EXPECT_EQ(read(defaults, setting), setting.fallback);
        } else {
            EXPECT_FALSE(read(defaults, setting).has_value());
        }
    });
}

TEST(SettingsTableTest, EveryDefaultIsStoredAndReadAsItsType) {
    forEachEntry([](const auto& setting) {
        using S = std::decay_t<decltype(setting)>;
        SCOPED_TRACE(std::string(setting.key));
        platform::Defaults defaults;
        if constexpr (isChoice<S>) {
            // A default that names no case would be written as an empty text.
            EXPECT_FALSE(foundation::json::enumName(setting.fallback).empty());
        }
        if constexpr (hasDefault<S>) {
            write(defaults, setting, setting.fallback);
            EXPECT_TRUE(isStored(defaults, setting));
            EXPECT_EQ(read(defaults, setting), setting.fallback);
        } else if constexpr (std::is_same_v<S, TextSetting>) {
            write(defaults, setting, "/tmp/x");
            EXPECT_EQ(read(defaults, setting), "/tmp/x");
        } else if constexpr (std::is_same_v<S, JsonSetting>) {
            const Value object{{"A", "{{1, 2}, {3, 4}}"}};
            write(defaults, setting, object);
            EXPECT_EQ(read(defaults, setting), object);
        } else {
            const foundation::Data bytes{std::string("{\"k\":1}\0\xff", 9)};
            write(defaults, setting, bytes);
            EXPECT_EQ(read(defaults, setting), bytes);
        }
        remove(defaults, setting);
        EXPECT_FALSE(isStored(defaults, setting));
    });
}

TEST(SettingsTableTest, AStoredTextThatNamesNoCaseReadsAsTheDefault) {
    forEachSetting([](const auto& setting) {
        using S = std::decay_t<decltype(setting)>;
        if constexpr (isChoice<S>) {
            SCOPED_TRACE(std::string(setting.key));
            platform::Defaults defaults;
            for (const Value& stored : {Value("noSuchCase"), Value(""), Value(3)}) {
                defaults.set(setting.key, stored);
                EXPECT_EQ(read(defaults, setting), setting.fallback) << stored.dump();
            }
        }
    });
}

TEST(SettingsTableTest, ABooleanReadsStoredValuesAsItsKindAccepts) {
    struct Case {
        const char* name;
        Value stored;
        bool convertible;  // what a convertible setting with default false reads
        bool booleanOnly;  // what a Boolean-only setting with default true reads
    };
    const Case cases[] = {
        {"false", Value(false), false, false},
        {"true", Value(true), true, true},
        {"text YES", Value("YES"), true, true},
        {"text no", Value("no"), false, true},
        {"zero", Value(0), false, true},
        {"one", Value(1), true, true},
    };
    const BoolSetting convertible{"test.convertible", false};
    const BoolSetting booleanOnly{"test.booleanOnly", true, StoredBool::booleanOnly};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Defaults defaults;
        defaults.set(convertible.key, c.stored);
        defaults.set(booleanOnly.key, c.stored);
        EXPECT_EQ(read(defaults, convertible), c.convertible);
        EXPECT_EQ(read(defaults, booleanOnly), c.booleanOnly);
    }
}

TEST(SettingsTableTest, AChangedKeyNamesItsSetting) {
    EXPECT_TRUE(isKey(QStringLiteral("notchPeek"), notchPeek));
    EXPECT_FALSE(isKey(QStringLiteral("notchPeek"), playSounds));
    EXPECT_FALSE(isKey(QStringLiteral("notchPeekX"), notchPeek));
}

}  // namespace
}  // namespace settings
