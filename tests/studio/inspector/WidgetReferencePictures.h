// Our own reference pictures of the sidebar's small views, looked at when they were made and
// kept in data/. KC_UPDATE_GOLDEN=1 writes them anew instead of comparing.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace studio::testing {

// Every channel within `tolerance`, and at most `allowedFraction` of the pixels beyond it (text
// and antialiased edges rasterise slightly differently between font set-ups). A failing picture
// is written beside the temporary folder's other files, to be looked at.
inline ::testing::AssertionResult matchesWidgetReference(const QImage& image, const std::string& name,
                                                         int tolerance = 8, double allowedFraction = 0.01) {
    const std::filesystem::path path = std::filesystem::path(KC_TEST_DATA_DIR) / (name + ".png");
    const QString file = QString::fromStdString(path.string());
    if (std::getenv("KC_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(path.parent_path());
        return image.save(file) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "not written";
    }
    const QImage reference = QImage(file).convertToFormat(QImage::Format_ARGB32);
    if (reference.isNull()) return ::testing::AssertionFailure() << "no reference " << path;
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    if (reference.size() != actual.size()) {
        return ::testing::AssertionFailure() << name << ": " << actual.width() << "x" << actual.height()
                                             << " against " << reference.width() << "x" << reference.height();
    }
    long long off = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int d = std::max({std::abs(qRed(a[x]) - qRed(r[x])), std::abs(qGreen(a[x]) - qGreen(r[x])),
                                    std::abs(qBlue(a[x]) - qBlue(r[x])), std::abs(qAlpha(a[x]) - qAlpha(r[x]))});
            if (d > tolerance) ++off;
        }
    }
    const double fraction = double(off) / (double(actual.width()) * actual.height());
    if (fraction > allowedFraction) {
        actual.save(QString::fromStdString((std::filesystem::temp_directory_path() / (name + "-actual.png")).string()));
        return ::testing::AssertionFailure() << name << ": " << fraction * 100 << " % of the pixels differ";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace studio::testing
