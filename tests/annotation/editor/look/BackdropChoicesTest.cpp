// What the backdrop picker offers: tabs for a selection, colours, pictures, favourites and the
// wallpaper sections.
#include "annotation/editor/look/BackdropChoices.h"

#include <gtest/gtest.h>

namespace annotation {
namespace {

using Sections = WallpaperSections;
using Wallpaper = BundledWallpapers::Wallpaper;

AnnotationBackgroundStyle wallpaperStyle(const Wallpaper& wallpaper) {
    return AnnotationBackgroundStyle::customWallpaper({"/anywhere/wallpaper-" + std::string(wallpaper.id) + ".jpg"});
}

TEST(BackdropChoicesTest, EachSelectionOpensItsTab) {
    const Wallpaper first = BundledWallpapers::all().front();
    struct Case {
        const char* name;
        AnnotationBackgroundStyle style;
        BackdropKind kind;
    } const kCases[] = {
        {"none", AnnotationBackgroundStyle::none(), BackdropKind::wallpaper},
        {"built-in wallpaper", wallpaperStyle(first), BackdropKind::wallpaper},
        {"a picture of the user's", AnnotationBackgroundStyle::customWallpaper({"/home/me/cat.png"}), BackdropKind::image},
        {"gradient", AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets().front()), BackdropKind::gradient},
        {"colour", AnnotationBackgroundStyle::solid(backdropColorPresets()[2]), BackdropKind::color},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kindFor(c.style), c.kind);
    }
}

TEST(BackdropChoicesTest, ColoursPicturesAndFavourites) {
    ASSERT_EQ(backdropColorPresets().size(), 17u);
    EXPECT_EQ(backdropColorPresets()[13].id, "seafoam");
    EXPECT_EQ(backdropColorPresets()[13].title, "Mint");
    EXPECT_FALSE(customBackdropColor(AnnotationBackgroundStyle::solid(backdropColorPresets()[5])));
    AnnotationBackgroundColor picked = backdropColorPresets()[5];
    picked.id = "custom";
    picked.title = "Custom";
    EXPECT_TRUE(customBackdropColor(AnnotationBackgroundStyle::solid(picked))) << "a preset's components picked in the panel";

    std::vector<AnnotationCustomWallpaper> recent;
    for (int i = 0; i < 12; ++i) recent.push_back({"/p/" + std::to_string(i) + ".png"});
    recent.insert(recent.begin() + 1, {"/p/wallpaper-" + std::string(BundledWallpapers::all().front().id) + ".jpg"});
    const AnnotationCustomWallpaper desktop{"/p/3.png"};
    const auto pictures = imageTabPictures(recent, desktop);
    ASSERT_EQ(pictures.size(), 10u) << "twelve recent: ten shown";
    EXPECT_EQ(pictures[0].url, "/p/0.png");
    EXPECT_EQ(pictures[1].url, "/p/1.png") << "built-in wallpapers belong to the Wallpaper tab";
    EXPECT_EQ(pictures[3].url, "/p/4.png") << "the desktop picture is shown once, as its own tile";

    EXPECT_EQ(favoriteIDList(",a,,b,"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(favoriteIDList("").empty());
    EXPECT_EQ(joinedFavoriteIDs({"a", "b"}), "a,b");
    EXPECT_EQ(toggledFavorite({"a", "b", "c"}, "b"), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(toggledFavorite({"a"}, "d"), (std::vector<std::string>{"a", "d"}));
}

TEST(BackdropChoicesTest, SectionsKeepTheSelectionInView) {
    const auto& catalogue = BundledWallpapers::catalogue();
    const Sections::State plain;
    const Sections nothing(catalogue, AnnotationBackgroundStyle::none());
    const auto families = nothing.wallpaperFamilies(plain);
    ASSERT_GE(families.size(), 5u);
    EXPECT_EQ(nothing.visibleFamilies(plain), (std::vector<BundledWallpapers::Category>{families[0], families[1], families[2]}));
    Sections::State all;
    all.showsAllFamilies = true;
    EXPECT_EQ(nothing.visibleFamilies(all), families);

    const auto fifth = nothing.wallpapers(families[4], plain);
    const Sections fifthSelected(catalogue, wallpaperStyle(fifth.front()));
    EXPECT_EQ(fifthSelected.visibleFamilies(plain),
              (std::vector<BundledWallpapers::Category>{families[0], families[1], families[4]}));

    EXPECT_EQ(Sections::expandLabel(6, false), std::nullopt);
    EXPECT_EQ(Sections::expandLabel(7, false), "All 7");
    EXPECT_EQ(Sections::expandLabel(7, true), "Less");

    // The eighth of a family selected: expanded, and its button can't collapse it.
    for (const auto family : families) {
        const auto wallpapers = nothing.wallpapers(family, plain);
        if (wallpapers.size() < 8) continue;
        const std::string key(BundledWallpapers::title(family));
        const Sections eighth(catalogue, wallpaperStyle(wallpapers[7]));
        EXPECT_TRUE(eighth.isFamilyExpanded(key, wallpapers, plain));
        EXPECT_TRUE(eighth.isExpansionForced(key, wallpapers, plain));
        Sections::State asked;
        asked.expandedFamilies.insert(key);
        EXPECT_FALSE(eighth.isExpansionForced(key, wallpapers, asked));
        const Sections sixth(catalogue, wallpaperStyle(wallpapers[5]));
        EXPECT_FALSE(sixth.isFamilyExpanded(key, wallpapers, plain));
        break;
    }
}

TEST(BackdropChoicesTest, RetiredWallpapersShowOnlyWhileSelectedOrFavoured) {
    const auto& catalogue = BundledWallpapers::catalogue();
    const auto retired = std::ranges::find_if(catalogue, &Wallpaper::isRetired);
    ASSERT_NE(retired, catalogue.end());
    Sections::State state;
    const Sections nothing(catalogue, AnnotationBackgroundStyle::none());
    const auto hidden = nothing.wallpapers(retired->category, state);
    EXPECT_EQ(std::ranges::find(hidden, *retired), hidden.end());
    const Sections selected(catalogue, wallpaperStyle(*retired));
    const auto shown = selected.wallpapers(retired->category, state);
    EXPECT_NE(std::ranges::find(shown, *retired), shown.end());
    state.favoriteIDs = {std::string(retired->id), "no-such-id"};
    EXPECT_EQ(nothing.wallpapers(std::nullopt, state), std::vector<Wallpaper>{*retired});
}

TEST(BackdropChoicesTest, ShuffleNeverRepeatsTheSelection) {
    const auto& catalogue = BundledWallpapers::catalogue();
    const Wallpaper current = BundledWallpapers::all().front();
    const Sections sections(catalogue, wallpaperStyle(current));
    std::mt19937 random(7);
    for (int draw = 0; draw < 500; ++draw) {
        const auto pick = sections.randomWallpaper(random);
        ASSERT_TRUE(pick);
        EXPECT_NE(pick->id, current.id);
        EXPECT_FALSE(pick->isRetired);
    }
    const std::vector<Wallpaper> lonely{current};
    EXPECT_FALSE(Sections(lonely, wallpaperStyle(current)).randomWallpaper(random)) << "nothing else to pick";
}

}  // namespace
}  // namespace annotation
