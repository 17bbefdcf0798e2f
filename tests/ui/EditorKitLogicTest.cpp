#include "ui/widgets/EditorKitLogic.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/widgets/FileFilters.h"

namespace ui {
namespace {

TEST(EditorKitLogicTest, PressScaleNeverShrinksBelowTheFloorAndStopsWithReduceMotion) {
    struct Case {
        const char* name;
        double requested;
        bool pressed;
        bool reduceMotion;
        double scale;
    } const kCases[] = {
        {"deep press held to 0.965", 0.85, true, false, 0.965},
        {"rail tab 0.92 held to 0.965", 0.92, true, false, 0.965},
        {"shallow press kept", 0.98, true, false, 0.98},
        {"1.0 only dims", 1.0, true, false, 1.0},
        {"released", 0.85, false, false, 1.0},
        {"reduce motion keeps the size", 0.85, true, true, 1.0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(editorPressScale(c.requested, c.pressed, c.reduceMotion), c.scale);
    }
}

TEST(EditorKitLogicTest, SurfaceShadowAndRingAreHeldToTheirRanges) {
    EXPECT_DOUBLE_EQ(editorSurfaceShadowRadius(2), 6);
    EXPECT_DOUBLE_EQ(editorSurfaceShadowRadius(10), 10);
    EXPECT_DOUBLE_EQ(editorSurfaceShadowRadius(24), 14);
    EXPECT_DOUBLE_EQ(progressRingFraction(-1), 0.03);
    EXPECT_DOUBLE_EQ(progressRingFraction(0), 0.03);
    EXPECT_DOUBLE_EQ(progressRingFraction(0.4), 0.4);
    EXPECT_DOUBLE_EQ(progressRingFraction(1.7), 1);
    EXPECT_DOUBLE_EQ(progressRingFraction(std::numeric_limits<double>::quiet_NaN()), 0.03);
}

TEST(EditorKitLogicTest, AGroupHeadingIsDroppedOnlyWhereItRepeatsTheCardSection) {
    EXPECT_TRUE(headingRepeatsSection(true, "Shot", "Shot"));
    EXPECT_TRUE(headingRepeatsSection(true, "Shot", "Shots"));
    EXPECT_FALSE(headingRepeatsSection(true, "Shot", "shot"));  // exact case only
    EXPECT_FALSE(headingRepeatsSection(true, "Shot", "Shotss"));
    EXPECT_FALSE(headingRepeatsSection(false, "Shot", "Shot"));  // plain form keeps headings
    EXPECT_FALSE(headingRepeatsSection(true, std::nullopt, "Shot"));
}

TEST(EditorKitLogicTest, TypedNumbersAreReadLikeTheFieldShowsThem) {
    struct Case {
        const char* text;
        std::optional<double> number;
    } const kCases[] = {
        {"-3,5", -3.5}, {"1,25", 1.25}, {"50 %", 50}, {"x 12.5 px", 12.5}, {".5", 5},
        {"abc", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt}, {"7.", 7},
        // A first number in another script's digits converts to nothing; later ones aren't read.
        {"\u0664\u0665 12", std::nullopt}, {"12 \u0664\u0665", 12}, {"1\u0664", std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(firstNumber(c.text), c.number);
    }
    struct Prefill {
        const char* shown;
        const char* field;
    } const kPrefills[] = {
        {"45%", "45"}, {"12 px", "12"}, {"-3", "-3"}, {"x 7 y 8", "7"}, {"1,25", "1.25"},
        {"12.0", "12"}, {"0.5", "0.5"}, {"1.23456789", "1.23457"}, {"0.00001", "1e-05"},
        {".5", "5"}, {"1.", "1"}, {"Auto", "Auto"},
        // Digits of another script are no number: the text itself.
        {"\u0664\u0665", "\u0664\u0665"},
        // Every digit of a whole number up to the 64-bit limit; beyond it general notation,
        // never a crash.
        {"1000000000000000", "1000000000000000"}, {"9000000000000000000", "9000000000000000000"},
        {"-0", "0"},
        {"123456789012345678901234", "1.23457e+23"},
    };
    for (const Prefill& c : kPrefills) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(draftText(c.shown), c.field);
    }
}

TEST(EditorKitLogicTest, PercentTextRoundsHalvesAwayFromZero) {
    struct Case {
        double value;
        const char* text;
    } const kCases[] = {
        {0.5, "50%"}, {1, "100%"}, {0, "0%"}, {0.125, "13%"}, {-0.005, "-1%"}, {2.5, "250%"},
        {0.145, "14%"},  // 14.499999999999998 lies below the half
        {std::numeric_limits<double>::quiet_NaN(), "0%"},
        {std::numeric_limits<double>::infinity(), "9223372036854775807%"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(percentText(c.value), c.text);
    }
}

TEST(EditorKitLogicTest, SliderReadsOutAndTakesTypedValuesOnItsDisplayScale) {
    const SliderRange unit{0, 1};
    EXPECT_EQ(sliderDisplayText(0.5, unit, {}), "50%");
    EXPECT_EQ(sliderDisplayText(0.005, unit, {}), "1%");  // half a percent rounds up
    EXPECT_EQ(sliderDisplayText(-2, unit, {}), "0%");
    EXPECT_EQ(sliderDisplayText(3, {2, 2}, {}), "0%");  // an empty range
    EXPECT_EQ(sliderTypedValue("150", unit, {}), 1.0);   // 150 % clamps to the top
    EXPECT_EQ(sliderTypedValue("50", unit, {}), 0.5);
    EXPECT_EQ(sliderTypedValue("no digits", unit, {}), std::nullopt);
    const SliderFormatter points = [](double v) { return std::to_string(static_cast<int>(std::lround(v))) + " pt"; };
    EXPECT_EQ(sliderTypedValue("-3,5", {-10, 10}, points), -3.5);
    // The same number for both bounds: the typed number is a raw value, only clamped.
    const SliderFormatter fixed = [](double) { return std::string("4 pt"); };
    EXPECT_EQ(sliderTypedValue("7", {0, 5}, fixed), 5.0);
    // A display of the value itself, whose bound reads rounded, takes the typed value as it is.
    const SliderFormatter factor = [](double v) {
        char text[16];
        std::snprintf(text, sizeof text, "%.1f\u00D7", v);
        return std::string(text);
    };
    EXPECT_EQ(sliderDisplayText(0.25, {0.25, 2}, factor), "0.2\u00D7");
    EXPECT_EQ(sliderTypedValue("1.5", {0.25, 2}, factor), 1.5);
    // A read-out in minutes and seconds takes "m:ss" or plain seconds, and starts its field whole.
    const SliderFormatter clock = [](double v) {
        char text[16];
        std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(v) / 60, static_cast<int>(v) % 60);
        return std::string(text);
    };
    EXPECT_EQ(sliderTypedValue("0:45", {0, 90}, clock), 45.0);
    EXPECT_EQ(sliderTypedValue("1:05.5", {0, 90}, clock), 65.5);
    EXPECT_EQ(sliderTypedValue("30", {0, 90}, clock), 30.0);
    EXPECT_EQ(sliderTypedValue("2:00", {0, 90}, clock), 90.0);
    EXPECT_EQ(draftText("1:30"), "1:30");
    EXPECT_EQ(parseClockText("1:5"), std::nullopt);
    EXPECT_EQ(parseClockText("1:75"), std::nullopt);
    EXPECT_EQ(sliderTypedValue("0.1", {0.25, 2}, factor), 0.25);
    EXPECT_TRUE(sliderIsAtDefault(0.5004, 0.5));
    EXPECT_FALSE(sliderIsAtDefault(0.5006, 0.5));
}

TEST(EditorKitLogicTest, SliderTrackMapsPointsAndKnobPositions) {
    const SliderRange range{0, 10};
    EXPECT_DOUBLE_EQ(sliderKnobCenter(5, range, 113, 13), 56.5);
    EXPECT_DOUBLE_EQ(sliderKnobCenter(5, {3, 3}, 113, 13), 6.5);
    EXPECT_DOUBLE_EQ(sliderValueAt(56.5, range, 113, 13), 5);
    EXPECT_DOUBLE_EQ(sliderValueAt(-40, range, 113, 13), 0);
    EXPECT_DOUBLE_EQ(sliderValueAt(400, range, 113, 13), 10);
    // A track at most one point wider than the knob takes the raw offset.
    EXPECT_DOUBLE_EQ(sliderValueAt(7, range, 14, 13), 5);
}

TEST(EditorKitLogicTest, PillsTurnCompactFromFiveOptions) {
    EXPECT_FALSE(pillPickerIsCompact(4));
    EXPECT_TRUE(pillPickerIsCompact(5));
}

TEST(EditorKitLogicTest, ShortcutGroupsFillTheShorterColumn) {
    const auto group = [](const char* title, int rows) {
        EditorShortcutGroup g{title, {}};
        for (int i = 0; i < rows; ++i) g.shortcuts.push_back({"K", "Action"});
        return g;
    };
    auto columns = shortcutColumns({group("a", 4), group("b", 2), group("c", 2)});  // weights 5, 3, 3
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].size(), 1u);
    EXPECT_EQ(columns[1].size(), 2u);
    columns = shortcutColumns({group("a", 1), group("b", 5)});  // weights 2, 6
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0][0].title, "a");
    EXPECT_EQ(columns[1][0].title, "b");
    EXPECT_EQ(shortcutColumns({group("a", 3)}).size(), 1u);
    columns = shortcutColumns({group("a", 4), group("b", 2), group("c", 2), group("d", 1)}, 3);  // 5, 3, 3, 2
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[1].size(), 2u) << "d joins the first of the two shortest";
    EXPECT_EQ(columns[1][1].title, "d");
    EXPECT_EQ(keyCaps("  Ctrl   Shift Z "), (std::vector<std::string>{"Ctrl", "Shift", "Z"}));
    EXPECT_TRUE(keyCaps("").empty());
}

