// The Look and Tilt panels over a real editor model: what they show and what each control
// stores.
#include <QAccessible>
#include <gtest/gtest.h>

#include "ui/widgets/AppearTransition.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <fstream>
#include <functional>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/look/BundledWallpapers.h"
#include "annotation/editor/look/LookThumbnail.h"
#include "annotation/editor/view/LookPanelPads.h"
#include "annotation/editor/view/LookThumbnailView.h"
#include "annotation/editor/view/MovePad.h"
#include "annotation/editor/view/PanelButtons.h"
#include "annotation/editor/view/SavedLookTiles.h"
#include "annotation/editor/view/ScreenshotLookPanel.h"
#include "annotation/editor/view/ScreenshotTiltPanel.h"
#include "annotation/editor/view/TiltPresetTile.h"
#include "foundation/Clock.h"
#include "support/AppearanceSwitch.h"
#include "support/NarrowestGap.h"
#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/Motion.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;

std::string readout(ui::RichSlider* slider) { return slider->readout()->text(); }

void click(QWidget* widget, QPoint at) {
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      {});
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
}

void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, {}, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

class PanelTest : public EditorModelTest {
protected:
    void SetUp() override {
        testing_support::ensureApplication();
        EditorModelTest::SetUp();
        m_resourcesBefore = BundledWallpapers::resourceFolder();
        fs::create_directories(root() / "resources" / "Wallpapers");
        std::ofstream(root() / "resources" / "Wallpapers" / "wallpaper-tide.jpg") << "x";
        BundledWallpapers::setResourceFolder(root() / "resources");
        m_model->load(capture(400, 250));
        m_changes.clear();
    }
    void TearDown() override {
        BundledWallpapers::setResourceFolder(m_resourcesBefore);
        EditorModelTest::TearDown();
    }

    void editLook(const std::function<void(AnnotationBackgroundSettings&)>& change) {
        AnnotationBackgroundSettings look = m_model->backgroundSettings();
        change(look);
        m_model->setBackgroundSettings(look);
        m_changes.clear();
    }

    int m_actions = 0;
    fs::path m_resourcesBefore;
};

// --- Tilt ----------------------------------------------------------------------------------

class TiltPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        m_panel = std::make_unique<ScreenshotTiltPanel>(*m_model);
        m_panel->onEditorAction = [this] { ++m_actions; };
        m_panel->resize(300, 900);
        m_panel->show();
    }
    void TearDown() override {
        m_panel.reset();
        PanelTest::TearDown();
    }
    std::vector<TiltPreset> selectedTiles() const {
        std::vector<TiltPreset> selected;
        for (TiltPresetTile* tile : m_panel->tiles())
            if (tile->isSelected()) selected.push_back(tile->preset());
        return selected;
    }
    std::unique_ptr<ScreenshotTiltPanel> m_panel;
};

TEST_F(TiltPanelTest, PresetTilesApplyTheirCameraAndShowTheOneMatching) {
    ASSERT_EQ(m_panel->tiles().size(), 9u);
    EXPECT_EQ(selectedTiles(), std::vector{TiltPreset::flat});
    EXPECT_EQ(m_panel->tiles()[0]->accessibleDescription(), "selected") << "built selected";
    EXPECT_EQ(m_panel->tiles()[6]->toolTip(), "Iso left");
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(m_panel->tiles()[6], &event);
    }
    EXPECT_EQ(selectedTiles(), std::vector{TiltPreset::flat}) << "a tile's rounded corner takes no click";
    EXPECT_EQ(m_panel->tiles()[0]->thumbnailSettings().style, defaultBackdrop())
        << "no backdrop: the default one";

    m_panel->tiles()[6]->click();
    EXPECT_EQ(m_model->backgroundSettings().camera, camera(TiltPreset::isoLeft));
    EXPECT_EQ(selectedTiles(), std::vector{TiltPreset::isoLeft});
    EXPECT_EQ(m_actions, 1);

    // The tile already chosen asks for the editor's attention but stores nothing.
    m_changes.clear();
    m_panel->tiles()[6]->click();
    EXPECT_EQ(m_actions, 2);
    EXPECT_EQ(count(EditorProperty::backgroundSettings), 0);

    // A hand-made move leaves no tile chosen.
    m_panel->setPan({0.1, 0});
    EXPECT_TRUE(selectedTiles().empty());
    EXPECT_EQ(m_panel->moveState()->text(), "Moved");
    EXPECT_FALSE(m_panel->recentreButton()->isHidden());
    m_panel->tiles()[8]->click();  // hero moves the card down itself
    EXPECT_EQ(m_model->backgroundSettings().camera.panX, 0);
    EXPECT_EQ(m_panel->moveState()->text(), "Moved");
    m_panel->tiles()[0]->click();
    EXPECT_EQ(m_panel->moveState()->text(), "Centered");
    EXPECT_TRUE(m_panel->recentreButton()->isHidden());
}

