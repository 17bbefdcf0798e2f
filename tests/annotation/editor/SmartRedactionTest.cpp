#include <gtest/gtest.h>

#include <atomic>

#include <QImageReader>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/RedactedArea.h"
#include "annotation/editor/SmartRedactionDetector.h"
#include "settings/Settings.h"

namespace annotation {
namespace {

class SmartRedactionTest : public EditorModelTest {
protected:
    std::unique_ptr<AnnotationEditorModel> modelWithDetector() {
        AnnotationEditorServices services{m_defaults, m_codec, m_poster};
        services.history = m_history.get();
        services.detectSensitiveRegions = [this](const std::filesystem::path&,
                                                 const foundation::CancellationToken&) {
            const int call = ++m_scans;
            return std::vector<SmartRedactionRegion>{
                {std::to_string(call), QRectF(0.1, 0.2, 0.3, 0.05), SmartRedactionKind::email},
                {"42", QRectF(0.5, 0.5, 0.1, 0.1 * call), SmartRedactionKind::amount},
                {"tiny", QRectF(0.5, 0.5, 0.2, 1.5 / 800), SmartRedactionKind::phone},
            };
        };
        return std::make_unique<AnnotationEditorModel>(std::move(services));
    }

    // Runs the scans queued so far and hands their answers over.
    void finishScans(int expected = 1) {
        ASSERT_TRUE(m_poster.waitForPending(expected, std::chrono::seconds(20)));
        m_poster.drain();
    }

    std::atomic<int> m_scans = 0;
};

TEST_F(SmartRedactionTest, CoversAreMadeInPicturePixels) {
    auto model = modelWithDetector();
    model->load(m_history->addScreenshot(makePicture("shot.png", 1000, 800)).value());
    model->setSmartRedactionCover(SmartRedactionCover::bar);
    const auto bar = model->makeSmartRedactionShape({"", QRectF(0.1, 0.2, 0.3, 0.05), {}});
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->x, 100);
    EXPECT_EQ(bar->y, 160);
    const auto& geo = std::get<GeoProps>(bar->kind);
    EXPECT_EQ(geo.w, 300);
    EXPECT_EQ(geo.h, 40);
    EXPECT_EQ(geo.cornerRadius, 8);
    EXPECT_EQ(geo.fill, AnnoFillStyle::solid);
    EXPECT_EQ(geo.swatch.id, "black");
    EXPECT_FALSE(model->makeSmartRedactionShape({"", QRectF(0.1, 0.2, 0.3, 1.5 / 800), {}}));
    model->setSmartRedactionCover(SmartRedactionCover::pixelate);
    EXPECT_EQ(std::get<RedactionProps>(model->makeSmartRedactionShape({"", QRectF(0, 0, 0.5, 0.5), {}})->kind).kind,
              RedactionKind::pixelate);
    EXPECT_EQ(settings::read(m_defaults, settings::smartRedactionCover), "pixelate");
}

TEST_F(SmartRedactionTest, ApplyingTwiceReplacesTheCoversInOneUndoStep) {
    auto model = modelWithDetector();
    model->load(m_history->addScreenshot(makePicture("shot.png", 1000, 800)).value());
    model->startSmartRedactionScan();
    EXPECT_TRUE(model->isSmartRedacting());
    finishScans();
    EXPECT_FALSE(model->isSmartRedacting());
    ASSERT_TRUE(model->hasCurrentSmartRedactionScan());
    EXPECT_EQ(model->selectedSmartRedactionCount(), 2);  // amounts are not chosen by default
    EXPECT_EQ(model->smartRedactionCount(SmartRedactionKind::amount), 1);

    EXPECT_EQ(model->applySmartRedaction(), 1);  // the phone number is under 2 pixels high
    const auto first = model->engine().document().shapes();
    model->setSmartRedactionKind(SmartRedactionKind::amount, true);
    EXPECT_EQ(model->applySmartRedaction(), 2);
    EXPECT_EQ(model->engine().document().shapes().size(), 2u);
    EXPECT_EQ(model->smartRedactionShapeIDs().size(), 2u);
    model->engine().undo();
    EXPECT_EQ(model->engine().document().shapes(), first);

    EXPECT_EQ(model->clearSmartRedactionShapes(), 0);  // the second set is gone with the undo
    model->setSmartRedactionKind(SmartRedactionKind::email, false);
    model->setSmartRedactionKind(SmartRedactionKind::amount, false);
    const auto depth = model->engine().undoStack().size();
    EXPECT_EQ(model->applySmartRedaction(), 0);
    EXPECT_EQ(model->engine().undoStack().size(), depth);
}

TEST_F(SmartRedactionTest, StaleScansAreDropped) {
    auto model = modelWithDetector();
    model->load(m_history->addScreenshot(makePicture("shot.png", 1000, 800)).value());
    model->startSmartRedactionScan();
    model->startSmartRedactionScan();  // one at a time: ignored
    model->cancelSmartRedaction();
    EXPECT_FALSE(model->isSmartRedacting());
    model->startSmartRedactionScan();
    // Hand answers over until the newest scan's has come; the cancelled one's never counts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (model->isSmartRedacting() && std::chrono::steady_clock::now() < deadline) {
        if (m_poster.waitForPending(1, std::chrono::milliseconds(50))) m_poster.drain();
    }
    ASSERT_FALSE(model->isSmartRedacting());
    ASSERT_TRUE(model->hasCurrentSmartRedactionScan());
    EXPECT_EQ(model->smartRedactionRegions()[0].text, std::to_string(m_scans.load()));

