// The transfer over libcurl against the test endpoint (endpoint.py): HTTPS on 127.0.0.1 with a
// certificate made for the run, trusted through the client's CA file.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <QCryptographicHash>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TestEndpoint.h"
#include "cloud/CloudSidecarImages.h"
#include "cloud/CloudSidecarUpload.h"
#include "cloud/CloudUploadRequest.h"
#include "platform/linux/CurlHttp.h"
#include "platform/linux/FfmpegMovieReader.h"
#include "platform/linux/QtImageCodec.h"
#include "support/TempStorage.h"
#include "support/WaitUntil.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TestEndpoint;

std::string sha256Of(const fs::path& file) {
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly)) return "";
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&in);
    return hash.result().toHex().toStdString();
}

void writeRandomFile(const fs::path& file, std::size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random());
    std::ofstream(file, std::ios::binary) << bytes;
}

class CurlUpload : public testing_support::TempStorage {
protected:
    cloud::UploadFacts factsFor(const fs::path& file, const TestEndpoint& endpoint) {
        cloud::UploadFacts facts;
        facts.file = file;
        facts.fileName = file.filename().string();
        facts.mimeType = cloud::mimeType(file);
        facts.mediaKind = cloud::mediaKind(facts.mimeType);
        facts.workerURL = endpoint.base();
        facts.uploadToken = "test-token";
        return facts;
    }
};

TEST_F(CurlUpload, SendsTheFileByteForByteWithItsHeadersAndProgressEndsAt1) {
    TestEndpoint endpoint(root() / "endpoint");
    ASSERT_TRUE(endpoint.running());
    const fs::path file = root() / "movie.mp4";
    writeRandomFile(file, 6 * 1024 * 1024 + 17);
    platform::CurlHttp http(endpoint.certificate());
    auto facts = factsFor(file, endpoint);
    facts.duration = 3.0;
    facts.pixelSize = std::pair(1920, 1080);
    facts.title = "A title";
    std::vector<double> progress;
    const auto result = cloud::performUpload(http, facts, [&](double p) { progress.push_back(p); }, {});
    ASSERT_TRUE(result.has_value()) << result.error().description();
    EXPECT_EQ(result->url, "https://share.example/up0");

    const auto requests = endpoint.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request["method"], "PUT");
    EXPECT_EQ(request["path"], "/api/upload");
    EXPECT_EQ(request["complete"], true);
    EXPECT_EQ(request["ended"], "whole");
    EXPECT_EQ(request["length"], fs::file_size(file));
    EXPECT_EQ(request["sha256"], sha256Of(file));
    EXPECT_TRUE(TestEndpoint::header(request, "Authorization") == "Bearer test-token");
    EXPECT_EQ(TestEndpoint::header(request, "Content-Type"), "video/mp4");
    EXPECT_EQ(TestEndpoint::header(request, "X-Duration"), "3.0");
    EXPECT_EQ(TestEndpoint::header(request, "X-Title"), "A%20title");
    EXPECT_FALSE(TestEndpoint::hasHeader(request, "Expect"));

    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), 1.0);
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_LE(progress[i - 1], progress[i]);
}

TEST_F(CurlUpload, APictureAndAThreeSecondMovieArriveWithTheirFacts) {
    TestEndpoint endpoint(root() / "endpoint");
    ASSERT_TRUE(endpoint.running());
    const fs::path picture = root() / "Shot 1.png";
    QImage image(300, 200, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(QString::fromStdString(picture.string())));
    const fs::path movie = root() / "Clip.mp4";
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=s=320x240:d=3:r=30 -c:v libx264 "
                                "-pix_fmt yuv420p '" + movie.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    platform::CurlHttp http(endpoint.certificate());
    const platform::QtImageCodec images;
    const platform::FfmpegMovieReader movies;
    auto pictureFacts = factsFor(picture, endpoint);
    pictureFacts.pixelSize = cloud::imagePixelSize(images, picture);
    auto movieFacts = factsFor(movie, endpoint);
    const auto metadata = cloud::videoMetadata(movies, movie);
    movieFacts.pixelSize = metadata.pixelSize;
    movieFacts.duration = metadata.duration;
    for (const auto* facts : {&pictureFacts, &movieFacts}) {
        std::vector<double> progress;
        const auto result = cloud::performUpload(http, *facts, [&](double p) { progress.push_back(p); }, {});
        ASSERT_TRUE(result.has_value()) << result.error().description();
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 1.0);
    }

    const auto requests = endpoint.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["sha256"], sha256Of(picture));
    EXPECT_EQ(TestEndpoint::header(requests[0], "X-Filename"), "Shot 1.png");
    EXPECT_EQ(TestEndpoint::header(requests[0], "X-Media-Type"), "image");
    EXPECT_EQ(TestEndpoint::header(requests[0], "X-Width"), "300");
    EXPECT_EQ(TestEndpoint::header(requests[0], "X-Height"), "200");
    EXPECT_FALSE(TestEndpoint::hasHeader(requests[0], "X-Duration"));
    EXPECT_EQ(requests[1]["sha256"], sha256Of(movie));
    EXPECT_EQ(TestEndpoint::header(requests[1], "Content-Type"), "video/mp4");
    EXPECT_EQ(TestEndpoint::header(requests[1], "X-Media-Type"), "video");
    EXPECT_EQ(TestEndpoint::header(requests[1], "X-Width"), "320");
    EXPECT_EQ(TestEndpoint::header(requests[1], "X-Height"), "240");
    EXPECT_EQ(TestEndpoint::header(requests[1], "X-Duration"), "3.0");
}