// The fills move: a new selection springs in and a hover eases (frames stepped by hand); a
// selected tile under the pointer keeps the selected fill; with reduce motion the selection
// lands at once.
TEST_F(TiltPanelTest, TileFillsSpringToTheSelectionAndEaseWithTheHover) {
    TiltPresetTile* flat = m_panel->tiles()[0];
    TiltPresetTile* iso = m_panel->tiles()[6];
    const QRgb selected = ui::tokens::accentSoft.resolve(iso).rgb();
    const QRgb hovered = ui::tokens::controlFillHover.resolve(iso).rgb();
    const QRgb plain = ui::tokens::controlFill.resolve(iso).rgb();
    const auto settle = [](TiltPresetTile* tile) {
        for (int i = 0; i < 240 && tile->emphasis().isMoving(); ++i) tile->stepMotion(1.0 / 60);
    };

    iso->click();
    EXPECT_NE(iso->fillColor().rgb(), selected) << "the selection springs in";
    settle(iso);
    settle(flat);
    EXPECT_EQ(iso->fillColor().rgb(), selected);
    EXPECT_EQ(flat->fillColor().rgb(), plain);

    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    for (TiltPresetTile* tile : {flat, iso}) {
        QCoreApplication::sendEvent(tile, &enter);
        tile->stepMotion(0.12);
    }
    EXPECT_EQ(flat->fillColor().rgb(), hovered);
    EXPECT_EQ(iso->fillColor().rgb(), selected) << "selected and hovered: the selected fill";

    ui::setEditorReduceMotion(true);
    flat->click();
    ui::setEditorReduceMotion(false);
    EXPECT_EQ(flat->fillColor().rgb(), selected);
    EXPECT_EQ(iso->fillColor().rgb(), hovered);
}

TEST_F(TiltPanelTest, SlidersReadAndWriteTheCamera) {
    editLook([](auto& s) {
        s.camera.rotationYDegrees = 45;
        s.camera.rollDegrees = -12.5;
    });
    EXPECT_EQ(readout(m_panel->slider("Turn")), "L 45°");
    EXPECT_EQ(readout(m_panel->slider("Roll")), "-13°");
    EXPECT_EQ(readout(m_panel->slider("Depth")), "12%");
    EXPECT_EQ(readout(m_panel->slider("Zoom")), "100%");
    EXPECT_EQ(readout(m_panel->slider("Strength")), "36%");

    m_panel->slider("Turn")->commitTyped("R 10");
    EXPECT_EQ(m_model->backgroundSettings().camera.rotationYDegrees, -10)
        << "Turn writes the field negated";
    EXPECT_EQ(m_actions, 1) << "a slider's change calls the editor action once";
    m_panel->slider("Depth")->reset();
    m_panel->slider("Depth")->commitTyped("100");
    EXPECT_EQ(m_model->backgroundSettings().camera.fieldOfViewDegrees, 70);
    EXPECT_EQ(readout(m_panel->slider("Depth")), "100%");
}

// The columns of `readout` that its text inks: where a picture of it with its text differs
// from one without.
std::pair<int, int> inkedColumns(ui::TypableValue* readout) {
    const std::string text = readout->text();
    const QImage with = readout->grab().toImage();
    readout->setText("");
    const QImage without = readout->grab().toImage();
    readout->setText(text);
    int first = with.width(), last = -1;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) == without.pixel(x, y)) continue;
            first = std::min(first, x);
            last = std::max(last, x);
        }
    }
    return {first, last};
}

