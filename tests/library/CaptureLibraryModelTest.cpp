#include <atomic>
#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "library/CaptureLibraryModel.h"
#include "library/HistoryFiles.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/fake/FakeMovieReader.h"
#include "recorder/RecordingSession.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace library {
namespace {

namespace fs = std::filesystem;
using foundation::Date;
using Filter = CaptureLibraryFilter;

CaptureLibraryItem makeItem(const std::string& id, const std::string& name, const std::string& file,
                            double createdAt, bool isVideo = false, bool isMotion = false) {
    CaptureLibraryItem item;
    item.id = id;
    item.name = name;
    item.fileURL = "/data/History/" + file;
    item.createdAt = Date::fromSecondsSinceReferenceDate(createdAt);
    item.isVideo = isVideo;
    item.isMotion = isMotion;
    return item;
}

// A Library model over a scripted scan, on a fake clock; the scan itself runs on the model's
// queue as in the program.
class CaptureLibraryModelTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        testing_support::ensureApplication();
        m_history = std::make_unique<ScreenshotHistoryStore>(m_movies);
        m_model = std::make_unique<CaptureLibraryModel>(
            *m_history, m_clock, [this] { return m_active; },
            [this](const std::vector<CaptureLibraryHistorySnapshot>& snapshots,
                   const fs::path& folder, const std::optional<std::string>& active,
                   std::stop_token stop) {
                ++m_scans;
                if (m_realScan) return scanLibrary(snapshots, folder, active, stop);
                return m_scanned;
            });
    }
    void TearDown() override {
        m_model.reset();
        m_history.reset();
        TempStorage::TearDown();
    }

    // Runs a refresh through its delay and the scan until its result is applied.
    void refreshAndWait() {
        m_model->refresh();
        m_clock.advance(CaptureLibraryModel::kRefreshDelay);
        waitForScan();
    }
    void waitForScan() {
        // A guard against a hang, not a timing check.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_model->isLoading() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_FALSE(m_model->isLoading());
    }

    std::vector<std::string> visibleIDs() const {
        std::vector<std::string> ids;
        for (const auto& item : m_model->visibleItems()) ids.push_back(item.id);
        return ids;
    }

    void showItems(std::vector<CaptureLibraryItem> items) {
        m_scanned = std::move(items);
        refreshAndWait();
    }

    foundation::FakeClock m_clock;
    platform::FakeMovieReader m_movies;
    std::unique_ptr<ScreenshotHistoryStore> m_history;
    std::unique_ptr<CaptureLibraryModel> m_model;
    std::vector<CaptureLibraryItem> m_scanned;
    std::optional<fs::path> m_active;
    std::atomic<int> m_scans = 0;
    bool m_realScan = false;
};

TEST_F(CaptureLibraryModelTest, CountsStartEmptyThenHoldAllFiveFilters) {
    EXPECT_TRUE(m_model->counts().empty());
    showItems({});
    EXPECT_EQ(m_model->counts().size(), 5u);
    for (const auto& [filter, count] : m_model->counts()) EXPECT_EQ(count, 0);
    EXPECT_TRUE(m_model->selection().empty());
}