TEST_F(CurlUpload, PostsABodyFromMemory) {
    TestEndpoint endpoint(root() / "endpoint", R"([{"status": 200, "body": "ok"}])");
    ASSERT_TRUE(endpoint.running());
    platform::CurlHttp http(endpoint.certificate());
    platform::HttpRequest request;
    request.method = "POST";
    request.url = endpoint.base() + "/api/assets/a1";
    request.headers = {{"Content-Type", "multipart/form-data; boundary=b"}};
    request.body = "--b\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\nHello\r\n--b--\r\n";
    const auto answer = http.send(request, {}, {});
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "ok");
    const auto requests = endpoint.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["parts"][0]["name"], "title");
    EXPECT_EQ(requests[0]["parts"][0]["text"], "Hello");
}

TEST_F(CurlUpload, WithoutTheEndpointsCertificateNothingIsSent) {
    TestEndpoint endpoint(root() / "endpoint");
    ASSERT_TRUE(endpoint.running());
    const fs::path file = root() / "shot.png";
    writeRandomFile(file, 1000);
    ::unsetenv("SSL_CERT_FILE");
    platform::CurlHttp http;
    const auto result = cloud::performUpload(http, factsFor(file, endpoint), {}, {});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().transportKind, platform::HttpError::Kind::tls);
    EXPECT_TRUE(endpoint.requests().empty());
}

TEST_F(CurlUpload, RedirectsAreAnswersAndLongAnswersAreRefused) {
    TestEndpoint endpoint(root() / "endpoint",
                          R"([{"status": 302, "body": "", "headers": {"Location": "https://elsewhere.example/"}},
                              {"status": 201, "body": "x", "repeat": 1048577}])");
    ASSERT_TRUE(endpoint.running());
    platform::CurlHttp http(endpoint.certificate());
    platform::HttpRequest request;
    request.method = "PUT";
    request.url = endpoint.base() + "/api/upload";
    request.body = "abc";
    const auto redirected = http.send(request, {}, {});
    ASSERT_TRUE(redirected.has_value()) << redirected.error().message;
    EXPECT_EQ(redirected->status, 302);
    const auto tooLong = http.send(request, {}, {});
    ASSERT_FALSE(tooLong.has_value());
    EXPECT_EQ(tooLong.error().kind, platform::HttpError::Kind::tooLarge);
    EXPECT_EQ(endpoint.requests().size(), 2u);

    request.url = "ftp://127.0.0.1/x";
    EXPECT_EQ(http.send(request, {}, {}).error().kind, platform::HttpError::Kind::unsupportedURL);
}

