#include "preview/PreviewCardActions.h"

#include <string>
#include <vector>

#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "PreviewFixture.h"
#include "preview/view/QtPreviewDialogs.h"

namespace preview {
namespace {

using foundation::Uuid;

class CardActionsTest : public testing::PreviewFixture {
protected:
    PreviewCardActions& actions() { return m_cards->actions(); }

    std::optional<fs::path> savedURL(const Uuid& id) const {
        const auto* card = m_cards->stack().item(id);
        return card ? card->autoSavedURL : std::nullopt;
    }
};

TEST_F(CardActionsTest, SaveWritesFreeNamesIntoTheExportFolderAndLetsTheCardLeave) {
    const fs::path picture = addScreenshot();
    const std::string name = m_history->displayName(picture).value_or(picture.stem().string());
    const Uuid first = addCard(picture);
    const Uuid second = addCard(picture);

    actions().save(first);
    actions().save(second);
    EXPECT_EQ(savedURL(first), exportFolder() / (name + ".png"));
    EXPECT_EQ(savedURL(second), exportFolder() / (name + " 1.png"));
    EXPECT_TRUE(fs::exists(exportFolder() / (name + ".png")));
    EXPECT_TRUE(fs::exists(exportFolder() / (name + " 1.png")));
    EXPECT_TRUE(leaving(first));
    EXPECT_TRUE(leaving(second));
    ASSERT_EQ(m_notices.size(), 2u);
    EXPECT_EQ(m_notices[1].title, "Saved");
    EXPECT_EQ(m_notices[1].detail, name + " 1.png");
    EXPECT_EQ(m_notices[1].detailLines, 2) << "the whole name";
    ASSERT_EQ(m_notices[1].actions.size(), 1u);
    EXPECT_EQ(m_notices[1].actions[0].title, "Show");
    m_notices[1].actions[0].perform();
    EXPECT_EQ(m_workspace->shownInFiles(), std::vector{exportFolder() / (name + " 1.png")});
}

TEST_F(CardActionsTest, SavingASavedCardWritesNothingAndNamesTheEarlierFile) {
    const Uuid id = addCard(addScreenshot());
    stack().updateItem(id, [&](ScreenshotPreviewItem& card) { card.autoSavedURL = root() / "earlier.png"; });
    actions().save(id);
    EXPECT_FALSE(fs::exists(exportFolder()));
    EXPECT_EQ(m_notices.back().detail, "earlier.png");
    EXPECT_TRUE(leaving(id));
}

TEST_F(CardActionsTest, TheExportFormatDecidesTheExtensionAndEncoding) {
    m_defaults.setString("exportFormat", "jpeg");
    const Uuid id = addCard(addScreenshot());
    actions().save(id);
    ASSERT_TRUE(savedURL(id).has_value());
    EXPECT_EQ(savedURL(id)->extension(), ".jpg");
    EXPECT_EQ(QImageReader(QString::fromStdString(savedURL(id)->string())).format(), "jpeg");
}

TEST_F(CardActionsTest, AnUnwritableExportFolderHandsOverToTheSavePanel) {
    writeFile(root() / "a-file", "x");
    m_defaults.setString("exportDirectoryPath", (root() / "a-file" / "Exports").string());
    const fs::path picture = addScreenshot();
    const Uuid id = addCard(picture);

    // Cancelled: nothing written, nothing said, the card stays.
    actions().save(id);
    ASSERT_EQ(m_dialogs.requests.size(), 1u);
    EXPECT_EQ(m_dialogs.requests[0].title, "Save Screenshot");
    EXPECT_TRUE(m_dialogs.requests[0].message.starts_with("Couldn't save to Exports: "));
    EXPECT_TRUE(m_dialogs.requests[0].message.ends_with(" Choose where to save it."));
    EXPECT_EQ(m_dialogs.requests[0].proposedName, picture.stem().string() + ".png");
    EXPECT_TRUE(m_notices.empty());
    EXPECT_FALSE(leaving(id));

    // Confirmed into another folder: written there, and that folder is the export folder now.
    m_dialogs.choice = root() / "Chosen" / "mine.png";
    fs::create_directories(root() / "Chosen");
    actions().save(id);
    EXPECT_TRUE(fs::exists(root() / "Chosen" / "mine.png"));
    EXPECT_EQ(m_defaults.string("exportDirectoryPath"), (root() / "Chosen").string());
    EXPECT_EQ(savedURL(id), root() / "Chosen" / "mine.png");
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"Saved"});
    EXPECT_TRUE(leaving(id));
}

TEST_F(CardActionsTest, AFailedSavePanelWriteSaysSoAndKeepsTheSetting) {
    writeFile(root() / "a-file", "x");
    const std::string unwritable = (root() / "a-file" / "Exports").string();
    m_defaults.setString("exportDirectoryPath", unwritable);
    const Uuid id = addCard(addScreenshot());
    m_dialogs.choice = root() / "a-file" / "sub" / "mine.png";
    actions().save(id);
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"Couldn't save"});
    ASSERT_EQ(m_dialogs.alerts.size(), 1u);
    EXPECT_EQ(m_dialogs.alerts[0].first, "Couldn't save the screenshot");
    EXPECT_EQ(m_defaults.string("exportDirectoryPath"), unwritable);
    EXPECT_FALSE(leaving(id));
}