// The widest read-outs of every slider stay whole inside their boxes: the text is neither cut
// at the box's sides nor shortened.
TEST_F(TiltPanelTest, WidestReadOutsFitTheirBoxes) {
    struct Case {
        const char* slider;
        std::function<void(AnnotationBackgroundSettings&)> set;
        const char* text;
    } const kCases[] = {
        {"Lean", [](auto& s) { s.camera.rotationXDegrees = 40; }, "Back 40°"},
        {"Lean", [](auto& s) { s.camera.rotationXDegrees = 45; }, "Back 45°"},
        {"Lean", [](auto& s) { s.camera.rotationXDegrees = -45; }, "Fwd 45°"},
        {"Turn", [](auto& s) { s.camera.rotationYDegrees = -45; }, "R 45°"},
        {"Roll", [](auto& s) { s.camera.rollDegrees = -30; }, "-30°"},
        {"Zoom", [](auto& s) { s.camera.zoom = 2; }, "200%"},
        {"Depth", [](auto& s) { s.camera.fieldOfViewDegrees = 70; }, "100%"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        editLook(c.set);
        QApplication::processEvents();
        ui::TypableValue* box = m_panel->slider(c.slider)->readout();
        ASSERT_EQ(box->text(), c.text);
        EXPECT_EQ(box->shownText(), QString::fromUtf8(c.text)) << "whole, not shortened";
        const qreal ratio = box->grab().devicePixelRatio();
        const auto [first, last] = inkedColumns(box);
        ASSERT_LE(first, last) << "the text is drawn";
        // Clear of the box's rounded sides.
        EXPECT_GE(first, 2 * ratio);
        EXPECT_LE(last, (box->width() - 3) * ratio);
    }
    if (const char* shots = std::getenv("KC_SHOTS"))
        m_panel->grab().save(QString::fromStdString((fs::path(shots) / "tilt-widest-readouts.png").string()));
}

TEST_F(TiltPanelTest, ResetShowsOnlyOffFlatAndKeepsTheFocusBlur) {
    EXPECT_FALSE(m_panel->resetButton()->isDrawn());
    EXPECT_FALSE(m_panel->resetButton()->isEnabled());
    m_panel->slider("Lean")->commitTyped("12");
    EXPECT_TRUE(m_panel->resetButton()->isDrawn());
    m_panel->setFocusBlurEnabled(true);
    m_panel->setPan({0.2, 0.1});
    m_panel->resetButton()->click();
    EXPECT_EQ(m_model->backgroundSettings().camera, flatCamera());
    EXPECT_TRUE(m_model->backgroundSettings().progressiveBlur.isEnabled);
    EXPECT_FALSE(m_panel->resetButton()->isDrawn());

    // A version-1 camera at its own neutral field of view is flat too.
    editLook([](auto& s) {
        s.camera.projectionVersion = 1;
        s.camera.fieldOfViewDegrees = 45;
    });
    EXPECT_FALSE(m_panel->resetButton()->isEnabled());
}

TEST_F(TiltPanelTest, MovePadReportsShiftsAndShowsTheKnob) {
    MovePad* pad = m_panel->movePad();
    const double w = pad->width();
    ASSERT_GT(w, 100);
    click(pad, QPoint(int(w / 2), 32));
    EXPECT_EQ(m_model->backgroundSettings().camera.panX, 0);
    // Clicks land on whole pixels: compare with the shift the logic gives for that pixel.
    const int threePercent = int(std::lround(w / 2 + 0.03 * w));
    click(pad, QPoint(threePercent, 32));
    EXPECT_NEAR(m_model->backgroundSettings().camera.panX, 0.021, 0.0036);
    EXPECT_FALSE(pad->isDragging());

    editLook([](auto& s) {
        s.camera.panX = 0;
        s.camera.panY = 0.2;
    });
    EXPECT_NEAR(pad->knobCenter().y() / pad->height(), 0.786, 0.0005);
    // "Move" keeps 6, at least 8 and 6 more before the recentre button, however narrow the panel.
    QWidget* move = pad->parentWidget();
    ASSERT_TRUE(m_panel->recentreButton()->isVisibleTo(move));
    EXPECT_GE(testing_support::narrowestGap(move->layout()->itemAt(0)->layout(), move->findChild<QLabel*>(),
                                            m_panel->recentreButton()),
              6 + 8 + 6);
    m_panel->recentre();
    EXPECT_EQ(pad->knobCenter(), QPointF(w / 2, 32));
}

TEST_F(TiltPanelTest, FocusBlurControlsFollowTheSwitch) {
    EXPECT_FALSE(m_panel->focusBlurContent()->isEnabled());
    EXPECT_TRUE(m_panel->focusBlurSwitch()->isEnabled());
    m_panel->focusBlurSwitch()->click();
    EXPECT_TRUE(m_model->backgroundSettings().progressiveBlur.isEnabled);
    EXPECT_TRUE(m_panel->focusBlurContent()->isEnabled());
    m_panel->shapeRow()->chips()->onSelect(1);
    EXPECT_EQ(m_model->backgroundSettings().progressiveBlur.mode,
              AnnotationProgressiveBlurMode::directional);
    EXPECT_EQ(m_actions, 2);
}

TEST_F(TiltPanelTest, TilesShowTheScreenshotCopy) {
    // The tiles lay the look out around the model's picture, made small.
    for (TiltPresetTile* tile : m_panel->tiles()) tile->repaint();
    const QImage drawn = m_panel->tiles()[0]->grab().toImage();
    EXPECT_FALSE(drawn.isNull());
}

// --- Look ----------------------------------------------------------------------------------

class LookPanelTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        m_presets = std::make_unique<AnnotationBackgroundPresetStore>(m_defaults);
        m_panel = makePanel();
    }
    void TearDown() override {
        m_panel.reset();
        m_presets.reset();
        PanelTest::TearDown();
    }
    std::unique_ptr<ScreenshotLookPanel> makePanel() {
        LookPanelHost host{.defaults = m_defaults, .presets = *m_presets};
        host.onEditorAction = [this] { ++m_actions; };
        host.showNotice = [this](notch::NotchNotice notice) {
            m_notices.push_back(std::move(notice));
        };
        host.promptForName = [this](QWidget*) { return m_typedName; };
        auto panel = std::make_unique<ScreenshotLookPanel>(*m_model, std::move(host));
        panel->resize(300, 1400);
        panel->show();
        return panel;
    }
    std::unique_ptr<AnnotationBackgroundPresetStore> m_presets;
    std::unique_ptr<ScreenshotLookPanel> m_panel;
    std::vector<notch::NotchNotice> m_notices;
    std::optional<std::string> m_typedName;
};

