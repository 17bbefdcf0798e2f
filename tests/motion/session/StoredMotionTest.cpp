#include "motion/session/StoredMotion.h"

#include <cerrno>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/AtomicFile.h"
#include "foundation/Json.h"
#include "foundation/Log.h"
#include "motion/session/MotionSessionFixture.h"
#include "notch/NotchNotice.h"

namespace motion {

namespace {

namespace fs = std::filesystem;
using foundation::json::Value;

TEST(StoredMotionURLTest, IsTheHashOfTheCleanPathInTheMotionFolder) {
    const fs::path data = "/data/Zephyrsnap";
    const fs::path url = storedMotionURL(data, "/home/someone/Pictures/Shot.png");
    EXPECT_EQ(url, data / "Motion" / "46da0cb2886ce0cc4c0a3550.json");
    EXPECT_EQ(storedMotionURL(data, "/home/someone/./Pictures/x/../Shot.png"), url);
    EXPECT_NE(storedMotionURL(data, "/home/someone/Pictures/Shot 2.png"), url);
}

// A Motion with something other than the default in every stored field.
MotionPlan editedPlan() {
    MotionPlan plan;
    plan.shots = MotionPlan::standard().shots;
    plan.shots[1].title = "Pricing \"plans\" / 2025";
    plan.shots[2].holdsStill = true;
    plan.shots[2].angle = annotation::TiltPreset::float_;
    plan.feel = MotionFeel::snappy;
    plan.pace = MotionPace::slow;
    plan.drifts = false;
    plan.opening = MotionOpening::flip;
    plan.ending = MotionEnding::zoomOut;
    plan.shape = MotionShape::portrait;
    plan.intro = {.isOn = true, .title = "Launch\nday", .subtitle = "v2", .duration = 3.1,
                  .look = MotionCardLook::warm, .size = MotionCardSize::large, .alignsLeft = true,
                  .template_ = MotionCardTemplate::bar};
    plan.outro = {.isOn = true, .title = "Thanks", .look = MotionCardLook::blue};
    return plan;
}

// editedPlan() as the stored file holds it.
Value storedEditedPlan() {
    StoredMotion motion;
    motion.plan = editedPlan();
    return Value::parse(encodeStoredMotion(motion).value());
}

// The ids and beat are not stored.
void expectSamePlan(MotionPlan loaded, MotionPlan saved) {
    ASSERT_EQ(loaded.shots.size(), saved.shots.size());
    for (std::size_t i = 0; i < saved.shots.size(); ++i) {
        EXPECT_NE(loaded.shots[i].id, saved.shots[i].id);
        loaded.shots[i].id = saved.shots[i].id;
    }
    loaded.beat = saved.beat;
    EXPECT_EQ(loaded, saved);
}

TEST(StoredMotionCodingTest, UnknownNamesReadAsEachFieldsDefault) {
    Value value = storedEditedPlan();
    value["shots"][0]["angle"] = "spin";
    for (const char* key : {"feel", "pace", "opening", "ending", "shape"}) value[key] = "Other";
    for (const char* key : {"look", "size", "template"}) value["intro"][key] = "Other";

    const auto read = decodeStoredMotion(value.dump());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->plan.shots[0].angle, annotation::TiltPreset::flat);
    EXPECT_EQ(read->plan.feel, MotionFeel::smooth);
    EXPECT_EQ(read->plan.pace, MotionPace::normal);
    EXPECT_EQ(read->plan.opening, MotionOpening::rise);
    EXPECT_EQ(read->plan.ending, MotionEnding::none);
    EXPECT_EQ(read->plan.shape, MotionShape::look);
    EXPECT_EQ(read->plan.intro.look, MotionCardLook::dark);
    EXPECT_EQ(read->plan.intro.size, MotionCardSize::medium);
    EXPECT_EQ(read->plan.intro.template_, MotionCardTemplate::classic);
}

// A damaged or hand-edited file can't size the film past what the inspector allows: a hold of
// 10^12 s would be an export of 6·10^13 frames.
TEST(StoredMotionCodingTest, NumbersAreHeldToWhatTheControlsAllow) {
    const Value stored = storedEditedPlan();
    struct Case {
        const char* name;
        const char* key;  // of the second shot, or of the intro card for "duration"
        double value;
        double read;
    };
    const Case cases[] = {
        {"a hold of 10^12 s", "hold", 1e12, 4.0},         {"a negative hold", "hold", -5, 0.3},
        {"a card of 10^300 s", "duration", 1e300, 6.0},   {"a card of no length", "duration", 0, 1.0},
        {"a huge zoom", "zoom", 1e308, 2.5},              {"a zoom out", "zoom", 0.01, 1.0},
        {"a focus left of the picture", "x", -3, 0.0},    {"a focus below it", "y", 7, 1.0},
        {"a hold in range stays", "hold", 2.7, 2.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value value = stored;
        Value& owner = std::string(c.key) == "duration" ? value["intro"] : value["shots"][1];
        owner[c.key] = c.value;
        const auto read = decodeStoredMotion(value.dump());
        ASSERT_TRUE(read);
        const MotionShot& shot = read->plan.shots[1];
        const std::string key = c.key;
        const double got = key == "duration" ? read->plan.intro.duration
                           : key == "hold"   ? shot.hold
                           : key == "zoom"   ? shot.zoom
                           : key == "x"      ? shot.focus.x
                                             : shot.focus.y;
        EXPECT_DOUBLE_EQ(got, c.read);
        EXPECT_LT(read->plan.totalDuration(), 60);
    }
}

TEST(StoredMotionCodingTest, ANonFiniteNumberCannotBeWritten) {
    StoredMotion motion;
    motion.plan = editedPlan();
    motion.plan.shots[0].zoom = NAN;
    EXPECT_FALSE(encodeStoredMotion(motion));
}

class StoredMotionSessionTest : public MotionSessionTest {
protected:
    ScreenshotMotionServices services() override {
        ScreenshotMotionServices made = MotionSessionTest::services();
        made.showNotice = [this](notch::NotchNotice notice) { m_notices.push_back(std::move(notice)); };
        made.showInFiles = [this](const fs::path& file) { m_shown = file; };
        return made;
    }
    void SetUp() override {
        MotionSessionTest::SetUp();
        m_proposal = plainPlan({1.2, 1.4, 1.6, 1.1});  // differs from the session's first plan
        m_picture = openPicture();
    }
    fs::path storedFile() const {
        return storedMotionURL(library::ScreenshotHistoryStore::storageRootURL(), m_picture);
    }
    // Attaches, lets the planner's shots arrive and waits out the save they schedule.
    void attachAndSettle() {
        m_session->attach(*m_model);
        if (m_session->isPlanning()) deliver();
        m_session->pause();
        m_clock.advance(1);
    }
    // A fresh window's session on the same picture.
    void reopen() {
        m_session = makeSession();
        m_changes.clear();
        m_session->attach(*m_model);
    }
    void writeStored(const Value& value) { writeFile(storedFile(), value.dump()); }
    Value storedValue() const { return Value::parse(readFile(storedFile())); }

    // The files beside the stored one.
    std::vector<fs::path> copiesAside() const {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(storedFile().parent_path())) {
            if (entry.path() != storedFile()) copies.push_back(entry.path());
        }
        return copies;
    }

    fs::path m_picture;
    std::vector<notch::NotchNotice> m_notices;
    fs::path m_shown;  // what "Show" showed in the file manager
};

TEST_F(StoredMotionSessionTest, ABurstOfEditsIsWrittenOnceHalfASecondAfterTheLast) {
    m_session->setSoundtrackVolume(0.3);  // before the first attach: never saved
    m_clock.advance(1);
    EXPECT_FALSE(fs::exists(storedFile()));

    attachAndSettle();  // the planned shots are saved
    ASSERT_TRUE(fs::exists(storedFile()));
    m_changes.clear();

    m_session->setSoundtrackVolume(0.5);
    m_clock.advance(0.3);
    m_session->setFadesSoundtrack(false);
    m_clock.advance(0.3);
    m_session->setKeepsToBeat(false);
    m_clock.advance(0.45);
    EXPECT_EQ(count(MotionProperty::lastSaved), 0);
    m_clock.advance(0.1);
    EXPECT_EQ(count(MotionProperty::lastSaved), 1);
    const Value stored = storedValue();
    EXPECT_EQ(stored["musicVolume"], 0.5);
    EXPECT_EQ(stored["musicFades"], false);
    EXPECT_EQ(stored["keepsToBeat"], false);
    m_clock.advance(5);
    EXPECT_EQ(count(MotionProperty::lastSaved), 1);
}

TEST_F(StoredMotionSessionTest, EqualWritesNotifyNothingButSomeStillSave) {
    attachAndSettle();
    m_session->setSoundtrackVolume(0.4);
    m_clock.advance(1);
    m_changes.clear();

    m_session->setSoundtrackVolume(0.4);  // the same: no notice, but a save
    EXPECT_EQ(count(MotionProperty::soundtrackVolume), 0);
    m_clock.advance(1);
    EXPECT_EQ(count(MotionProperty::lastSaved), 1);

    m_session->setSoundtrackStart(0);  // the same: neither
    m_session->setPlan(m_session->plan());
    m_clock.advance(1);
    EXPECT_EQ(count(MotionProperty::lastSaved), 1);
    EXPECT_EQ(count(MotionProperty::plan), 0);
}

TEST_F(StoredMotionSessionTest, ASavedMotionComesBackInTheNextWindow) {
    attachAndSettle();
    MotionPlan plan = editedPlan();
    plan.beat = 0.5;  // derived from the music again, never stored
    m_session->setPlan(plan);
    m_session->setSoundtrackVolume(0.35);
    m_session->setFadesSoundtrack(false);
    m_clock.advance(1);

    reopen();
    EXPECT_EQ(m_plannerCalls, 1);  // loaded, not planned
    EXPECT_FALSE(m_session->isPlanning());
    plan.beat.reset();
    expectSamePlan(m_session->plan(), plan);
    EXPECT_EQ(m_session->plan().beat, std::nullopt);
    EXPECT_DOUBLE_EQ(m_session->soundtrackVolume(), 0.35);
    EXPECT_FALSE(m_session->fadesSoundtrack());
    EXPECT_DOUBLE_EQ(m_session->time(), 0);
    EXPECT_EQ(m_session->selectedShotID(), m_session->plan().shots.front().id);
    const auto modified = fs::last_write_time(storedFile());
    const double mtime = std::chrono::duration<double>(
        std::chrono::file_clock::to_sys(modified).time_since_epoch()).count();
    ASSERT_TRUE(m_session->lastSaved());
    EXPECT_NEAR(m_session->lastSaved()->unixSeconds(), mtime, 0.002);

    m_clock.advance(1);  // loading schedules no save
    EXPECT_EQ(count(MotionProperty::lastSaved), 1);  // the load's own date only
}

TEST_F(StoredMotionSessionTest, ASecondAttachNeitherLoadsNorPlans) {
    attachAndSettle();
    m_session->select(m_session->plan().shots[2].id);
    const double time = m_session->time();
    m_session->detach();
    fs::remove(storedFile());

    m_session->attach(*m_model);
    EXPECT_FALSE(m_session->isPlanning());
    EXPECT_EQ(m_plannerCalls, 1);
    EXPECT_DOUBLE_EQ(m_session->time(), time);
    EXPECT_EQ(m_session->selectedShotID(), m_session->plan().shots[2].id);
}

// A file that can't be read holds titles, cards and music the next save would lose: it is copied
// aside, byte for byte, and the user is told where before a planned Motion replaces it.
TEST_F(StoredMotionSessionTest, AFileThatCannotBeReadIsKeptAsideAndTold) {
    const Value stored = storedEditedPlan();
    struct Case {
        const char* name;
        std::function<void(Value&)> damage;
    };
    const Case cases[] = {
        {"keepsToBeat missing", [](Value& v) { v.erase("keepsToBeat"); }},
        {"a card's key missing", [](Value& v) { v["outro"].erase("subtitle"); }},
        {"a shot's zoom of the wrong type", [](Value& v) { v["shots"][1]["zoom"] = "2"; }},
        {"not JSON", [](Value& v) { v = "{ \"shots\": ["; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Value damaged = stored;
        c.damage(damaged);
        const std::string bytes = damaged.is_string() ? damaged.get<std::string>() : damaged.dump();
        fs::remove_all(storedFile().parent_path());
        writeFile(storedFile(), bytes);
        m_plannerCalls = 0;
        m_notices.clear();
        reopen();
        ASSERT_TRUE(m_session->isPlanning());
        deliver();
        EXPECT_EQ(m_plannerCalls, 1);
        EXPECT_EQ(m_session->plan().feel, MotionFeel::smooth);  // nothing of the file applied
        m_clock.advance(1);
        EXPECT_TRUE(decodeStoredMotion(readFile(storedFile())));  // the next save replaced it

        const auto copies = copiesAside();
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(readFile(copies[0]), bytes);
        EXPECT_EQ(copies[0], unreadableStoredMotionURL(storedFile(), bytes));
        ASSERT_EQ(m_notices.size(), 1u);
        EXPECT_EQ(m_notices[0].title, "The Motion couldn't be read");
        EXPECT_EQ(m_notices[0].detail, "Its shots were planned afresh; the old file is kept aside.");
        ASSERT_EQ(m_notices[0].actions.size(), 1u);
        EXPECT_EQ(m_notices[0].actions[0].title, "Show");
        m_notices[0].actions[0].perform();
        EXPECT_EQ(m_shown, copies[0]);
    }
}

// An empty stored plan counts as none: planned afresh and replaced, with nothing to keep or tell.
TEST_F(StoredMotionSessionTest, AFileWithoutShotsIsPlannedAfreshAndReplaced) {
    Value stored = storedEditedPlan();
    stored["shots"] = Value::array();
    writeStored(stored);
    reopen();
    ASSERT_TRUE(m_session->isPlanning());
    deliver();
    m_clock.advance(1);
    EXPECT_FALSE(decodeStoredMotion(readFile(storedFile()))->plan.shots.empty());
    EXPECT_TRUE(copiesAside().empty());
    EXPECT_TRUE(m_notices.empty());
}

// An unreadable file that couldn't be copied aside (a full disk) is copied first by the next save
// that can write, before that save replaces it.
TEST_F(StoredMotionSessionTest, AnUnreadableFileIsCopiedAsideBeforeALaterSaveReplacesIt) {
    const std::string bytes = "{ damaged";
    writeFile(storedFile(), bytes);
    foundation::failWritesForTesting(std::pair{foundation::WriteStep::create, ENOSPC});
    reopen();
    deliver();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_NE(m_notices[0].detail.value_or("").find("left as it is"), std::string::npos);
    m_clock.advance(1);
    foundation::failWritesForTesting(std::nullopt);
    EXPECT_EQ(readFile(storedFile()), bytes);

    m_session->setSoundtrackVolume(0.4);
    m_clock.advance(1);
    EXPECT_TRUE(decodeStoredMotion(readFile(storedFile())));
    ASSERT_EQ(copiesAside().size(), 1u);
    EXPECT_EQ(readFile(copiesAside()[0]), bytes);
}

TEST_F(StoredMotionSessionTest, OptionalKeysMayBeMissing) {
    Value value = storedEditedPlan();
    for (Value& shot : value["shots"]) shot.erase("holdsStill");
    ASSERT_FALSE(value.contains("musicPath"));
    writeStored(value);

    reopen();
    EXPECT_FALSE(m_session->isPlanning());
    ASSERT_EQ(m_session->plan().shots.size(), 4u);
    for (const MotionShot& shot : m_session->plan().shots) EXPECT_FALSE(shot.holdsStill);
    EXPECT_FALSE(m_session->soundtrack());
}

TEST_F(StoredMotionSessionTest, ANonFiniteZoomKeepsThePreviousFile) {
    attachAndSettle();
    const std::string before = readFile(storedFile());
    std::vector<std::string> lines;
    foundation::log::setSinkForTesting(
        [&](foundation::log::Channel, std::string_view line) { lines.emplace_back(line); });

    MotionPlan plan = m_session->plan();
    plan.shots[0].zoom = NAN;
    m_session->setPlan(plan);
    m_clock.advance(1);
    foundation::log::setSinkForTesting({});

    EXPECT_EQ(readFile(storedFile()), before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Couldn't save the Motion: ")) << lines[0];
}

}  // namespace

}  // namespace motion
