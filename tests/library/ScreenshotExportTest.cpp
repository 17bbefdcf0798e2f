#include "library/ScreenshotExport.h"
#include "settings/Settings.h"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include "support/QtTestApplication.h"

#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeImageCodec.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/linux/QtImageCodec.h"
#include "platform/linux/QtPasteboard.h"
#include "support/TempStorage.h"

namespace {

namespace fs = std::filesystem;
using library::ExportError;
using library::ScreenshotExport;
using library::ScreenshotExportFormat;
using platform::ImageFormat;

// A 1 × 1 GIF: Qt reads GIF but has no writer for it.
const std::string kTinyGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00\x21\xf9\x04\x01\x00\x00\x00\x00"
    "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b",
    43);

class ScreenshotExportTest : public testing_support::TempStorage {
protected:
    fs::path picture(const std::string& name, const char* format = "PNG") {
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(QColor(30, 120, 220));
        const fs::path path = root() / "sources" / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
        return path;
    }

    std::vector<std::string> namesIn(const fs::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::ranges::sort(names);
        return names;
    }

    fs::path exportFolder() const { return root() / "Pictures" / "Kestrel Capture"; }

    platform::Defaults m_defaults;
    platform::QtImageCodec m_codec;
    platform::FakePasteboard m_pasteboard;
    ScreenshotExport m_export{m_defaults, m_codec, m_pasteboard, nullptr};
};

