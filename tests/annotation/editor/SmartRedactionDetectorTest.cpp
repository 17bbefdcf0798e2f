#include "annotation/editor/SmartRedactionDetector.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <unistd.h>

#include <QImage>
#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include "annotation/editor/GuiApplication.h"
#include "foundation/BackgroundTask.h"
#include "platform/fake/FakeFaceDetector.h"
#include "platform/fake/FakeTextRecognizer.h"
#include "platform/linux/QtImageCodec.h"

namespace annotation {
namespace {

using K = SmartRedactionKind;

struct Found {
    std::string text;
    K kind;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
    *out << '"' << found.text << "\" " << foundation::json::enumName(found.kind);
}

std::vector<Found> found(const std::string& line) {
    const QString text = QString::fromStdString(line);
    std::vector<Found> result;
    for (const SmartRedactionMatch& match : sensitiveMatches(text)) {
        result.push_back({text.mid(match.location, match.length).toStdString(), match.kind});
    }
    return result;
}

struct RuleCase {
    const char* name;
    std::string line;
    std::vector<Found> expected;
};

const RuleCase kRuleCases[] = {
    {"EmailInCapitals", "Write to ANNA.BELL@EXAMPLE.ORG today", {{"ANNA.BELL@EXAMPLE.ORG", K::email}}},
    {"EmailInSmallLetters", "mail anna@example.org", {{"anna@example.org", K::email}}},
    {"TwoEmails", "a@example.com, b@example.net",
     {{"a@example.com", K::email}, {"b@example.net", K::email}}},
    // The e-mail rule and the link rule overlap: one region of the earlier kind.
    {"EmailInsideALink", "see https://example.com/u/anna@example.org now",
     {{"https://example.com/u/anna@example.org", K::email}}},
    {"WebAddress", "open www.example.com/path", {{"www.example.com/path", K::link}}},
    {"Ipv4", "server 10.0.0.1 is up", {{"10.0.0.1", K::address}}},
    {"Ipv4OutOfRange", "version 256.1.1.1", {}},
    // Eight or more digits are also a phone number over the same characters.
    {"Ipv4WithEightDigits", "host 192.168.1.1", {{"192.168.1.1", K::phone}}},
    {"SevenDigitsAreNoPhone", "call 5551234", {}},
    // The sign and the bracket before the first digit belong to the number.
    {"PhoneWithSeparators", "call +1 (555) 123-4567 now", {{"+1 (555) 123-4567", K::phone}}},
    {"PhoneInBrackets", "call (555) 123-4567 now", {{"(555) 123-4567", K::phone}}},
    {"SixteenDigitsAreNoPhone", "ref 1234567890123456", {}},
    {"CardWithSpaces", "card 4111 1111 1111 1111", {{"4111 1111 1111 1111", K::card}}},
    {"CardWithHyphens", "card 4111-1111-1111-1111", {{"4111-1111-1111-1111", K::card}}},
    {"CardFailingLuhn", "card 4111 1111 1111 1112", {}},
    {"LettersOnlyAreNoKey", "abcdefghijklmnopqrstuvwx", {}},
    {"TokenWithSixHyphens", "a1b2-c3d4-e5f6-g7h8-i9j0-k1l2-m3", {{"a1b2-c3d4-e5f6-g7h8-i9j0-k1l2-m3", K::secret}}},
    {"TokenWithSevenHyphens", "a1b2-c3d4-e5f6-g7h8-i9j0-k1l2-m3n4-p5", {}},
    {"PrefixedKey", "key sk_live_abcdefgh1234", {{"sk_live_abcdefgh1234", K::secret}}},
    {"CloudAccessKey", "AKIAIOSFODNN7EXAMPLE", {{"AKIAIOSFODNN7EXAMPLE", K::secret}}},
    {"SignedWebToken", "eyJhbGciOi.eyJzdWIiOi.SflKxwRJSM", {{"eyJhbGciOi.eyJzdWIiOi.SflKxwRJSM", K::secret}}},
    {"LabelCoversTheFirstWordOnly", "password: x y", {{"x", K::secret}}},
    {"LabelInCapitals", "API KEY = hunter2 and more", {{"hunter2", K::secret}}},
    {"AmountWithSignAndSuffix", "raised $ 12.5K this year", {{"$ 12.5K", K::amount}}},
    {"AmountWithCode", "costs 300 EUR", {{"300 EUR", K::amount}}},
    {"BareNumberIsNoAmount", "costs 300", {}},
};

class RuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, FindsWhatTheRulesDescribe) {
    EXPECT_EQ(found(GetParam().line), GetParam().expected) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(SmartRedaction, RuleTest, testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmartRedactionRules, LongTokensMayHoldMoreSeparatorsTheLongerTheyAre) {
    // 64 characters: up to 8 hyphens.
    const QString eight = QStringLiteral("abcdef12-abcdef12-abcdef12-abcdef12-abcdef12-abcdef12-abcdef12-a-");
    ASSERT_EQ(eight.size(), 65);
    EXPECT_TRUE(isPlausibleLongToken(eight.left(64)));
    EXPECT_FALSE(isPlausibleLongToken(QStringLiteral("abcdef1-abcdef1-abcdef1-abcdef1-abcdef1-abcdef1-abcdef1-abc-def-")));
    EXPECT_FALSE(isPlausibleLongToken(QStringLiteral("123456789012345678901234")));
}

TEST(SmartRedactionRules, MergeKeepsTheEarliestKindAndJoinsTouchingMatches) {
    const std::vector<SmartRedactionMatch> merged = mergedMatches({
        {10, 5, K::card},
        {0, 4, K::amount},
        {4, 2, K::secret},   // touches the first: joined
        {12, 6, K::phone},   // overlaps the card: phone comes first in the kinds' order
        {30, 2, K::link},
    });
    EXPECT_EQ(merged, (std::vector<SmartRedactionMatch>{
                          {0, 6, K::secret}, {10, 8, K::phone}, {30, 2, K::link}}));
}

TEST(SmartRedactionGeometry, TextMarginsInPixels) {
    struct Case {
        int width;
        double pixels;
    };
    for (const Case& c : {Case{600, 6}, Case{4000, 8}, Case{300, 3.6}}) {
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(textPadding(c.width, 1000).width() * c.width, c.pixels, 1e-9);
    }
    EXPECT_NEAR(textPadding(1000, 400).height(), 0.01, 1e-12);
    EXPECT_EQ(textPadding(1, 0), QSizeF(0.012, 0.012));
}

TEST(SmartRedactionGeometry, FacesGrowAndSmallOnesGo) {
    const auto face = faceRegion(QRectF(0.4, 0.4, 0.1, 0.2));
    ASSERT_TRUE(face);
    EXPECT_NEAR(face->bounds.left(), 0.382, 1e-12);
    EXPECT_NEAR(face->bounds.right(), 0.518, 1e-12);
    EXPECT_NEAR(face->bounds.top(), 0.356, 1e-12);
    EXPECT_NEAR(face->bounds.bottom(), 0.644, 1e-12);
    EXPECT_EQ(face->kind, K::face);
    EXPECT_NEAR(faceRegion(QRectF(0.95, 0, 0.1, 0.1))->bounds.right(), 1, 1e-12);
    EXPECT_FALSE(faceRegion(QRectF(0.5, 0.5, 0.0029, 0.1)));
}

TEST(SmartRedactionGeometry, NearDuplicatesGoWithinOneKindOnly) {
    const SmartRedactionRegion text{"a@b.cd", QRectF(0.1, 0.1, 0.2, 0.05), K::amount};
    const SmartRedactionRegion same{"x", QRectF(0.1, 0.1, 0.2, 0.049), K::amount};
    const SmartRedactionRegion face{"", QRectF(0.05, 0.05, 0.3, 0.3), K::face};
    const SmartRedactionRegion apart{"y", QRectF(0.5, 0.5, 0.2, 0.05), K::amount};
    EXPECT_EQ(removingNearDuplicates({text, same, face, apart}),
              (std::vector<SmartRedactionRegion>{text, face, apart}));
}

TEST(SmartRedactionGeometry, AMatchCoversItsCharactersWithTheMargin) {
    platform::RecognizedLine line{.text = "mail a@b.org", .box = QRectF(100, 50, 120, 10)};
    // 10 px per character, as the fake boxes them.
    for (int i = 0; i < 12; ++i) {
        if (i != 4) line.characters.push_back({i, 1, QRectF(100 + 10 * i, 50, 10, 10)});
    }
    const auto regions = lineRegions(line, QSizeF(1000, 500), textPadding(1000, 500));
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].text, "a@b.org");
    EXPECT_NEAR(regions[0].bounds.left() * 1000, 150 - 6, 1e-9);
    EXPECT_NEAR(regions[0].bounds.right() * 1000, 220 + 6, 1e-9);
    EXPECT_NEAR(regions[0].bounds.top() * 500, 50 - 4, 1e-9);

