#include "annotation/editor/ScreenshotLiveText.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainterPath>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/GuiApplication.h"
#include "annotation/editor/LiveTextRecognition.h"
#include "foundation/SerialQueue.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "platform/DrawnText.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;

// --- reading order and links ---------------------------------------------------------------

TEST(LiveTextReadingOrder, RowsByCentresThenLeftToRight) {
    // Height 20: one row while the centres lie under 10 px apart.
    const std::vector<QRectF> nearly{QRectF(300, 109.9, 50, 20), QRectF(10, 100, 50, 20)};
    EXPECT_EQ(readingOrder(nearly), (std::vector<std::size_t>{1, 0}));
    const std::vector<QRectF> apart{QRectF(10, 110, 50, 20), QRectF(300, 100, 50, 20)};
    EXPECT_EQ(readingOrder(apart), (std::vector<std::size_t>{1, 0}));
}

TEST(LiveTextReadingOrder, StaysWellDefinedWhereTheTestIsNotTransitive) {
    // The tall middle box shares a row with both small ones, which share none with each other.
    const std::vector<QRectF> boxes{QRectF(200, 0, 50, 10), QRectF(100, 0, 50, 40),
                                    QRectF(0, 30, 50, 10), QRectF(0, 100, 50, 10)};
    std::vector<std::size_t> order = readingOrder(boxes);
    std::ranges::sort(order);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(readingOrder(boxes).back(), 3u);
}

struct LinkCase {
    const char* name;
    std::string line;
    std::vector<std::pair<LiveTextLink::Kind, std::string>> expected;  // kind, URL
};

const LinkCase kLinkCases[] = {
    {"PhoneKeepsPlusAndDigits", "call +44 (20) 7946-0000 today", {{LiveTextLink::Kind::phone, "tel:+442079460000"}}},
    {"FourDigitsAreNoPhone", "room 1234", {}},
    {"CardsAmountsAndAddressesAreNoPhones", "4242 4242 4242 4242 costs $1,250.00 at 192.168.10.12", {}},
    {"DottedPhone", "tel. 555.234.5678", {{LiveTextLink::Kind::phone, "tel:5552345678"}}},
    {"Email", "write to anna@example.org", {{LiveTextLink::Kind::email, "mailto:anna@example.org"}}},
    {"WebAddressWithoutItsFullStop", "see https://example.com/a.", {{LiveTextLink::Kind::link, "https://example.com/a"}}},
    {"WwwAddress", "www.example.com", {{LiveTextLink::Kind::link, "http://www.example.com"}}},
    // Digits in an address are part of it.
    {"DigitsInsideALink", "https://example.com/12345678", {{LiveTextLink::Kind::link, "https://example.com/12345678"}}},
};

class LinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(LinkTest, DetectsAndClassifies) {
    const QString line = QString::fromStdString(GetParam().line);
    std::vector<std::pair<LiveTextLink::Kind, std::string>> found;
    for (const LinkMatch& match : detectLinks(line)) {
        if (auto link = classifyLink(match, line.mid(match.location, match.length))) {
            found.push_back(*link);
        }
    }
    EXPECT_EQ(found, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(LiveText, LinkTest, testing::ValuesIn(kLinkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LiveTextLinks, APhoneNeedsFiveDigitsAndPlusSigns) {
    const LinkMatch match{0, 9, LinkMatch::Type::phone, {}};
    EXPECT_FALSE(classifyLink(match, QStringLiteral("(12) 3-4")));
    EXPECT_EQ(classifyLink(match, QStringLiteral("+(12) 3-4"))->second, "tel:+1234");
}

TEST(LiveTextLinks, OnlyWebMailAndPhoneLinksOpen) {
    for (const char* url : {"http://a.example", "https://a.example/x", "mailto:a@b.cd", "tel:+4412345"}) {
        EXPECT_TRUE(isOpenableLink(url)) << url;
    }
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "x-app:run", ""}) {
        EXPECT_FALSE(isOpenableLink(url)) << url;
    }
}

TEST(LiveTextRecognition, LinesInReadingOrderWithNumberedLinks) {
    ensureGuiApplication();
    platform::FakeTextRecognizer recognizer;
    recognizer.setLines({
        {.text = "second a@b.org www.example.com", .box = QRectF(10, 60, 300, 20)},
        {.text = "  ", .box = QRectF(10, 90, 30, 20)},
        {.text = "\u00A0\t\u3000", .box = QRectF(10, 120, 30, 20)},
        {.text = "first +1 555 123 4567", .box = QRectF(10, 20, 210, 20)},
    });
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const std::vector<LiveTextLine> lines = recognizeLines(picture, recognizer);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].id, 0);
    EXPECT_EQ(lines[0].text, "first +1 555 123 4567");
    ASSERT_EQ(lines[0].links.size(), 1u);
    EXPECT_EQ(lines[0].links[0].text, "+1 555 123 4567");
    // The fake boxes every character 10 px wide: the number starts at the 7th.
    EXPECT_EQ(lines[0].links[0].rect, QRectF(70, 20, 150, 20));
    ASSERT_EQ(lines[1].links.size(), 2u);
    EXPECT_EQ(lines[1].links[0].id, 1);
    EXPECT_EQ(lines[1].links[1].id, 2);
    EXPECT_EQ(lines[1].links[1].kind, LiveTextLink::Kind::link);
}

// What the engine only guessed at (a window's buttons read as letters) is no line and no part
// of one: the words left keep their characters' boxes, at their new places.
TEST(LiveTextRecognition, LeavesOutTheWordsTheEngineOnlyGuessedAt) {
    ensureGuiApplication();
    platform::FakeTextRecognizer recognizer;
    recognizer.setLines({
        {.text = "Picture Utfdg", .box = QRectF(10, 10, 130, 20), .guesses = {{8, 5}}},
        {.text = "ctf @ Bi", .box = QRectF(200, 10, 80, 20), .guesses = {{0, 8}}},
        {.text = "Gg call +1 555 0100", .box = QRectF(10, 40, 190, 20), .guesses = {{0, 2}}},
    });
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const std::vector<LiveTextLine> lines = recognizeLines(picture, recognizer);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Picture");
    EXPECT_EQ(lines[0].rect, QRectF(10, 10, 70, 20));  // the fake's 10 px characters
    EXPECT_EQ(lines[1].text, "call +1 555 0100");
    ASSERT_EQ(lines[1].links.size(), 1u);
    EXPECT_EQ(lines[1].links[0].text, "+1 555 0100");
    EXPECT_EQ(lines[1].links[0].rect, QRectF(90, 40, 110, 20));
}

// On the real engine, a small message window: no line read off its buttons, and the phone
// number's digit groups keep their spaces.
TEST(LiveTextRecognition, ReadsAMessageWindowWithoutItsButtonsWithTesseract) {
    ensureGuiApplication();
    const drawn_text::MessageWindow window = drawn_text::messageWindow();
    platform::TesseractTextRecognizer recognizer;
    const std::vector<LiveTextLine> lines = recognizeLines(window.image, recognizer);
    std::vector<std::string> texts;
    for (const LiveTextLine& line : lines) texts.push_back(line.text);
    std::vector<std::string> expected{drawn_text::MessageWindow::kTitle};
    expected.insert(expected.end(), std::begin(drawn_text::MessageWindow::kLines),
                    std::end(drawn_text::MessageWindow::kLines));
    ASSERT_EQ(texts, expected);
    ASSERT_EQ(lines[1].links.size(), 1u);
    EXPECT_EQ(lines[1].links[0].text, "+1 555 0100");
    EXPECT_EQ(lines[1].links[0].url, "tel:+15550100");
}