TEST(EditorKitLogicTest, SliderSymbolsMatchWholeTitlesOnly) {
    EXPECT_EQ(sliderSymbolName("Padding"), "square.dashed");
    EXPECT_EQ(sliderSymbolName("Rounded corners"), "app");
    EXPECT_EQ(sliderSymbolName("padding"), std::nullopt);
    EXPECT_EQ(sliderSymbolName("Padding "), std::nullopt);
}

// A file panel opens in a folder of the user's, never where the program happened to be
// started; a file chosen in it leads the next panel of that purpose to the same folder.
TEST(FilePanelFolderTest, OpensInTheUsersFoldersAndRemembersTheLastOne) {
    QTemporaryDir started;
    ASSERT_TRUE(started.isValid());
    const QString before = QDir::currentPath();
    QDir::setCurrent(started.path());
    const QString music = filePanelFolder(QStringLiteral("Choose Music (test)"), QStandardPaths::MusicLocation);
    EXPECT_NE(music, started.path());
    const QString standard = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    EXPECT_EQ(music, QDir(standard).exists() ? standard : QDir::homePath());

    QTemporaryDir chosen;
    rememberFilePanelFolder(QStringLiteral("Choose Music (test)"), chosen.filePath(QStringLiteral("song.mp3")));
    EXPECT_EQ(filePanelFolder(QStringLiteral("Choose Music (test)"), QStandardPaths::MusicLocation), chosen.path());
    EXPECT_EQ(filePanelFolder(QStringLiteral("Another panel (test)"), QStandardPaths::MusicLocation), music)
        << "each purpose keeps its own";
    QDir::setCurrent(before);
}

// A sheet takes two columns where they fit; a short screen more, as far as its width goes; and
// the columns scroll when nothing fits. Columns 300 wide a piece, 1200 rows spread over them.
TEST(EditorKitLogicTest, TheShortcutsSheetFitsItsScreen) {
    const auto size = [](std::size_t count) {
        return ShortcutColumnsSize{int(count) * 300, 1200 / int(count)};
    };
    const struct {
        const char* name;
        ShortcutColumnsSize room;
        std::size_t columns;
        bool scrolls;
    } cases[] = {
        {"room for two", {1000, 700}, 2, false},
        {"too short for two: three", {1000, 500}, 3, false},
        {"too short for three: four", {1300, 350}, 4, false},
        {"too narrow for a third: two, scrolled", {800, 500}, 2, true},
        {"too short for four: four, scrolled", {1300, 200}, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShortcutColumnsFit fit = fitShortcutColumns(size, c.room);
        EXPECT_EQ(fit.columns, c.columns);
        EXPECT_EQ(fit.scrolls, c.scrolls);
    }
}

}  // namespace
}  // namespace ui
