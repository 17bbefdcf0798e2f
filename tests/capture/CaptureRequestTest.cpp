#include "capture/CaptureRequest.h"

#include <string>

#include <gtest/gtest.h>

namespace capture {
namespace {

TEST(CaptureActionTest, RawValuesMatchCaseNamesExactly) {
    struct Case {
        const char* raw;
        std::optional<CaptureAction> action;
    };
    const Case cases[] = {
        {"screenshot", CaptureAction::screenshot},
        {"record", CaptureAction::record},
        {"gif", CaptureAction::gif},
        {"scroll", CaptureAction::scroll},
        {"text", CaptureAction::text},
        {"Screenshot", std::nullopt},  // case-sensitive
        {"video", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(captureAction(c.raw), c.action);
        if (c.action) {
            EXPECT_EQ(rawValue(*c.action), c.raw);
        }
    }
}

TEST(CaptureActionTest, AllCasesInDeclarationOrderAndHashedAsRawValue) {
    EXPECT_EQ(kAllCaptureActions,
              (std::array{CaptureAction::screenshot, CaptureAction::record, CaptureAction::gif,
                          CaptureAction::scroll, CaptureAction::text}));
    for (const auto action : kAllCaptureActions) {
        EXPECT_EQ(std::hash<CaptureAction>{}(action), std::hash<std::string_view>{}(rawValue(action)));
    }
}

TEST(CaptureRequestTest, TargetsEqualOnlyWithinTheSameCase) {
    using Target = CaptureRequest::Target;
    const QRectF wholeDisplay(0, 0, 1440, 900);
    EXPECT_NE(Target::area(wholeDisplay), Target::display());
    EXPECT_EQ(Target::area(wholeDisplay), Target::area(QRectF(0, 0, 1440, 900)));
    // Exact, not fuzzy: a difference far below QRectF's tolerance still counts.
    EXPECT_NE(Target::area(QRectF(0, 0, 100, 100)), Target::area(QRectF(0, 0, 100, 100.0000000001)));
    EXPECT_EQ(Target::window(7), Target::window(7));
    EXPECT_NE(Target::window(7), Target::window(8));
    EXPECT_NE(Target::window(0), Target::display());
    EXPECT_EQ(Target::display(), Target::display());
}

TEST(CaptureRequestTest, RequestsDifferingOnlyInDelayAreNotEqual) {
    const CaptureRequest now{CaptureAction::screenshot, CaptureRequest::Target::display(), 1, 0};
    CaptureRequest later = now;
    later.delaySeconds = 3;
    EXPECT_NE(now, later);
    later.delaySeconds = 0;
    EXPECT_EQ(now, later);
}

}  // namespace
}  // namespace capture