// On the real engine, the heading on an orange panel beside a black pane is a line of its own,
// there to be picked and copied whole.
TEST(LiveTextRecognition, ReadsTheHeadingOnAColouredPanelWithTesseract) {
    ensureGuiApplication();
    const drawn_text::ColouredPanels panels = drawn_text::colouredPanels();
    platform::TesseractTextRecognizer recognizer;
    const std::vector<LiveTextLine> lines = recognizeLines(panels.image, recognizer);
    const auto heading = std::ranges::find(lines, std::string(drawn_text::ColouredPanels::kHeading),
                                           &LiveTextLine::text);
    ASSERT_NE(heading, lines.end());
    EXPECT_GT(heading->rect.left(), 440) << "on the panel";
}

// --- text under marks ------------------------------------------------------------------------

// A line at (x, y), 20 px high, its characters boxed 10 px wide as a recogniser boxes them
// (white space unboxed).
LiveTextLine boxedLine(int id, const std::string& text, double x, double y) {
    LiveTextLine out{id, text, QRectF(x, y, 10.0 * static_cast<double>(text.size()), 20), {}, {}};
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
        if (text[static_cast<std::size_t>(i)] != ' ') out.glyphs.push_back({i, 1, QRectF(x + 10 * i, y, 10, 20)});
    }
    return out;
}

QPainterPath area(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

struct CoverCase {
    const char* name;
    QRectF cover;
    std::optional<std::string> left;  // none: the line is gone
};

// "Mail anna@example.org now": the address is characters 5 to 20, x 50 to 210.
const CoverCase kCoverCases[] = {
    {"Untouched", QRectF(0, 100, 400, 20), "Mail anna@example.org now"},
    {"AddressCut", QRectF(48, -2, 164, 24), "Mail now"},
    // Touching a character's box takes it, however little of it is covered.
    {"GrazedCharacter", QRectF(102, 15, 6, 10), "Mail anna@ xample.org now"},
    {"LineStart", QRectF(0, 0, 45, 20), "anna@example.org now"},
    {"Everything", QRectF(-5, -5, 300, 40), std::nullopt},
};

class CoverTest : public testing::TestWithParam<CoverCase> {};

TEST_P(CoverTest, TextUnderAMarkIsCutOut) {
    LiveTextLine line = boxedLine(3, "Mail anna@example.org now", 0, 0);
    line.links.push_back({0, LiveTextLink::Kind::email, "anna@example.org", "mailto:anna@example.org",
                          QRectF(50, 0, 160, 20)});
    const auto left = uncoveredPart(line, area(GetParam().cover));
    ASSERT_EQ(left.has_value(), GetParam().left.has_value());
    if (!left) return;
    EXPECT_EQ(left->text, *GetParam().left);
    EXPECT_EQ(left->id, 3);
    // What is left lies outside the mark, within the box that picks it; a link the mark
    // touches goes.
    for (const LiveTextGlyph& glyph : left->glyphs) {
        EXPECT_FALSE(glyph.box.intersects(GetParam().cover));
        EXPECT_TRUE(left->rect.contains(glyph.box));
    }
    EXPECT_EQ(left->links.empty(), GetParam().cover.intersects(line.links[0].rect));
}

INSTANTIATE_TEST_SUITE_P(LiveText, CoverTest, testing::ValuesIn(kCoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LiveTextCovers, ALineWithoutCharacterBoxesGoesWholeWhenTouched) {
    const LiveTextLine line{0, "card 4111 1111 1111 1111", QRectF(0, 0, 240, 20), {}, {}};
    EXPECT_FALSE(uncoveredPart(line, area(QRectF(200, 5, 10, 10))));
    EXPECT_EQ(uncoveredPart(line, area(QRectF(300, 5, 10, 10))), line);
}

// --- the model ------------------------------------------------------------------------------

LiveTextLine line(int id, QRectF rect, std::string text = {}) {
    return {id, text.empty() ? "line " + std::to_string(id) : std::move(text), rect, {}};
}

class LiveTextModelTest : public testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }

    std::unique_ptr<ScreenshotLiveText> makeModel() {
        LiveTextServices services;
        services.readLines = [this](const fs::path& url, const foundation::CancellationToken&) {
            std::scoped_lock lock(m_mutex);
            ++m_reads[url];
            return m_pictures[url];
        };
        services.pasteboard = &m_pasteboard;
        services.showCopied = [this](const std::string& text) { m_notices.push_back(text); };
        services.openURL = [this](const std::string& url) { m_opened.push_back(url); };
        return std::make_unique<ScreenshotLiveText>(services, m_poster);
    }

    void finishReads(int count = 1) {
        ASSERT_TRUE(m_poster.waitForPending(count, std::chrono::seconds(20)));
        m_poster.drain();
    }

    int reads(const fs::path& url) {
        std::scoped_lock lock(m_mutex);
        return m_reads[url];
    }

    // A unique name per test, as the cache is shared by the whole process.
    fs::path picture(const std::string& name) {
        return fs::path("/pictures") /
               (testing::UnitTest::GetInstance()->current_test_info()->name() + name + ".png");
    }

    // Turns Live Text on with three lines read from a picture.
    std::unique_ptr<ScreenshotLiveText> showing(std::vector<LiveTextLine> lines) {
        const fs::path url = picture("shown");
        {
            std::scoped_lock lock(m_mutex);
            m_pictures[url] = std::move(lines);
        }
        auto model = makeModel();
        model->activate();
        model->read(url);
        finishReads();
        return model;
    }

    std::mutex m_mutex;
    std::map<fs::path, std::vector<LiveTextLine>> m_pictures;  // guarded by m_mutex
    std::map<fs::path, int> m_reads;                            // guarded by m_mutex
    platform::FakeMainThreadPoster m_poster;
    platform::FakePasteboard m_pasteboard;
    std::vector<std::string> m_notices;
    std::vector<std::string> m_opened;
};

