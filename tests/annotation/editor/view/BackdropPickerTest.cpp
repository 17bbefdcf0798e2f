// The backdrop picker over the built-in catalogue: tabs, tiles, favourites kept in the settings,
// the Motion tab and the colour panel.
#include "annotation/editor/view/BackdropPicker.h"

#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <gtest/gtest.h>

#include "annotation/editor/look/AnnotationWallpaperPreviewCache.h"
#include "annotation/engine/BoundedImageCache.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "foundation/Clock.h"
#include "support/QtTestApplication.h"
#include "ui/Motion.h"
#include "ui/widgets/ChangeFade.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/BackdropTile.h"
#include "ui/widgets/InspectorFieldControls.h"
#include "ui/widgets/InspectorViews.h"

namespace annotation {
namespace {

class BackdropPickerTest : public testing::Test {
protected:
    QApplication& m_app = testing_support::ensureApplication();
    platform::Defaults m_defaults;
    std::vector<AnnotationBackgroundStyle> m_picked;

    BackdropPicker::Host host() {
        return {.onSelect = [this](const AnnotationBackgroundStyle& style) { m_picked.push_back(style); },
                .onPickImage = {}, .motion = std::nullopt, .columnCount = 6, .desktopPicture = {}};
    }
    // A small picture of one colour, its folder made as needed.
    static bool writePicture(const std::filesystem::path& file, QColor color) {
        std::filesystem::create_directories(file.parent_path());
        QImage picture(64, 40, QImage::Format_RGB32);
        picture.fill(color);
        return picture.save(QString::fromStdString(file.string()));
    }
    static std::vector<std::string> titles(const BackdropPicker& picker) {
        std::vector<std::string> out;
        for (auto* tile : picker.tiles()) out.push_back(tile->toolTip().toStdString());
        return out;
    }
};

TEST_F(BackdropPickerTest, OpensOnTheTabOfTheSelection) {
    BackdropPicker none(m_defaults, AnnotationBackgroundStyle::none(), {}, host());
    EXPECT_EQ(none.kind(), BackdropKind::wallpaper);
    BackdropPicker picture(m_defaults, AnnotationBackgroundStyle::customWallpaper({"/home/me/cat.png"}), {}, host());
    EXPECT_EQ(picture.kind(), BackdropKind::image);
    EXPECT_NE(picture.findChild<QLabel*>(), nullptr) << "no pictures yet: the note";
}

// A picture that can't be read shows black with its warning, as the canvas would show it, not
// the faint fill of a picture still being read.
TEST_F(BackdropPickerTest, AnUnreadablePictureShowsItsFailure) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kc-picker-failure";
    const std::filesystem::path good = folder / "good.png";
    ASSERT_TRUE(writePicture(good, Qt::white));
    const std::filesystem::path gone = folder / "gone.png";
    std::filesystem::remove(gone);
    BackdropPicker picker(m_defaults, AnnotationBackgroundStyle::customWallpaper({good}), {{good}, {gone}}, host());
    picker.resize(360, 400);
    picker.show();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return picker.pendingThumbnails() == 0; }));
    ASSERT_EQ(picker.tiles().size(), 2u);
    const auto corner = [](ui::BackdropTile* tile) {
        const QImage shot = tile->grab().toImage();
        const int side = std::min(shot.width(), shot.height());
        return QColor(shot.pixel(shot.width() / 2 - side / 5, shot.height() / 2 - side / 5));
    };
    EXPECT_GT(corner(picker.tiles()[0]).lightness(), 200) << "the picture";
    EXPECT_LT(corner(picker.tiles()[1]).lightness(), 40) << "black: it can't be read";
    std::filesystem::remove_all(folder);
}

// Tiles on screen keep their decoded pictures in the preview store, so a second picker shows
// them without reading the files again; once no picker shows, the store lets them go.
TEST_F(BackdropPickerTest, ShownTilesKeepTheirPicturesForTheNextPicker) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kc-picker-lease";
    const std::filesystem::path file = folder / "sky.png";
    ASSERT_TRUE(writePicture(file, Qt::cyan));
    const auto store = std::make_shared<BoundedImageCache>(32 << 20, 48);
    AnnotationWallpaperPreviewCache previews(store);
    BackdropPicker::Host leased = host();
    leased.previews = &previews;
    const auto style = AnnotationBackgroundStyle::customWallpaper({file});

    BackdropPicker first(m_defaults, style, {{file}}, leased);
    first.show();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return first.pendingThumbnails() == 0; }));
    EXPECT_EQ(store->users(), 1);
    EXPECT_EQ(store->count(), 1u);

    BackdropPicker second(m_defaults, style, {{file}}, leased);
    second.show();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return second.pendingThumbnails() == 0; }));
    EXPECT_EQ(previews.decodeCount(), 1u) << "the second picker's tile comes from the store";
    EXPECT_EQ(store->users(), 2);

    first.hide();
    EXPECT_EQ(store->count(), 1u) << "still on screen in the second picker";
    second.hide();
    EXPECT_EQ(store->users(), 0);
    EXPECT_EQ(store->count(), 0u);
    std::filesystem::remove_all(folder);
}

