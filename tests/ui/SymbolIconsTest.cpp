#include "ui/SymbolIcons.h"

#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include <string>

#include <QImage>
#include <QPixmap>

#include "ui/widgets/EditorKitLogic.h"

namespace ui {
namespace {

// Pixels of `name` drawn at 24 points that carry ink.
int inkOf(std::string_view name) {
    const QImage image = symbolPixmap(name, QSize(24, 24), Qt::black).toImage();
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ink += qAlpha(image.pixel(x, y)) > 64;
    return ink;
}

TEST(SymbolIconsTest, everyMappedSymbolDrawsSomething) {
    testing_support::ensureApplication();
    for (const std::string_view name : allSymbolNames()) {
        SCOPED_TRACE(std::string(name));
        EXPECT_GT(inkOf(name), 12) << "its file is missing or doesn't parse";
    }
    EXPECT_FALSE(hasSymbol("no.such.symbol"));
    EXPECT_TRUE(symbolPixmap("no.such.symbol", QSize(24, 24), Qt::black).isNull());
}

TEST(SymbolIconsTest, theSymbolsTheInterfaceNamesHaveDrawings) {
    testing_support::ensureApplication();
    // Symbols that views name beside the ones every screen uses: sliders', menus' and sheets'.
    const char* const named[] = {
        "captions.language", "checkmark.seal", "checkmark.seal.fill", "ellipsis.circle",
        "exclamationmark.triangle", "plus.circle.fill", "sidebar.right", "speedometer",
        "arrow.counterclockwise", "plus", "play.fill", "link", "film",
    };
    for (const char* name : named) EXPECT_TRUE(hasSymbol(name)) << name;
    // Every slider title that has a symbol names one with a drawing.
    const char* const sliders[] = {
        "Padding", "Corners", "Rounded corners", "Shadow", "Blur", "Background blur", "Size",
        "Spacing", "Width", "Roundness", "Depth", "Recording volume", "Voice", "Volume",
        "System sound", "Grain", "Distance", "Angle", "Softness",
    };
    for (const char* title : sliders) {
        const auto symbol = sliderSymbolName(title);
        ASSERT_TRUE(symbol) << title;
        EXPECT_TRUE(hasSymbol(*symbol)) << title << " → " << *symbol;
    }
}

}  // namespace
}  // namespace ui