TEST_F(LookPanelTest, BackgroundSwitchPutsTideOnAndBringsBackTheLastBackdrop) {
    EXPECT_FALSE(m_panel->backgroundSwitch()->isOn());
    EXPECT_FALSE(m_panel->frameCard()->isEnabled());
    EXPECT_TRUE(m_panel->frameNote()->isVisibleTo(m_panel.get()));
    EXPECT_FALSE(m_panel->windowGroup()->isVisibleTo(m_panel.get()));
    EXPECT_FALSE(m_panel->blurGroup()->isVisibleTo(m_panel.get()));

    m_panel->backgroundSwitch()->click();
    ASSERT_NE(m_model->backgroundSettings().style.wallpaper(), nullptr);
    const AnnotationCustomWallpaper tide = *m_model->backgroundSettings().style.wallpaper();
    EXPECT_EQ(tide.url.filename(), "wallpaper-tide.jpg");
    EXPECT_TRUE(m_panel->frameCard()->isEnabled());
    EXPECT_FALSE(m_panel->frameNote()->isVisibleTo(m_panel.get()));
    EXPECT_TRUE(m_panel->windowGroup()->isVisibleTo(m_panel.get()));
    EXPECT_TRUE(m_panel->slider("Blur")->isEnabled()) << "a wallpaper can be softened";

    const auto gradient =
        AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[7]);
    m_panel->selectBackdrop(AnnotationBackgroundStyle::customWallpaper(tide));
    EXPECT_EQ(m_model->backgroundSettings().customWallpaper, tide);
    m_panel->selectBackdrop(gradient);
    EXPECT_FALSE(m_panel->slider("Blur")->isEnabled());
    EXPECT_EQ(m_model->backgroundSettings().customWallpaper, tide) << "the wallpaper is kept";
    m_panel->setFrameOutline(FrameOutline::light);
    m_panel->backgroundSwitch()->click();
    EXPECT_TRUE(m_model->backgroundSettings().style.isNone());
    EXPECT_FALSE(m_model->backgroundSettings().border.isEnabled);
    m_panel->backgroundSwitch()->click();
    EXPECT_EQ(m_model->backgroundSettings().style, gradient);
    EXPECT_FALSE(m_model->backgroundSettings().border.isEnabled);

    // Choosing the backdrop already chosen stores nothing.
    m_changes.clear();
    const int actions = m_actions;
    m_panel->selectBackdrop(gradient);
    EXPECT_EQ(m_actions, actions + 1);
    EXPECT_EQ(count(EditorProperty::backgroundSettings), 0);
}

