#include "preview/PreviewTextCopy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PreviewFixture.h"

namespace preview {
namespace {

using foundation::Uuid;

class TextCopyTest : public testing::PreviewFixture {
protected:
    // Runs the copy-text action of a card and waits for the recognition to come back.
    void copyTextAndWait(const fs::path& picture) {
        bool done = false;
        m_cards->textCopy().recognizeText(picture, [&] { done = true; });
        processEventsUntil([&] { return done; });
        ASSERT_TRUE(done);
    }
};

TEST_F(TextCopyTest, RecognisedTextGoesToTheClipboardAsRecognised) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // top to bottom
        std::string copied;              // "" when nothing may be copied
        std::string title;
    };
    const std::vector<Case> cases{
        {"two lines", {"Hello there", "Second line"}, "Hello there\nSecond line", "Copied 2 lines"},
        {"one line", {"Total: 42"}, "Total: 42", "Copied 1 line"},
        {"white space only", {"   "}, "", "No text here"},
        {"nothing", {}, "", "No text here"},
    };
    const fs::path picture = makePng(root() / "text.png", 400, 200, Qt::white);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<platform::RecognizedLine> lines;
        for (size_t row = 0; row < c.lines.size(); ++row) {
            lines.push_back({.text = c.lines[row], .box = QRectF(10, 10 + 40.0 * row, 200, 20), .confidence = 0.9});
        }
        m_recognizer.setLines(lines);
        m_notices.clear();
        const size_t before = m_pasteboard.textWrites().size();

        copyTextAndWait(picture);
        ASSERT_EQ(m_notices.size(), 1u);
        EXPECT_EQ(m_notices[0].title, c.title);
        if (c.copied.empty()) {
            EXPECT_EQ(m_pasteboard.textWrites().size(), before) << "the clipboard keeps what it held";
            EXPECT_EQ(m_notices[0].symbol, "text.viewfinder");
            EXPECT_EQ(m_notices[0].detail, "Try a tighter box around the words.");
        } else {
            ASSERT_EQ(m_pasteboard.textWrites().size(), before + 1);
            EXPECT_EQ(m_pasteboard.textWrites().back(), c.copied);
        }
    }
}

TEST_F(TextCopyTest, AnUnreadablePictureHasNoText) {
    m_recognizer.setLines({{.text = "never read", .box = QRectF(0, 0, 10, 10), .confidence = 1}});
    copyTextAndWait(root() / "missing.png");
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"No text here"});
    EXPECT_TRUE(m_pasteboard.textWrites().empty());
}

TEST_F(TextCopyTest, TheCardActionReadsPictureCardsOnly) {
    m_recognizer.setLines({{.text = "Card text", .box = QRectF(10, 10, 150, 20), .confidence = 1}});
    const fs::path picture = makePng(root() / "card.png", 300, 100, Qt::white);
    stack().add({.url = picture, .kind = PreviewMediaKind::video});
    m_cards->textCopy().copyText(stack().items().front().id);
    m_cards->textCopy().copyText(Uuid::make());
    stack().add({.url = picture, .kind = PreviewMediaKind::image});
    const Uuid card = stack().items().front().id;
    m_cards->textCopy().copyText(card);
    processEventsUntil([&] { return !m_notices.empty(); });

    EXPECT_EQ(m_pasteboard.textWrites(), std::vector<std::string>{"Card text"});
    EXPECT_EQ(m_recognizer.calls().size(), 1u) << "the recording card was not read";
    EXPECT_EQ(stack().items().size(), 2u);
    EXPECT_FALSE(stack().dismissingItemIDs().contains(card)) << "the card stays as it was";
}

}  // namespace
}  // namespace preview
