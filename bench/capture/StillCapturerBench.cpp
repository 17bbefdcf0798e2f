// Still capture of a 4K display: the grab and the PNG file the user waits for, and the PNG
// settings (zlib level, row filter) the capture encoding was chosen from.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <benchmark/benchmark.h>

#include "capture/OwnWindowHider.h"
#include "capture/StillCapturer.h"
#include "foundation/TempFolder.h"
#include "platform/PngEncoder.h"
#include "platform/fake/FakeScreenSource.h"
#include "support/TemporaryStorageRoot.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

// A small deterministic generator, so every run encodes the same picture.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed) {}
    std::uint32_t next() {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    int below(int bound) { return static_cast<int>(next() % static_cast<std::uint32_t>(bound)); }

private:
    std::uint32_t m_state;
};

void fillRect(QImage& image, int x, int y, int w, int h, QRgb colour) {
    for (int row = std::max(0, y); row < std::min(image.height(), y + h); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = std::max(0, x); col < std::min(image.width(), x + w); ++col)
            line[col] = colour;
    }
}

QRgb blend(QRgb under, QRgb over, int alpha) {
    const auto mix = [alpha](int a, int b) { return (a * (255 - alpha) + b * alpha) / 255; };
    return qRgb(mix(qRed(under), qRed(over)), mix(qGreen(under), qGreen(over)),
                mix(qBlue(under), qBlue(over)));
}

// Glyph-like coverage masks: a few 2-pixel strokes with a soft edge, as anti-aliased text
// looks at scale 2.
constexpr int kGlyphWidth = 14;
constexpr int kGlyphHeight = 22;
using Glyph = std::array<std::uint8_t, kGlyphWidth * kGlyphHeight>;

std::array<Glyph, 64> makeGlyphs() {
    Random random(7);
    std::array<Glyph, 64> glyphs{};
    for (Glyph& glyph : glyphs) {
        const auto stroke = [&glyph](int x0, int y0, int x1, int y1) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    glyph[y * kGlyphWidth + x] = 255;
                    for (const auto& [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < kGlyphWidth && ny < kGlyphHeight &&
                            glyph[ny * kGlyphWidth + nx] == 0)
                            glyph[ny * kGlyphWidth + nx] = 90;
                    }
                }
        };
        const int strokes = 2 + random.below(3);
        for (int s = 0; s < strokes; ++s) {
            switch (random.below(6)) {
                case 0:
                    stroke(2, 4, 3, 19);
                    break;  // left stem
                case 1:
                    stroke(9, 8, 10, 19);
                    break;  // right stem
                case 2:
                    stroke(2, 8, 10, 9);
                    break;  // top bar
                case 3:
                    stroke(2, 13, 10, 14);
                    break;  // middle bar
                case 4:
                    stroke(2, 18, 10, 19);
                    break;  // base
                default:
                    stroke(5, 2, 6, 19);
                    break;  // tall stem
            }
        }
    }
    return glyphs;
}

void drawText(QImage& image, int x, int y, int width, int lines, QRgb ink, Random& random) {
    static const auto glyphs = makeGlyphs();
    for (int line = 0; line < lines; ++line) {
        const int lineWidth = width * (50 + random.below(50)) / 100;
        int pen = x;
        while (pen + kGlyphWidth < x + lineWidth) {
            if (random.below(7) == 0) {
                pen += kGlyphWidth;  // a word gap
                continue;
            }
            const Glyph& glyph = glyphs[random.below(64)];
            for (int gy = 0; gy < kGlyphHeight; ++gy) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y + line * 34 + gy));
                for (int gx = 0; gx < kGlyphWidth; ++gx)
                    if (const int cover = glyph[gy * kGlyphWidth + gx])
                        row[pen + gx] = blend(row[pen + gx], ink, cover);
            }
            pen += kGlyphWidth + 2;
        }
    }
}

// What a 4K desktop looks like: a smooth wallpaper with a little noise, a document window of
// text, a dark code editor with coloured text, a sidebar, and a photo.
QImage screenshotLikePicture() {
    QImage image(kWidth, kHeight, QImage::Format_ARGB32);
    Random random(42);
    for (int y = 0; y < kHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int noise = random.below(3);
            line[x] =
                qRgb(30 + x * 60 / kWidth + noise, 60 + y * 80 / kHeight + noise, 120 + noise);
        }
    }
    fillRect(image, 0, 0, kWidth, 48, qRgb(236, 236, 236));  // top panel
    drawText(image, 40, 12, 900, 1, qRgb(30, 30, 30), random);

    // A document window: title bar, sidebar and pages of text.
    fillRect(image, 200, 160, 2000, 1700, qRgb(200, 200, 200));
    fillRect(image, 202, 162, 1996, 76, qRgb(246, 246, 246));
    fillRect(image, 202, 238, 420, 1620, qRgb(240, 240, 243));
    fillRect(image, 622, 238, 1576, 1620, qRgb(255, 255, 255));
    drawText(image, 240, 280, 360, 40, qRgb(60, 60, 70), random);
    drawText(image, 680, 280, 1460, 45, qRgb(20, 20, 20), random);

    // A dark code editor with coloured tokens.
    fillRect(image, 2300, 300, 1400, 1500, qRgb(30, 30, 30));
    fillRect(image, 2300, 300, 1400, 60, qRgb(50, 50, 52));
    const std::array<QRgb, 4> inks{qRgb(86, 156, 214), qRgb(206, 145, 120), qRgb(220, 220, 170),
                                   qRgb(212, 212, 212)};
    for (int block = 0; block < 10; ++block)
        drawText(image, 2340 + random.below(4) * 28, 400 + block * 136, 1200, 4,
                 inks[block % inks.size()], random);

    // A photo: smooth colour fields with grain.
    for (int y = 1900; y < 2140; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 2300; x < 3700; ++x) {
            const int grain = random.below(12);
            line[x] = qRgb(120 + (x / 7 % 60) + grain, 90 + (y % 80) + grain, 60 + grain);
        }
    }
    return image;
}