TEST(ScreenshotExportNamesTest, SanitizedFileName) {
    struct Case {
        const char* name;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"separators", "a/b:c", "a-b-c"},
        {"surrounding blanks and a leading dot", "  .hidden \n", "hidden"},
        {"several leading dots", "...notes.txt", "notes.txt"},
        {"only dots", "....", "Untitled"},
        {"only blanks", " \t ", "Untitled"},
        {"empty", "", "Untitled"},
        {"dots after trimming", " . ", "Untitled"},
        {"300 characters", std::string(300, 'x'), std::string(200, 'x')},
        // Two-byte characters: cut within 200 bytes, so a numbered name still fits NAME_MAX.
        {"accented", [] { std::string s; for (int i = 0; i < 150; ++i) s += "é"; return s; }(),
         [] { std::string s; for (int i = 0; i < 100; ++i) s += "é"; return s; }()},
        // A flag is one character of two code points; it is never split.
        {"character across the byte cap", std::string(197, 'x') + "🇩🇪", std::string(197, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(library::sanitizedFileName(c.input), c.expected);
    }
}

TEST(ScreenshotExportNamesTest, ImageTypeForPathExtension) {
    EXPECT_EQ(library::imageTypeForPathExtension("/a/Shot.PNG"), ImageFormat::png);
    EXPECT_EQ(library::imageTypeForPathExtension("/a/Shot.jpeg"), ImageFormat::jpeg);
    EXPECT_EQ(library::imageTypeForPathExtension("/a/Shot.jpg"), ImageFormat::jpeg);
    EXPECT_EQ(library::imageTypeForPathExtension("/a/Shot.heic"), ImageFormat::heic);
    EXPECT_EQ(library::imageTypeForPathExtension("/a/Shot.tiff"), std::nullopt);
    EXPECT_EQ(library::imageTypeForPathExtension("/a/Shot.gif"), std::nullopt);
    EXPECT_EQ(library::imageTypeForPathExtension("/a/Shot"), std::nullopt);
}

TEST_F(ScreenshotExportTest, UniqueFileURLNumbersTakenNames) {
    const fs::path folder = root() / "out";
    EXPECT_EQ(library::uniqueFileURL("Shot.png", folder), folder / "Shot.png");
    writeFile(folder / "Shot.png", "x");
    writeFile(folder / "Shot 1.png", "x");
    EXPECT_EQ(library::uniqueFileURL("Shot.png", folder), folder / "Shot 2.png");

    writeFile(folder / "Notes", "x");
    EXPECT_EQ(library::uniqueFileURL("Notes", folder), folder / "Notes 1");

    // A dangling link is taken too: writing there would create its target elsewhere.
    fs::create_symlink(root() / "nowhere", folder / "Link.png");
    EXPECT_EQ(library::uniqueFileURL("Link.png", folder), folder / "Link 1.png");
}

TEST_F(ScreenshotExportTest, SettingsReadWithTheirAbsentValues) {
    EXPECT_EQ(library::currentExportFormat(m_defaults), ScreenshotExportFormat::png);
    EXPECT_TRUE(settings::read(m_defaults, settings::playSounds));
    EXPECT_FALSE(settings::read(m_defaults, settings::notchPeek));
    EXPECT_TRUE(settings::read(m_defaults, settings::recordingSystemAudio));
    EXPECT_EQ(m_export.exportDirectoryURL(), exportFolder());

    m_defaults.setString("exportFormat", "heic");
    m_defaults.setString("playSounds", "NO");
    m_defaults.setInteger("notchPeek", 1);
    m_defaults.setBool("recordingSystemAudio", false);
    m_defaults.setString("exportDirectoryPath", "");
    EXPECT_EQ(library::currentExportFormat(m_defaults), ScreenshotExportFormat::heic);
    EXPECT_FALSE(settings::read(m_defaults, settings::playSounds));
    EXPECT_TRUE(settings::read(m_defaults, settings::notchPeek));
    EXPECT_FALSE(settings::read(m_defaults, settings::recordingSystemAudio));
    EXPECT_EQ(m_export.exportDirectoryURL(), exportFolder()) << "an empty path is the default";

    m_defaults.setString("exportFormat", "gif");
    m_defaults.setString("exportDirectoryPath", (root() / "Shots").string());
    EXPECT_EQ(library::currentExportFormat(m_defaults), ScreenshotExportFormat::png);
    EXPECT_EQ(m_export.exportDirectoryURL(), root() / "Shots");
}

TEST_F(ScreenshotExportTest, ExportToJpegNumbersASecondExport) {
    m_defaults.setString("exportFormat", "jpeg");
    const fs::path source = picture("capture.png");

    auto first = m_export.exportScreenshot(source, "Meeting notes");
    auto second = m_export.exportScreenshot(source, "Meeting notes");

    ASSERT_TRUE(first) << first.error().description;
    ASSERT_TRUE(second) << second.error().description;
    EXPECT_EQ(*first, exportFolder() / "Meeting notes.jpg");
    EXPECT_EQ(*second, exportFolder() / "Meeting notes 1.jpg");
    EXPECT_EQ(m_codec.formatOfFile(*first), ImageFormat::jpeg);
    EXPECT_EQ(m_codec.formatOfFile(*second), ImageFormat::jpeg);
}

TEST_F(ScreenshotExportTest, ExportNameComesFromGivenNameThenHistoryThenFile) {
    platform::FakeMovieReader movies;
    library::ScreenshotHistoryStore history(movies);
    auto stored = history.addScreenshot(picture("capture.png"));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(history.rename(history.items().front().id, "Quarterly: plan"));
    const ScreenshotExport withHistory(m_defaults, m_codec, m_pasteboard, &history);
    m_defaults.setString("exportFormat", "heic");

    EXPECT_EQ(withHistory.exportScreenshot(*stored, "a/b:c").value().filename(), "a-b-c.heic");
    EXPECT_EQ(withHistory.exportScreenshot(*stored).value().filename(), "Quarterly- plan.heic");
    // Without a name the file's own name is used with the format's extension, unsanitized.
    const fs::path unnamed = picture("shot: one.png");
    EXPECT_EQ(withHistory.exportScreenshot(unnamed).value().filename(), "shot: one.heic");
    EXPECT_EQ(m_codec.formatOfFile(exportFolder() / "a-b-c.heic"), ImageFormat::heic);
}

// The History keeps its originals private; a copy the user exports into a folder of their own
// is a new file there, readable as any other, whether it is copied or re-encoded.
TEST_F(ScreenshotExportTest, ExportedCopiesOfAPrivateOriginalGetANewFilesPermissions) {
    platform::FakeMovieReader movies;
    library::ScreenshotHistoryStore history(movies);
    const auto stored = history.addScreenshot(picture("capture.png"));
    ASSERT_TRUE(stored);
    ASSERT_EQ(fs::status(*stored).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const ScreenshotExport withHistory(m_defaults, m_codec, m_pasteboard, &history);
    const fs::perms newFile = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read;

    std::vector<fs::path> exported;
    for (const char* format : {"png", "jpeg"}) {
        m_defaults.setString("exportFormat", format);
        auto file = withHistory.exportScreenshot(*stored);
        ASSERT_TRUE(file) << file.error().description;
        exported.push_back(*file);
    }
    ASSERT_TRUE(withHistory.writeImageFile(*stored, exportFolder() / "Saved.png"));
    exported.push_back(exportFolder() / "Saved.png");
    for (const fs::path& file : exported) {
        SCOPED_TRACE(file.filename().string());
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, newFile);
    }
    EXPECT_EQ(fs::status(*stored).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ScreenshotExportTest, ExportFormatDecidesEncodingAndQuality) {
    struct Case {
        const char* format;
        const char* fileName;
        std::optional<double> quality;  // of the re-encode; nothing: the bytes are copied
    };
    const Case cases[] = {
        {"png", "Shot.png", std::nullopt},
        {"jpeg", "Shot.jpg", 0.85},
        {"heic", "Shot.heic", 0.85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        platform::FakeImageCodec codec;
        const ScreenshotExport exporter(m_defaults, codec, m_pasteboard, nullptr);
        m_defaults.setString("exportFormat", c.format);
        m_defaults.setString("exportDirectoryPath", (root() / c.format).string());
        const fs::path source = root() / "fake.png";
        writeFile(source, platform::FakeImageCodec::signature(ImageFormat::png) + "pixels");

        auto written = exporter.exportScreenshot(source, "Shot");

        ASSERT_TRUE(written);
        EXPECT_EQ(written->filename(), c.fileName);
        const auto reencodes = codec.reencodes();
        if (c.quality) {
            ASSERT_EQ(reencodes.size(), 1u);
            EXPECT_EQ(reencodes[0].options.lossyQuality, c.quality);
        } else {
            EXPECT_TRUE(reencodes.empty());
            EXPECT_EQ(readFile(*written), readFile(source));
        }
    }
}

TEST_F(ScreenshotExportTest, PngExportOfAJpegSourceIsAPng) {
    const fs::path source = picture("photo.jpg", "JPEG");
    auto written = m_export.exportScreenshot(source);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->filename(), "photo.png");
    EXPECT_EQ(m_codec.formatOfFile(*written), ImageFormat::png);
}

TEST_F(ScreenshotExportTest, ExportFailsWhenTheFolderCannotBeMade) {
    writeFile(root() / "blocker", "a file where a folder should be");
    m_defaults.setString("exportDirectoryPath", (root() / "blocker" / "Shots").string());
    auto written = m_export.exportScreenshot(picture("capture.png"), "Shot");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().code, ExportError::Code::fileSystem);
    EXPECT_NE(written.error().errnoValue, 0);
}

TEST_F(ScreenshotExportTest, WriteImageFileCopiesOrReencodesByDestinationType) {
    const fs::path png = picture("capture.png");
    const fs::path jpeg = picture("photo.jpg", "JPEG");
    const fs::path out = root() / "out";
    fs::create_directories(out);

    ASSERT_TRUE(m_export.writeImageFile(png, out / "copy.png"));
    EXPECT_EQ(readFile(out / "copy.png"), readFile(png)) << "PNG to PNG copies the bytes";

    ASSERT_TRUE(m_export.writeImageFile(jpeg, out / "from-jpeg.png"));
    EXPECT_EQ(m_codec.formatOfFile(out / "from-jpeg.png"), ImageFormat::png);

    ASSERT_TRUE(m_export.writeImageFile(png, out / "to.JPEG"));
    EXPECT_EQ(m_codec.formatOfFile(out / "to.JPEG"), ImageFormat::jpeg);

    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"copy.png", "from-jpeg.png", "to.JPEG"}))
        << "no temporary file is left";
}