// What the user reads of a failure says what happened in their words first, with the server's
// or the transport's own after it, and never the token, even when the server says it back.
TEST_F(CurlUpload, FailuresSayWhatHappenedFirstAndNeverTheToken) {
    TestEndpoint endpoint(root() / "endpoint",
                          R"([{"status": 401, "body": "{\"error\": \"bad token test-token\"}"},
                              {"drop": true}, {"cut": 65536}, {"status": 500, "body": "disk full"}])");
    ASSERT_TRUE(endpoint.running());
    const fs::path small = root() / "shot.png";
    writeRandomFile(small, 1000);
    const fs::path large = root() / "long.mov";
    writeRandomFile(large, 16 * 1024 * 1024);
    // A port that nobody listens on: one just given up.
    const int closedPort = [] {
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
        socklen_t length = sizeof address;
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), length);
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        ::close(probe);
        return ntohs(address.sin_port);
    }();
    struct Case {
        const char* what;
        fs::path file;
        std::string base;
        bool trusted;
        std::string starts;  // the sentence's start
        std::string detail;  // found after it
    };
    const Case cases[] = {
        {"refused token", small, endpoint.base(), true, "The upload address refused the token (HTTP 401: bad token",
         ""},
        {"no answer", small, endpoint.base(), true, "The server closed the connection (", ""},
        {"closed mid-body", large, endpoint.base(), true, "The server closed the connection (", ""},
        {"server failure", small, endpoint.base(), true, "The upload address failed to store the file (HTTP 500: disk full).",
         ""},
        {"untrusted certificate", small, endpoint.base(), false, "The server\u2019s certificate isn\u2019t trusted (",
         "certificate"},
        {"nobody listening", small, "https://127.0.0.1:" + std::to_string(closedPort), true,
         "The upload address couldn\u2019t be reached (", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::CurlHttp http(c.trusted ? std::optional(endpoint.certificate()) : std::nullopt);
        if (!c.trusted) ::unsetenv("SSL_CERT_FILE");
        auto facts = factsFor(c.file, endpoint);
        facts.workerURL = c.base;
        const auto result = cloud::performUpload(http, facts, {}, {});
        ASSERT_FALSE(result.has_value());
        const std::string description = result.error().description();
        EXPECT_TRUE(description.starts_with(c.starts)) << description;
        EXPECT_NE(description.find(c.detail, c.starts.size()), std::string::npos) << description;
        EXPECT_TRUE(description.ends_with(").")) << description;
        EXPECT_EQ(description.find("test-token"), std::string::npos) << description;
    }
}

// The endpoint can tell a cancelled upload from a whole one: the request declares its length,
// and a cancel resets the connection rather than ending it as a finished sender would, so even
// an endpoint that keeps whatever arrived before a clean end keeps nothing.
TEST_F(CurlUpload, ACancelMidBodyResetsTheConnectionOfARequestThatDeclaredItsLength) {
    TestEndpoint endpoint(root() / "endpoint");
    ASSERT_TRUE(endpoint.running());
    const fs::path file = root() / "long.mov";
    constexpr std::int64_t kSize = 64 * 1024 * 1024;
    writeRandomFile(file, kSize);
    platform::CurlHttp http(endpoint.certificate());
    foundation::CancellationToken cancel;
    const auto result = cloud::performUpload(
        http, factsFor(file, endpoint),
        [&](double fraction) {
            if (fraction > 0) cancel.cancel();
        },
        cancel);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().transportKind, platform::HttpError::Kind::cancelled);
    ASSERT_TRUE(testing_support::waitUntil([&] { return !endpoint.requests().empty(); }, std::chrono::seconds(20)));
    const auto request = endpoint.requests()[0];
    EXPECT_EQ(request["complete"], false);
    EXPECT_EQ(request["ended"], "cut");
    EXPECT_LT(request["length"].get<std::int64_t>(), kSize);
    EXPECT_EQ(TestEndpoint::header(request, "Content-Length"), std::to_string(kSize));
    EXPECT_FALSE(TestEndpoint::hasHeader(request, "Transfer-Encoding"));
}

// An endpoint on 127.0.0.1 that takes a request's body slowly, a small piece at a time, with a
// small receive buffer: what it has taken so far (read, or held by its kernel) can be asked at
// any moment. It answers 201 once the whole body is in.
class SlowEndpoint {
public:
    explicit SlowEndpoint(std::int64_t bodyLength) : m_bodyLength(bodyLength) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~SlowEndpoint() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_reportedOrStopped.notify_all();
        ::shutdown(m_listener, SHUT_RDWR);
        if (m_thread.joinable()) m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    // Whether the connection was accepted: until then its first bytes wait in the kernel where
    // they can't be counted.
    bool accepted() const { return m_connection.load() >= 0; }
    // The body bytes this end has taken: read, or waiting in its receive buffer.
    // What the client has reported as sent.
    void reported(std::int64_t sent) {
        {
            std::lock_guard lock(m_mutex);
            m_reported = sent;
        }
        m_reportedOrStopped.notify_all();
    }
    std::int64_t taken() const {
        const int connection = m_connection.load();
        int queued = 0;
        if (connection >= 0) ::ioctl(connection, SIOCINQ, &queued);
        return m_bodyRead.load() + std::max(0, queued);
    }

private:
    void serve() {
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        m_connection = connection;
        std::string head;
        char byte = 0;
        while (!head.ends_with("\r\n\r\n") && ::read(connection, &byte, 1) == 1) head += byte;
        std::vector<char> piece(2048);
        while (!m_stop && m_bodyRead < m_bodyLength) {
            const ssize_t got = ::read(connection, piece.data(), piece.size());
            if (got <= 0) break;
            m_bodyRead += got;
            // The endpoint's own slow pace: the next piece once the client has told how far it
            // got, so that every step of the transfer is reported while the endpoint lags.
            std::unique_lock lock(m_mutex);
            m_reportedOrStopped.wait_for(lock, std::chrono::milliseconds(50),
                                         [&] { return m_stop || m_reported >= m_bodyRead; });
        }
        const std::string answer = "HTTP/1.1 201 Created\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
        (void)!::write(connection, answer.data(), answer.size());
        m_connection = -1;
        ::close(connection);
    }

