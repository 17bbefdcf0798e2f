// The word flow: where chips land for a width, and the height it claims.

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include "studio/inspector/TranscriptFlowLayout.h"
#include "support/QtTestApplication.h"

namespace studio {
namespace {

struct FlowCase {
    const char* name;
    std::vector<QSizeF> items;
    std::optional<double> width;
    std::vector<QPointF> origins;
    QSizeF size;
};

TEST(TranscriptFlowTest, PlacesItemsLikeRunningText) {
    const std::vector<FlowCase> cases{
        {"no width offered lays out against 240",
         {{100, 10}, {100, 10}, {100, 10}},
         std::nullopt,
         {{0, 0}, {102, 0}, {0, 13}},
         {240, 23}},
        {"a line takes the tallest item",
         {{50, 10}, {50, 14}, {50, 12}},
         110.0,
         {{0, 0}, {52, 0}, {0, 17}},
         {110, 29}},
        // An item exactly reaching the limit stays on the line; the spacing after it does not
        // count.
        {"an item may end exactly at the limit",
         {{50, 10}, {48, 10}},
         100.0,
         {{0, 0}, {52, 0}},
         {100, 10}},
        {"an item wider than the limit stands alone",
         {{20, 10}, {300, 10}, {20, 10}},
         100.0,
         {{0, 0}, {0, 13}, {0, 26}},
         {100, 36}},
        {"a wide first item does not open an empty line", {{300, 10}}, 100.0, {{0, 0}}, {100, 10}},
        {"nothing to place", {}, 80.0, {}, {80, 0}},
    };
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TranscriptFlow flow = TranscriptFlow::layOut(c.items, c.width, 2, 3);
        ASSERT_EQ(flow.frames.size(), c.origins.size());
        for (std::size_t i = 0; i < c.origins.size(); ++i) {
            EXPECT_EQ(flow.frames[i].topLeft(), c.origins[i]) << "item " << i;
            EXPECT_EQ(flow.frames[i].size(), c.items[i]) << "item " << i;
        }
        EXPECT_EQ(flow.size, c.size);
    }
}

TEST(TranscriptFlowTest, LayoutPlacesWidgetsInsideItsMarginsAndGrowsWithNarrowerWidths) {
    testing_support::ensureApplication();
    QWidget host;
    auto* flow = new TranscriptFlowLayout(0, 3, &host);
    flow->setContentsMargins(8, 8, 8, 8);
    std::vector<QWidget*> words;
    for (int i = 0; i < 6; ++i) {
        auto* word = new QWidget(&host);
        word->setFixedSize(40, 12);
        flow->addWidget(word);
        words.push_back(word);
    }
    EXPECT_EQ(flow->heightForWidth(16 + 200), 8 + 12 + 3 + 12 + 8);  // five on the first line
    EXPECT_EQ(flow->heightForWidth(16 + 80), 8 + 3 * 12 + 2 * 3 + 8);
    host.resize(16 + 80, 200);
    flow->setGeometry(host.rect());
    EXPECT_EQ(words[0]->geometry(), QRect(8, 8, 40, 12));
    EXPECT_EQ(words[1]->geometry(), QRect(48, 8, 40, 12));
    EXPECT_EQ(words[2]->geometry(), QRect(8, 23, 40, 12));
}

}  // namespace
}  // namespace studio
