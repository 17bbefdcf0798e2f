// Detection on real backends: Tesseract reads a generated interface page and every planted
// detail is found where it was drawn.
#include <gtest/gtest.h>

#include <QDir>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/GuiApplication.h"
#include "annotation/editor/LiveTextRecognition.h"
#include "annotation/editor/SensitivePage.h"
#include "annotation/editor/SmartRedactionDetector.h"
#include "foundation/BackgroundTask.h"
#include "foundation/Json.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/linux/OpenCvFaceDetector.h"
#include "platform/linux/QtImageCodec.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "support/TempStorage.h"

namespace annotation {
namespace {

class SmartRedactionPageTest : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        ensureGuiApplication();
    }

    platform::TesseractTextRecognizer m_text;
    platform::OpenCvFaceDetector m_faces;
    platform::QtImageCodec m_codec;
    SmartRedactionDetector m_detector{m_text, m_faces, m_codec};
};

TEST_F(SmartRedactionPageTest, FindsEveryDetailWhereItWasDrawn) {
    const sensitive_page::Page page = sensitive_page::referencePage();
    const auto file = root() / "page.png";
    ASSERT_TRUE(page.image.save(QString::fromStdString(file.string())));

    const std::vector<SmartRedactionRegion> regions = m_detector.sensitiveRegions(file, {});
    const QSizeF margin = textPadding(page.image.width(), page.image.height());
    for (const sensitive_page::Planted& planted : page.planted) {
        SCOPED_TRACE(foundation::json::enumName(planted.kind));
        const auto found = std::ranges::find_if(regions, [&](const SmartRedactionRegion& region) {
            return region.kind == planted.kind &&
                   sensitive_page::coversWithin(region.bounds, planted.ink, page.image.size(), margin, 4);
        });
        EXPECT_NE(found, regions.end());
    }
    // Nothing else: the filler holds no detail and the page no face.
    EXPECT_EQ(regions.size(), page.planted.size());
}

TEST_F(SmartRedactionPageTest, LiveTextReadsThePageInReadingOrderWithItsLinks) {
    // The part of the page with the details.
    const QImage part = sensitive_page::referencePage().image.copy(0, 0, 1920, 500);
    const std::vector<LiveTextLine> lines = recognizeLines(part, m_text);
    ASSERT_GE(lines.size(), 10u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_FALSE(readsBefore(lines[i].rect, lines[i - 1].rect)) << lines[i].text;
    }
    const auto links = [&](LiveTextLink::Kind kind) {
        std::vector<std::string> urls;
        for (const LiveTextLine& line : lines) {
            for (const LiveTextLink& link : line.links) {
                if (link.kind == kind) urls.push_back(link.url);
            }
        }
        return urls;
    };
    EXPECT_EQ(links(LiveTextLink::Kind::link), std::vector<std::string>{"https://docs.example.com/start"});
    EXPECT_EQ(links(LiveTextLink::Kind::email), std::vector<std::string>{"mailto:anna.bell@example.org"});
    EXPECT_EQ(links(LiveTextLink::Kind::phone), std::vector<std::string>{"tel:+15552345678"});
}

TEST_F(SmartRedactionPageTest, TheFaceDetectorFindsNoFaceInText) {
    const sensitive_page::Page page = sensitive_page::referencePage();
    EXPECT_TRUE(m_faces.detectFaces(page.image, {}).empty());
    platform::OpenCvFaceDetector missing(root() / "no-cascade.xml");
    EXPECT_TRUE(missing.detectFaces(page.image, {}).empty());
}


// The editor's road on the real recogniser: Smart Redact blurs what it found on the page, and
// Live Text's Copy All then gives no part of any hidden detail, only the text around them.
class RedactedPageCopyTest : public EditorModelTest {
protected:
    platform::TesseractTextRecognizer m_text;
    platform::OpenCvFaceDetector m_faces;
    SmartRedactionDetector m_detector{m_text, m_faces, m_codec};
    platform::FakePasteboard m_pasteboard;
};

TEST_F(RedactedPageCopyTest, CopyAllAfterABlurGivesNothingOfTheHiddenDetails) {
    const sensitive_page::Page page = sensitive_page::referencePage();
    const auto file = root() / "in" / "page.png";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(page.image.save(QString::fromStdString(file.string())));

    AnnotationEditorServices services{m_defaults, m_codec, m_poster};
    services.history = m_history.get();
    services.detectSensitiveRegions = m_detector.asService();
    services.liveText.readLines = [this](const std::filesystem::path& picture,
                                         const foundation::CancellationToken& token) {
        return recognizeLines(picture, m_text, m_codec, token);
    };
    services.liveText.pasteboard = &m_pasteboard;
    AnnotationEditorModel model(std::move(services));
    model.load(m_history->addScreenshot(file).value());

    model.startSmartRedactionScan();
    ASSERT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(60)));
    m_poster.drain();
    ASSERT_TRUE(model.hasCurrentSmartRedactionScan());
    for (const sensitive_page::Planted& planted : page.planted) model.setSmartRedactionKind(planted.kind, true);
    ASSERT_EQ(model.smartRedactionCover(), SmartRedactionCover::blur);
    ASSERT_EQ(model.applySmartRedaction(), static_cast<std::int64_t>(page.planted.size()));

    model.startLiveText();
    ASSERT_TRUE(m_poster.waitForPending(1, std::chrono::seconds(60)));
    m_poster.drain();
    ASSERT_TRUE(model.liveText().isActive());
    ASSERT_FALSE(model.liveText().isReading());
    model.liveText().copyAll();
    ASSERT_FALSE(m_pasteboard.textWrites().empty());
    const std::string copied = m_pasteboard.textWrites().back();
    EXPECT_NE(copied.find("Account settings"), std::string::npos) << copied;
    // A cover reaches a little past its detail, and a character it touches goes with it.
    EXPECT_NE(copied.find("Contact"), std::string::npos) << copied;
    // The amount's cover can take the last letter of the label before it.
    EXPECT_NE(copied.find("Total du"), std::string::npos) << copied;
    for (const char* part : {"anna", "bell", "example", "@", "555", "234", "4242", "docs.", "10.0.0",
                             "AKIA", "1,250"}) {
        EXPECT_EQ(copied.find(part), std::string::npos) << part << " in:\n" << copied;
    }
}

}  // namespace
}  // namespace annotation