TEST_F(LookPanelTest, StartOverAndDoubleClickDefaults) {
    m_panel->startOver();
    EXPECT_EQ(count(EditorProperty::backgroundSettings), 0) << "already the default look";
    EXPECT_EQ(m_actions, 1);

    m_panel->setBackgroundEnabled(true);
    // Typed values read on the shown scale.
    m_panel->slider("Padding")->commitTyped("15");
    m_panel->slider("Corners")->commitTyped("50");
    m_panel->slider("Shadow")->commitTyped("50");
    EXPECT_DOUBLE_EQ(m_model->backgroundSettings().padding, 0.15);
    EXPECT_DOUBLE_EQ(m_model->backgroundSettings().cornerRadius, 0.04);
    EXPECT_EQ(readout(m_panel->slider("Corners")), "50%");
    for (const char* title : {"Padding", "Corners", "Shadow"}) m_panel->slider(title)->reset();
    const auto& look = m_model->backgroundSettings();
    EXPECT_EQ(look.padding, 0.08);
    EXPECT_EQ(look.cornerRadius, 0.018);
    EXPECT_EQ(look.shadow, 0.36);
    EXPECT_EQ(readout(m_panel->slider("Corners")), "22%");

    m_panel->slider("Shadow")->commitTyped("0");
    EXPECT_FALSE(m_panel->shadowStyleRow()->isEnabled());
    m_panel->slider("Shadow")->commitTyped("1");
    EXPECT_TRUE(m_panel->shadowStyleRow()->isEnabled());

    m_panel->startOver();
    EXPECT_EQ(m_model->backgroundSettings(), AnnotationBackgroundSettings{});
}

TEST_F(LookPanelTest, WindowFramesOutlineAddressAndPosition) {
    m_panel->setBackgroundEnabled(true);
    const auto visible = [this](QWidget* row) {
        return row->parentWidget()->isVisibleTo(m_panel.get());
    };
    EXPECT_FALSE(visible(m_panel->addressRow()));
    EXPECT_FALSE(visible(m_panel->frameToneRow()));
    EXPECT_TRUE(visible(m_panel->outlineRow()));
    EXPECT_EQ(m_panel->frameTiles()[3]->text(), "Laptop");
    auto* card =
        qobject_cast<ui::InspectorCard*>(m_panel->outlineRow()->parentWidget()->parentWidget());
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->hairlines().empty()) << "hidden rows draw no hairline";

    m_panel->frameTiles()[2]->click();
    EXPECT_EQ(m_model->backgroundSettings().windowFrame, AnnotationWindowFrame::browser);
    EXPECT_TRUE(visible(m_panel->addressRow()));
    EXPECT_TRUE(visible(m_panel->frameToneRow()));
    EXPECT_EQ(card->hairlines().size(), 2u);
    const int actions = m_actions;
    type(m_panel->addressField(), "ab");
    EXPECT_EQ(m_model->backgroundSettings().browserAddress, "ab");
    EXPECT_EQ(m_actions, actions) << "typing is no editor action";
    m_panel->frameTiles()[3]->click();
    EXPECT_FALSE(visible(m_panel->outlineRow()));
    EXPECT_EQ(m_model->backgroundSettings().browserAddress, "ab");

    m_panel->frameTiles()[0]->click();
    m_panel->outlineRow()->chips()->onSelect(1);
    const auto& border = m_model->backgroundSettings().border;
    EXPECT_TRUE(border.isEnabled);
    EXPECT_EQ(border.thickness, 0.006);
    EXPECT_EQ(border.opacity, 0.9);
    EXPECT_EQ(m_panel->outlineRow()->chips()->selected(), 1);
    editLook([](auto& s) { s.border.opacity = 0.00005; });
    EXPECT_EQ(m_panel->outlineRow()->chips()->selected(), 0) << "too faint to see reads None";

    AlignmentPad* pad = m_panel->alignmentPad();
    click(pad,
          AlignmentPad::cellRect(AnnotationBackgroundAlignment::bottomTrailing).center().toPoint());
    EXPECT_EQ(m_model->backgroundSettings().alignment,
              AnnotationBackgroundAlignment::bottomTrailing);
    EXPECT_EQ(pad->selection(), AnnotationBackgroundAlignment::bottomTrailing);
    EXPECT_EQ(pad->drawnOpacity(), 1.0);
    // A screen reader meets nine cells named by their titles, the chosen one selected, each
    // chosen by pressing it.
    QAccessibleInterface* padElement = QAccessible::queryAccessibleInterface(pad);
    ASSERT_NE(padElement, nullptr);
    ASSERT_EQ(padElement->childCount(), 9);
    std::vector<std::string> names;
    std::vector<std::string> selected;
    for (int i = 0; i < 9; ++i) {
        QAccessibleInterface* cell = padElement->child(i);
        names.push_back(cell->text(QAccessible::Name).toStdString());
        if (cell->state().selected) selected.push_back(names.back());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Top left", "Top", "Top right", "Left", "Center", "Right",
                                                "Bottom left", "Bottom", "Bottom right"}));
    EXPECT_EQ(selected, std::vector<std::string>{"Bottom right"});
    padElement->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(m_model->backgroundSettings().alignment, AnnotationBackgroundAlignment::top);
    EXPECT_TRUE(padElement->child(1)->state().selected);
    click(pad, AlignmentPad::cellRect(AnnotationBackgroundAlignment::bottomTrailing).center().toPoint());
    editLook([](auto& s) { s.camera.fieldOfViewDegrees = 40; });
    EXPECT_TRUE(pad->isEnabled()) << "the field of view alone is no tilt";
    editLook([](auto& s) { s.camera.rollDegrees = 3; });
    EXPECT_FALSE(pad->isEnabled());
    EXPECT_EQ(pad->drawnOpacity(), 0.45);
    EXPECT_EQ(pad->toolTip(), "A tilted screenshot is moved in Tilt");
    EXPECT_EQ(pad->selection(), AnnotationBackgroundAlignment::bottomTrailing);

    // "Position" keeps 12, at least 8 and 12 more before the pad, however narrow the panel.
    QWidget* position = pad->parentWidget();
    EXPECT_GE(testing_support::narrowestGap(position->layout(), position->findChild<QLabel*>(), pad), 12 + 8 + 12);
}