    line.characters.clear();  // no character boxes: the whole line
    EXPECT_NEAR(lineRegions(line, QSizeF(1000, 500), QSizeF(0, 0))[0].bounds.left(), 0.1, 1e-12);
}

class DetectorTest : public testing::Test {
protected:
    void SetUp() override { ensureGuiApplication(); }

    platform::FakeTextRecognizer m_text;
    platform::FakeFaceDetector m_faces;
    platform::QtImageCodec m_codec;
    SmartRedactionDetector m_detector{m_text, m_faces, m_codec};
    QImage m_picture = [] {
        QImage image(1000, 500, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }();
};

TEST_F(DetectorTest, TextRegionsComeBeforeFaces) {
    m_text.setLines({{.text = "mail a@b.org", .box = QRectF(100, 50, 120, 10)},
                     {.text = "total $ 40", .box = QRectF(100, 300, 100, 10)}});
    m_faces.setFaces({QRectF(10, 10, 100, 100)});
    const auto regions = m_detector.sensitiveRegions(m_picture, foundation::CancellationToken());
    ASSERT_EQ(regions.size(), 3u);
    EXPECT_EQ(regions[0].kind, K::email);
    EXPECT_EQ(regions[1].kind, K::amount);
    EXPECT_EQ(regions[2].kind, K::face);
}

TEST_F(DetectorTest, ACancelledCallOrAnUnreadableFileFindsNothing) {
    m_text.setLines({{.text = "mail a@b.org", .box = QRectF(100, 50, 120, 10)}});
    foundation::CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_TRUE(m_detector.sensitiveRegions(m_picture, cancelled).empty());
    EXPECT_TRUE(m_detector.sensitiveRegions("/nonexistent/shot.png", {}).empty());
}

// A JPEG stored sideways with an orientation tag is read upright, so the boxes fit the picture
// the editor shows.
TEST_F(DetectorTest, ReadsThePictureUpright) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("kc-upright-" + std::to_string(::getpid()) + ".jpg");
    // Qt writes no orientation tag, so one is put in by hand: an Exif segment right after the
    // start marker whose one entry says "turn 90° clockwise to show" (orientation 6).
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(m_picture.copy(0, 0, 300, 200).save(&buffer, "JPEG"));
    const char exif[] = "\xFF\xE1\x00\x22" "Exif\0\0" "II\x2A\x00\x08\x00\x00\x00"
                        "\x01\x00" "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"
                        "\x00\x00\x00\x00";
    bytes.insert(2, QByteArray(exif, sizeof(exif) - 1));
    QFile out(QString::fromStdString(file.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    QImageReader stored(QString::fromStdString(file.string()));
    stored.setAutoTransform(false);
    ASSERT_EQ(stored.size(), QSize(300, 200));  // stored sideways, with the tag
    (void)m_detector.sensitiveRegions(file, {});
    std::filesystem::remove(file);
    ASSERT_EQ(m_text.calls().size(), 1u);
    EXPECT_EQ(m_text.calls()[0].imageSize, QSize(200, 300));
}

}  // namespace
}  // namespace annotation