class NoOwnWindows final : public capture::OwnWindowHider {
public:
    void hide(const QRectF&) override {}
    void show() override {}
};

// Points every location at a fresh temporary folder for the whole run, removed at exit.
const fs::path& benchRoot() {
    static const bench_support::TemporaryStorageRoot root;
    return root.path();
}

// One 1920×1080 display at scale 2 (3840×2160 pixels) showing a screenshot-like picture.
void scriptFourKDisplay(platform::FakeScreenSource& source) {
    source.setDisplays({{.displayID = 1,
                         .name = "DP-1",
                         .frame = QRectF(0, 0, 1920, 1080),
                         .visibleFrame = QRectF(0, 0, 1920, 1080),
                         .scaleFactor = 2}});
    source.setPicture(1, screenshotLikePicture());
}

// The still capture of a 4K display at scale 2 as the user waits for it: grab, reserve the
// temporary file, encode and write the PNG.
void BM_CaptureDisplayToPNG(benchmark::State& state) {
    benchRoot();
    platform::FakeScreenSource source;
    scriptFourKDisplay(source);
    NoOwnWindows ownWindows;
    capture::ScreenshotCapturer capturer(source, ownWindows);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        auto shot = capturer.captureDisplay(1);
        auto url = capture::ScreenshotCapturer::temporaryPNGURL();
        if (!shot || !url ||
            !capture::ScreenshotCapturer::writePNG(shot->image, *url, shot->scale)) {
            state.SkipWithError("capture failed");
            break;
        }
        bytes = static_cast<std::int64_t>(fs::file_size(*url));
        fs::remove(*url);
    }
    state.counters["pngKiB"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_CaptureDisplayToPNG)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// The two halves of the above: the grab alone, and the PNG file alone.
void BM_GrabDisplay(benchmark::State& state) {
    platform::FakeScreenSource source;
    scriptFourKDisplay(source);
    NoOwnWindows ownWindows;
    capture::ScreenshotCapturer capturer(source, ownWindows);
    for (auto _ : state) benchmark::DoNotOptimize(capturer.captureDisplay(1));
}
BENCHMARK(BM_GrabDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WritePNG(benchmark::State& state) {
    const fs::path url = benchRoot() / "display.png";
    const QImage picture = screenshotLikePicture();
    for (auto _ : state) {
        if (!capture::ScreenshotCapturer::writePNG(picture, url, 2)) {
            state.SkipWithError("writing failed");
            break;
        }
    }
    state.counters["pngKiB"] = static_cast<double>(fs::file_size(url)) / 1024;
}
BENCHMARK(BM_WritePNG)->Unit(benchmark::kMillisecond)->UseRealTime();

// The settings compared, through the encoder captures use: zlib level × row filter. The grab is
// opaque, so every case writes RGB.
void BM_EncodeSetting(benchmark::State& state, platform::PngOptions options) {
    const QImage picture = screenshotLikePicture();
    std::size_t size = 0;
    for (auto _ : state) {
        const auto bytes = platform::encodePng(picture, options);
        if (!bytes) {
            state.SkipWithError("encoding failed");
            break;
        }
        size = bytes->size();
    }
    state.counters["pngKiB"] = static_cast<double>(size) / 1024;
}

const bool kEncodeSettingsRegistered = [] {
    constexpr std::array<std::pair<platform::PngFilter, const char*>, 4> filters{{
        {platform::PngFilter::none, "none"},
        {platform::PngFilter::up, "up"},
        {platform::PngFilter::paeth, "paeth"},
        {platform::PngFilter::adaptive, "adaptive"},
    }};
    for (const int level : {1, 2, 3, 6}) {
        for (const auto& [filter, filterName] : filters) {
            const std::string name = "BM_EncodeSetting/level:" + std::to_string(level) +
                                     "/filter:" + filterName;
            benchmark::RegisterBenchmark(name.c_str(), BM_EncodeSetting,
                                         platform::PngOptions{.compressionLevel = level,
                                                              .filter = filter})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    return true;
}();

// What captures were written with before: Qt's PNG writer at zlib level 1 (its quality 89),
// which leaves libpng's adaptive filter on and lets nobody change it.
void BM_EncodeQtWriterLevel1(benchmark::State& state) {
    const QImage picture = screenshotLikePicture().convertToFormat(QImage::Format_RGB32);
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(89);
        if (!writer.write(picture)) {
            state.SkipWithError("encoding failed");
            break;
        }
        size = bytes.size();
    }
    state.counters["pngKiB"] = static_cast<double>(size) / 1024;
}
BENCHMARK(BM_EncodeQtWriterLevel1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