// The address field keeps the panel's text colours across a live switch of appearance.
TEST_F(LookPanelTest, TheAddressFieldFollowsALiveSwitchOfAppearance) {
    testing_support::AppearanceSwitchScope appearance;
    m_panel->selectWindowFrame(AnnotationWindowFrame::browser);
    appearance(ui::Appearance::dark);
    QApplication::processEvents();
    QLineEdit* field = m_panel->addressField();
    EXPECT_EQ(field->palette().color(QPalette::Text), ui::tokens::textPrimary.resolve(field));
    EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), ui::tokens::textTertiary.resolve(field));
}

TEST_F(LookPanelTest, SavedLooksSaveApplyAndSayWhyTheyWereRefused) {
    ASSERT_NE(m_panel->firstLookCard(), nullptr);
    m_typedName = "  Ocean  ";
    m_panel->firstLookCard()->click();
    QApplication::processEvents();
    ASSERT_EQ(m_presets->presets().size(), 1u);
    EXPECT_EQ(m_presets->presets()[0].name, "Ocean");
    ASSERT_EQ(m_panel->savedLookTiles().size(), 1u);
    EXPECT_NE(m_panel->addLookTile(), nullptr);
    EXPECT_TRUE(m_panel->savedLookTiles()[0]->isSelected());
    EXPECT_EQ(m_panel->savedLookTiles()[0]->accessibleDescription(), "selected");

    // A clash is told with the name as typed.
    m_typedName = "OCEAN";
    m_panel->saveCurrentLook();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Couldn't save that look");
    EXPECT_EQ(m_notices[0].detail, "There's already a look called “OCEAN”.");
    EXPECT_EQ(m_notices[0].symbol, "exclamationmark.triangle");

    // Cancelling saves nothing and tells nothing.
    m_typedName.reset();
    m_panel->saveCurrentLook();
    EXPECT_EQ(m_notices.size(), 1u);

    // A look on a picture that is gone: refused, and the picture is named.
    const fs::path beach = root() / "beach.jpg";
    std::ofstream(beach) << "x";
    m_panel->selectBackdrop(AnnotationBackgroundStyle::customWallpaper({beach}));
    m_typedName = "Beach";
    m_panel->saveCurrentLook();
    QApplication::processEvents();
    ASSERT_EQ(m_presets->presets().size(), 2u);
    fs::remove(beach);
    m_typedName = "Beach again";
    m_panel->saveCurrentLook();
    ASSERT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(m_notices[1].detail, "Its background picture “beach.jpg” can't be found.");

    // The saved look whose picture is gone: dimmed, inert, still deletable.
    m_panel = makePanel();
    ASSERT_EQ(m_panel->savedLookTiles().size(), 2u);
    SavedLookTile* gone = m_panel->savedLookTiles()[1];
    EXPECT_TRUE(gone->isImageMissing());
    EXPECT_EQ(gone->labelOpacity(), 0.45);
    EXPECT_EQ(gone->toolTip(), "Beach: its image is missing");
    const auto before = m_model->backgroundSettings();
    gone->click();
    EXPECT_EQ(m_model->backgroundSettings(), before);

    // Applying a saved look marks it; moving a slider afterwards unmarks it.
    SavedLookTile* ocean = m_panel->savedLookTiles()[0];
    ocean->click();
    EXPECT_EQ(m_model->appliedBackgroundPresetID(), m_presets->presets()[0].id);
    EXPECT_TRUE(m_panel->savedLookTiles()[0]->isSelected());
    m_panel->setBackgroundEnabled(true);
    m_panel->slider("Padding")->commitTyped("20");
    EXPECT_FALSE(m_panel->savedLookTiles()[0]->isSelected());

    // The delete badge fades in with the pointer over the tile and out when it leaves.
    SavedLookTile* tile = m_panel->savedLookTiles()[1];
    m_panel->show();
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(tile->deleteBadge()->isVisible());
    EXPECT_TRUE(tile->deleteBadgeTransition()->isMoving()) << "fading in";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tile, &leave);
    EXPECT_FALSE(tile->deleteBadgeTransition()->isShown());
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !tile->deleteBadge()->isVisible(); }));
    QApplication::sendEvent(tile, &enter);

    tile->deleteBadge()->click();
    QApplication::processEvents();
    EXPECT_EQ(m_presets->presets().size(), 1u);
    EXPECT_EQ(m_panel->savedLookTiles().size(), 1u);
}