TEST_F(BackdropPickerTest, WallpaperTabShowsThreeFamiliesOfSixAndExpands) {
    BackdropPicker picker(m_defaults, AnnotationBackgroundStyle::none(), {}, host());
    picker.resize(360, 800);
    picker.show();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return picker.pendingThumbnails() == 0; }))
        << "the thumbnails were never decoded";
    EXPECT_EQ(picker.tiles().size(), 18u);
    QAbstractButton* more = nullptr;
    for (auto* b : picker.findChildren<QAbstractButton*>())
        if (b->text().endsWith(" more families")) more = b;
    ASSERT_NE(more, nullptr);
    // The first family's expand button.
    QAbstractButton* all = nullptr;
    for (auto* b : picker.findChildren<QAbstractButton*>())
        if (b->text().startsWith("All ")) all = all ? all : b;
    ASSERT_NE(all, nullptr);
    const int count = all->text().mid(4).toInt();
    all->click();
    EXPECT_EQ(picker.tiles().size(), 18u - 6u + static_cast<std::size_t>(count));
    EXPECT_NE(picker.button("Less"), nullptr);

    picker.tiles().front()->click();
    ASSERT_EQ(m_picked.size(), 1u);
    EXPECT_EQ(m_picked.front().kind(), AnnotationBackgroundStyle::Kind::customWallpaper);
    picker.button("Shuffle")->click();
    EXPECT_EQ(m_picked.size(), 2u);
}

TEST_F(BackdropPickerTest, FavouritesAreKeptAcrossARestart) {
    {
        BackdropPicker picker(m_defaults, AnnotationBackgroundStyle::none(), {}, host());
        const std::string id(BundledWallpapers::all().front().id);
        picker.toggleFavorite(id);
        EXPECT_EQ(settings::read(m_defaults, settings::favoriteWallpaperIDs), id);
    }
    BackdropPicker restarted(m_defaults, AnnotationBackgroundStyle::none(), {}, host());
    EXPECT_EQ(restarted.wallpaperState().favoriteIDs.size(), 1u);
    EXPECT_EQ(titles(restarted).size(), 19u) << "the favourites section comes first";
    EXPECT_EQ(titles(restarted).front(), std::string(BundledWallpapers::all().front().title));
}

TEST_F(BackdropPickerTest, LeavingMotionTurnsItOff) {
    std::vector<bool> calls;
    auto motionHost = host();
    motionHost.motion = BackdropMotionTab{.isOn = true, .setOn = [&calls](bool on) { calls.push_back(on); }, .content = nullptr};
    BackdropPicker picker(m_defaults, AnnotationBackgroundStyle::none(), {}, motionHost);
    EXPECT_EQ(picker.kind(), BackdropKind::motion);
    picker.selectKind(BackdropKind::gradient);
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_EQ(picker.kind(), BackdropKind::gradient);
    EXPECT_TRUE(m_picked.empty()) << "no gradient is chosen until a tile is clicked";
    for (auto* tile : picker.tiles()) EXPECT_FALSE(tile->isSelected());
}

