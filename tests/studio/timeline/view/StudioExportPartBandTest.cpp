// The export part band over a stand-in for the timeline's ruler and lanes: it shows only while
// there is a part, lets presses through except on its chip and handles, moves an edge per handle
// drag and clears the part from its chip.
#include <gtest/gtest.h>

#include <memory>

#include <QPainter>

#include "studio/model/RecordingStudioModel.h"
#include "studio/timeline/view/StudioExportPartBand.h"
#include "studio/timeline/view/StudioZoomLaneBackground.h"
#include "StudioLaneHarness.h"
#include "ui/DesignTokens.h"

namespace studio::testing {
namespace {

// Counts the presses that reach it: the ruler and lanes beneath the band.
class PressCounter final : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A 20 s recording at zoom 2 in a band 1,000 points wide: 100 points a second.
class ExportBandTest : public StudioLaneTest {
protected:
    void SetUp() override {
        StudioLaneTest::SetUp();
        openLoaded(makeSession({.seconds = 20}));
        m_content = std::make_unique<QWidget>();
        m_content->resize(1000, 160);
        m_below = new PressCounter(m_content.get());
        m_below->resize(1000, 160);
        m_band = new StudioExportPartBand(*model, m_content.get());
        m_band->setGeometry(0, 0, 1000, 160);
        m_band->setTimeline(kScale, 0);
        m_content->show();
    }

    TimeRange range() const { return model->exportRange().value_or(TimeRange{-1, -1}); }

    static constexpr StudioTimelineScale kScale{1000, 20, 2};
    std::unique_ptr<QWidget> m_content;
    PressCounter* m_below = nullptr;
    StudioExportPartBand* m_band = nullptr;
};

TEST_F(ExportBandTest, ShowsOnlyWhileThereIsAPart) {
    EXPECT_TRUE(m_band->isHidden());
    EXPECT_TRUE(m_band->shade()->isHidden());
    model->setExportRange(TimeRange{2, 6.5});
    EXPECT_FALSE(m_band->isHidden());
    EXPECT_FALSE(m_band->shade()->isHidden());
    EXPECT_EQ(m_band->chipText(), QString::fromUtf8("Part · 0:04.5"));
    m_band->setTimeline(kScale, 150);
    EXPECT_DOUBLE_EQ(m_band->handleBox(StudioExportPartEdge::start).center().x(), 50) << "scrolled";
    model->setExportRange(TimeRange{0, 20});
    EXPECT_TRUE(m_band->isHidden()) << "the whole recording is no part";
}

TEST_F(ExportBandTest, OnlyTheChipAndHandlesTakeThePointer) {
    model->setExportRange(TimeRange{2, 6});
    StudioPointer pointer(*m_content);
    for (const QPointF elsewhere : {QPointF(500, 100), QPointF(100, 27), QPointF(400, 100)}) {
        pointer.click(elsewhere);
    }
    EXPECT_EQ(m_below->presses, 3);
    pointer.click(m_band->handleBox(StudioExportPartEdge::start).center());
    pointer.click(m_band->chipRect().center() - QPointF(10, 0));
    EXPECT_EQ(m_below->presses, 3);
    EXPECT_EQ(range(), (TimeRange{2, 6})) << "clicks on a handle or the chip's text change nothing";
}

TEST_F(ExportBandTest, HandlesMoveOneEdgeAndTheCrossClears) {
    model->setExportRange(TimeRange{4, 9});
    StudioPointer pointer(*m_content);
    const int revision = model->undoRevision();
    struct Case {
        const char* name;
        StudioExportPartEdge edge;
        double dx;
        TimeRange part;
    };
    const Case cases[] = {
        {"under 10 points is no drag", StudioExportPartEdge::end, 8, {4, 9}},
        {"end out", StudioExportPartEdge::end, 50, {4, 9.5}},
        {"end past the start stops half a second after it", StudioExportPartEdge::end, -2000, {4, 4.5}},
        {"start back", StudioExportPartEdge::start, -150, {2.5, 4.5}},
        {"start past the end stops half a second before it", StudioExportPartEdge::start, 900, {4, 4.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF handle = m_band->handleBox(c.edge).center();
        pointer.drag(handle, handle + QPointF(c.dx, 0));
        EXPECT_EQ(range(), c.part);
    }
    EXPECT_EQ(model->undoRevision(), revision) << "the part is no undo step";

    // Dragging the part out to the whole recording takes the band away mid-drag.
    model->setExportRange(TimeRange{0, 9});
    const QPointF end = m_band->handleBox(StudioExportPartEdge::end).center();
    pointer.press(end);
    pointer.moveTo(end + QPointF(2000, 0));
    EXPECT_TRUE(m_band->isHidden());
    pointer.release(end + QPointF(2000, 0));

    model->setExportRange(TimeRange{4, 10});
    pointer.click(m_band->clearButtonRect().center());
    EXPECT_FALSE(model->exportRange());
    EXPECT_TRUE(m_band->isHidden());
}

TEST_F(ExportBandTest, PaintsShadesEdgesChipAndHandles) {
    model->setExportRange(TimeRange{3, 7.5});
    // A stand-in ruler and three rows beneath the band.
    for (int row = 0; row < 3; ++row) {
        auto* backdrop = new StudioZoomLaneBackground(m_below);
        backdrop->setGeometry(0, 40 + row * 40, 1000, 36);
        backdrop->show();
    }
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::forceAppearance(m_content.get(), appearance);
        const QImage picture = m_content->grab().toImage();
        const QColor edge = picture.pixelColor(300, 100);
        EXPECT_GT(edge.blue(), edge.red() + 50) << "the part's start edge";
        EXPECT_NE(picture.pixelColor(100, 100), picture.pixelColor(500, 100)) << "shaded before, clear inside";
        keepPicture(picture, appearance == ui::Appearance::light ? "export-band-light" : "export-band-dark");
    }
}

}  // namespace
}  // namespace studio::testing
