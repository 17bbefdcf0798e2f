// A 10 fps GIF of a screen recording: 100 UI-like 960 × 600 frames drawn here (window chrome,
// a sidebar, text scrolling 3 px a frame, a moving pointer) become an H.264 movie (CRF 12),
// which is encoded by GIFEncoder and, for comparison, by ffmpeg's two passes (palettegen, then
// paletteuse). Each run reports the file size and the mean SSIM against the movie's frames.
// Run pinned, as `taskset -c 0,1 kc_studio_bench`, to compare on two cores.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include "platform/linux/FfmpegMovieReader.h"
#include "studio/export/GIFEncoder.h"
#include "studio/export/GIFWriter.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 960;
constexpr int kHeight = 600;
constexpr int kFrames = 100;

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) std::abort();
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    const int status = ::pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "failed: %s\n%s\n", command.c_str(), out.c_str());
        std::abort();
    }
    return out;
}

QImage drawFrame(int n) {
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    frame.fill(QColor(236, 236, 240));
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Title bar with its three buttons.
    p.fillRect(0, 0, kWidth, 38, QColor(222, 222, 228));
    const QColor lights[] = {QColor(255, 95, 86), QColor(255, 189, 46), QColor(39, 201, 63)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(20 + i * 20, 19), 6, 6);
    }
    QFont font("DejaVu Sans", 11);
    p.setFont(font);
    p.setPen(QColor(60, 60, 70));
    p.drawText(QRect(0, 0, kWidth, 38), Qt::AlignCenter, "Project notes — Editor");
    // Sidebar with a selected row.
    p.fillRect(0, 38, 220, kHeight - 38, QColor(244, 244, 248));
    for (int row = 0; row < 16; ++row) {
        if (row == 3) p.fillRect(8, 52 + row * 30, 204, 26, QColor(0, 122, 255));
        p.setPen(row == 3 ? Qt::white : QColor(50, 50, 60));
        p.drawText(QRect(36, 52 + row * 30, 170, 26), Qt::AlignVCenter, QString("Folder item %1").arg(row + 1));
        p.setBrush(row == 3 ? QColor(255, 255, 255) : QColor(120, 140, 200));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(16, 59 + row * 30, 12, 12), 3, 3);
    }
    // Text scrolling up 3 px a frame.
    p.save();
    p.setClipRect(240, 50, kWidth - 260, kHeight - 70);
    p.setPen(QColor(30, 30, 35));
    const int scroll = n * 3;
    for (int line = 0; line < 60; ++line) {
        const int y = 60 + line * 22 - scroll;
        if (y < 30 || y > kHeight) continue;
        if (line % 9 == 0) {
            QFont heading = font;
            heading.setBold(true);
            heading.setPointSize(14);
            p.setFont(heading);
            p.drawText(250, y + 16, QString("Section %1").arg(line / 9 + 1));
            p.setFont(font);
        } else {
            p.drawText(250, y + 16, QString("Line %1: the quick brown fox jumps over the lazy dog, "
                                            "then reads the notes again.").arg(line));
        }
    }
    p.restore();
    // A pointer moving across the content.
    const QPointF tip(300 + 5.0 * n, 120 + 3.0 * n);
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 20));
    arrow.lineTo(tip + QPointF(5, 15));
    arrow.lineTo(tip + QPointF(9, 24));
    arrow.lineTo(tip + QPointF(12, 22));
    arrow.lineTo(tip + QPointF(8, 14));
    arrow.lineTo(tip + QPointF(14, 14));
    arrow.closeSubpath();
    p.setBrush(Qt::black);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawPath(arrow);
    return frame;
}

// The movie and output files, made once per process.
class Fixture {
public:
    static Fixture& shared() {
        static Fixture fixture;
        return fixture;
    }
    const fs::path& movie() const { return m_movie; }
    fs::path file(const std::string& name) const { return m_folder / name; }

    // Mean SSIM ("All") of a GIF's frames against the movie's.
    double ssim(const fs::path& gif) const {
        const std::string out = run(
            "ffmpeg -nostdin -v info -i " + quoted(m_movie) + " -i " + quoted(gif) +
            " -lavfi \"[0:v]settb=1/30,setpts=N,format=yuv444p[a];[1:v]settb=1/30,setpts=N,"
            "format=yuv444p[b];[a][b]ssim\" -f null -");
        const auto at = out.rfind("All:");
        return at == std::string::npos ? 0.0 : std::stod(out.substr(at + 4));
    }

    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

private:
    Fixture() {
        std::string pattern = (fs::temp_directory_path() / "kc-gifbench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        m_folder = pattern;
        m_movie = m_folder / "screen.mp4";
        const std::string command = "ffmpeg -nostdin -y -v error -f rawvideo -pix_fmt bgra -s 960x600 -r 10 -i - "
                                    "-c:v libx264 -crf 12 -pix_fmt yuv420p " + quoted(m_movie);
        FILE* pipe = ::popen(command.c_str(), "w");
        if (!pipe) std::abort();
        for (int n = 0; n < kFrames; ++n) {
            const QImage frame = drawFrame(n);
            for (int y = 0; y < kHeight; ++y) std::fwrite(frame.constScanLine(y), 1, kWidth * 4, pipe);
        }
        if (::pclose(pipe) != 0) std::abort();
    }

    fs::path m_folder;
    fs::path m_movie;
};

void reportFile(benchmark::State& state, const fs::path& gif) {
    state.counters["bytes"] = static_cast<double>(fs::file_size(gif));
    state.counters["ssim"] = Fixture::shared().ssim(gif);
}

void BM_GIFEncoder10fps(benchmark::State& state) {
    Fixture& fixture = Fixture::shared();
    const platform::FfmpegMovieReader reader;
    const fs::path gif = fixture.file("kestrel.gif");
    for (auto _ : state) {
        const auto result = studio::GIFEncoder::encodeFrames(reader, fixture.movie(), gif, 10,
                                                             studio::GIFExportOptions::Kind::gif, {});
        if (!result) state.SkipWithError(studio::describe(result.error()).c_str());
    }
    state.counters["batch"] = studio::GIFWriter::batchSize();
    reportFile(state, gif);
}

void BM_FfmpegTwoPass10fps(benchmark::State& state) {
    Fixture& fixture = Fixture::shared();
    const fs::path palette = fixture.file("pal.png");
    const fs::path gif = fixture.file("ffmpeg.gif");
    for (auto _ : state) {
        run("ffmpeg -nostdin -y -v error -i " + quoted(fixture.movie()) + " -vf palettegen " + quoted(palette));
        run("ffmpeg -nostdin -y -v error -i " + quoted(fixture.movie()) + " -i " + quoted(palette) +
            " -lavfi paletteuse " + quoted(gif));
    }
    reportFile(state, gif);
}

BENCHMARK(BM_GIFEncoder10fps)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FfmpegTwoPass10fps)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Fonts for the drawn frames.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
