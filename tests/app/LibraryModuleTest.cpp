#include "app/LibraryModule.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QImage>
#include <QUrl>
#include <gtest/gtest.h>

#include "ModulesOnFakes.h"
#include "recorder/RecordingSession.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class LibraryModuleTest : public ModulesTest {
protected:
    // A picture whose pixel data is most of its file, so half of it ends within the pixels.
    fs::path picture(const char* name) {
        const fs::path file = root() / "pictures" / name;
        fs::create_directories(file.parent_path());
        QImage image(160, 120, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 3 % 256, y * 7 % 256, (x ^ y) % 256));
        }
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        return file;
    }
    // A PNG file of `width` × `height` pixels that is all one colour.
    fs::path plainPicture(const char* name, int width, int height) {
        const fs::path file = root() / "pictures" / name;
        fs::create_directories(file.parent_path());
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        return file;
    }
    // A PNG file whose header says `width` × `height` and that holds no pixels.
    fs::path pngHeader(const char* name, quint32 width, quint32 height) {
        const auto crc32 = [](const QByteArray& bytes) {
            quint32 crc = 0xFFFFFFFFu;
            for (const char byte : bytes) {
                crc ^= quint8(byte);
                for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            }
            return ~crc;
        };
        const auto bigEndian = [](quint32 value) {
            const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
            return QByteArray(bytes, 4);
        };
        const auto chunk = [&](const QByteArray& typeAndData) {
            return bigEndian(quint32(typeAndData.size() - 4)) + typeAndData + bigEndian(crc32(typeAndData));
        };
        // Width, height, 8 bits a channel, RGB, then the standard compression, filter and no
        // interlace; the pixel data starts, empty, where a decoder would read on.
        const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) +
                                 chunk("IHDR" + bigEndian(width) + bigEndian(height) + QByteArray::fromHex("0802000000")) +
                                 chunk("IDAT") + chunk("IEND");
        const fs::path file = root() / "pictures" / name;
        fs::create_directories(file.parent_path());
        writeFile(file, bytes.toStdString());
        return file;
    }
    static QUrl url(const fs::path& file) { return QUrl::fromLocalFile(QString::fromStdString(file.string())); }
    static void waitUntil(const std::function<bool()>& done) {
        // A guard against a hang, not a timing check.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_TRUE(done());
    }
};

// Opened files that don't become captures are told in the notch, each with its cause; the
// pictures among them are imported and opened all the same.
TEST_F(LibraryModuleTest, OpenedFilesThatArentImportedAreNamedInANotice) {
    const fs::path whole = picture("whole.png");
    const std::string png = readFile(whole);
    const fs::path cut = root() / "pictures" / "cut.png";
    writeFile(cut, png.substr(0, png.size() / 2));
    const fs::path notes = root() / "pictures" / "notes.jpg";
    writeFile(notes, "notes");
    const fs::path text = root() / "pictures" / "notes.txt";
    writeFile(text, "notes");
    // Taller than Qt's own cap on a decoded picture lets through (128 MB of pixels).
    const fs::path tall = plainPicture("tall.png", 1920, 18000);
    const fs::path huge = pngHeader("huge.png", 20000, 20000);

    struct Case {
        const char* name;
        std::vector<fs::path> files;
        const char* title;  // none: no notice
        const char* detail;
        std::size_t opened;
    };
    const Case cases[] = {
        {"a picture", {whole}, nullptr, nullptr, 1},
        {"text named as a picture", {notes}, "Couldn't open the picture", "“notes.jpg” isn't a picture that can be opened.", 0},
        {"a picture cut short", {cut}, "Couldn't open the picture",
         "“cut.png” is cut short or damaged, so it can't be opened as a picture.", 0},
        {"no picture by its name", {text}, "Couldn't open the picture", "“notes.txt” isn't a picture.", 0},
        {"a tall picture", {tall}, nullptr, nullptr, 1},
        {"past the largest picture", {huge}, "Couldn't open the picture",
         "“huge.png” is too large to open: 20000 × 20000 pixels is more than the 120 megapixels a picture may have.",
         0},
        {"missing", {root() / "gone.png"}, "Couldn't open the picture",
         "Couldn't read “gone.png”: No such file or directory", 0},
        {"several", {notes, whole, text}, "Couldn't open 2 files",
         "“notes.jpg” isn't a picture that can be opened. “notes.txt” isn't a picture.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        modules().notch.presenter().dismissNotice(std::nullopt);
        std::vector<QUrl> urls;
        for (const fs::path& file : c.files) urls.push_back(url(file));
        std::size_t opened = 0;
        modules().library.openImageFiles(urls, [&](const fs::path&) { ++opened; });
        EXPECT_EQ(opened, c.opened);
        const auto& notice = modules().notch.presenter().notice();
        if (!c.title) {
            EXPECT_FALSE(notice);
            continue;
        }
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->title, c.title);
        EXPECT_EQ(notice->detail, c.detail);
        EXPECT_EQ(notice->detailLines, 2);
    }
    // An opened picture keeps its own name in the Library.
    const auto& items = modules().library.history().items();
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& item) { return item.displayName == "whole"; }));
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [](const auto& item) { return item.displayName == "tall"; }));
}

// The Library model as the module builds it follows the recording projects as it follows the
// history, and never lists the folder being recorded, whatever reloads it.
TEST_F(LibraryModuleTest, TheLibraryFollowsTheProjectsAndLeavesOutTheRecordingInProgress) {
    const auto session = [](const char* name) {
        const fs::path folder = recorder::RecordingSession::recordingsRootURL() / name;
        writeFile(folder / "screen.mov", "movie");
        return folder;
    };
    const fs::path finished = session("Kestrelcapture_2025-03-05-14-07-09_AAAAAA.zephyrsnaprec");
    const fs::path live = session("Kestrelcapture_2025-03-05-15-00-00_BBBBBB.zephyrsnaprec");
    modules().library.setActiveRecordingSession([&] { return std::optional<fs::path>(live); });
    library::CaptureLibraryModel& model = modules().library.model();
    const auto ids = [&] {
        std::vector<std::string> found;
        for (const auto& item : model.items()) found.push_back(item.id);
        return found;
    };
    const auto waitForRefresh = [&] {
        waitUntil([&] { return model.isLoading(); });
        modules().clock.advance(library::CaptureLibraryModel::kRefreshDelay);
        waitUntil([&] { return !model.isLoading(); });
    };

    // A Studio's rename, save or delete reloads only the projects.
    modules().library.projects().reload();
    waitForRefresh();
    EXPECT_EQ(ids(), std::vector<std::string>{"recording:" + finished.string()});

    // The history naming the live folder doesn't bring it in either.
    ASSERT_TRUE(modules().library.history().addRecording(live));
    waitForRefresh();
    EXPECT_EQ(ids(), std::vector<std::string>{"recording:" + finished.string()});
}

}  // namespace
}  // namespace app