TEST_F(LiveTextModelTest, TheSmallestLineUnderThePointWinsWithSlop) {
    auto model = showing({line(0, QRectF(0, 0, 400, 100)), line(1, QRectF(50, 40, 100, 20)),
                          line(2, QRectF(500, 40, 100, 20))});
    EXPECT_EQ(model->lineAt({60, 50}, 4)->id, 1);
    EXPECT_EQ(model->lineAt({10, 10}, 4)->id, 0);
    EXPECT_EQ(model->lineAt({497, 50}, 4)->id, 2);  // 3 px outside
    EXPECT_EQ(model->lineAt({495, 50}, 4), nullptr);
    EXPECT_EQ(model->lineAt({604, 50}, 4), nullptr);  // the right edge is outside
}

TEST_F(LiveTextModelTest, PickingByClickShiftCtrlAndBand) {
    auto model = showing({line(0, QRectF(0, 0, 100, 20)), line(1, QRectF(0, 40, 100, 20)),
                          line(2, QRectF(0, 80, 100, 20))});
    using Set = std::set<int>;
    model->beginPress({10, 10}, {}, 4);
    EXPECT_EQ(model->selection(), Set{0});
    model->beginPress({10, 50}, Qt::ShiftModifier, 4);
    EXPECT_EQ(model->selection(), (Set{0, 1}));
    model->beginPress({10, 10}, Qt::ControlModifier, 4);  // Ctrl on a picked line removes it
    EXPECT_EQ(model->selection(), Set{1});
    model->beginPress({300, 300}, Qt::ShiftModifier, 4);  // off every line: kept
    EXPECT_EQ(model->selection(), Set{1});
    model->beginPress({300, 300}, {}, 4);  // a plain click there empties it
    EXPECT_TRUE(model->selection().empty());

    // A band from empty space over all three, then back over one.
    model->dragPress({50, 90});
    EXPECT_EQ(model->selection(), (Set{2}));
    EXPECT_EQ(model->band(), QRectF(50, 90, 250, 210));
    model->dragPress({50, -5});
    EXPECT_EQ(model->selection(), (Set{0, 1, 2}));
    model->endPress();
    EXPECT_FALSE(model->band());

    // A Ctrl-drag never removes: it adds to what was picked.
    model->beginPress({10, 90}, {}, 4);
    model->beginPress({300, 50}, Qt::ControlModifier, 4);
    model->dragPress({50, 45});
    EXPECT_EQ(model->selection(), (Set{1, 2}));
}

