#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "cloud/CloudUploadRequest.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/linux/QtImageCodec.h"
#include "support/TempStorage.h"

namespace {

using cloud::CloudUploadError;
using Headers = std::vector<std::pair<std::string, std::string>>;

TEST(CloudUploadRequest, EndpointFromTheWorkerURL) {
    struct Case {
        const char* workerURL;
        std::optional<std::string> endpoint;  // none: refused with `error`
        CloudUploadError::Kind error = CloudUploadError::Kind::invalidURL;
    };
    const Case cases[] = {
        {"https://up.example", "https://up.example/api/upload"},
        {"  https://up.example// \n", "https://up.example/api/upload"},
        {"up.example/", "https://up.example/api/upload"},
        {"HTTPS://Up.Example", "HTTPS://Up.Example/api/upload"},
        {"https://up.example/api/upload", "https://up.example/api/upload/api/upload"},
        {"https://up.example/base/", "https://up.example/base/api/upload"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080/api/upload"},
        {"http://localhost:9", "http://localhost:9/api/upload"},
        {"http://[::1]:9", "http://[::1]:9/api/upload"},
        {"http://up.example", std::nullopt, CloudUploadError::Kind::insecureURL},
        {"http://127.0.0.1.up.example", std::nullopt, CloudUploadError::Kind::insecureURL},
        {"   ", std::nullopt},
        {"httpbin.example", std::nullopt},
        {"https://", std::nullopt},
        {"https://up example", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.workerURL);
        const auto endpoint = cloud::workerEndpoint(c.workerURL, "/api/upload");
        if (c.endpoint) {
            ASSERT_TRUE(endpoint.has_value()) << endpoint.error().description();
            EXPECT_EQ(*endpoint, *c.endpoint);
        } else {
            ASSERT_FALSE(endpoint.has_value()) << *endpoint;
            EXPECT_EQ(endpoint.error().kind, c.error);
        }
    }
    EXPECT_EQ(cloud::workerEndpoint("http://up.example", "/x").error().description(),
              "The worker URL must start with https:// unless it points to this computer.");
    EXPECT_EQ(cloud::workerEndpoint("   ", "/x").error().description(), "Invalid worker URL.");
}

TEST(CloudUploadRequest, MimeTypeAndKindByExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.png", "image/png"},        {"a.JPG", "image/jpeg"},       {"a.jpeg", "image/jpeg"},
        {"a.heic", "image/heic"},      {"a.gif", "image/gif"},        {"a.webp", "image/webp"},
        {"a.mov", "video/quicktime"},  {"a.M4V", "video/mp4"},        {"a.mp4", "video/mp4"},
        {"a.mkv", "video/x-matroska"}, {"a.webm", "video/webm"},      {"a.tiff", "application/octet-stream"},
        {"noextension", "application/octet-stream"},
    };
    for (const auto& [file, type] : cases) EXPECT_EQ(cloud::mimeType(file), type) << file;
    EXPECT_EQ(cloud::mediaKind("video/mp4"), cloud::MediaKind::video);
    EXPECT_EQ(cloud::mediaKind("application/octet-stream"), cloud::MediaKind::image);
}

TEST(CloudUploadRequest, HeadersInOrderWithTheirExactValues) {
    cloud::UploadFacts image;
    image.file = "/nowhere/shot.png";
    image.fileName = "shot.png";
    image.mimeType = "image/png";
    image.pixelSize = std::pair(1440, 900);
    image.title = " a b ";
    image.socialEnabled = false;
    image.workerURL = "https://up.example/";
    image.uploadToken = "  tok\n";
    auto request = cloud::makeUploadRequest(image);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->method, "PUT");
    EXPECT_EQ(request->url, "https://up.example/api/upload");
    EXPECT_EQ(request->bodyFile, image.file);
    EXPECT_EQ(request->idleTimeout, std::chrono::seconds(300));
    EXPECT_EQ(request->headers, (Headers{{"Authorization", "Bearer tok"},
                                         {"Content-Type", "image/png"},
                                         {"X-Filename", "shot.png"},
                                         {"X-Media-Type", "image"},
                                         {"X-Width", "1440"},
                                         {"X-Height", "900"},
                                         {"X-Title", "%20a%20b%20"},
                                         {"X-Social-Enabled", "false"}}));

