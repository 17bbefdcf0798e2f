// The inspector kit on a real desktop (Xvfb, icewm), driven with real pointer and key events
// through XTest: typed values, the shared colour panel, tips, the wallpaper tab with its
// thumbnails and favourites, and a look saved by name. With KC_SHOTS naming a folder the
// gallery is written there as inspector-kit-light.png and inspector-kit-dark.png.
// clang-format off
#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/view/BackdropPicker.h"
#include "annotation/editor/view/StyleSwatchGrid.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"
#include "support/TempStorage.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/BackdropTile.h"
#include "ui/widgets/CanvasToolbar.h"
#include "ui/widgets/InspectorFieldControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/LookNamePrompt.h"
#include "ui/widgets/RichSlider.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <QStyle>
#include <QTimer>

#include "support/X11Settle.h"
#include "support/X11TestDesktop.h"
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>
#undef KeyPress
// clang-format on

namespace annotation {
namespace {

// Fake pointer and keys on a connection of their own.
class FakeInput {
public:
    FakeInput() : m_display(XOpenDisplay(nullptr)) {}
    ~FakeInput() {
        if (m_display) XCloseDisplay(m_display);
    }
    bool open() const { return m_display != nullptr; }
    void moveTo(QPoint global) {
        XTestFakeMotionEvent(m_display, -1, global.x(), global.y(), CurrentTime);
        settle();
    }
    void click(QPoint global, unsigned button = 1) {
        moveTo(global);
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        settle();
    }
    void click(QWidget* widget, unsigned button = 1) { click(widget->mapToGlobal(widget->rect().center()), button); }
    void key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(m_display, symbol);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        settle();
    }
    void type(const std::string& text) {
        for (char c : text) {
            if (c == ' ')
                key(XK_space);
            else if (c >= '0' && c <= '9')
                key(XK_0 + (c - '0'));
            else
                key(static_cast<KeySym>(c));
        }
    }

private:
    void settle() {
        XSync(m_display, False);
        ASSERT_TRUE(testing_support::qtHasEventsFrom(m_display)) << "the fake input never arrived";
    }
    Display* m_display;
};

bool waitFor(const std::function<bool()>& done) { return testing_support::processEventsUntil(done); }

class InspectorKitGalleryTest : public testing_support::TempStorage {
protected:
    static void SetUpTestSuite() {
        testing_support::ensureApplication();
        windowManager = new x11_test::WindowManager;
    }
    static void TearDownTestSuite() {
        delete windowManager;
        windowManager = nullptr;
    }
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        ui::installEditorTipStyle();
        ASSERT_TRUE(input.open()) << "no X display";
    }
    // Shows `window` framed and active, and waits until it is on screen.
    void present(QWidget& window, QPoint at) {
        window.move(at);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(waitFor([&] {
            return window.windowHandle() && window.windowHandle()->isExposed() && window.isActiveWindow();
        })) << "the window never came up active";
    }

    static inline x11_test::WindowManager* windowManager = nullptr;
    FakeInput input;
};

TEST_F(InspectorKitGalleryTest, ATypedValueCommitsByReturnAndByAClickAway) {
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    auto* value = new ui::TypableValue(true, 56, &window);
    auto* other = new QPushButton("Elsewhere", &window);
    row->addWidget(value);
    row->addWidget(other);
    std::vector<std::string> commits;
    value->onCommit = [&](const std::string& text) {
        commits.push_back(text);
        value->setText(text + "%");
    };
    value->setText("45%");
    present(window, {80, 80});

    input.click(value);
    ASSERT_TRUE(waitFor([&] { return value->isEditing() && value->editor()->hasFocus(); })) << "no field opened";
    EXPECT_EQ(value->editor()->text(), "45");
    input.key(XK_BackSpace);
    input.key(XK_BackSpace);
    input.type("30");
    input.key(XK_Return);
    ASSERT_TRUE(waitFor([&] { return !commits.empty(); })) << "Return never committed";
    EXPECT_EQ(commits, std::vector<std::string>{"30"});

    input.click(value);
    ASSERT_TRUE(waitFor([&] { return value->isEditing() && value->editor()->hasFocus(); }));
    input.key(XK_End);
    input.type("5");
    input.click(other);
    // The commit follows the focus moving away, which the window system reports on its own time.
    ASSERT_TRUE(waitFor([&] { return commits.size() >= 2; })) << "a click away never committed";
    QCoreApplication::processEvents();
    EXPECT_EQ(commits, (std::vector<std::string>{"30", "305"})) << "a click away commits once";
}

