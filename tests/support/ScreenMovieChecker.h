// What a recorded "screen.mov" holds, read by ffprobe and ffmpeg (part of every build
// machine's set-up) and the top-level boxes of the file, for tests to check recordings by.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct ScreenMovieFacts {
    struct Track {
        std::string codec;
        int width = 0;
        int height = 0;
        int channels = 0;
    };
    std::vector<Track> tracks;        // in file order
    double duration = 0;              // the file's, seconds
    std::vector<double> videoTimes;   // presentation times of the video frames, in order
    int fragments = 0;                // movie fragments ("moof" boxes)

    // The largest step between two frames, seconds.
    [[nodiscard]] double largestVideoGap() const
    {
        double gap = 0;
        for (std::size_t i = 1; i < videoTimes.size(); ++i)
            gap = std::max(gap, videoTimes[i] - videoTimes[i - 1]);
        return gap;
    }
};

inline std::string runCommand(const std::string& command)
{
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
        pclose(pipe);
    }
    return output;
}

inline std::string quotedPath(const std::filesystem::path& file)
{
    std::string quoted = "'";
    for (char c : file.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

inline int countTopLevelBoxes(const std::filesystem::path& file, std::string_view type)
{
    std::ifstream in(file, std::ios::binary);
    int count = 0;
    unsigned char header[8];
    while (in.read(reinterpret_cast<char*>(header), 8)) {
        const std::uint64_t size = std::uint64_t(header[0]) << 24 | header[1] << 16 |
                                   header[2] << 8 | header[3];
        if (std::string_view(reinterpret_cast<char*>(header + 4), 4) == type) ++count;
        if (size < 8) break;
        in.seekg(std::streamoff(size - 8), std::ios::cur);
    }
    return count;
}

inline ScreenMovieFacts readScreenMovie(const std::filesystem::path& file)
{
    ScreenMovieFacts facts;
    std::istringstream streams(runCommand(
        "ffprobe -v error -show_entries stream=codec_name,width,height,channels -of csv=p=0 " +
        quotedPath(file)));
    for (std::string line; std::getline(streams, line);) {
        ScreenMovieFacts::Track track;
        std::istringstream fields(line);
        std::string field;
        std::getline(fields, track.codec, ',');
        if (track.codec == "h264") {
            std::getline(fields, field, ',');
            track.width = std::atoi(field.c_str());
            std::getline(fields, field, ',');
            track.height = std::atoi(field.c_str());
        } else {
            std::getline(fields, field, ',');
            track.channels = std::atoi(field.c_str());
        }
        facts.tracks.push_back(track);
    }
    facts.duration = std::atof(
        runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 " + quotedPath(file))
            .c_str());
    std::istringstream times(runCommand(
        "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 " +
        quotedPath(file)));
    for (std::string line; std::getline(times, line);)
        if (!line.empty()) facts.videoTimes.push_back(std::atof(line.c_str()));
    std::sort(facts.videoTimes.begin(), facts.videoTimes.end());
    facts.fragments = countTopLevelBoxes(file, "moof");
    return facts;
}

// Audio track `index` decoded to mono 48 kHz samples.
inline std::vector<float> decodeAudioTrack(const std::filesystem::path& file, int index)
{
    const std::string pcm = runCommand("ffmpeg -v error -i " + quotedPath(file) + " -map 0:a:" +
                                       std::to_string(index) + " -f f32le -ac 1 -ar 48000 -");
    std::vector<float> samples(pcm.size() / sizeof(float));
    std::memcpy(samples.data(), pcm.data(), samples.size() * sizeof(float));
    return samples;
}

// Root mean square of samples [from, to) seconds.
inline double rms(const std::vector<float>& samples, double from, double to)
{
    const auto first = std::size_t(std::max(0.0, from * 48000));
    const auto last = std::min(samples.size(), std::size_t(to * 48000));
    double sum = 0;
    for (std::size_t i = first; i < last; ++i) sum += double(samples[i]) * samples[i];
    return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

}  // namespace testing_support