TEST_F(ScreenshotExportTest, WriteImageFileGoesThroughAHiddenFileBesideTheDestination) {
    platform::FakeImageCodec codec;
    const ScreenshotExport exporter(m_defaults, codec, m_pasteboard, nullptr);
    const fs::path source = root() / "fake.png";
    writeFile(source, platform::FakeImageCodec::signature(ImageFormat::png));
    const fs::path out = root() / "out";
    fs::create_directories(out);

    ASSERT_TRUE(exporter.writeImageFile(source, out / "Shot.jpg"));

    ASSERT_EQ(codec.reencodes().size(), 1u);
    const fs::path temporary = codec.reencodes()[0].destination;
    EXPECT_EQ(temporary.parent_path(), out);
    EXPECT_TRUE(std::regex_match(temporary.filename().string(),
                                 std::regex(R"(\.Kestrelcapture-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}-Shot\.jpg)")))
        << temporary;
    EXPECT_EQ(codec.formatOfFile(out / "Shot.jpg"), ImageFormat::jpeg);
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"Shot.jpg"});
}

TEST_F(ScreenshotExportTest, WriteImageFileReplacesKeepingPermissions) {
    const fs::path out = root() / "out";
    writeFile(out / "Shot.png", "old");
    ASSERT_EQ(::chmod((out / "Shot.png").c_str(), 0600), 0);

    ASSERT_TRUE(m_export.writeImageFile(picture("capture.png"), out / "Shot.png"));

    EXPECT_EQ(m_codec.formatOfFile(out / "Shot.png"), ImageFormat::png);
    EXPECT_EQ(fs::status(out / "Shot.png").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(namesIn(out), std::vector<std::string>{"Shot.png"});
}

TEST_F(ScreenshotExportTest, FailedWriteLeavesDestinationAndNoTemporaryFile) {
    const fs::path out = root() / "out";
    writeFile(out / "Shot.png", "old");
    writeFile(out / "Shot.jpg", "old");
    writeFile(root() / "notes.txt", "not a picture");
    writeFile(root() / "blocker", "a file where a folder should be");
    fs::create_directories(root() / "Folder.png");
    const fs::path good = picture("capture.png");

    platform::FakeImageCodec failing;
    failing.failNextCallWith(platform::ImageCodecError::WriteFailed);
    const ScreenshotExport withFailingEncoder(m_defaults, failing, m_pasteboard, nullptr);
    const fs::path fakeSource = root() / "fake.png";
    writeFile(fakeSource, platform::FakeImageCodec::signature(ImageFormat::png));

    struct Case {
        const char* name;
        const ScreenshotExport& exporter;
        fs::path source;
        fs::path destination;
        ExportError::Code code;
    };
    const Case cases[] = {
        {"unsupported extension", m_export, good, out / "Shot.tiff",
         ExportError::Code::fileWriteUnknown},
        {"unreadable source", m_export, root() / "notes.txt", out / "Shot.png",
         ExportError::Code::fileReadCorruptFile},
        {"missing source", m_export, root() / "missing.png", out / "Shot.png",
         ExportError::Code::fileReadCorruptFile},
        {"encoder fails", withFailingEncoder, fakeSource, out / "Shot.jpg",
         ExportError::Code::fileWriteUnknown},
        {"folder can't exist", m_export, good, root() / "blocker" / "Shot.png",
         ExportError::Code::fileSystem},
        {"destination is a folder", m_export, good, root() / "Folder.png",
         ExportError::Code::fileSystem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto written = c.exporter.writeImageFile(c.source, c.destination);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, c.code);
        EXPECT_FALSE(written.error().description.empty());
        EXPECT_EQ(namesIn(out), (std::vector<std::string>{"Shot.jpg", "Shot.png"}));
        EXPECT_EQ(readFile(out / "Shot.png"), "old");
        EXPECT_EQ(readFile(out / "Shot.jpg"), "old");
        EXPECT_EQ(namesIn(root() / "sources"), std::vector<std::string>{"capture.png"});
        for (const std::string& name : namesIn(root())) {
            EXPECT_FALSE(name.starts_with(".Kestrelcapture-")) << name;
        }
        EXPECT_TRUE(fs::is_empty(root() / "Folder.png"));
    }
}

TEST_F(ScreenshotExportTest, ReencodeImageKeepsTheDestinationWhenTheSourceIsUnreadable) {
    writeFile(root() / "Shot.png", "old");
    writeFile(root() / "notes.txt", "not a picture");
    auto result = m_export.reencodeImage(root() / "notes.txt", root() / "Shot.png", ImageFormat::png);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ExportError::Code::fileReadCorruptFile);
    EXPECT_EQ(readFile(root() / "Shot.png"), "old");
}

