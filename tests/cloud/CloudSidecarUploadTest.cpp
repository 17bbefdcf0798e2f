#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <QDateTime>
#include <QImage>
#include <QLocale>

#include <gtest/gtest.h>

#include "cloud/CloudSidecarUpload.h"
#include "platform/fake/FakeHttp.h"
#include "platform/fake/FakeMovieReader.h"
#include "recorder/RecordingSession.h"
#include "studio/document/RecordingEditDocument.h"
#include "support/TempStorage.h"

namespace {

using cloud::SidecarFilePart;
using cloud::SidecarTextField;

struct Part {
    std::string head;  // the lines before the empty one, CR LF kept
    std::string content;
};

// The parts of a form, split at its boundary; fails the test when the closing line is missing.
std::vector<Part> partsOf(const std::string& body, const std::string& boundary) {
    std::vector<Part> parts;
    const std::string separator = "--" + boundary + "\r\n";
    const std::string closing = "--" + boundary + "--\r\n";
    EXPECT_TRUE(body.ends_with(closing));
    std::size_t at = 0;
    while (body.compare(at, separator.size(), separator) == 0) {
        at += separator.size();
        const std::size_t blank = body.find("\r\n\r\n", at);
        const std::size_t next = body.find("\r\n--" + boundary, blank);
        if (blank == std::string::npos || next == std::string::npos) break;
        parts.push_back({body.substr(at, blank + 2 - at), body.substr(blank + 4, next - blank - 4)});
        at = next + 2;
    }
    EXPECT_EQ(at, body.size() - closing.size());
    return parts;
}

TEST(SidecarForm, TextFieldsThenFilesEachLineEndingInCrLf) {
    const std::string body = cloud::multipartBody(
        "B", {{"title", "Demo"}, {"storyboard_meta", "{}"}}, {{"poster", "poster.jpg", "image/jpeg", "JP\r\nEG"}});
    EXPECT_EQ(body,
              "--B\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nDemo\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"storyboard_meta\"\r\n\r\n{}\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"poster\"; filename=\"poster.jpg\"\r\n"
              "Content-Type: image/jpeg\r\n\r\nJP\r\nEG\r\n"
              "--B--\r\n");
    EXPECT_TRUE(std::regex_match(cloud::newSidecarBoundary(),
                                 std::regex("kestrelcapture-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
}

TEST(SidecarForm, AddressesAndHeaders) {
    struct Case {
        const char* worker;
        const char* assetID;
        const char* url;  // empty: refused
    };
    const Case cases[] = {
        {" up.example/ \n", "abc", "https://up.example/api/assets/abc"},
        {"HTTPS://up.example", "abc", "HTTPS://up.example/api/assets/abc"},
        {"https://up.example/base/", "x-1_2.3~", "https://up.example/base/api/assets/x-1_2.3~"},
        // The id stays one segment of the path.
        {"https://up.example", "../upload?a=b#c d", "https://up.example/api/assets/..%2Fupload%3Fa%3Db%23c%20d"},
        {"http://127.0.0.1:8080", "abc", "http://127.0.0.1:8080/api/assets/abc"},
        {"http://up.example", "abc", ""},
        {"https://", "abc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.worker);
        const auto request = cloud::makeAssetsRequest(c.assetID, {{"title", "t"}}, {}, c.worker, " tok \n", "B");
        if (std::string(c.url).empty()) {
            EXPECT_FALSE(request);
            continue;
        }
        ASSERT_TRUE(request);
        EXPECT_EQ(request->method, "POST");
        EXPECT_EQ(request->url, c.url);
        EXPECT_EQ(request->headers, (std::vector<std::pair<std::string, std::string>>{
                                        {"Authorization", "Bearer tok"},
                                        {"Content-Type", "multipart/form-data; boundary=B"}}));
        EXPECT_FALSE(request->bodyFile);
        EXPECT_EQ(request->idleTimeout, std::chrono::seconds(120));
    }
}

TEST(SidecarForm, DefaultTitleInTheLocaleAndTimeZone) {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QDateTime local(QDate(2026, 3, 5), QTime(14, 7));
    const auto date = std::chrono::system_clock::time_point(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
    EXPECT_EQ(cloud::defaultTitle(date), "Screen Recording - Mar 5 at 2:07 PM");
    QLocale::setDefault(QLocale::system());
}

class SidecarUpload : public testing_support::TempStorage {
protected:
    void SetUp() override {
        TempStorage::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        job.assetID = "abc";
        job.movieURL = root() / "Clip.mp4";
        job.date = std::chrono::system_clock::time_point(
            std::chrono::milliseconds(QDateTime(QDate(2026, 3, 5), QTime(9, 30)).toMSecsSinceEpoch()));
        job.workerURL = "https://up.example";
        job.token = "secret-token";
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::system());
        TempStorage::TearDown();
    }
    // A 3 s 320 × 180 movie in the reader.
    void addMovie() {
        reader.setMovie(job.movieURL, platform::MovieInfo{320, 180, 3.0, true, false});
        QImage frame(320, 180, QImage::Format_RGBA8888);
        frame.fill(Qt::red);
        reader.setFrames(job.movieURL, {{frame, 0.0}});
    }
    // The one form sent, by part name in wire order; stdout as printed.
    std::vector<std::pair<std::string, Part>> run() {
        testing::internal::CaptureStdout();
        cloud::uploadSidecars(job, reader, *http);
        printed = testing::internal::GetCapturedStdout();
        std::vector<std::pair<std::string, Part>> named;
        const auto sent = http->sent();
        if (sent.size() != 1) {
            ADD_FAILURE() << sent.size() << " requests";
            return named;
        }
        const auto& headers = sent[0].request.headers;
        const std::string contentType = headers.at(1).second;
        const std::string boundary = contentType.substr(contentType.find("boundary=") + 9);
        for (Part& part : partsOf(sent[0].bodyBytes, boundary)) {
            const std::size_t start = part.head.find("name=\"") + 6;
            named.emplace_back(part.head.substr(start, part.head.find('"', start) - start), std::move(part));
        }
        return named;
    }
    static std::vector<std::string> namesOf(const std::vector<std::pair<std::string, Part>>& parts) {
        std::vector<std::string> names;
        for (const auto& [name, part] : parts) names.push_back(name);
        return names;
    }

    cloud::SidecarJob job;
    platform::FakeMovieReader reader;
    std::unique_ptr<platform::FakeHttp> http = std::make_unique<platform::FakeHttp>();
    std::string printed;
};

TEST_F(SidecarUpload, EveryPartInWireOrder) {
    addMovie();
    const auto folder = root() / "Rec 1.zephyrsnaprec";
    studio::RecordingEditDocument document;
    studio::RecordingSubtitleCue cue;
    cue.start = 1;
    cue.end = 2;
    cue.text = "hello";
    document.subtitleCues = std::vector{cue};
    writeFile(folder / "edit.json", recorder::RecordingSession::encode(document).value());
    job.sessionURL = folder;
    job.title = "  Demo take \n";

    const auto parts = run();
    EXPECT_EQ(namesOf(parts),
              (std::vector<std::string>{"title", "storyboard_meta", "transcript", "poster", "storyboard"}));
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].second.content, "Demo take");
    EXPECT_EQ(parts[1].second.content, R"({"tileWidth":160,"tileHeight":90,"columns":2,"interval":1,"count":3})");
    EXPECT_EQ(parts[2].second.content, R"({"cues":[{"start":1,"end":2,"text":"hello"}]})");
    EXPECT_EQ(parts[3].second.head, "Content-Disposition: form-data; name=\"poster\"; filename=\"poster.jpg\"\r\n"
                                    "Content-Type: image/jpeg\r\n");
    EXPECT_EQ(parts[4].second.head,
              "Content-Disposition: form-data; name=\"storyboard\"; filename=\"storyboard.jpg\"\r\n"
              "Content-Type: image/jpeg\r\n");
    for (const int file : {3, 4}) {
        QImage image;
        EXPECT_TRUE(image.loadFromData(QByteArray::fromStdString(parts[file].second.content), "JPEG"));
    }
    EXPECT_EQ(http->sent()[0].request.url, "https://up.example/api/assets/abc");
    EXPECT_EQ(printed, "");
}

TEST_F(SidecarUpload, AnUnreadableMovieSendsTheDefaultTitleAlone) {
    for (const std::optional<std::string>& title : {std::optional<std::string>(), std::optional<std::string>(" \t\n")}) {
        http = std::make_unique<platform::FakeHttp>();
        job.title = title;
        const auto parts = run();
        ASSERT_EQ(namesOf(parts), std::vector<std::string>{"title"});
        EXPECT_EQ(parts[0].second.content, "Screen Recording - Mar 5 at 9:30 AM");
    }
}

TEST_F(SidecarUpload, FailuresArePrintedWithoutTheToken) {
    struct Case {
        std::expected<platform::HttpResponse, platform::HttpError> answer;
        const char* line;
    };
    const Case cases[] = {
        {platform::HttpResponse{200, "ignored"}, ""},
        // Only 200 is taken here.
        {platform::HttpResponse{201, "made"},
         "Sidecar upload failed for abc: The upload address didn\u2019t confirm the upload (HTTP 201: made).\n"},
        {platform::HttpResponse{500, "\xff\xfe"},
         "Sidecar upload failed for abc: The upload address failed to store the file (HTTP 500).\n"},
        {std::unexpected(platform::HttpError{platform::HttpError::Kind::connection, "Connection refused"}),
         "Sidecar upload failed for abc: The upload address couldn\u2019t be reached (Connection refused).\n"},
        // A server that says back the token it was sent.
        {platform::HttpResponse{403, R"({"message": "no asset for secret-token"})"},
         "Sidecar upload failed for abc: The upload address refused the token (HTTP 403: no asset for \u2026).\n"},
    };
    for (const Case& c : cases) {
        http = std::make_unique<platform::FakeHttp>();
        http->answer(c.answer);
        run();
        EXPECT_EQ(printed, c.line);
    }

    job.workerURL = "https://";
    http = std::make_unique<platform::FakeHttp>();
    testing::internal::CaptureStdout();
    cloud::uploadSidecars(job, reader, *http);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Sidecar upload failed for abc: Invalid worker URL.\n");
    EXPECT_TRUE(http->sent().empty());
}

}  // namespace