    cloud::UploadFacts video = image;
    video.fileName = "Clip\r\nX-Evil: 1 \xff\xc3\xa9.M4V";
    video.mimeType = "video/mp4";
    video.mediaKind = cloud::MediaKind::video;
    video.pixelSize.reset();
    video.duration = 3.0;
    video.title = "Caf\xc3\xa9 &/?#%";
    video.socialEnabled = true;
    video.uploadToken = " \t ";
    request = cloud::makeUploadRequest(video);
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->headers, (Headers{{"Authorization", "Bearer "},
                                         {"Content-Type", "video/mp4"},
                                         {"X-Filename", "Clip%0D%0AX-Evil: 1 %FF\xc3\xa9.M4V"},
                                         {"X-Media-Type", "video"},
                                         {"X-Duration", "3.0"},
                                         {"X-Title", "Caf%C3%A9%20&/?%23%25"},
                                         {"X-Social-Enabled", "true"}}));

    video.title = " \n";
    video.duration = 12.5;
    request = cloud::makeUploadRequest(video);
    ASSERT_TRUE(request.has_value());
    for (const auto& [name, value] : request->headers) EXPECT_NE(name, "X-Title");
    EXPECT_EQ(request->headers[4], (std::pair<std::string, std::string>("X-Duration", "12.5")));
}

TEST(CloudUploadRequest, DurationIsTheShortestTextThatReadsBack) {
    EXPECT_EQ(cloud::durationText(12.5), "12.5");
    EXPECT_EQ(cloud::durationText(3.0), "3.0");
    EXPECT_EQ(cloud::durationText(0.1), "0.1");
    EXPECT_EQ(cloud::durationText(3.0333333333333332), "3.033333333333333");
}

TEST(CloudUploadRequest, ATokenWithAControlCharacterIsRefusedBeforeAnythingIsSent) {
    platform::FakeHttp http;
    cloud::UploadFacts facts;
    facts.file = "/nowhere";
    facts.fileName = "a.png";
    facts.mimeType = "image/png";
    facts.workerURL = "https://up.example";
    facts.uploadToken = "tok\r\nX-Evil: 1";
    const auto result = cloud::performUpload(http, facts, {}, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CloudUploadError::Kind::invalidToken);
    facts.uploadToken = "tok";
    facts.workerURL = "http://up.example";
    EXPECT_EQ(cloud::performUpload(http, facts, {}, {}).error().kind, CloudUploadError::Kind::insecureURL);
    EXPECT_TRUE(http.sent().empty());
}

class CloudUploadAnswer : public testing_support::TempStorage {};

TEST_F(CloudUploadAnswer, OnlyA201WithTheFourKeysSucceedsAndThenProgressEndsAt1) {
    const auto file = root() / "shot.png";
    writeFile(file, "png bytes");
    struct Case {
        const char* name;
        std::expected<platform::HttpResponse, platform::HttpError> answer;
        std::optional<std::string> link;  // none: fails with `description`
        std::string description;
    };
    const std::string record = R"({"id":"a1","url":"https://s.example/a1","filename":"shot.png","size":9,"extra":1})";
    const Case cases[] = {
        {"201", platform::HttpResponse{201, record}, "https://s.example/a1", ""},
        {"200 is a failure", platform::HttpResponse{200, record}, std::nullopt, "The upload address didn\u2019t confirm the upload (HTTP 200: " + record + ")."},
        {"500 with a text", platform::HttpResponse{500, "boom"}, std::nullopt, "The upload address failed to store the file (HTTP 500: boom)."},
        {"404 empty", platform::HttpResponse{404, ""}, std::nullopt, "The upload address doesn\u2019t take uploads (HTTP 404)."},
        {"502 not UTF-8", platform::HttpResponse{502, "\xff\xfe"}, std::nullopt, "The upload address failed to store the file (HTTP 502)."},
        {"size as a string", platform::HttpResponse{201, R"({"id":"a","url":"u","filename":"f","size":"9"})"},
         std::nullopt, "Invalid response from server."},
        {"size as a fraction", platform::HttpResponse{201, R"({"id":"a","url":"u","filename":"f","size":9.5})"},
         std::nullopt, "Invalid response from server."},
        {"no url", platform::HttpResponse{201, R"({"id":"a","filename":"f","size":9})"}, std::nullopt,
         "Invalid response from server."},
        {"an array", platform::HttpResponse{201, "[]"}, std::nullopt, "Invalid response from server."},
        {"transport", std::unexpected(platform::HttpError{platform::HttpError::Kind::connection, "Could not connect"}),
         std::nullopt, "The upload address couldn\u2019t be reached (Could not connect)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::FakeHttp http;
        http.answer(c.answer);
        http.setProgressSteps({{0, 0}, {3, 9}, {9, 9}});
        cloud::UploadFacts facts;
        facts.file = file;
        facts.fileName = "shot.png";
        facts.mimeType = "image/png";
        facts.workerURL = "https://up.example";
        facts.uploadToken = "tok";
        std::vector<double> progress;
        const auto result = cloud::performUpload(http, facts, [&](double p) { progress.push_back(p); }, {});
        ASSERT_EQ(http.sent().size(), 1u);
        EXPECT_EQ(http.sent()[0].bodyBytes, "png bytes");
        if (c.link) {
            ASSERT_TRUE(result.has_value()) << result.error().description();
            EXPECT_EQ(result->url, *c.link);
            EXPECT_EQ(result->id, "a1");
            EXPECT_EQ(result->size, 9);
            EXPECT_EQ(progress, (std::vector<double>{1.0 / 3.0, 1.0, 1.0}));
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().description(), c.description);
            EXPECT_EQ(progress, (std::vector<double>{1.0 / 3.0, 1.0}));  // no closing 1.0
        }
    }
}

