// Sending a large capture to the test endpoint on this computer (HTTPS on 127.0.0.1): the
// upload streamed from the file through our HTTP client, beside `curl -T` of the same file to
// the same endpoint in the same run. Counters: the time of each, their ratio, and how much the
// program's resident memory grew while sending. KC_UPLOAD_BENCH_MB sets the file's size (500).
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "cloud/CloudUploadRequest.h"
#include "cloud/TestEndpoint.h"
#include "platform/linux/CurlHttp.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

// A file of incompressible bytes, so nothing on the way can shrink it.
void writeFile(const fs::path& file, std::size_t megabytes) {
    std::ofstream out(file, std::ios::binary);
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> block(1 << 17);  // 1 MiB
    for (std::size_t i = 0; i < megabytes; ++i) {
        for (auto& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * sizeof(std::uint64_t)));
    }
}

void BM_UploadBesideCurl(benchmark::State& state) {
    const char* sizeText = std::getenv("KC_UPLOAD_BENCH_MB");
    const std::size_t megabytes = sizeText ? std::strtoul(sizeText, nullptr, 10) : 500;
    const fs::path folder = fs::temp_directory_path() / ("kc-upload-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path file = folder / "capture.mov";
    writeFile(file, megabytes);
    {
        testing_support::TestEndpoint endpoint(folder / "endpoint");
        if (!endpoint.running()) {
            state.SkipWithError("the test endpoint did not start");
            return;
        }
        platform::CurlHttp http(endpoint.certificate());
        cloud::UploadFacts facts{.file = file,
                                 .fileName = "capture.mov",
                                 .mimeType = "video/quicktime",
                                 .mediaKind = cloud::MediaKind::video,
                                 .workerURL = endpoint.base(),
                                 .uploadToken = "bench"};
        double ours = 0;
        double curl = 0;
        long grown = 0;
        for (auto _ : state) {
            const long before = residentKilobytes();
            auto start = Clock::now();
            const auto result = cloud::performUpload(http, facts, {}, {});
            ours = std::chrono::duration<double>(Clock::now() - start).count();
            grown = residentKilobytes() - before;
            if (!result) state.SkipWithError(result.error().description().c_str());

            const std::string command = "curl -sS -o /dev/null -T '" + file.string() + "' --cacert '" +
                                        endpoint.certificate().string() + "' -H 'Authorization: Bearer bench' " +
                                        "-H 'Expect:' '" + endpoint.base() + "/api/upload'";
            start = Clock::now();
            if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
            curl = std::chrono::duration<double>(Clock::now() - start).count();
        }
        state.counters["ours_s"] = ours;
        state.counters["curl_s"] = curl;
        state.counters["ratio"] = curl > 0 ? ours / curl : 0;
        state.counters["rss_growth_MB"] = double(grown) / 1024.0;
        state.counters["MB"] = double(megabytes);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_UploadBesideCurl)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
