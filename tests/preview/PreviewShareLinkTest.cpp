#include "preview/PreviewShareLink.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PreviewFixture.h"

namespace preview {
namespace {

using foundation::Uuid;
using testing::FakeUploader;

class ShareLinkTest : public testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        makeCards(m_uploader);
    }
    PreviewShareLink& shareLink() { return m_cards->shareLink(); }

    FakeUploader m_uploader;
};

TEST_F(ShareLinkTest, WithoutAnEndpointTheLinkActionOnlySaysSo) {
    makeCards(m_noUpload);
    const Uuid id = addCard(addScreenshot());
    shareLink().copyLink(id);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Links are coming soon");
    EXPECT_EQ(m_notices[0].detail, "For now, Save or Copy to share it.");
    EXPECT_TRUE(m_pasteboard.textWrites().empty());
    EXPECT_FALSE(leaving(id));
}

TEST_F(ShareLinkTest, OneUploadPerCardThenTheLinkIsCopiedRecordedAndTheCardLeaves) {
    const fs::path picture = addScreenshot();
    const Uuid id = addCard(picture);
    shareLink().copyLink(id);
    shareLink().copyLink(id);  // pressed twice quickly
    EXPECT_EQ(m_uploader.uploads.size(), 1u);
    EXPECT_TRUE(stack().linkingItemIDs().contains(id));

    m_uploader.finish(id, "https://share.example/abc");
    EXPECT_EQ(m_pasteboard.textWrites(), std::vector<std::string>{"https://share.example/abc"});
    EXPECT_EQ(m_history->items().front().cloudURL, "https://share.example/abc");
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"Link copied"});
    EXPECT_TRUE(leaving(id));
    EXPECT_FALSE(stack().linkingItemIDs().contains(id));

    // Brought back later: the link is copied again at once, without a second upload.
    m_clock.advance(1);
    stack().add({.id = id, .url = picture});
    shareLink().copyLink(id);
    EXPECT_EQ(m_uploader.uploads.size(), 1u);
    EXPECT_EQ(m_pasteboard.textWrites().size(), 2u);
    EXPECT_TRUE(leaving(id));
}

TEST_F(ShareLinkTest, AFailedUploadKeepsTheCardAndCanBeRetriedACancelledOneSaysNothing) {
    const Uuid id = addCard(addScreenshot());
    shareLink().copyLink(id);
    m_uploader.finish(id, std::nullopt, {.description = "The server answered 500."});
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Upload failed");
    EXPECT_EQ(m_notices[0].detail, "The server answered 500.");
    EXPECT_FALSE(leaving(id));

    shareLink().copyLink(id);
    EXPECT_EQ(m_uploader.uploads.size(), 2u);
    m_uploader.cancelUpload(id);
    EXPECT_EQ(m_notices.size(), 1u);
    EXPECT_FALSE(stack().linkingItemIDs().contains(id));
    EXPECT_FALSE(leaving(id));
}

TEST_F(ShareLinkTest, ACardlessUploadReplacesItsUploadingNotice) {
    const fs::path picture = addScreenshot();
    const Uuid upload = Uuid::make();
    shareLink().uploadAndCopyLink(picture, upload);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Uploading…");
    EXPECT_EQ(m_notices[0].detail, picture.filename().string());
    EXPECT_FALSE(m_notices[0].duration.has_value());
    m_uploader.finish(upload, "https://share.example/x");
    EXPECT_EQ(noticeTitles(), (std::vector<std::string>{"Uploading…", "Link copied"}));

    // The notice is the one place a card-less upload shows: its Cancel stops it, and the
    // notice goes.
    const Uuid cancelled = Uuid::make();
    shareLink().uploadAndCopyLink(picture, cancelled);
    ASSERT_EQ(m_notices.back().title, "Uploading…");
    ASSERT_EQ(m_notices.back().actions.size(), 1u);
    EXPECT_EQ(m_notices.back().actions[0].title, "Cancel");
    EXPECT_TRUE(m_uploader.isUploading(cancelled));
    m_notices.back().actions[0].perform();
    EXPECT_FALSE(m_uploader.isUploading(cancelled));
    EXPECT_EQ(m_noticeDismissals, 1);
    EXPECT_EQ(m_notices.back().title, "Uploading…") << "nothing else is said";
}

}  // namespace
}  // namespace preview
