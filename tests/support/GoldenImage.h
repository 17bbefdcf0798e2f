#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_support {

// Compares with the golden PNG `name` in `folder`: every channel within `tolerance`, and at
// most `allowedFraction` of the pixels beyond it (text rasterises slightly differently between
// font set-ups). KC_UPDATE_GOLDEN=1 writes the golden instead; a mismatch leaves the actual
// picture as "<name>-actual.png" in the temporary folder.
inline ::testing::AssertionResult matchesGoldenImage(const QImage& image,
                                                     const std::filesystem::path& folder,
                                                     const std::string& name, int tolerance,
                                                     double allowedFraction) {
    const std::filesystem::path path = folder / (name + ".png");
    const QString file = QString::fromStdString(path.string());
    if (std::getenv("KC_UPDATE_GOLDEN")) {
        image.save(file);
        return ::testing::AssertionSuccess() << "written";
    }
    QImage golden(file);
    if (golden.isNull()) return ::testing::AssertionFailure() << "no golden " << path;
    golden = golden.convertToFormat(QImage::Format_ARGB32);
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    if (golden.size() != actual.size()) {
        return ::testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << " vs golden "
               << golden.width() << "x" << golden.height();
    }
    long long off = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d = std::max(
                {std::abs(qRed(a[x]) - qRed(g[x])), std::abs(qGreen(a[x]) - qGreen(g[x])),
                 std::abs(qBlue(a[x]) - qBlue(g[x])), std::abs(qAlpha(a[x]) - qAlpha(g[x]))});
            if (d > tolerance) ++off;
        }
    }
    const double fraction = double(off) / (double(actual.width()) * actual.height());
    if (fraction > allowedFraction) {
        image.save(QString::fromStdString(
            (std::filesystem::temp_directory_path() / (name + "-actual.png")).string()));
        return ::testing::AssertionFailure()
               << name << ": " << fraction * 100 << " % of the pixels differ";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace test_support