TEST_F(ScreenshotExportTest, ClipboardCopyTypesBytesByExtension) {
    const fs::path gif = root() / "anim.gif";
    writeFile(gif, kTinyGif);
    const fs::path jpeg = picture("photo.jpg", "JPEG");
    const fs::path png = picture("capture.png");
    const fs::path heic = root() / "photo.heic";
    ASSERT_TRUE(m_export.reencodeImage(png, heic, ImageFormat::heic));
    const fs::path notPicture = root() / "broken.png";
    writeFile(notPicture, "not a picture");

    struct Case {
        fs::path file;
        const char* mimeType;
        bool decodable;
    };
    const Case cases[] = {
        {gif, "image/gif", true},
        {jpeg, "image/jpeg", true},
        {png, "image/png", true},
        {heic, "image/heic", true},
        {notPicture, "image/png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string());
        ASSERT_TRUE(m_export.copyImageFileToPasteboard(c.file));
        const auto item = m_pasteboard.current().value();
        EXPECT_EQ(item.file, c.file);
        EXPECT_EQ(item.mimeType, c.mimeType);
        EXPECT_EQ(item.bytes, readFile(c.file));
        EXPECT_EQ(item.rendition.isNull(), !c.decodable);
    }
}

// A capture just written hands over the pixels it holds: they go on the clipboard as they
// are (the file is not decoded again), beside the file's own bytes.
TEST_F(ScreenshotExportTest, ClipboardCopyOffersHeldPixelsInPlaceOfADecode) {
    const fs::path png = picture("capture.png");
    QImage held(3, 2, QImage::Format_ARGB32);
    held.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(m_export.copyImageFileToPasteboard(png, held));
    const auto item = m_pasteboard.current().value();
    EXPECT_EQ(item.bytes, readFile(png));
    EXPECT_EQ(item.rendition.cacheKey(), held.cacheKey());
}

TEST_F(ScreenshotExportTest, ClipboardCopyOfAnUnreadableFileLeavesTheClipboardAlone) {
    auto copied = m_export.copyImageFileToPasteboard(root() / "missing.png");
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().code, ExportError::Code::fileSystem);
    EXPECT_TRUE(m_pasteboard.writes().empty());
}