TEST_F(CaptureLibraryModelTest, FiltersAndCounts) {
    showItems({
        makeItem("A", "Shot", "shot.png", 5),
        makeItem("B", "Loop", "loop.GIF", 4, /*isVideo=*/true),
        makeItem("C", "Motion", "motion.mp4", 3, true, /*isMotion=*/true),
        makeItem("D", "Recording", "screen.mov", 2, true),
        makeItem("E", "Motion still", "still.png", 1, false, true),
    });
    const std::map<Filter, int> expectedCounts{{Filter::all, 5},
                                               {Filter::screenshots, 2},
                                               {Filter::recordings, 1},
                                               {Filter::motion, 2},
                                               {Filter::gifs, 1}};
    EXPECT_EQ(m_model->counts(), expectedCounts);

    struct Case {
        std::optional<Filter> filter;
        std::vector<std::string> visible;
    };
    const Case cases[] = {
        {Filter::all, {"A", "B", "C", "D", "E"}},
        {std::nullopt, {"A", "B", "C", "D", "E"}},
        {Filter::screenshots, {"A", "E"}},
        {Filter::recordings, {"D"}},
        {Filter::motion, {"C", "E"}},
        {Filter::gifs, {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter ? std::string(foundation::json::enumName(*c.filter)) : "none");
        m_model->setFilter(c.filter);  // applies at once, no delay
        EXPECT_EQ(visibleIDs(), c.visible);
    }
}

TEST_F(CaptureLibraryModelTest, SearchWaitsThenMatchesNameOrFileNameIgnoringCaseAndAccents) {
    showItems({
        makeItem("A", "Café menu", "a.png", 5),
        makeItem("B", "Notes", "Quarterly REPORT.png", 4),
        makeItem("C", "Other", "c.png", 3),
    });
    struct Case {
        const char* query;
        std::vector<std::string> visible;
    };
    const Case cases[] = {
        {"cafe", {"A"}}, {"CAFÉ", {"A"}}, {"report", {"B"}}, {" \n\t", {"A", "B", "C"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        m_model->setSearchText(QString::fromUtf8(c.query));
        m_clock.advance(0.1);
        EXPECT_NE(m_clock.pendingCount(), 0);  // not yet
        m_clock.advance(0.05);
        EXPECT_EQ(visibleIDs(), c.visible);
    }
    EXPECT_TRUE(m_model->selection().empty());

    // Writing the same text again restarts the wait.
    m_model->setSearchText("other");
    m_clock.advance(0.1);
    m_model->setSearchText("other");
    m_clock.advance(0.1);
    EXPECT_TRUE(visibleIDs().empty());
    m_clock.advance(0.05);
    EXPECT_EQ(visibleIDs(), std::vector<std::string>{"C"});
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"C"});
}

TEST_F(CaptureLibraryModelTest, BurstOfRefreshesMakesOneScan) {
    m_scanned = {makeItem("A", "a", "a.png", 1)};
    int loadingChanges = 0;
    QObject::connect(m_model.get(), &CaptureLibraryModel::isLoadingChanged,
                     [&] { ++loadingChanges; });
    for (int i = 0; i < 5; ++i) {
        m_model->refresh();
        m_clock.advance(0.02);
    }
    m_clock.advance(CaptureLibraryModel::kRefreshDelay);
    waitForScan();
    EXPECT_EQ(m_scans, 1);
    EXPECT_EQ(loadingChanges, 2);  // on once, off once
    EXPECT_EQ(visibleIDs(), std::vector<std::string>{"A"});

    // A refresh that finds the same items leaves the visible list alone.
    const qint64 revision = m_model->contentRevision();
    refreshAndWait();
    EXPECT_EQ(m_model->contentRevision(), revision);
}

TEST_F(CaptureLibraryModelTest, ItemsPendingTrashStayHiddenUntilGivenBack) {
    showItems({makeItem("A", "a", "a.png", 2), makeItem("B", "b", "b.png", 1)});
    m_model->hideItems({"A"});
    EXPECT_EQ(visibleIDs(), std::vector<std::string>{"B"});
    EXPECT_EQ(m_model->counts().at(Filter::all), 1);
    EXPECT_EQ(m_model->selection(), std::set<std::string>{"B"});

    refreshAndWait();  // the scan still finds A
    EXPECT_EQ(visibleIDs(), std::vector<std::string>{"B"});

    m_model->unhideItems({"A"});
    refreshAndWait();
    EXPECT_EQ(visibleIDs(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(CaptureLibraryModelTest, OpenLibraryBeforeTheOpenerOpensOnceOnTheNextTurn) {
    int opened = 0;
    m_model->openLibrary();
    m_model->setOpenWindow([&] { ++opened; });
    EXPECT_EQ(opened, 0);
    m_clock.advance(0);
    EXPECT_EQ(opened, 1);
    m_model->setOpenWindow([&] { ++opened; });
    m_clock.advance(1);
    EXPECT_EQ(opened, 1);
    m_model->openLibrary();
    EXPECT_EQ(opened, 2);
}

TEST_F(CaptureLibraryModelTest, StatusLastsItsFullTimeFromTheLatestMessage) {
    m_model->showStatus("Copied");
    m_clock.advance(1);
    m_model->showStatus("Link copied");
    m_clock.advance(1);
    EXPECT_EQ(m_model->statusMessage(), "Link copied");
    m_clock.advance(0.79);
    EXPECT_EQ(m_model->statusMessage(), "Link copied");
    m_clock.advance(0.01);
    EXPECT_FALSE(m_model->statusMessage().has_value());
}

// Positions 0…8 in the visible order.
class CaptureLibrarySelectionTest : public CaptureLibraryModelTest {
protected:
    void SetUp() override {
        CaptureLibraryModelTest::SetUp();
        std::vector<CaptureLibraryItem> items;
        for (int i = 0; i < 9; ++i)
            items.push_back(makeItem(std::to_string(i), "n", "f.png", 100 - i));
        showItems(std::move(items));
    }

    std::set<std::string> ids(std::initializer_list<int> positions) {
        std::set<std::string> out;
        for (int p : positions) out.insert(std::to_string(p));
        return out;
    }
    void click(int p, bool shift = false, bool command = false) {
        m_model->select(std::to_string(p), shift, command);
    }
};

TEST_F(CaptureLibrarySelectionTest, ClicksShiftRangesAndToggles) {
    EXPECT_EQ(m_model->selection(), ids({0}));  // the filter pass selects the first item

    click(5, true);  // no anchor yet: a plain click
    EXPECT_EQ(m_model->selection(), ids({5}));
    click(2, true);
    EXPECT_EQ(m_model->selection(), ids({2, 3, 4, 5}));
    click(7, true);  // the anchor stays at 5
    EXPECT_EQ(m_model->selection(), ids({5, 6, 7}));

    m_model->select("stale", false, false);  // not visible: nothing changes
    EXPECT_EQ(m_model->selection(), ids({5, 6, 7}));

    click(3);
    click(3, false, true);  // the last selected item stays selected
    EXPECT_EQ(m_model->selection(), ids({3}));
    click(6, false, true);
    EXPECT_EQ(m_model->selection(), ids({3, 6}));
    click(3, false, true);
    EXPECT_EQ(m_model->selection(), ids({6}));
    EXPECT_EQ(m_model->selectionAnchor(), "3");
}

TEST_F(CaptureLibrarySelectionTest, ArrowKeys) {
    click(5);
    click(7, true);
    m_model->moveSelection(-1, true);
    EXPECT_EQ(m_model->selection(), ids({4, 5}));
    click(7, true);
    m_model->moveSelection(+1, true);
    EXPECT_EQ(m_model->selection(), ids({5, 6, 7, 8}));

    m_model->setSelection(ids({1, 4}));
    m_model->moveSelection(+1, false);
    EXPECT_EQ(m_model->selection(), ids({5}));
    m_model->setSelection(ids({1, 4}));
    m_model->moveSelection(-1, false);
    EXPECT_EQ(m_model->selection(), ids({0}));
    click(8);
    m_model->moveSelection(+1, false);
    EXPECT_EQ(m_model->selection(), ids({8}));

    m_model->setSelection({});
    m_model->moveSelection(-1, false);
    EXPECT_EQ(m_model->selection(), ids({8}));
    m_model->setSelection({});
    m_model->moveSelection(+1, false);
    EXPECT_EQ(m_model->selection(), ids({0}));
}

TEST_F(CaptureLibrarySelectionTest, CollapseSelectAllAndSelectedItemsInGridOrder) {
    click(6);
    click(2, false, true);
    click(4, false, true);  // the anchor
    std::vector<std::string> order;
    for (const auto& item : m_model->selectedItems()) order.push_back(item.id);
    EXPECT_EQ(order, (std::vector<std::string>{"2", "4", "6"}));

    EXPECT_TRUE(m_model->collapseSelection());
    EXPECT_EQ(m_model->selection(), ids({4}));
    EXPECT_FALSE(m_model->collapseSelection());

    m_model->selectAll();
    EXPECT_EQ(m_model->selection().size(), 9u);
    m_model->setSelection(ids({7, 3}));  // the anchor (4) isn't selected
    EXPECT_TRUE(m_model->collapseSelection());
    EXPECT_EQ(m_model->selection(), ids({3}));

    // Filtering the selection away selects the first visible item.
    m_model->setSearchText("nothing");
    m_clock.advance(CaptureLibraryModel::kSearchDelay);
    EXPECT_TRUE(m_model->selection().empty());
    m_model->setSearchText("");
    m_clock.advance(CaptureLibraryModel::kSearchDelay);
    EXPECT_EQ(m_model->selection(), ids({0}));
}

// The real scan over a storage root: history rows and session folders, the one being recorded left
// out.
TEST_F(CaptureLibraryModelTest, RefreshScansHistoryAndRecordings) {
    m_realScan = true;
    // The history takes only what decodes as a picture.
    QImage shot(8, 6, QImage::Format_RGB32);
    shot.fill(Qt::red);
    ASSERT_TRUE(shot.save(QString::fromStdString((root() / "shot.png").string()), "PNG"));
    ASSERT_TRUE(m_history->addScreenshot(root() / "shot.png").has_value());
    const recorder::RecordingSession done(
        recorder::RecordingSession::recordingsRootURL() /
        "Kestrelcapture_2025-03-05-14-07-09_AAAAAA.zephyrsnaprec");
    const recorder::RecordingSession recording(
        recorder::RecordingSession::recordingsRootURL() /
        "Kestrelcapture_2025-03-05-15-00-00_BBBBBB.zephyrsnaprec");
    writeFile(done.fileURL("screen.mov"), "m");
    writeFile(recording.fileURL("screen.mov"), "m");
    m_active = recording.directoryURL() / ".";

    refreshAndWait();
    ASSERT_EQ(m_model->items().size(), 2u);
    EXPECT_EQ(m_model->counts().at(Filter::screenshots), 1);
    EXPECT_EQ(m_model->counts().at(Filter::recordings), 1);
    EXPECT_EQ(m_model->items().front().id, "recording:" + done.directoryURL().string());
}

}  // namespace
}  // namespace library