// The host's Motion content is only lent: dropped or replaced while it shows, it goes back to
// its parent, hidden, and lives on.
TEST_F(BackdropPickerTest, TheHostsMotionContentOutlivesItsTab) {
    struct Case {
        const char* name;
        bool replaced;
    };
    for (const Case& c : {Case{"tab dropped", false}, Case{"content replaced", true}}) {
        SCOPED_TRACE(c.name);
        QWidget host;
        QPointer<QWidget> lent = new QWidget(&host);
        auto* other = new QWidget(&host);
        auto motionHost = this->host();
        motionHost.motion = BackdropMotionTab{.isOn = true, .setOn = {}, .content = lent};
        BackdropPicker picker(m_defaults, AnnotationBackgroundStyle::none(), {}, motionHost);
        ASSERT_EQ(lent->parentWidget(), &picker);

        if (c.replaced) {
            picker.setMotion(BackdropMotionTab{.isOn = true, .setOn = {}, .content = other});
            EXPECT_EQ(other->parentWidget(), &picker);
        } else {
            picker.setMotion(std::nullopt);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(lent);
        EXPECT_EQ(lent->parentWidget(), &host);
        EXPECT_TRUE(lent->isHidden());
    }
}

TEST_F(BackdropPickerTest, AnyColourOpensThePanelOnTheSelectedPreset) {
    const auto preset = backdropColorPresets()[6];
    BackdropPicker picker(m_defaults, AnnotationBackgroundStyle::solid(preset), {}, host());
    ASSERT_EQ(picker.kind(), BackdropKind::color);
    const auto tiles = picker.tiles();
    ASSERT_EQ(tiles.size(), 18u);
    EXPECT_TRUE(tiles[6]->isSelected());
    EXPECT_FALSE(tiles.back()->isSelected());
    // The wheel turns clockwise from red at the right: yellow and green below the centre.
    const QImage wheel = tiles.back()->grab().toImage();
    const QColor below(wheel.pixel(wheel.width() / 2, wheel.height() / 2 + std::min(wheel.width(), wheel.height()) / 4));
    EXPECT_GT(below.green(), below.blue()) << below.name().toStdString();
    tiles.back()->click();
    auto* panel = ui::AnnotationColorPanelBridge::shared().panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->currentColor().name(), QColor::fromRgbF(preset.red, preset.green, preset.blue).name());
    panel->setCurrentColor(QColor(10, 200, 30));
    ASSERT_EQ(m_picked.size(), 1u);
    EXPECT_EQ(m_picked.front().solidColor()->id, "custom");
    panel->hide();
}

// A change of tab crossfades on the tab's spring: just after it the picker still looks as before,
// at rest it shows the new tab; under reduce motion it shows at once.
TEST_F(BackdropPickerTest, ATabChangeCrossfadesAndIsImmediateUnderReduceMotion) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    {
        BackdropPicker picker(m_defaults, AnnotationBackgroundStyle::none(), {}, host());
        picker.resize(360, 500);
        picker.show();
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return picker.pendingThumbnails() == 0; }));
        const QImage wallpapers = picker.grab().toImage();
        picker.selectKind(BackdropKind::color);
        QApplication::processEvents();
        EXPECT_TRUE(picker.changeFade()->isFading());
        EXPECT_EQ(picker.grab().toImage(), wallpapers) << "the old tab still shows";
        for (int i = 0; i < 100 && picker.changeFade()->isFading(); ++i) {
            clock.advance(0.01);
            picker.changeFade()->fade()->tick();
        }
        EXPECT_FALSE(picker.changeFade()->isVisible());
        QApplication::processEvents();
        const QImage colours = picker.grab().toImage();
        EXPECT_NE(colours, wallpapers);

        ui::setEditorReduceMotion(true);
        picker.selectKind(BackdropKind::wallpaper);
        EXPECT_FALSE(picker.changeFade()->isFading());
        picker.selectKind(BackdropKind::color);
        QApplication::processEvents();
        EXPECT_EQ(picker.grab().toImage(), colours);
        ui::setEditorReduceMotion(false);
    }
    ui::useMotionClock(nullptr);
}

// A new selection moves the rings as the picker shows it: the old tile's fades out while the new
// one's fades in on the tile's spring, though the tab is made anew.
TEST_F(BackdropPickerTest, ANewSelectionMovesTheRingsOnTheirSpring) {
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    {
        const auto& gradients = AnnotationBackgroundGradient::presets();
        ASSERT_GE(gradients.size(), 2u);
        BackdropPicker picker(m_defaults, AnnotationBackgroundStyle::gradient(gradients[0]), {}, host());
        picker.resize(360, 500);
        picker.show();
        ASSERT_EQ(picker.kind(), BackdropKind::gradient);
        picker.setSelection(AnnotationBackgroundStyle::gradient(gradients[1]));
        const auto tiles = picker.tiles();
        ASSERT_GE(tiles.size(), 2u);
        ASSERT_TRUE(tiles[1]->isSelected());
        EXPECT_DOUBLE_EQ(tiles[1]->selectionMotion()->value(), 0) << "the new ring starts hidden";
        EXPECT_DOUBLE_EQ(tiles[0]->selectionMotion()->value(), 1) << "the old one starts shown";
        for (int i = 0; i < 100 && tiles[1]->selectionMotion()->isMoving(); ++i) {
            clock.advance(0.01);
            for (auto* tile : tiles) tile->selectionMotion()->tick();
        }
        EXPECT_DOUBLE_EQ(tiles[1]->selectionMotion()->value(), 1);
        EXPECT_DOUBLE_EQ(tiles[0]->selectionMotion()->value(), 0);
    }
    ui::useMotionClock(nullptr);
}

}  // namespace
}  // namespace annotation