// The add tile's hover eases in over 0.12 s and the first-look card's over 0.14 s; under
// reduce motion the card's is there at once.
TEST(SavedLookHoverTest, TheAddTileAndTheFirstLookCardEaseTheirHover) {
    testing_support::ensureApplication();
    foundation::FakeClock clock;
    ui::useMotionClock(&clock);
    AddLookTile add;
    FirstLookCard card{AnnotationBackgroundSettings{}};
    const struct {
        QWidget* widget;
        std::function<double()> hover;
        double duration;
    } cases[] = {{&add, [&] { return add.hoverAmount(); }, 0.12}, {&card, [&] { return card.hoverAmount(); }, 0.14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget->metaObject()->className());
        c.widget->show();
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(c.widget, &enter);
        clock.advance(c.duration - 0.02);
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return c.hover() > 0; }));
        EXPECT_LT(c.hover(), 1);
        clock.advance(0.03);
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return c.hover() == 1; }));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(c.widget, &leave);
        clock.advance(c.duration + 0.01);
        ASSERT_TRUE(testing_support::processEventsUntil([&] { return c.hover() == 0; }));
    }
    const bool reduced = ui::editorReduceMotion();
    ui::setEditorReduceMotion(true);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&card, &enter);
    EXPECT_EQ(card.hoverAmount(), 1);
    ui::setEditorReduceMotion(reduced);
    ui::useMotionClock(nullptr);
}

TEST(LookThumbnailPictureTest, AtMost280PixelsNeverEnlarged) {
    struct Case {
        QSize in;
        std::optional<QSize> out;
    } const kCases[] = {
        {{4000, 1000}, QSize(280, 70)},
        {{200, 100}, QSize(200, 100)},
        {{1, 5000}, QSize(1, 280)},
        {{0, 0}, std::nullopt},
    };
    testing_support::ensureApplication();
    for (const Case& c : kCases) {
        QImage image;
        if (!c.in.isEmpty()) {
            image = QImage(c.in, QImage::Format_RGB32);
            image.fill(Qt::gray);
        }
        const auto made = makeLookThumbnailPicture(image);
        ASSERT_EQ(made.has_value(), c.out.has_value());
        if (made) {
            EXPECT_EQ(made->size(), *c.out);
        }
    }
}