TEST_F(InspectorKitGalleryTest, ThePanelAnswersOnlyItsLastPresenter) {
    platform::Defaults defaults;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* grid = new StyleSwatchGrid(&window);
    std::vector<AnnotationBackgroundStyle> backdrops;
    std::vector<AnnotationSwatch> swatches;
    grid->onSelect = [&](const AnnotationSwatch& swatch) { swatches.push_back(swatch); };
    auto* picker = new BackdropPicker(defaults, AnnotationBackgroundStyle::solid(backdropColorPresets()[0]), {},
                                      {.onSelect = [&](const AnnotationBackgroundStyle& s) { backdrops.push_back(s); },
                                       .onPickImage = {}, .motion = std::nullopt, .columnCount = 6, .desktopPicture = {}},
                                      &window);
    column->addWidget(grid);
    column->addWidget(picker);
    window.resize(380, 420);
    present(window, {80, 80});

    input.click(picker->tiles().back());  // "Any color…"
    auto* panel = ui::AnnotationColorPanelBridge::shared().panel();
    ASSERT_TRUE(waitFor([&] { return panel && panel->isVisible(); })) << "the colour panel never opened";
    panel->setCurrentColor(QColor(200, 30, 30));
    ASSERT_EQ(backdrops.size(), 1u);
    input.click(grid->mapToGlobal(grid->dotRect(10).center()));
    // The click arrives through the X server: the grid has the panel once it shows the grid's colour.
    ASSERT_TRUE(waitFor([&] { return panel->currentColor() != QColor(200, 30, 30); }))
        << "the grid never took the panel";
    panel->setCurrentColor(QColor(30, 30, 200));
    EXPECT_EQ(backdrops.size(), 1u) << "the backdrop picker no longer hears the panel";
    ASSERT_EQ(swatches.size(), 1u);
    EXPECT_NEAR(swatches.front().blue, 200 / 255.0, 1e-6);
    panel->hide();
}

TEST_F(InspectorKitGalleryTest, ATipShowsAfterTheDelayNotAtOnce) {
    ui::CanvasToolbar bar;
    auto* crop = new ui::CanvasToolbarButton("Crop", "crop");
    ui::setHoverTip(crop, "Crop", "C");
    bar.addItem(crop);
    // Tips show over active windows only; the window manager may still be settling the focus
    // the last test's windows left, which is not what this test is about.
    bar.setAttribute(Qt::WA_AlwaysShowToolTips);
    input.moveTo({5, 700});
    present(bar, {80, 80});
    EXPECT_EQ(crop->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, crop), 350);
    // A tip left over from an earlier test would read as one shown at once.
    QToolTip::hideText();
    ASSERT_TRUE(waitFor([] { return !QToolTip::isVisible(); }));
    // A busy machine can only make the tip later, so the bound is checked from below: it never
    // shows before the delay has run from the moment the pointer was sent over the button. The
    // delay is a coarse timer, which may fire up to a twentieth early.
    QElapsedTimer hovering;
    hovering.start();
    input.moveTo(crop->mapToGlobal(crop->rect().center()));
    ASSERT_TRUE(waitFor([] { return QToolTip::isVisible(); }))
        << "the tip never showed (the bar " << (bar.isActiveWindow() ? "active" : "not active") << ")";
    EXPECT_GE(hovering.elapsed(), 350 * 95 / 100) << "the tip showed before its delay";
    EXPECT_EQ(QToolTip::text(), "Crop  (C)");
    input.moveTo({5, 700});
}