TEST_F(CloudUploadAnswer, ABodyThatIsNotJsonFailsWithTheReadersWords) {
    writeFile(root() / "a.png", "x");
    platform::FakeHttp http;
    http.answer(platform::HttpResponse{201, "not json"});
    cloud::UploadFacts facts{root() / "a.png", "a.png", "image/png"};
    facts.workerURL = "up.example";
    facts.uploadToken = "tok";
    const auto result = cloud::performUpload(http, facts, {}, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, CloudUploadError::Kind::unreadableAnswer);
    EXPECT_FALSE(result.error().description().empty());
}

TEST_F(CloudUploadAnswer, AnEmptyFileReportsNoProgressBeforeTheFinalOne) {
    writeFile(root() / "empty.png", "");
    platform::FakeHttp http;
    http.answer(platform::HttpResponse{201, R"({"id":"a","url":"u","filename":"f","size":0})"});
    http.setProgressSteps({{0, 0}});
    cloud::UploadFacts facts{root() / "empty.png", "empty.png", "image/png"};
    facts.workerURL = "up.example";
    facts.uploadToken = "tok";
    std::vector<double> progress;
    ASSERT_TRUE(cloud::performUpload(http, facts, [&](double p) { progress.push_back(p); }, {}).has_value());
    EXPECT_EQ(progress, std::vector<double>{1.0});
}

}  // namespace

namespace {

class CloudUploadFacts : public testing_support::TempStorage {};

TEST_F(CloudUploadFacts, PixelSizeOfAPictureAndWhatCanBeReadOfAMovie) {
    const platform::QtImageCodec images;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString((root() / "a.png").string())));
    ASSERT_TRUE(images.reencode(root() / "a.png", root() / "a.heic", platform::ImageFormat::heic, {}));
    writeFile(root() / "not-a-picture.png", "text");
    EXPECT_EQ(cloud::imagePixelSize(images, root() / "a.png"), std::pair(30, 20));
    EXPECT_EQ(cloud::imagePixelSize(images, root() / "a.heic"), std::pair(30, 20)) << "read by the program's own HEIC reader";
    EXPECT_EQ(cloud::imagePixelSize(images, root() / "not-a-picture.png"), std::nullopt);

    platform::FakeMovieReader movies;
    movies.setMovie("/m/clip.mov", {.pixelWidth = 1080, .pixelHeight = 1920, .duration = 3.0, .hasVideo = true});
    movies.setMovie("/m/no-length.mkv", {.pixelWidth = 640, .pixelHeight = 480, .duration = std::nullopt, .hasVideo = true});
    movies.setMovie("/m/sound.mov", {.duration = 2.5, .hasAudio = true});
    const auto clip = cloud::videoMetadata(movies, "/m/clip.mov");
    EXPECT_EQ(clip.pixelSize, std::pair(1080, 1920));
    EXPECT_EQ(clip.duration, 3.0);
    const auto noLength = cloud::videoMetadata(movies, "/m/no-length.mkv");
    EXPECT_EQ(noLength.duration, std::nullopt);
    EXPECT_EQ(noLength.pixelSize, std::pair(640, 480)) << "a length that can't be read drops only the length";
    EXPECT_EQ(cloud::videoMetadata(movies, "/m/sound.mov").pixelSize, std::nullopt);
    EXPECT_EQ(cloud::videoMetadata(movies, "/m/sound.mov").duration, 2.5);
    movies.setError("/m/missing.mov", platform::MovieError::NotFound);
    const auto missing = cloud::videoMetadata(movies, "/m/missing.mov");
    EXPECT_FALSE(missing.pixelSize || missing.duration);
}

}  // namespace
