#include "annotation/editor/look/BackdropPalette.h"

#include <QFontDatabase>
#include <cstdint>
#include <initializer_list>

#include "annotation/editor/look/AnnotationBackgroundSettings.h"

namespace annotation {

namespace {

struct Stop {
    double red;
    double green;
    double blue;
};

constexpr Stop hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

enum class Point { topLeading, top, topTrailing, bottomLeading, bottom, bottomTrailing };

UnitPoint unitPoint(Point point) {
    switch (point) {
        case Point::topLeading:
            return {0, 0};
        case Point::top:
            return {0.5, 0};
        case Point::topTrailing:
            return {1, 0};
        case Point::bottomLeading:
            return {0, 1};
        case Point::bottom:
            return {0.5, 1};
        case Point::bottomTrailing:
            return {1, 1};
    }
    return {};
}

// Stop k of gradient g titled t is "g-<k-th letter>" titled "t <k + 1>".
AnnotationBackgroundGradient make(const char* id, const char* title, Point start, Point end,
                                  std::initializer_list<Stop> stops) {
    static constexpr char kLetters[] = "abcdefgh";
    AnnotationBackgroundGradient gradient{id, title, {}, unitPoint(start), unitPoint(end)};
    int k = 0;
    for (const Stop& stop : stops) {
        gradient.colors.push_back({std::string(id) + "-" + kLetters[k],
                                   std::string(title) + " " + std::to_string(k + 1), stop.red,
                                   stop.green, stop.blue, 1});
        ++k;
    }
    return gradient;
}

std::optional<QImage> makeGrainTile() {
    constexpr int kSide = 256;
    QImage tile(kSide, kSide, QImage::Format_Grayscale8);
    if (tile.isNull()) return std::nullopt;
    std::uint32_t state = 795749149u;
    for (int y = 0; y < kSide; ++y) {
        uchar* row = tile.scanLine(y);
        for (int x = 0; x < kSide; ++x) {
            state = state * 1664525u + 1013904223u;
            const std::uint32_t first = state >> 24;
            state = state * 1664525u + 1013904223u;
            row[x] = static_cast<uchar>((first + (state >> 24)) >> 1);
        }
    }
    return tile;
}

}  // namespace

const std::vector<AnnotationBackgroundGradient>& AnnotationBackgroundGradient::presets() {
    static const std::vector<AnnotationBackgroundGradient> list{
        make("aurora", "Aurora", Point::topLeading, Point::bottomTrailing,
             {Stop{0.043, 0.063, 0.149}, Stop{0.231, 0.247, 0.847}, Stop{0.369, 0.906, 0.875}}),
        make("tidepool", "Tidepool", Point::bottomLeading, Point::topTrailing,
             {Stop{0.02, 0.36, 0.42}, Stop{0.13, 0.66, 0.66}, Stop{0.72, 0.95, 0.86}}),
        make("peach", "Peach", Point::top, Point::bottom,
             {Stop{1, 0.91, 0.863}, Stop{1, 0.722, 0.627}, Stop{1, 0.522, 0.576}}),
        make("orchid", "Orchid", Point::topTrailing, Point::bottomLeading,
             {Stop{0.95, 0.72, 0.95}, Stop{0.7, 0.52, 0.98}, Stop{0.4, 0.36, 0.9}}),
        make("glacier", "Glacier", Point::top, Point::bottomTrailing,
             {Stop{0.9, 0.97, 1}, Stop{0.66, 0.84, 0.98}, Stop{0.42, 0.6, 0.92}}),
        make("signal", "Signal", Point::topLeading, Point::bottomTrailing,
             {Stop{0.08, 0.84, 0.63}, Stop{0.05, 0.55, 0.5}, Stop{0.03, 0.2, 0.25}}),
        make("sand", "Sand", Point::top, Point::bottom,
             {Stop{0.988, 0.973, 0.949}, Stop{0.929, 0.878, 0.804}, Stop{0.812, 0.729, 0.62}}),
        make("harbor", "Harbor", Point::bottom, Point::top,
             {Stop{0.1, 0.15, 0.22}, Stop{0.22, 0.33, 0.45}, Stop{0.55, 0.66, 0.74}}),
        make("blossom", "Blossom", Point::topLeading, Point::bottomTrailing,
             {Stop{1, 0.88, 0.9}, Stop{0.99, 0.66, 0.72}, Stop{0.93, 0.42, 0.52}}),
        make("ember", "Ember", Point::bottomLeading, Point::topTrailing,
             {Stop{0.102, 0.063, 0.2}, Stop{0.42, 0.184, 0.839}, Stop{1, 0.416, 0.533}}),
        make("graphite", "Graphite", Point::top, Point::bottom,
             {Stop{0.294, 0.318, 0.376}, Stop{0.165, 0.18, 0.22}, Stop{0.086, 0.094, 0.118}}),
        make("lilac", "Lilac", Point::topTrailing, Point::bottomLeading,
             {Stop{0.969, 0.949, 1}, Stop{0.863, 0.796, 1}, Stop{0.663, 0.545, 1}}),
        make("sunburst", "Sunburst", Point::topLeading, Point::bottomTrailing,
             {hex(0xFF0F7B), hex(0xF89B29), hex(0xFFE53B)}),
        make("hyperdrive", "Hyperdrive", Point::bottomLeading, Point::topTrailing,
             {hex(0x00F0FF), hex(0x5B42F3), hex(0xAF40FF), hex(0xFF2A8A)}),
        make("cyberpunk", "Cyberpunk", Point::topLeading, Point::bottomTrailing,
             {hex(0xFC00FF), hex(0x7A3CFF), hex(0x00DBDE)}),
        make("afterglow", "Afterglow", Point::bottom, Point::top,
             {hex(0x12002B), hex(0x6A00F4), hex(0xF72585), hex(0xFFB703)}),
        make("neonwave", "Neon Wave", Point::topTrailing, Point::bottomLeading,
             {hex(0x00FFA3), hex(0x03E1FF), hex(0xDC1FFF)}),
        make("inferno", "Inferno", Point::bottomLeading, Point::topTrailing,
             {hex(0x0A0000), hex(0x5C0A0A), hex(0xFF2E00), hex(0xFFD000)}),
        make("velour", "Velour", Point::topLeading, Point::bottomTrailing,
             {hex(0x2B0548), hex(0x9B1B7F), hex(0xFF6F61)}),
        make("voltage", "Voltage", Point::bottomTrailing, Point::topLeading,
             {hex(0x0F0C29), hex(0x302B63), hex(0x24C6DC)}),
        make("candyfloss", "Candyfloss", Point::topLeading, Point::bottomTrailing,
             {hex(0xFF9A9E), hex(0xFAD0C4), hex(0xA18CD1), hex(0x7F7FD5)}),
        make("jungle", "Jungle", Point::bottomLeading, Point::topTrailing,
             {hex(0x00B09B), hex(0x96C93D), hex(0xF9F871)}),
        make("bloodmoon", "Blood Moon", Point::top, Point::bottom,
             {hex(0x0B0033), hex(0x370031), hex(0xC9184A), hex(0xFF4D6D)}),
        make("spectrum", "Spectrum", Point::topLeading, Point::bottomTrailing,
             {hex(0xFF3CAC), hex(0x784BA0), hex(0x2B86C5), hex(0x00E0C7), hex(0xFFD23F)}),
        make("gold", "Gold", Point::topLeading, Point::bottomTrailing,
             {hex(0xF7971E), hex(0xFFC93C), hex(0xFFE8A3)}),
        make("lagoon", "Lagoon", Point::bottomLeading, Point::topTrailing,
             {hex(0x003F7D), hex(0x0083B0), hex(0x00D2FF)}),
        make("emerald", "Emerald", Point::top, Point::bottom,
             {hex(0x03241D), hex(0x0B6E4F), hex(0x2DD4A0)}),
        make("rose", "Rosé", Point::topLeading, Point::bottomTrailing,
             {hex(0xFFAFBD), hex(0xFFC3A0), hex(0xFFE4D6)}),
        make("miami", "Miami", Point::topTrailing, Point::bottomLeading,
             {hex(0xFF0099), hex(0xFF6A00), hex(0xFFD200)}),
        make("midnight", "Midnight", Point::top, Point::bottom,
             {Stop{0.02, 0.027, 0.059}, Stop{0.059, 0.106, 0.239}, Stop{0.106, 0.231, 1}}),
    };
    return list;
}

const std::optional<QImage>& annotationGrainTile() {
    static const std::optional<QImage> tile = makeGrainTile();
    return tile;
}

const std::optional<QString>& annotationWatermarkFontName() {
    static const std::optional<QString> name = []() -> std::optional<QString> {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate :
             {"SFCompact-Semibold", "SFCompactDisplay-Semibold", "SFCompactText-Semibold"}) {
            if (installed.contains(QString::fromLatin1(candidate))) {
                return QString::fromLatin1(candidate);
            }
        }
        return std::nullopt;
    }();
    return name;
}

}  // namespace annotation