TEST_F(LiveTextModelTest, CopiesThePickedLinesInReadingOrder) {
    auto model = showing({line(0, QRectF(0, 0, 100, 20), "alpha"), line(1, QRectF(0, 40, 100, 20), "beta"),
                          line(2, QRectF(0, 80, 100, 20), "gamma")});
    EXPECT_FALSE(model->copySelection());
    EXPECT_TRUE(m_notices.empty());
    model->beginPress({10, 90}, {}, 4);
    model->beginPress({10, 10}, Qt::ShiftModifier, 4);
    EXPECT_EQ(model->selectedText(), "alpha\ngamma");
    EXPECT_TRUE(model->copySelection());
    EXPECT_EQ(m_pasteboard.textWrites().back(), "alpha\ngamma");
    model->copyAll();
    EXPECT_EQ(m_notices, (std::vector<std::string>{"alpha\ngamma", "alpha\nbeta\ngamma"}));
}

TEST_F(LiveTextModelTest, LinksOpenOnlyWithSafeSchemesAndCopyAsWritten) {
    auto model = makeModel();
    model->openLink({0, LiveTextLink::Kind::phone, "+44 (20) 7946-0000", "tel:+442079460000", {}});
    model->openLink({1, LiveTextLink::Kind::link, "file:///etc/passwd", "file:///etc/passwd", {}});
    EXPECT_EQ(m_opened, std::vector<std::string>{"tel:+442079460000"});
    model->copyLink({0, LiveTextLink::Kind::phone, "+44 (20) 7946-0000", "tel:+442079460000", {}});
    EXPECT_EQ(m_pasteboard.textWrites().back(), "+44 (20) 7946-0000");
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(LiveTextModelTest, NinthPictureEvictsTheFirst) {
    auto model = makeModel();
    model->activate();
    for (int i = 0; i <= 8; ++i) {
        model->read(picture(std::to_string(i)));
        finishReads();
    }
    model->read(picture("1"));  // cached: shown at once
    EXPECT_FALSE(model->isReading());
    EXPECT_EQ(reads(picture("1")), 1);
    model->read(picture("0"));  // dropped: read again
    EXPECT_TRUE(model->isReading());
    finishReads();
    EXPECT_EQ(reads(picture("0")), 2);
}

TEST_F(LiveTextModelTest, ResetDuringAReadOnlyFillsTheCache) {
    const fs::path url = picture("a");
    {
        std::scoped_lock lock(m_mutex);
        m_pictures[url] = {line(0, QRectF(0, 0, 10, 10))};
    }
    auto model = makeModel();
    model->read(url);  // off: nothing
    EXPECT_FALSE(model->isReading());
    model->activate();
    model->read(url);
    EXPECT_TRUE(model->isReading());
    model->reset();
    EXPECT_FALSE(model->isReading());
    EXPECT_FALSE(model->isActive());
    finishReads();
    EXPECT_TRUE(model->lines().empty());
    EXPECT_EQ(ScreenshotLiveText::cachedLines(url)->size(), 1u);

    model->activate();
    model->read(url);
    EXPECT_EQ(model->lines().size(), 1u);
    model->read(url);  // the same picture: nothing changes
    EXPECT_EQ(reads(url), 1);
}

TEST_F(LiveTextModelTest, ClosingDuringAReadNeitherWaitsNorHearsFromIt) {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    bool heldUntilReleased = false;
    bool cancelledWhenReleased = false;
    foundation::SerialQueue queue("live-text-test");
    LiveTextServices services;
    services.readQueue = &queue;
    // A slow read, held until the test lets go; the limit only keeps a close that waits for it
    // from hanging the test.
    services.readLines = [&](const fs::path&, const foundation::CancellationToken& token) {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        heldUntilReleased = changed.wait_for(lock, std::chrono::seconds(20), [&] { return released; });
        cancelledWhenReleased = token.isCancelled();
        return std::vector<LiveTextLine>{line(0, QRectF(0, 0, 10, 10))};
    };
    const fs::path url = picture("slow");
    auto model = std::make_unique<ScreenshotLiveText>(services, m_poster);
    model->activate();
    model->read(url);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return started; }));
    }

    model.reset();  // the read is still held here
    {
        std::scoped_lock lock(mutex);
        released = true;
    }
    changed.notify_all();
    queue.drain();
    m_poster.drain();
    EXPECT_TRUE(heldUntilReleased);
    EXPECT_TRUE(cancelledWhenReleased);
    EXPECT_FALSE(ScreenshotLiveText::cachedLines(url));
}