    // A crop makes the scan stale: nothing counts and nothing is placed.
    model->beginCrop();
    model->setCropRect({0, 0, 0.5, 0.5});
    model->applyCrop();
    EXPECT_FALSE(model->hasCurrentSmartRedactionScan());
    EXPECT_EQ(model->selectedSmartRedactionCount(), 0);
    EXPECT_EQ(model->applySmartRedaction(), 0);
}

TEST_F(SmartRedactionTest, SavingKeepsTheFoundDetailsAndTheirCovers) {
    // The first save writes the base picture beside the screenshot with the same pixels: what
    // was found stays current and the covers stay the model's, so Show can still take them off.
    auto model = modelWithDetector();
    model->load(m_history->addScreenshot(makePicture("shot.png", 1000, 800)).value());
    model->startSmartRedactionScan();
    finishScans();
    ASSERT_EQ(model->applySmartRedaction(), 1);
    const auto shownBefore = model->baseImageURL().value_or(*model->sourceURL());
    std::optional<AnnotationEditorModel::SaveResult> saved;
    model->save([&](AnnotationEditorModel::SaveResult result) { saved = std::move(result); });
    finishScans();
    ASSERT_TRUE(saved && *saved);
    ASSERT_TRUE(model->baseImageURL());
    EXPECT_NE(*model->baseImageURL(), shownBefore);
    EXPECT_TRUE(model->hasCurrentSmartRedactionScan());
    EXPECT_EQ(model->selectedSmartRedactionCount(), 2);  // the e-mail address and the tiny phone number
    EXPECT_EQ(model->smartRedactionShapeIDs().size(), 1u);
    EXPECT_EQ(model->clearSmartRedactionShapes(), 1);
    EXPECT_EQ(m_scans.load(), 1);
}

// An e-mail address whose characters lie at (300, 400, 200, 30) of a 1000 × 800 picture, found
// again at (100, 200) on that picture cropped to (200, 200, 600, 400).
class CoveredDetailTest : public SmartRedactionTest,
                          public testing::WithParamInterface<SmartRedactionCover> {
protected:
    std::unique_ptr<AnnotationEditorModel> modelFindingTheAddress() {
        AnnotationEditorServices services{m_defaults, m_codec, m_poster};
        services.history = m_history.get();
        services.detectSensitiveRegions = [](const std::filesystem::path& file,
                                             const foundation::CancellationToken&) {
            const QSize size = QImageReader(QString::fromStdString(file.string())).size();
            const QPointF at = size == QSize(1000, 800) ? QPointF(300, 400) : QPointF(100, 200);
            const QSizeF margin = textPadding(size.width(), size.height());
            const QRectF glyphs(at.x() / size.width(), at.y() / size.height(), 200.0 / size.width(),
                                30.0 / size.height());
            return std::vector<SmartRedactionRegion>{
                {"anna@example.org",
                 glyphs.adjusted(-margin.width(), -margin.height(), margin.width(), margin.height()),
                 SmartRedactionKind::email}};
        };
        return std::make_unique<AnnotationEditorModel>(std::move(services));
    }
};