TEST(LookThumbnailGeometryTest, CardLayoutCornersAndShadow) {
    LookThumbnail thumbnail;
    thumbnail.settings.cornerRadius = 0;
    EXPECT_EQ(thumbnail.cornerRadius({100, 80}), 1.5);
    thumbnail.settings.cornerRadius = 10;
    const QRectF card = thumbnail.cardRect({100, 80});
    EXPECT_EQ(thumbnail.cornerRadius({100, 80}), std::min(card.width(), card.height()) * 10);

    // A look without backdrop is laid out on white with at least 0.12 of padding.
    LookThumbnail padded = thumbnail;
    padded.settings.style = AnnotationBackgroundStyle::solid({"snow", "Snow", 1, 1, 1, 1});
    padded.settings.padding = 0.12;
    EXPECT_EQ(thumbnail.cardRect({100, 80}), padded.cardRect({100, 80}));

    // The lent picture decides the layout; a caller's own picture does not.
    LookThumbnail lent;
    lent.settings.style = padded.settings.style;
    lent.inheritedPicture = QImage(280, 175, QImage::Format_RGB32);
    LookThumbnail nominal = lent;
    nominal.inheritedPicture.reset();
    EXPECT_EQ(lent.cardRect({160, 100}), nominal.cardRect({160, 100}))
        << "280 × 175 has 1600 × 1000's shape";
    lent.inheritedPicture = QImage(100, 300, QImage::Format_RGB32);
    EXPECT_NE(lent.cardRect({160, 100}), nominal.cardRect({160, 100}));
    lent.picture = QImage(10, 10, QImage::Format_RGB32);
    EXPECT_EQ(lent.cardRect({160, 100}), nominal.cardRect({160, 100}));

    EXPECT_EQ(lookThumbnailShadow(0).opacity, 0.08);
    EXPECT_EQ(lookThumbnailShadow(0).radius, 1);
    EXPECT_EQ(lookThumbnailShadow(3).opacity, lookThumbnailShadow(1).opacity);
    EXPECT_DOUBLE_EQ(lookThumbnailShadow(1).opacity, 0.38);

    // A flat camera keeps the card axis-aligned; a preset makes a quadrilateral.
    LookThumbnail tilted = nominal;
    EXPECT_EQ(lookCardPath(card, 0, tilted.projection({160, 100}).forward).boundingRect().width(),
              lookCardPath(card, 0, {}).boundingRect().width());
    tilted.settings.camera = camera(TiltPreset::isoLeft);
    const auto corners =
        tilted.projection({160, 100}).projectedCorners(tilted.cardRect({160, 100}));
    EXPECT_NE(corners[0].y(), corners[1].y());
}

// The card casts one soft drop shadow, never darker than its opacity (0.38 at full strength)
// and lower than the card; a wallpaper that can't be read shows black behind the card.
TEST(LookThumbnailDrawingTest, ASoftShadowAndAnUnreadableWallpaper) {
    testing_support::ensureApplication();
    LookThumbnail thumbnail;
    thumbnail.settings.style = AnnotationBackgroundStyle::solid({"snow", "Snow", 1, 1, 1, 1});
    thumbnail.settings.shadow = 1;
    thumbnail.settings.padding = 0.2;
    const QSize size(160, 100);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        thumbnail.draw(p, size, nullptr, Qt::gray);
    }
    const QRectF card = thumbnail.cardRect(size).adjusted(-1, -1, 1, 1);
    int darkest = 255;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (!card.contains(QPointF(x + 0.5, y + 0.5))) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    EXPECT_LT(darkest, 245) << "a shadow at all";
    EXPECT_GE(darkest, 255 * (1 - 0.38) - 2) << "no darker than the shadow's opacity";
    const int x = int(card.center().x());
    EXPECT_LT(qGray(image.pixel(x, int(card.bottom()) + 2)), qGray(image.pixel(x, int(card.top()) - 2)))
        << "the shadow falls below the card";

    QWidget owner;
    LookBackdropPicture backdrop(&owner);
    backdrop.setStyle(AnnotationBackgroundStyle::customWallpaper({"/nonexistent/kestrel/gone.png"}));
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return backdrop.failed(); }));
    LookThumbnail gone = thumbnail;
    gone.settings.style = AnnotationBackgroundStyle::customWallpaper({"/nonexistent/kestrel/gone.png"});
    image.fill(Qt::white);
    {
        QPainter p(&image);
        paintLookThumbnail(p, QRectF(QPointF(0, 0), QSizeF(size)), 8, gone, backdrop, &owner);
    }
    EXPECT_EQ(image.pixelColor(20, 3), QColor(Qt::black));
}

}  // namespace
}  // namespace annotation