TEST_F(CardActionsTest, ChoosingTheCapturesOwnFileInTheSavePanelKeepsIt) {
    writeFile(root() / "a-file", "x");
    m_defaults.setString("exportDirectoryPath", (root() / "a-file" / "Exports").string());
    const fs::path picture = addScreenshot();
    const std::string bytes = readFile(picture);
    const Uuid id = addCard(picture);
    m_dialogs.choice = picture;
    actions().save(id);
    EXPECT_EQ(readFile(picture), bytes) << "the capture is still there, whole";
    EXPECT_EQ(savedURL(id), picture);
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"Saved"});
}

// The program's own save panel, answered as a user would: a bare name typed into its name field.
TEST_F(CardActionsTest, ANameTypedWithoutAnExtensionInTheSavePanelGetsTheFormats) {
    writeFile(root() / "a-file", "x");
    const fs::path chosenFolder = root() / "Chosen";
    fs::create_directories(chosenFolder);
    QtPreviewDialogs dialogs;
    m_cards->setDialogs(&dialogs);

    struct Case {
        const char* storedFormat;
        const char* typed;
        const char* written;
        QByteArray encoding;
    };
    for (const Case& c : {Case{"png", "bare", "bare.png", "png"},
                          Case{"jpeg", "plain", "plain.jpg", "jpeg"},
                          Case{"png", "named.png", "named.png", "png"}}) {
        SCOPED_TRACE(c.typed);
        m_defaults.setString("exportFormat", c.storedFormat);
        // Unwritable again: a confirmed panel makes its folder the export folder.
        m_defaults.setString("exportDirectoryPath", (root() / "a-file" / "Exports").string());
        const Uuid id = addCard(addScreenshot());
        bool answered = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!panel) return;
            answer.stop();
            panel->setDirectory(QString::fromStdString(chosenFolder.string()));
            auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            name->setText(c.typed);
            answered = true;
            static_cast<QDialog*>(panel)->accept();  // the Save button
        });
        answer.start(10);
        // Only so a panel left unanswered can't hang the test.
        QTimer::singleShot(20'000, &answer, [] {
            if (auto* panel = QApplication::activeModalWidget()) panel->close();
        });
        actions().save(id);
        ASSERT_TRUE(answered) << "the save panel never came up";
        EXPECT_EQ(savedURL(id), chosenFolder / c.written);
        const QString written = QString::fromStdString((chosenFolder / c.written).string());
        EXPECT_EQ(QImageReader(written).format(), c.encoding);
    }
}

TEST_F(CardActionsTest, CopyPutsThePictureOnTheClipboardEachTimeAndTheCardStays) {
    const fs::path picture = addScreenshot();
    const Uuid id = addCard(picture);
    actions().copy(id);
    actions().copy(id);
    ASSERT_EQ(m_pasteboard.writes().size(), 2u);
    const auto copied = *m_pasteboard.current();
    EXPECT_EQ(copied.file, picture);
    EXPECT_EQ(copied.mimeType, "image/png");
    EXPECT_EQ(copied.bytes, readFile(picture));
    EXPECT_EQ(copied.rendition.size(), QSize(40, 30));
    EXPECT_EQ(noticeTitles(), (std::vector<std::string>{"Copied", "Copied"}));
    EXPECT_FALSE(leaving(id));

    // A picture that can't be read: nothing on the clipboard, no notice.
    const Uuid missing = addCard(root() / "gone.png");
    actions().copy(missing);
    EXPECT_EQ(m_pasteboard.writes().size(), 2u);
    EXPECT_EQ(m_notices.size(), 2u);
}

TEST_F(CardActionsTest, ARecordingIsRenderedWhileTheCardShowsItsPreparingState) {
    const fs::path movie = root() / "take.mov";
    const fs::path rendered = root() / "take-rendered.mov";
    writeFile(movie, "raw");
    writeFile(rendered, "rendered");
    std::function<void(std::expected<fs::path, std::optional<std::string>>)> finishRender;
    m_cards->services().movieNeedsRender = [&](const fs::path& url) { return url == movie; };
    m_cards->services().exportableMovieURL = [&](const fs::path&, auto done) { finishRender = std::move(done); };
    const Uuid id = addCard(movie, PreviewMediaKind::video);

    actions().copy(id);
    EXPECT_TRUE(stack().preparingItemIDs().contains(id));
    m_clock.advance(20);
    EXPECT_FALSE(leaving(id)) << "a card being prepared stays";
    finishRender(rendered);
    EXPECT_FALSE(stack().preparingItemIDs().contains(id));
    EXPECT_EQ(m_pasteboard.fileWrites(), std::vector{rendered});
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"Copied"});

    actions().save(id);
    finishRender(std::unexpected(std::optional<std::string>("The render failed.")));
    ASSERT_EQ(m_dialogs.alerts.size(), 1u);
    EXPECT_EQ(m_dialogs.alerts[0].first, "The recording could not be saved");
    EXPECT_EQ(m_dialogs.alerts[0].second, "It's still in your Library. The render failed.");
    EXPECT_FALSE(savedURL(id).has_value());

    actions().save(id);
    finishRender(std::unexpected(std::nullopt));  // cancelled: no alert
    EXPECT_EQ(m_dialogs.alerts.size(), 1u);

    actions().save(id);
    finishRender(rendered);
    EXPECT_TRUE(stack().preparingItemIDs().contains(id)) << "still preparing while the movie is copied";
    ASSERT_TRUE(landBackgroundWork());
    EXPECT_FALSE(stack().preparingItemIDs().contains(id));
    EXPECT_EQ(savedURL(id), exportFolder() / "take-rendered.mov");
    EXPECT_EQ(readFile(exportFolder() / "take-rendered.mov"), "rendered");
}