TEST_F(ScreenshotExportTest, SystemClipboardHoldsFileUrlBytesAndPicture) {
    testing_support::ensureApplication();
    platform::QtPasteboard pasteboard;
    const ScreenshotExport exporter(m_defaults, m_codec, pasteboard, nullptr);
    const fs::path jpeg = picture("photo.jpg", "JPEG");

    ASSERT_TRUE(exporter.copyImageFileToPasteboard(jpeg));

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(jpeg.string()));
    EXPECT_EQ(data->urls(), QList<QUrl>{url});
    EXPECT_EQ(data->data("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    const std::string bytes = readFile(jpeg);
    EXPECT_EQ(data->data("image/jpeg"), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(24, 16));
}

TEST_F(ScreenshotExportTest, SystemClipboardLetsGoOfHeldPixelsAndDecodesTheBytesLater) {
    testing_support::ensureApplication();
    platform::QtPasteboard pasteboard(std::chrono::milliseconds(0));
    const ScreenshotExport exporter(m_defaults, m_codec, pasteboard, nullptr);
    const fs::path png = picture("capture.png");
    const QImage file = QImage(QString::fromStdString(png.string())).convertToFormat(QImage::Format_ARGB32);
    // Held pixels that differ from the file show which of the two the clipboard answers with.
    QImage held(file.size(), QImage::Format_ARGB32);
    held.fill(qRgb(200, 10, 10));

    ASSERT_TRUE(exporter.copyImageFileToPasteboard(png, held));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32), held);

    const auto offered = [&] { return qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_ARGB32); };
    for (int turn = 0; turn < 1000 && offered() != file; ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(offered(), file);
    EXPECT_TRUE(data->hasImage());
    EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(png.string()))});
}

}  // namespace
