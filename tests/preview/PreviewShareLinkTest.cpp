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
}

// The notice is the one place a card-less upload shows: it follows the upload's progress in
// place, its Cancel stops the upload, and the notice then says so.
TEST_F(ShareLinkTest, ACardlessUploadsNoticeShowsItsProgressAndSaysWhenItWasCancelled) {
    const fs::path picture = addScreenshot();
    const Uuid upload = Uuid::make();
    shareLink().uploadAndCopyLink(picture, upload);
    ASSERT_EQ(m_notices.size(), 1u);
    m_uploader.report(upload, 0.27);
    m_uploader.report(upload, 0.271);  // the same figure: nothing to change
    m_uploader.report(upload, 0.6);
    ASSERT_EQ(m_noticeUpdates.size(), 2u);
    for (const auto& update : m_noticeUpdates) {
        EXPECT_EQ(update.id, m_notices[0].id) << "the shown notice changes, no new one comes";
        EXPECT_EQ(update.detail, picture.filename().string());
        EXPECT_EQ(update.actions.size(), 1u);
    }
    EXPECT_EQ(m_noticeUpdates[0].title, "Uploading… 27%");
    EXPECT_EQ(m_noticeUpdates[1].title, "Uploading… 60%");

    ASSERT_EQ(m_notices.back().actions.size(), 1u);
    EXPECT_EQ(m_notices.back().actions[0].title, "Cancel");
    m_notices.back().actions[0].perform();
    EXPECT_FALSE(m_uploader.isUploading(upload));
    EXPECT_EQ(noticeTitles(), (std::vector<std::string>{"Uploading…", "Upload cancelled"}));
    EXPECT_EQ(m_notices.back().detail, picture.filename().string());
    EXPECT_TRUE(m_notices.back().duration.has_value());

    // An upload that ended follows nothing more.
    m_uploader.report(upload, 0.9);
    EXPECT_EQ(m_noticeUpdates.size(), 2u);
}

}  // namespace
}  // namespace preview
