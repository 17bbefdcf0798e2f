// Paints every built-in wallpaper into a folder: "wallpaper-<id>.jpg" at 2560 × 1600 and
// "wallpaper-<id>-thumb.jpg" at 320 × 200. Same bytes on every run; two threads.
#include <QCoreApplication>
#include <QImageWriter>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "WallpaperRecipes.h"
#include "annotation/editor/look/BundledWallpapers.h"

namespace {

bool writeJpeg(const QImage& image, const std::filesystem::path& path) {
    QImageWriter writer(QString::fromStdString(path.string()), "jpeg");
    writer.setQuality(88);
    writer.setOptimizedWrite(true);
    return writer.write(image);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);  // image format plug-ins
    if (argc != 2) {
        std::fprintf(stderr, "usage: kc_wallpaper_generator <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "can't make %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    const auto& rows = annotation::BundledWallpapers::catalogue();
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (std::size_t i = next++; i < rows.size(); i = next++) {
            const auto& row = rows[i];
            const QImage picture = annotation::wallpapers::paintWallpaper(row, {2560, 1600});
            const QImage thumb =
                picture.scaled(320, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const std::string name = "wallpaper-" + std::string(row.id);
            if (!writeJpeg(picture, folder / (name + ".jpg")) ||
                !writeJpeg(thumb, folder / (name + "-thumb.jpg"))) {
                failed = true;
            }
        }
    };
    std::vector<std::jthread> threads;
    threads.emplace_back(work);
    work();
    threads.clear();
    if (failed) {
        std::fprintf(stderr, "a wallpaper couldn't be written\n");
        return 1;
    }
    return 0;
}