    std::int64_t m_bodyLength;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_connection{-1};
    std::atomic<std::int64_t> m_bodyRead{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_reportedOrStopped;
    std::int64_t m_reported = 0;  // guarded by m_mutex
    std::thread m_thread;
};

// Progress is what the endpoint has taken, never what merely went into this computer's send
// buffer: a screenshot would otherwise read 100% at once while a slow endpoint still reads it.
TEST_F(CurlUpload, ProgressFollowsWhatASlowEndpointHasTaken) {
    constexpr std::int64_t kSize = 1 << 20;
    SlowEndpoint endpoint(kSize);
    ASSERT_NE(endpoint.port(), 0);
    const fs::path file = root() / "shot.png";
    writeRandomFile(file, kSize);
    platform::HttpRequest request{.method = "PUT", .url = "http://127.0.0.1:" + std::to_string(endpoint.port()) + "/api/upload"};
    request.bodyFile = file;
    std::vector<std::pair<std::int64_t, std::int64_t>> ahead;  // reported, taken by then
    std::int64_t last = 0;
    int reports = 0;
    platform::CurlHttp http;
    const auto answer = http.send(
        request,
        [&](std::int64_t sent, std::int64_t expected) {
            EXPECT_EQ(expected, kSize);
            ++reports;
            last = sent;
            endpoint.reported(sent);
            // What the endpoint has taken only grows, so asking after the report bounds it.
            if (!endpoint.accepted()) return;
            if (const std::int64_t taken = endpoint.taken(); sent > taken) ahead.emplace_back(sent, taken);
        },
        {});
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(answer->status, 201);
    EXPECT_GT(reports, 10) << "the figure moved along with the endpoint";
    EXPECT_EQ(last, kSize);
    EXPECT_TRUE(ahead.empty()) << "reported " << ahead.front().first << " bytes when the endpoint had taken "
                               << ahead.front().second;
}

TEST_F(CurlUpload, SideFilesArriveAsOneFormInOrderWithTheStoryboardItsMetaDescribes) {
    TestEndpoint endpoint(root() / "endpoint", R"([{"status": 200, "body": ""}])");
    ASSERT_TRUE(endpoint.running());
    const fs::path movie = root() / "Clip.mp4";
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=s=320x240:d=3:r=30 -c:v libx264 "
                                "-pix_fmt yuv420p '" + movie.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    platform::CurlHttp http(endpoint.certificate());
    const platform::FfmpegMovieReader reader;
    cloud::SidecarJob job;
    job.assetID = "up0";
    job.movieURL = movie;
    job.title = "Clip";
    job.workerURL = endpoint.base();
    job.token = "test-token";

    testing::internal::CaptureStdout();
    cloud::uploadSidecars(job, reader, http);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    const auto requests = endpoint.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "POST");
    EXPECT_EQ(requests[0]["path"], "/api/assets/up0");
    EXPECT_EQ(TestEndpoint::header(requests[0], "Authorization"), "Bearer test-token");
    const auto& parts = requests[0]["parts"];
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0]["name"], "title");
    EXPECT_EQ(parts[0]["text"], "Clip");
    EXPECT_EQ(parts[1]["name"], "storyboard_meta");
    EXPECT_EQ(parts[2]["name"], "poster");
    EXPECT_EQ(parts[2]["type"], "image/jpeg");
    EXPECT_EQ(parts[3]["name"], "storyboard");
    EXPECT_EQ(parts[3]["filename"], "storyboard.jpg");

    // The sprite sent is the one made again here, and its size is the grid its meta gives.
    const auto board = cloud::storyboard(reader, movie);
    ASSERT_TRUE(board);
    EXPECT_EQ(parts[1]["text"], board->meta);
    EXPECT_EQ(parts[3]["sha256"],
              QCryptographicHash::hash(board->jpeg, QCryptographicHash::Sha256).toHex().toStdString());
    const auto meta = foundation::json::parse(board->meta).value();
    const int columns = meta["columns"];
    const int count = meta["count"];
    QImage sprite;
    ASSERT_TRUE(sprite.loadFromData(board->jpeg, "JPEG"));
    EXPECT_EQ(sprite.size(), QSize(columns * meta["tileWidth"].get<int>(),
                                   (count + columns - 1) / columns * meta["tileHeight"].get<int>()));
}

}  // namespace