// A recording runs to gigabytes: Save copies it on a worker, the card shows "Preparing…" and
// stays meanwhile, and the program's thread is free; the copy then lands as a whole file.
TEST_F(CardActionsTest, ARecordingIsCopiedOffTheMainThreadWhileTheCardShowsItIsPreparing) {
    const fs::path movie = root() / "take.mov";
    std::string bytes(3 << 20, '\0');
    for (std::size_t n = 0; n < bytes.size(); ++n) bytes[n] = static_cast<char>(n * 31 % 251);
    writeFile(movie, bytes);
    fs::permissions(movie, fs::perms::owner_read | fs::perms::owner_write);  // as a recording is kept
    const Uuid id = addCard(movie, PreviewMediaKind::video);

    actions().save(id);
    EXPECT_TRUE(stack().preparingItemIDs().contains(id));
    EXPECT_TRUE(m_notices.empty()) << "nothing is said before the copy is done";
    m_clock.advance(20);
    EXPECT_FALSE(leaving(id)) << "a card being prepared stays";

    ASSERT_TRUE(landBackgroundWork());
    EXPECT_FALSE(stack().preparingItemIDs().contains(id));
    EXPECT_EQ(savedURL(id), exportFolder() / "take.mov");
    EXPECT_EQ(readFile(exportFolder() / "take.mov"), bytes);
    EXPECT_EQ(fs::status(exportFolder() / "take.mov").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
        << "a new file of the user's folder, not the private original";
    EXPECT_EQ(noticeTitles(), std::vector<std::string>{"Saved"});
    EXPECT_TRUE(leaving(id));

    // A second save of another card with the same name takes a free one; a folder that can't
    // be made is said in the alert, and the card stays.
    const Uuid again = addCard(movie, PreviewMediaKind::video);
    actions().save(again);
    ASSERT_TRUE(landBackgroundWork());
    EXPECT_EQ(savedURL(again), exportFolder() / "take 1.mov");
    writeFile(root() / "a-file", "x");
    m_defaults.setString("exportDirectoryPath", (root() / "a-file" / "Exports").string());
    const Uuid blocked = addCard(movie, PreviewMediaKind::video);
    actions().save(blocked);
    ASSERT_TRUE(landBackgroundWork());
    ASSERT_EQ(m_dialogs.alerts.size(), 1u);
    EXPECT_EQ(m_dialogs.alerts[0].first, "The recording could not be saved");
    EXPECT_FALSE(savedURL(blocked).has_value());
    EXPECT_FALSE(stack().preparingItemIDs().contains(blocked));
}

TEST_F(CardActionsTest, RefreshKeepsTheClipboardAndTheSavedCopyInStep) {
    const fs::path picture = addScreenshot();
    const Uuid id = addCard(picture);

    actions().refreshSavedCopy(5);
    EXPECT_TRUE(m_pasteboard.writes().empty());

    // Not saved yet, "copyAndShowCard": copied again.
    actions().refreshSavedCopy(0);
    EXPECT_EQ(m_pasteboard.writes().size(), 1u);

    // Not saved yet, "saveToFolder": saved now.
    m_defaults.setString("afterCapture.screenshot", "saveToFolder");
    actions().refreshSavedCopy(0);
    ASSERT_TRUE(savedURL(id).has_value());
    const fs::path saved = *savedURL(id);
    EXPECT_TRUE(fs::exists(saved));

    // Saved: the edited picture replaces the saved copy, and no second file is made.
    makePng(picture, 64, 48, Qt::green);
    actions().refreshSavedCopy(0);
    EXPECT_EQ(QImage(QString::fromStdString(saved.string())).size(), QSize(64, 48));
    EXPECT_EQ(std::distance(fs::directory_iterator(exportFolder()), fs::directory_iterator()), 1);
    EXPECT_EQ(m_pasteboard.writes().size(), 1u) << "only copyAndShowCard copies";
}

}  // namespace
}  // namespace preview