TEST_P(CoveredDetailTest, ADetailUnderTheUsersOwnMarkIsCountedAndCovered) {
    const auto box = AnnoShape{.id = {"box"},
                               .x = 290,
                               .y = 390,
                               .kind = GeoProps{.w = 220,
                                                .h = 50,
                                                .swatch = AnnotationSwatch::palette()[0],
                                                .fill = AnnoFillStyle::solid}};
    const auto blur = AnnoShape{
        .id = {"blur"},
        .x = 290,
        .y = 390,
        .kind = RedactionProps{.kind = RedactionKind::blur, .w = 220, .h = 50, .density = 1}};
    const QRectF glyphs(300, 400, 200, 30);
    auto model = modelFindingTheAddress();
    model->load(m_history->addScreenshot(makePicture("shot.png", 1000, 800)).value());
    model->setSmartRedactionCover(GetParam());
    model->startSmartRedactionScan();
    finishScans();
    for (const AnnoShape& mark : {box, blur}) {
        SCOPED_TRACE(mark.id.raw);
        model->engine().replaceDocument({mark}, {});
        EXPECT_EQ(model->selectedSmartRedactionCount(), 1);
        ASSERT_EQ(model->applySmartRedaction(), 1);
        ASSERT_EQ(model->engine().document().shapes().size(), 2u);
        // The user deletes their mark: the cover is still over the address.
        model->engine().document().removeShapes({mark.id});
        EXPECT_TRUE(redactedArea(model->engine().document().shapes()).contains(glyphs));
        model->clearSmartRedactionShapes();
    }

    // After a crop the picture is read again; the earlier cover, moved with the picture, is an
    // ordinary mark now, and the address still counts and gets a cover of its own.
    model->engine().replaceDocument({}, {});
    ASSERT_EQ(model->applySmartRedaction(), 1);
    model->beginCrop();
    model->setCropRect({0.2, 0.25, 0.6, 0.5});
    model->applyCrop();
    ASSERT_EQ(model->imageSize(), QSizeF(600, 400));
    model->startSmartRedactionScan();
    finishScans();
    ASSERT_TRUE(model->hasCurrentSmartRedactionScan());
    EXPECT_EQ(model->selectedSmartRedactionCount(), 1);
    EXPECT_EQ(model->applySmartRedaction(), 1);
    EXPECT_EQ(model->engine().document().shapes().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(SmartRedaction, CoveredDetailTest,
                         testing::Values(SmartRedactionCover::bar, SmartRedactionCover::blur),
                         [](const auto& info) { return info.param == SmartRedactionCover::bar ? "Bar" : "Blur"; });

TEST_F(SmartRedactionTest, ABarHidesTheCornersOfLargeCharacters) {
    auto model = modelWithDetector();
    model->load(m_history->addScreenshot(makePicture("shot.png", 1000, 800)).value());
    model->setSmartRedactionCover(SmartRedactionCover::bar);
    // Characters 200 px high with the margin of 6 px across and 4 px down.
    const QRectF glyphs(100, 100, 600, 200);
    const QRectF region(glyphs.x() - 6, glyphs.y() - 4, glyphs.width() + 12, glyphs.height() + 8);
    const auto bar = model->makeSmartRedactionShape(
        {"", QRectF(region.x() / 1000, region.y() / 800, region.width() / 1000, region.height() / 800), {}});
    ASSERT_TRUE(bar);
    EXPECT_TRUE(redactedArea({*bar}).contains(glyphs));
}

TEST_F(SmartRedactionTest, KindsPreference) {
    EXPECT_EQ(loadHiddenKinds(m_defaults).size(), 7u);
    saveHiddenKinds(m_defaults, {SmartRedactionKind::phone, SmartRedactionKind::card});
    EXPECT_EQ(settings::read(m_defaults, settings::smartRedactionKinds)->dump(), R"(["card","phone"])");
    m_defaults.set("smartRedaction.hiddenKinds.v1", foundation::json::Value::parse(R"(["face","ufo"])"));
    EXPECT_EQ(loadHiddenKinds(m_defaults), std::set{SmartRedactionKind::face});
}

TEST_F(SmartRedactionTest, StoredSettingsReadLeniently) {
    using K = SmartRedactionKind;
    // First start: all but amounts, covered by blur; nothing is written.
    EXPECT_EQ(loadHiddenKinds(m_defaults).size(), 7u);
    EXPECT_FALSE(loadHiddenKinds(m_defaults).contains(K::amount));
    EXPECT_EQ(loadCover(m_defaults), SmartRedactionCover::blur);
    EXPECT_FALSE(settings::read(m_defaults, settings::smartRedactionKinds));

    auto model = makeModel();
    model->setSmartRedactionKind(K::phone, false);
    EXPECT_EQ(settings::read(m_defaults, settings::smartRedactionKinds)->dump(),
              R"(["address","card","email","face","link","secret"])");
    model->setSmartRedactionKind(K::amount, true);
    model->setSmartRedactionKind(K::phone, true);
    EXPECT_EQ(loadHiddenKinds(m_defaults).size(), 8u);

    const std::set<K> firstStart{K::email, K::phone, K::card, K::link, K::secret, K::address, K::face};
    struct Case {
        const char* stored;
        std::set<K> kinds;
    };
    for (const Case& c : {Case{"[]", {}}, Case{R"(["EMAIL"])", {}},
                          Case{R"("email")", firstStart}}) {  // another type: the first start's
        SCOPED_TRACE(c.stored);
        m_defaults.set("smartRedaction.hiddenKinds.v1", foundation::json::Value::parse(c.stored));
        EXPECT_EQ(loadHiddenKinds(m_defaults), c.kinds);
    }
    for (const char* cover : {"Bar", "", "ufo"}) {
        settings::write(m_defaults, settings::smartRedactionCover, std::string(cover));
        EXPECT_EQ(loadCover(m_defaults), SmartRedactionCover::blur) << cover;
    }
    settings::write(m_defaults, settings::smartRedactionCover, std::string("bar"));
    EXPECT_EQ(loadCover(m_defaults), SmartRedactionCover::bar);
}

}  // namespace
}  // namespace annotation
