// The kit side by side in both appearances. With KC_SHOTS naming a folder the gallery is also
// written there as kit-light.png and kit-dark.png, for people to look at.
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"
#include "ui/DesignTokens.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorControls.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/InspectorViews.h"
#include "ui/widgets/RichSlider.h"

namespace ui {
namespace {

QWidget* lookSection(const InspectorContext& context) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* look = new InspectorGroup("Look", context, new EditorIconButton("arrow.counterclockwise", "Reset the look"), content);
    look->addWidget(new PillPicker({"Gradient", "Colour", "Image", "Desktop", "Motion"}, 0, look));
    look->addWidget(new InspectorSwitch("Shadow", true, look));
    look->addWidget(new RichSlider({.title = "Padding", .range = {0, 1}, .defaultValue = 0.5}, 0.3,
                                   look->childContext(), look));
    stack->addWidget(look);
    auto* frame = new InspectorGroup("Frame", context, nullptr, content);
    auto* tiles = new QWidget(frame);
    auto* row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new ChoiceTile("None", "xmark", false, std::nullopt, tiles));
    row->addWidget(new ChoiceTile("Window", "macwindow", true, std::nullopt, tiles));
    row->addWidget(new ChoiceTile("Browser", "display", false, std::nullopt, tiles));
    frame->addWidget(tiles);
    auto* card = new InspectorCard(frame->childContext(), frame);
    card->addRow(new RichSlider({.title = "Corners", .range = {0, 40}, .defaultValue = 12}, 20, card->childContext(), card));
    card->addRow(new InspectorSwitch("Border", false, card));
    frame->addWidget(card);
    frame->addWidget(new InspectorMenuRow("Position", {"Top", "Centre", "Bottom"}, 1, frame));
    frame->addWidget(new InspectorShuffleLabel("Angle", "A new angle", [] {}, frame));
    frame->addWidget(new EditorSoftButton("Save as a look", "plus", EditorSoftButton::Role::normal, true, frame));
    frame->addWidget(new EditorSoftButton("Remove the look", "trash", EditorSoftButton::Role::destructive, false, frame));
    frame->addWidget(makeInspectorNote("Looks are kept with the program and offered for every screenshot.", frame));
    stack->addWidget(frame);
    return content;
}

class EditorKitGalleryTest : public testing::TestWithParam<Appearance> {
protected:
    QApplication& m_app = testing_support::ensureApplication();
};

TEST_P(EditorKitGalleryTest, DrawsTheKitAtItsSizes) {
    QWidget gallery;
    forceAppearance(&gallery, GetParam());
    QPalette palette;
    palette.setColor(QPalette::Window, tokens::canvasBackground.resolve(GetParam()));
    gallery.setPalette(palette);
    gallery.setAutoFillBackground(true);
    auto* row = new QHBoxLayout(&gallery);
    row->setContentsMargins(0, 0, 0, 0);

    auto* left = new QWidget(&gallery);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* title = new EditorWindowTitle(left);
    title->setTitle("Kestrel Capture 2026-12-16 at 17.53.59", "800 \u00D7 600");
    column->addWidget(title);
    auto* modes = new EditorModeSwitch({{.id = "still", .title = "Still", .symbol = "photo"},
                                        {.id = "motion", .title = "Motion", .symbol = "film", .badge = "Beta"}},
                                       left);
    modes->setSelection("still");
    column->addWidget(modes);
    auto* ring = new EditorProgressRing(13, 2, left);
    column->addWidget(ring);
    auto* field = new EditorSoftTextField("Watermark text", left);
    column->addWidget(field);
    auto* plainSlider = new RichSlider({.title = "Blur", .range = {0, 1}, .defaultValue = 0}, 0.4, InspectorContext{}, left);
    column->addWidget(plainSlider);
    auto* aSwitch = new EditorSwitch("Grain", left);
    column->addWidget(aSwitch);
    column->addStretch(1);
    left->setFixedWidth(360);
    row->addWidget(left);

    auto* sidebar = new EditorTabbedInspector(
        {{"look", "Look", "sparkles"}, {"tilt", "Tilt", "square.stack.3d.up"}, {"annotate", "Annotate", "pencil"},
         {"redact", "Redact", "eye.slash"}},
        "look", [](const EditorSidebar::Section&, const InspectorContext& context) { return lookSection(context); },
        &gallery);
    row->addWidget(sidebar);
    gallery.resize(360 + 388, 900);
    gallery.show();
    QApplication::processEvents();

    EXPECT_EQ(sidebar->width(), 388);
    EXPECT_EQ(sidebar->rail()->width(), 60);
    EXPECT_EQ(aSwitch->size(), QSize(34, 20));
    if (const char* shots = std::getenv("KC_SHOTS")) {
        const std::string name = GetParam() == Appearance::dark ? "kit-dark.png" : "kit-light.png";
        gallery.grab().save(QString::fromStdString((std::filesystem::path(shots) / name).string()));
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, EditorKitGalleryTest, testing::Values(Appearance::light, Appearance::dark),
                         [](const auto& info) { return info.param == Appearance::dark ? "dark" : "light"; });

}  // namespace
}  // namespace ui