// --- in the editor model ----------------------------------------------------------------------

using LiveTextEditorTest = EditorModelTest;

TEST_F(LiveTextEditorTest, StartsOnlyWithAPictureAndEndsWithATool) {
    m_model->startLiveText();
    EXPECT_FALSE(m_model->liveText().isActive());

    m_model->load(capture());
    m_model->beginCrop();
    m_model->startLiveText();
    EXPECT_FALSE(m_model->isCropping());
    EXPECT_TRUE(m_model->liveText().isActive());
    EXPECT_EQ(m_model->liveText().imageURL(), m_model->liveTextImageURL());
    EXPECT_TRUE(m_model->liveText().isReading());

    m_model->selectTool(AnnotationTool::arrow);
    EXPECT_FALSE(m_model->liveText().isActive());
    EXPECT_FALSE(m_model->liveText().isReading());
}

TEST_F(LiveTextEditorTest, TextUnderABlurIsNeitherShownNorCopied) {
    // "Mail anna@example.org now" over "card 4111 1111 1111 1111".
    const std::vector<LiveTextLine> read{boxedLine(0, "Mail anna@example.org now", 20, 40),
                                         boxedLine(1, "card 4111 1111 1111 1111", 20, 80)};
    platform::FakePasteboard pasteboard;
    AnnotationEditorServices services{m_defaults, m_codec, m_poster};
    services.history = m_history.get();
    services.liveText.readLines = [read](const fs::path&, const foundation::CancellationToken&) {
        return read;
    };
    services.liveText.pasteboard = &pasteboard;
    AnnotationEditorModel model(std::move(services));
    model.load(capture());
    model.startLiveText();
    ASSERT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(20)));
    m_poster.drain();
    ASSERT_EQ(model.liveText().lines().size(), 2u);

    // A blur over the address (x 70 to 230) and a pixelation over the whole card number.
    AnnoShape blur{.id = {"blur"}, .x = 68, .y = 38,
                   .kind = RedactionProps{.kind = RedactionKind::blur, .w = 164, .h = 24, .density = 0.5}};
    AnnoShape pixelate{.id = {"pixelate"}, .x = 64, .y = 78,
                       .kind = RedactionProps{.kind = RedactionKind::pixelate, .w = 200, .h = 24, .density = 0.5}};
    model.engine().replaceDocument({blur, pixelate}, {});
    model.liveText().copyAll();
    ASSERT_FALSE(pasteboard.textWrites().empty());
    const std::string copied = pasteboard.textWrites().back();
    EXPECT_EQ(copied, "Mail now\ncard");
    for (const char* part : {"anna", "@", "example", "org", "4111", "1111"}) {
        EXPECT_EQ(copied.find(part), std::string::npos) << part;
    }
    // Nothing under the marks can be picked either.
    EXPECT_EQ(model.liveText().lineAt({150, 90}, 0), nullptr);
    model.liveText().selectAll();
    EXPECT_EQ(model.liveText().selectedText(), "Mail now\ncard");

    // Taking the blur off gives the address back.
    model.engine().replaceDocument({pixelate}, {});
    model.liveText().copyAll();
    EXPECT_EQ(pasteboard.textWrites().back(), "Mail anna@example.org now\ncard");
}

}  // namespace
}  // namespace annotation
