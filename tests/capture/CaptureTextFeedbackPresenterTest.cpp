#include "capture/CaptureTextFeedbackPresenter.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using capture::CaptureTextFeedbackPresenter;

TEST(CaptureTextFeedbackPresenter, CountsNonEmptyLinesAndPreviewsTheFirst) {
    struct Case {
        const char* name;
        std::string text;
        std::string title;
        std::string detail;
    };
    const std::vector<Case> cases{
        {"OneWord", "hello", "Copied 1 line", "hello"},
        {"BlankLineNotCounted", "one\ntwo\n\nthree", "Copied 3 lines", "one"},
        {"LeadingNewlines", "\n\nfirst\nsecond\n", "Copied 2 lines", "first"},
        // A line of spaces counts, and the detail is not trimmed.
        {"LineOfSpacesCounts", "  \nnext", "Copied 2 lines", "  "},
        {"OnlyNewlinesIsZeroWithTheWholeText", "\n\n", "Copied 0 lines", "\n\n"},
        {"Empty", "", "Copied 0 lines", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const notch::NotchNotice notice = CaptureTextFeedbackPresenter::copiedNotice(c.text);
        EXPECT_EQ(notice.title, c.title);
        EXPECT_EQ(notice.detail, std::optional<std::string>(c.detail));
    }
}

TEST(CaptureTextFeedbackPresenter, PostsAShortNoticeWithFreshIdentity) {
    std::vector<notch::NotchNotice> posted;
    const CaptureTextFeedbackPresenter presenter(
        [&](notch::NotchNotice notice) { posted.push_back(std::move(notice)); });

    presenter.showCopied("a\nb");
    presenter.showCopied("a\nb");

    ASSERT_EQ(posted.size(), 2u);
    const notch::NotchNotice& notice = posted.front();
    EXPECT_EQ(notice.symbol, "text.viewfinder");
    EXPECT_EQ(notice.title, "Copied 2 lines");
    EXPECT_TRUE(notice.actions.empty());
    EXPECT_FALSE(notice.isPrompt);
    ASSERT_TRUE(notice.duration.has_value());
    EXPECT_DOUBLE_EQ(notice.duration->count(), 2.2);
    EXPECT_NE(posted[0].id, posted[1].id);  // each replaces the one before
}

}  // namespace