TEST_F(InspectorKitGalleryTest, WallpaperTabExpandsAndKeepsAFavouriteAcrossARestart) {
    const auto file = root() / "settings.json";
    const auto host = [] {
        return BackdropPicker::Host{.onSelect = {}, .onPickImage = {}, .motion = std::nullopt, .columnCount = 6,
                                    .desktopPicture = {}};
    };
    std::string favoured;
    {
        platform::Defaults defaults(file);
        BackdropPicker picker(defaults, AnnotationBackgroundStyle::none(), {}, host());
        picker.resize(380, 900);
        present(picker, {60, 40});
        ASSERT_TRUE(waitFor([&] { return picker.pendingThumbnails() == 0; })) << "thumbnails never decoded";
        QAbstractButton* all = nullptr;
        for (auto* b : picker.findChildren<QAbstractButton*>())
            if (!all && b->text().startsWith("All ")) all = b;
        ASSERT_NE(all, nullptr);
        const std::size_t before = picker.tiles().size();
        input.click(all);
        ASSERT_TRUE(waitFor([&] { return picker.tiles().size() > before; })) << "the family never expanded";
        ui::BackdropTile* first = picker.tiles().front();
        favoured = first->toolTip().toStdString();
        input.click(first, 3);
        QMenu* menu = nullptr;
        ASSERT_TRUE(waitFor([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        })) << "no context menu";
        EXPECT_EQ(menu->actions().front()->text(), "Add to Favorites");
        input.key(XK_Down);
        input.key(XK_Return);
        ASSERT_TRUE(waitFor([&] { return !picker.wallpaperState().favoriteIDs.empty(); }));
    }
    platform::Defaults reread(file);
    BackdropPicker restarted(reread, AnnotationBackgroundStyle::none(), {}, host());
    ASSERT_FALSE(restarted.tiles().empty());
    EXPECT_EQ(restarted.tiles().front()->toolTip().toStdString(), favoured) << "favourites come first";
}

TEST_F(InspectorKitGalleryTest, ALookIsSavedByName) {
    platform::Defaults defaults;
    AnnotationBackgroundPresetStore store(defaults);
    std::optional<std::string> name;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitFor([] { return QApplication::activeModalWidget() != nullptr; })) << "no prompt";
        QWidget* prompt = QApplication::activeModalWidget();
        ASSERT_TRUE(waitFor([&] { return prompt->isActiveWindow() && QApplication::focusWidget(); }));
        input.type("night look");
        input.key(XK_Return);
    });
    name = ui::promptForLookName();
    ASSERT_EQ(name, "night look");
    ASSERT_TRUE(store.savePreset(*name, AnnotationBackgroundSettings{}));
    EXPECT_EQ(store.presets().back().name, "night look");
}

TEST_F(InspectorKitGalleryTest, GalleryInBothAppearances) {
    const char* shots = std::getenv("KC_SHOTS");
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        platform::Defaults defaults;
        settings::write(defaults, settings::favoriteWallpaperIDs, std::string(BundledWallpapers::all()[3].id));
        QWidget window;
        ui::forceAppearance(&window, appearance);
        QPalette palette;
        palette.setColor(QPalette::Window, ui::tokens::windowBackground.resolve(appearance));
        palette.setColor(QPalette::WindowText, ui::tokens::textPrimary.resolve(appearance));
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(24);
        auto* left = new QVBoxLayout;
        auto* bar = new ui::CanvasToolbar(&window);
        auto* select = new ui::CanvasToolbarButton("Draw", "pencil");
        select->setActive(true);
        bar->addItem(select);
        bar->addItem(new ui::CanvasToolbarButton("Canvas", "aspectratio"));
        bar->addItem(new ui::CanvasToolbarDivider);
        bar->addItem(new ui::CanvasToolbarPrimaryButton("Done"));
        left->addWidget(bar, 0, Qt::AlignLeft);
        ui::InspectorContext context;
        context.inCard = true;
        auto* card = new ui::InspectorCard(context, &window);
        card->addRow(new ui::RichSlider({.title = "Padding", .range = {0, 1}, .defaultValue = 0.5}, 0.3, card->childContext(), card));
        card->addRow(new ui::RichSlider({.title = "Corners", .range = {0, 40}, .defaultValue = 12}, 20, card->childContext(), card));
        card->setFixedWidth(320);
        left->addWidget(card);
        auto* swatches = new StyleSwatchGrid(&window);
        left->addWidget(swatches);
        left->addStretch(1);
        row->addLayout(left);
        auto* picker = new BackdropPicker(defaults, *BundledWallpapers::all()[1].backgroundStyle(), {},
                                          {.onSelect = {}, .onPickImage = {}, .motion = std::nullopt, .columnCount = 6,
                                           .desktopPicture = {}},
                                          &window);
        picker->setFixedWidth(360);
        row->addWidget(picker, 0, Qt::AlignTop);
        window.resize(800, 720);
        present(window, {0, 0});
        ASSERT_TRUE(waitFor([&] { return picker->pendingThumbnails() == 0; }));
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage();
        EXPECT_FALSE(shot.isNull());
        if (shots) {
            const QString name = appearance == ui::Appearance::light ? "inspector-kit-light.png" : "inspector-kit-dark.png";
            shot.save(QString::fromUtf8(shots) + "/" + name);
        }
    }
}

}  // namespace
}  // namespace annotation
