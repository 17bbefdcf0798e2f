#include "annotation/editor/view/AnnotationEditorWindow.h"
#include "annotation/editor/view/ScreenshotEditorLayout.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "annotation/editor/AnnotationBackgroundPresetStore.h"
#include "annotation/editor/AnnotationEditorModel.h"
#include "annotation/editor/view/AnnotationCanvas.h"
#include "annotation/editor/view/AnnotationEditorWindowFixture.h"
#include "annotation/editor/view/AnnotationEditorEnvironment.h"
#include "annotation/editor/look/AnnotationWallpaperStore.h"
#include "annotation/editor/view/BackdropPicker.h"
#include "ui/widgets/BackdropTile.h"
#include "ui/widgets/ChangeFade.h"
#include "annotation/editor/view/AnnotationZoomControl.h"
#include "library/ScreenshotExport.h"
#include "library/ScreenshotHistoryStore.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieReader.h"
#include "platform/fake/FakePasteboard.h"
#include "platform/fake/FakeWorkspace.h"
#include "platform/linux/QtImageCodec.h"
#include "preview/CloudUploadLink.h"
#include "settings/Settings.h"
#include "support/QtTestApplication.h"
#include "support/TempStorage.h"
#include "ui/DesignTokens.h"
#include "foundation/Clock.h"
#include "motion/session/ScreenshotMotionSession.h"
#include "ui/SymbolIcons.h"
#include "ui/widgets/AppearanceFollower.h"
#include "ui/widgets/EditorChrome.h"
#include "ui/widgets/EditorCloseGuard.h"
#include "ui/widgets/EditorSidebar.h"
#include "ui/widgets/EditorWindowCount.h"
#include "ui/WindowScreenFit.h"
#include "ui/widgets/KeyboardFocusRing.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;
using SavingCommand = AnnotationEditorCommands::SavingCommand;

TEST(AnnotationEditorWindowTexts, TitleAndSizeDetail) {
    EXPECT_EQ(editorWindowTitle(std::nullopt), "Screenshot");
    EXPECT_EQ(editorWindowTitle(fs::path("/h/Shot 2026.png")), "Shot 2026");
    EXPECT_EQ(imageSizeDetail(800.7, 600), "800 \u00D7 600");
    EXPECT_EQ(imageSizeDetail(0, 0), std::nullopt);
    EXPECT_EQ(imageSizeDetail(0, 5), "0 \u00D7 5");
}

TEST(EditorWindowCountTest, CardsFoldWhileAnyEditorIsOpen) {
    ui::EditorWindowCount count;
    int collapses = 0;
    int expands = 0;
    count.setPreviewStack([&] { ++collapses; }, [&] { ++expands; });
    count.windowAppeared();
    count.windowAppeared();
    count.windowDisappeared();
    EXPECT_EQ(expands, 0);  // one closed of two: the cards stay folded
    EXPECT_EQ(collapses, 2);
    count.windowDisappeared();
    EXPECT_EQ(expands, 1);
    count.windowDisappeared();  // never below zero
    EXPECT_EQ(count.count(), 0);
}

// An uploader with an endpoint that answers each upload as the test says.
class ScriptedUploader final : public preview::CloudUploadLink {
public:
    bool isConfigured() const override { return true; }
    bool isUploading(const foundation::Uuid&) const override { return false; }
    std::optional<double> uploadProgress(const foundation::Uuid&) const override { return progress; }
    std::optional<std::string> uploadedURL(const foundation::Uuid&) const override { return std::nullopt; }
    bool hasFailed(const foundation::Uuid&) const override { return false; }
    bool defaultSocialEnabled() const override { return false; }
    // The running upload has got this far.
    void report(double fraction) {
        progress = fraction;
        emit uploadsChanged();
    }
    void upload(const foundation::Uuid&, const fs::path& file, const std::optional<std::string>& title, bool,
                Completion done) override {
        uploaded.push_back(file);
        titles.push_back(title);
        pending = std::move(done);
    }
    void cancelUpload(const foundation::Uuid&) override {}
    void clearFailure(const foundation::Uuid&) override {}
    void resetUploadState(const foundation::Uuid&) override {}

    std::vector<fs::path> uploaded;
    std::vector<std::optional<std::string>> titles;
    Completion pending;
    std::optional<double> progress;
};

TEST_F(AnnotationEditorWindowTest, ShowsTheFileStemAndSizeAndFoldsTheCards) {
    AnnotationEditorWindow& window = open(capture("shot.png", 800, 600));
    // 1100 by 760 where the screen has room for it with a frame; inside the screen where it
    // hasn't (offscreen: 800 by 800).
    const QRect workArea = window.screen()->availableGeometry();
    if (workArea.width() >= 1116) EXPECT_EQ(window.width(), 1100);
    if (workArea.height() >= 808) EXPECT_EQ(window.height(), 760);
    EXPECT_TRUE(workArea.contains(window.geometry())) << "a new editor window lies inside the screen";
    EXPECT_EQ(window.windowTitleText().toStdString(), window.model().sourceURL()->stem().string());
    EXPECT_EQ(window.detailText(), "800 \u00D7 600");
    EXPECT_EQ(m_collapses, 1);
    EXPECT_FALSE(window.isWindowModified());
    drawMark();
    EXPECT_TRUE(window.isWindowModified());
}

TEST_F(AnnotationEditorWindowTest, SavingTwiceFastSavesOnceAndASecondSaveRewritesTheSameCopy) {
    AnnotationEditorWindow& window = open(capture());
    drawMark();
    EXPECT_TRUE(window.commands().runSavingCommand(SavingCommand::save));
    EXPECT_FALSE(window.commands().runSavingCommand(SavingCommand::save));
    EXPECT_FALSE(window.commands().runSavingCommand(SavingCommand::copy));
    EXPECT_FALSE(window.button("copy")->isEnabled());
    EXPECT_TRUE(window.button("copy")->text().isEmpty());  // a spinner only while saving
    ASSERT_TRUE(drainUntil([&] { return !window.commands().isSaving(); }));
    EXPECT_EQ(window.button("copy")->text(), "Copy");
    ASSERT_EQ(exported().size(), 1u);
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Saved");
    EXPECT_EQ(m_notices[0].detail, exported()[0].filename().string());
    EXPECT_EQ(m_notices[0].detailLines, 2) << "the saved file's name is read whole";
    ASSERT_EQ(m_notices[0].actions.size(), 1u);
    m_notices[0].actions[0].perform();
    EXPECT_EQ(m_workspace.shownInFiles(), exported());
    EXPECT_FALSE(window.model().hasUnsavedChanges());
    EXPECT_FALSE(m_refreshed.empty());
    EXPECT_FALSE(m_refreshed[0].second);

    drawMark();
    EXPECT_TRUE(window.commands().runSavingCommand(SavingCommand::save));
    ASSERT_TRUE(drainUntil([&] { return !window.commands().isSaving(); }));
    EXPECT_EQ(exported().size(), 1u);
    EXPECT_EQ(m_notices.back().detail, m_notices.front().detail);
}

TEST_F(AnnotationEditorWindowTest, CopiesNamesSafelyAndNumbersTakenNames) {
    struct Case {
        const char* displayName;
        const char* expected;
    } const kCases[] = {{"a/b: c", "a-b- c.png"}, {"...", "Untitled.png"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.displayName);
        const fs::path file = capture(std::string("n") + std::to_string(m_notices.size()) + ".png");
        const auto& items = m_history->items();
        const auto item = std::ranges::find_if(items, [&](const auto& i) { return i.fileURL() == file; });
        ASSERT_NE(item, items.end());
        ASSERT_TRUE(m_history->rename(item->id, c.displayName));
        AnnotationEditorWindow& window = open(file);
        ASSERT_TRUE(window.commands().runSavingCommand(SavingCommand::save));
        ASSERT_TRUE(drainUntil([&] { return !window.commands().isSaving(); }));
        EXPECT_TRUE(fs::exists(m_exportFolder / c.expected));
        window.close();
    }
    fs::create_directories(m_exportFolder);
    for (const char* taken : {"shot.png", "shot 1.png"}) {
        QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString((m_exportFolder / taken).string()));
    }
    const fs::path file = capture("x.png");
    const auto& items = m_history->items();
    const auto item = std::ranges::find_if(items, [&](const auto& i) { return i.fileURL() == file; });
    ASSERT_TRUE(m_history->rename(item->id, "shot"));
    AnnotationEditorWindow& window = open(file);
    ASSERT_TRUE(window.commands().runSavingCommand(SavingCommand::save));
    ASSERT_TRUE(drainUntil([&] { return !window.commands().isSaving(); }));
    EXPECT_TRUE(fs::exists(m_exportFolder / "shot 2.png"));
}

TEST_F(AnnotationEditorWindowTest, CopyPutsTheSavedFileOnTheClipboard) {
    AnnotationEditorWindow& window = open(capture());
    drawMark();
    ASSERT_TRUE(window.commands().runSavingCommand(SavingCommand::copy));
    ASSERT_TRUE(drainUntil([&] { return !window.commands().isSaving(); }));
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Copied");
    EXPECT_FALSE(m_pasteboard.writes().empty());
    EXPECT_FALSE(window.model().hasUnsavedChanges());
}

TEST_F(AnnotationEditorWindowTest, AFailedExportIsShownAsTheCommandsError) {
    // The export folder's place is taken by a file.
    fs::create_directories(m_exportFolder.parent_path());
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(m_exportFolder.string()), "PNG");
    AnnotationEditorWindow& window = open(capture());
    ASSERT_TRUE(window.commands().runSavingCommand(SavingCommand::save));
    ASSERT_TRUE(drainUntil([&] { return !window.commands().isSaving(); }));
    ASSERT_TRUE(window.model().errorMessage().has_value());
    EXPECT_TRUE(window.model().errorMessage()->starts_with("Couldn't save: ")) << *window.model().errorMessage();
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(AnnotationEditorWindowTest, LinkWithoutAnEndpointOnlySaysLinksAreComing) {
    AnnotationEditorWindow& window = open(capture());
    ASSERT_NE(window.button("link"), nullptr);
    EXPECT_FALSE(window.button("link")->isVisibleTo(&window)) << "no Link button without an endpoint";
    window.commands().requestLink();
    ASSERT_EQ(m_notices.size(), 1u);
    EXPECT_EQ(m_notices[0].title, "Links are coming soon");
    EXPECT_EQ(m_notices[0].detail, "For now, Copy or Save to share this screenshot.");
    EXPECT_TRUE(m_pasteboard.textWrites().empty());
    EXPECT_FALSE(window.commands().isUploading());
}

TEST_F(AnnotationEditorWindowTest, LinkUploadsCopiesTheLinkAndAnEditTurnsTheButtonBack) {
    ScriptedUploader uploader;
    AnnotationEditorEnvironment environment{
        .modelServices = m_environment->modelServices,
        .exporter = *m_exporter,
        .uploader = uploader,
        .workspace = m_workspace,
        .pasteboard = m_pasteboard,
        .showNotice = [this](notch::NotchNotice notice) { m_notices.push_back(std::move(notice)); },
    };
    auto* window = new AnnotationEditorWindow(environment, capture());
    m_window = window;
    window->show();
    ASSERT_NE(window->button("link"), nullptr);
    EXPECT_TRUE(window->button("link")->isVisibleTo(window));
    drawMark();
    window->commands().requestLink();
    ASSERT_TRUE(drainUntil([&] { return static_cast<bool>(uploader.pending); }));
    EXPECT_EQ(uploader.titles.back(), window->model().sourceURL()->stem().string()) << "the link page's title";
    EXPECT_TRUE(window->commands().isUploading());
    EXPECT_FALSE(window->commands().runSavingCommand(SavingCommand::save));  // busy
    EXPECT_EQ(window->button("link")->text(), "Uploading…");
    uploader.report(0.42);
    EXPECT_EQ(window->button("link")->text(), "Uploading… 42%") << "the button follows the upload";
    uploader.progress.reset();
    uploader.pending("https://example.test/s/1", {});
    EXPECT_FALSE(window->commands().isUploading());
    EXPECT_EQ(m_pasteboard.textWrites(), std::vector<std::string>{"https://example.test/s/1"});
    EXPECT_TRUE(window->commands().didCopyLink());
    EXPECT_EQ(window->button("link")->text(), "Link copied");
    auto* linkFade = window->button("link")->findChild<ui::ChangeFade*>();
    ASSERT_NE(linkFade, nullptr);
    EXPECT_TRUE(linkFade->isFading()) << "the label crossfades to its new text";
    const auto shows = [&](const char* symbol) {
        const QImage icon = window->button("link")->icon().pixmap(QSize(15, 15)).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage drawn = ui::symbolPixmap(symbol, QSize(15, 15), ui::tokens::textPrimary.resolve(window))
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);
        return icon == drawn;
    };
    EXPECT_TRUE(shows("checkmark.circle.fill")) << "the button says the link was copied with its check";
    ASSERT_FALSE(m_notices.empty());
    EXPECT_EQ(m_notices.back().title, "Link copied");
    EXPECT_EQ(m_notices.back().detail, "https://example.test/s/1");
    drawMark();
    EXPECT_FALSE(window->commands().didCopyLink());
    EXPECT_EQ(window->button("link")->text(), "Link");
    EXPECT_TRUE(shows("link"));

    uploader.pending = {};
    window->commands().requestLink();
    ASSERT_TRUE(drainUntil([&] { return static_cast<bool>(uploader.pending); }));
    uploader.pending(std::nullopt, {.cancelled = false, .description = "The server answered 500."});
    ASSERT_TRUE(window->model().errorMessage().has_value());
    EXPECT_EQ(*window->model().errorMessage(), "Upload failed: The server answered 500.");
    EXPECT_EQ(m_pasteboard.textWrites().size(), 1u);
    window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AnnotationEditorWindowTest, CroppingDisablesTheCommands) {
    AnnotationEditorWindow& window = open(capture());
    window.model().beginCrop();
    for (const char* name : {"undo", "redo", "save", "copy"}) EXPECT_FALSE(window.button(name)->isEnabled()) << name;
    window.model().cancelCrop();
    EXPECT_TRUE(window.button("save")->isEnabled());
}

TEST_F(AnnotationEditorWindowTest, UndoTakesMarksBeforeCrops) {
    AnnotationEditorWindow& window = open(capture());
    AnnotationEditorModel& model = window.model();
    model.beginCrop();
    model.setCropRect(QRectF(0, 0, 0.5, 0.5));
    model.applyCrop();
    ASSERT_EQ(model.cropUndoStack().size(), 1u);
    drawMark();
    ASSERT_FALSE(model.engine().undoStack().empty());
    window.commands().undoEdit();
    EXPECT_EQ(model.cropUndoStack().size(), 1u);  // the mark went first
    while (!model.engine().undoStack().empty()) window.commands().undoEdit();
    window.commands().undoEdit();
    EXPECT_TRUE(model.cropUndoStack().empty());
}

TEST_F(AnnotationEditorWindowTest, ClosingUneditedClosesAndUnfoldsTheCards) {
    AnnotationEditorWindow& window = open(capture());
    EXPECT_TRUE(window.close());
    EXPECT_EQ(m_expands, 1);
}

TEST_F(AnnotationEditorWindowTest, TwoWindowsKeepTheCardsFoldedUntilBothAreClosed) {
    auto* first = new AnnotationEditorWindow(*m_environment, capture("a.png"));
    auto* second = new AnnotationEditorWindow(*m_environment, capture("b.png"));
    first->show();
    second->show();
    EXPECT_EQ(m_collapses, 2);
    first->close();
    EXPECT_EQ(m_expands, 0);
    second->close();
    EXPECT_EQ(m_expands, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(AnnotationEditorWindowTest, DontSaveClosesWithoutWritingAnything) {
    const fs::path file = capture();
    const auto before = fs::last_write_time(file);
    AnnotationEditorWindow& window = open(file);
    drawMark();
    EXPECT_FALSE(window.close());
    QMessageBox* alert = window.closeGuard().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text().toStdString(), "Keep your edits to \u201C" + file.filename().string() + "\u201D?");
    // A screenshot's question speaks of the screenshot, not of a recording.
    EXPECT_EQ(alert->informativeText().toStdString(),
              "Your edits since the last save would go. The screenshot stays in your Library either way.");
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == "Don't Save") button->click();
    EXPECT_TRUE(m_window.isNull() || !m_window->isVisible());
    EXPECT_EQ(fs::last_write_time(file), before);
    EXPECT_FALSE(fs::exists(fs::path(file.string() + ".zephyrsnap")));
    EXPECT_EQ(m_expands, 1);
}

TEST_F(AnnotationEditorWindowTest, AFailedSaveOnCloseKeepsTheWindowOpen) {
    // Without a history the model can't save.
    m_environment->modelServices.history = nullptr;
    AnnotationEditorWindow& window = open(capture());
    drawMark();
    window.close();
    QMessageBox* alert = window.closeGuard().alert();
    ASSERT_NE(alert, nullptr);
    for (QAbstractButton* button : alert->buttons())
        if (button->text() == "Save") button->click();
    drainUntil([&] { return window.model().errorMessage().has_value(); });
    ASSERT_TRUE(window.model().errorMessage().has_value());
    EXPECT_TRUE(window.model().errorMessage()->starts_with("Failed to save annotation: "));
    EXPECT_TRUE(window.isVisible());
}

TEST_F(AnnotationEditorWindowTest, KeysReachTheLayersUntilTheSheetIsUp) {
    AnnotationEditorWindow& window = open(capture());
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    window.canvas().setFocus();
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &event);
    };
    press(Qt::Key_O, Qt::NoModifier, "o");
    EXPECT_EQ(window.model().selectedTool(), AnnotationTool::ellipse);
    press(Qt::Key_Slash, Qt::ControlModifier, "/");
    ASSERT_NE(window.shortcutsSheet(), nullptr);
    press(Qt::Key_R, Qt::NoModifier, "r");
    EXPECT_EQ(window.model().selectedTool(), AnnotationTool::ellipse);  // the sheet has the keys
}

// Escape first ends what is going on (crop, Live Text, a selection); with nothing going on it
// closes the window as its close button does, so an edit asks first.
TEST_F(AnnotationEditorWindowTest, EscapeEndsCropAndLiveTextAndOtherwiseCloses) {
    AnnotationEditorWindow& window = open(capture());
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    window.canvas().setFocus();
    const auto escape = [&] {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    window.model().beginCrop();
    ASSERT_TRUE(window.model().isCropping());
    escape();  // the crop bar's Cancel, pressed by its key
    EXPECT_TRUE(testing_support::processEventsUntil([&] { return !window.model().isCropping(); }));
    EXPECT_TRUE(window.isVisible());
    window.model().liveText().activate();
    ASSERT_TRUE(window.model().liveText().isActive());
    escape();
    EXPECT_FALSE(window.model().liveText().isActive());
    EXPECT_TRUE(window.isVisible());

    drawMark();
    ASSERT_FALSE(window.model().engine().selectedIds().empty());
    escape();
    EXPECT_TRUE(window.model().engine().selectedIds().empty()) << "the new mark is let go first";
    EXPECT_EQ(window.closeGuard().alert(), nullptr);
    EXPECT_TRUE(window.isVisible());
    escape();
    ASSERT_NE(window.closeGuard().alert(), nullptr) << "an edit asks before the window goes";
    EXPECT_TRUE(window.isVisible());
    for (QAbstractButton* button : window.closeGuard().alert()->buttons())
        if (button->text() == "Don't Save") button->click();
    EXPECT_TRUE(m_window.isNull() || !m_window->isVisible());
}

// Tab walks the window's buttons from the canvas, and the one it reaches wears the focus
// frame; a click on a button leaves the keyboard with the canvas, whose keys go on working.
TEST_F(AnnotationEditorWindowTest, TabReachesTheButtonsAndAClickLeavesTheCanvasFocused) {
    AnnotationEditorWindow& window = open(capture());
    window.activateWindow();
    ASSERT_TRUE(testing_support::processEventsUntil([&] { return window.isActiveWindow(); }));
    window.canvas().setFocus(Qt::MouseFocusReason);
    std::set<QWidget*> reached;
    for (int i = 0; i < 6; ++i) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(ui::KeyboardFocusRing::shared().target(), focused);
        if (qobject_cast<QAbstractButton*>(focused)) reached.insert(focused);
    }
    EXPECT_GE(reached.size(), 3u) << "Tab stops on the window's buttons";

    window.canvas().setFocus(Qt::MouseFocusReason);
    auto* button = qobject_cast<QAbstractButton*>(*reached.begin());
    const QPoint centre = button->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    EXPECT_EQ(QApplication::focusWidget(), &window.canvas());
    EXPECT_EQ(ui::KeyboardFocusRing::shared().target(), nullptr);
}

TEST_F(AnnotationEditorWindowTest, TheShortcutsSheetComesUpOnce) {
    AnnotationEditorWindow& window = open(capture());
    window.showShortcuts();
    auto* sheet = window.shortcutsSheet();
    ASSERT_NE(sheet, nullptr);
    window.showShortcuts();
    EXPECT_EQ(window.shortcutsSheet(), sheet);
    EXPECT_EQ(sheet->title(), "Editor Shortcuts");
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // It lists the arrows the Motion editor takes with Shift and Ctrl, and its frame stays on
    // the screen over the editor.
    QStringList lines;
    for (const QLabel* line : sheet->findChildren<QLabel*>()) lines << line->text();
    for (const char* wanted : {"Step a second", "Back to start", "Skip to end"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(wanted))) << wanted;
    QCoreApplication::processEvents();
    const QRect framed = sheet->geometry().marginsAdded(ui::kUnknownWindowFrame);
    EXPECT_TRUE(sheet->screen()->availableGeometry().contains(framed))
        << "frame " << framed.x() << "," << framed.y() << " " << framed.width() << "x" << framed.height();
}

// A picked picture becomes the backdrop and the first of the recent images the Image tab offers,
// after the desktop's own picture ("This computer").
TEST_F(AnnotationEditorWindowTest, AChosenBackdropImageBecomesTheBackdropAndARecentImage) {
    const auto pictureFile = [&](const std::string& name) {
        const fs::path file = root() / "Pictures" / name;
        fs::create_directories(file.parent_path());
        QImage image(64, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(QString::fromStdString(file.string()), "PNG");
        return file;
    };
    const fs::path picture = pictureFile("backdrop.png");
    const fs::path desktopPicture = pictureFile("desktop.png");
    AnnotationWallpaperStore wallpapers(m_defaults, m_poster, root());
    wallpapers.setDesktopPictureSource([&] { return std::optional(desktopPicture); });
    m_environment->wallpapers = &wallpapers;
    m_environment->chooseBackdropImage = [&](QWidget*) { return std::optional<fs::path>(picture); };
    AnnotationEditorWindow& window = open(capture());
    window.chooseBackdropImage();
    const auto& look = window.model().backgroundSettings();
    ASSERT_TRUE(look.customWallpaper.has_value());
    EXPECT_EQ(look.customWallpaper->url, picture);
    EXPECT_EQ(look.style.kind(), AnnotationBackgroundStyle::Kind::customWallpaper);
    ASSERT_FALSE(wallpapers.recentWallpapers().empty());
    EXPECT_EQ(wallpapers.recentWallpapers().front().url, picture);

    auto* picker = window.findChild<BackdropPicker*>();
    ASSERT_NE(picker, nullptr);
    picker->selectKind(BackdropKind::image);
    std::vector<std::string> titles;
    for (auto* tile : picker->tiles()) titles.push_back(tile->toolTip().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"This computer", "backdrop"}));

    m_environment->chooseBackdropImage = [](QWidget*) { return std::optional<fs::path>(); };
    window.chooseBackdropImage();
    EXPECT_EQ(window.model().backgroundSettings().customWallpaper->url, picture);
    delete m_window.data();
    m_environment->wallpapers = nullptr;
}

// A screenshot never edited opens with the look last used on a screenshot, else with the active
// saved look, through what the window itself reads and writes ("lookMemory.v1").
TEST_F(AnnotationEditorWindowTest, ALookChosenForOneScreenshotIsTheLookOfTheNext) {
    AnnotationBackgroundSettings saved;
    saved.style = AnnotationBackgroundStyle::solid({"custom", "Custom", 0.9, 0.5, 0.1, 1});
    saved.padding = 0.05;
    {
        AnnotationBackgroundPresetStore presets(m_defaults);
        presets.setActivePresetID(presets.savePreset("Warm", saved)->id);
    }

    AnnotationEditorWindow& first = open(capture("first.png"));
    EXPECT_EQ(first.model().backgroundSettings(), saved);
    EXPECT_TRUE(first.model().appliedBackgroundPresetID());
    AnnotationBackgroundSettings chosen = first.model().backgroundSettings();
    chosen.style = AnnotationBackgroundStyle::solid({"custom", "Custom", 0.2, 0.4, 0.6, 1});
    chosen.padding = 0.2;
    chosen.cornerRadius = 0.04;
    first.model().setBackgroundSettings(chosen);
    delete m_window.data();

    AnnotationEditorWindow& second = open(capture("second.png"));
    EXPECT_EQ(second.model().backgroundSettings(), chosen);
}

TEST_F(AnnotationEditorWindowTest, DrawsInBothAppearances) {
    AnnotationEditorWindow& window = open(capture("shot.png", 900, 560));
    window.resize(1180, 780);
    drawMark();
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::forceAppearance(&window, appearance);
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // The floor of the appearance around the canvas column, and the column's card under the
        // canvas: the panel fill, opaque in the light appearance and at 0.55 in the dark one.
        const QColor floor = ui::tokens::canvasBackground.resolve(appearance);
        const QPoint margin = window.editorLayout().mapTo(&window, QPoint(4, 40)) * shot.devicePixelRatio();
        // The card's faint shadow reaches into the margin in the light appearance.
        const QColor atMargin = shot.pixelColor(margin);
        EXPECT_NEAR(atMargin.red(), floor.red(), 4);
        EXPECT_NEAR(atMargin.green(), floor.green(), 4);
        EXPECT_NEAR(atMargin.blue(), floor.blue(), 4);
        const QColor panel = ui::tokens::cardBackground.resolve(appearance);
        const QColor card = shot.pixelColor(window.canvas().mapTo(&window, QPoint(30, 4)) * shot.devicePixelRatio());
        const double weight = appearance == ui::Appearance::dark ? 0.55 : 1.0;
        EXPECT_NEAR(card.red(), panel.red() * weight + floor.red() * (1 - weight), 2);
        EXPECT_NEAR(card.green(), panel.green() * weight + floor.green() * (1 - weight), 2);
        if (const char* shots = std::getenv("KC_SHOTS")) {
            const std::string name = appearance == ui::Appearance::dark ? "editor-dark.png" : "editor-light.png";
            shot.save(QString::fromStdString((fs::path(shots) / name).string()));
        }
    }
}

}  // namespace
}  // namespace annotation

namespace annotation {
namespace {

// A page with something on it, so the shots show the picture on its card.
fs::path invoicePage(const fs::path& folder) {
    QImage image(900, 600, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 247));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(30, 30, 34));
    QFont heading = ui::interfaceFont(44, QFont::Bold);
    p.setFont(heading);
    p.drawText(QPointF(60, 110), QStringLiteral("Invoice"));
    p.setFont(ui::interfaceFont(22, QFont::Normal));
    p.drawText(QPointF(60, 190), QStringLiteral("Bill to: ada@example.com"));
    p.drawText(QPointF(60, 240), QStringLiteral("Card: 4242 4242 4242 4242"));
    p.drawText(QPointF(60, 290), QStringLiteral("Total: $1,200.00"));
    p.fillRect(QRectF(60, 340, 780, 4), QColor(0, 122, 255));
    p.end();
    const fs::path path = folder / "invoice.png";
    fs::create_directories(folder);
    image.save(QString::fromStdString(path.string()), "PNG");
    return path;
}

TEST_F(AnnotationEditorWindowTest, OpensOnLookAndDrawsEveryTabInBothAppearances) {
    const fs::path page = m_history->addScreenshot(invoicePage(root() / "in")).value();
    const ui::Appearance before = ui::appAppearance();
    for (const auto appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        ui::setAppAppearance(appearance);
        AnnotationEditorWindow& window = open(page);
        window.resize(1180, 780);
        EXPECT_EQ(window.inspectorTab(), ScreenshotInspectorTab::look) << "every window opens on Look";
        for (const ScreenshotInspectorTab tab : kScreenshotInspectorTabs) {
            window.setInspectorTab(tab);
            if (tab == ScreenshotInspectorTab::annotate) window.model().selectTool(AnnotationTool::numberedCircle);
            QApplication::processEvents();
            const QImage shot = window.grab().toImage();
            // The panel takes the editor's panel fill of the appearance: it is the colour most
            // of the panel shows, between its rows and cards.
            QWidget* panel = window.editorLayout().inspector()->container()->panel();
            const QRect area(panel->mapTo(&window, QPoint(0, 0)) * shot.devicePixelRatio(),
                             panel->size() * shot.devicePixelRatio());
            std::map<QRgb, int> colours;
            for (int y = area.top(); y <= area.bottom(); y += 3) {
                for (int x = area.left(); x <= area.right(); x += 3) ++colours[shot.pixel(x, y)];
            }
            const auto most = std::ranges::max_element(colours, {}, [](const auto& entry) { return entry.second; });
            EXPECT_EQ(most->first, ui::tokens::cardBackground.resolve(appearance).rgb()) << rawValue(tab);
            if (const char* shots = std::getenv("KC_SHOTS")) {
                const std::string name = "editor-" + std::string(rawValue(tab)) +
                                         (appearance == ui::Appearance::dark ? "-dark.png" : "-light.png");
                shot.save(QString::fromStdString((fs::path(shots) / name).string()));
            }
        }
        window.model().beginCrop();
        QApplication::processEvents();
        if (const char* shots = std::getenv("KC_SHOTS")) {
            window.grab().toImage().save(QString::fromStdString(
                (fs::path(shots) / (appearance == ui::Appearance::dark ? "editor-crop-dark.png" : "editor-crop-light.png"))
                    .string()));
        }
        window.model().cancelCrop();
        delete m_window.data();
    }
    ui::setAppAppearance(before);
}

}  // namespace
}  // namespace annotation

namespace annotation {
namespace {

// As Settings › Look switches the program.
void switchAppearance(ui::Appearance appearance) {
    ui::switchAppAppearance(appearance);
    QApplication::processEvents();
}

// The share of pixels of two pictures of one size that differ by more than a trace.
double differingPixelShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    std::int64_t differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                    std::abs(qBlue(p[col]) - qBlue(q[col])) > 12)
                ++differing;
        }
    }
    return double(differing) / (double(x.width()) * x.height());
}


// A window open while the desktop's colour scheme changes draws every tab as a window opened
// in the new appearance does, both ways.
TEST_F(AnnotationEditorWindowTest, FollowsALiveSwitchOfAppearanceOnEveryTab) {
    const fs::path page = m_history->addScreenshot(invoicePage(root() / "in")).value();
    const ui::Appearance before = ui::appAppearance();
    const QPalette palette = QApplication::palette();
    // The pictures are compared at rest: the rail's disc and the tiles land at once.
    const bool reduceBefore = ui::editorReduceMotion();
    ui::setEditorReduceMotion(true);
    // Each tab open in a window opened in `opened` while the program switches through
    // `through`; then back to `opened` for the next tab.
    const auto shots = [&](ui::Appearance opened, std::vector<ui::Appearance> through) {
        switchAppearance(opened);
        AnnotationEditorWindow& window = open(page);
        window.resize(1180, 780);
        window.model().selectTool(AnnotationTool::numberedCircle);
        QApplication::processEvents();
        // Thumbnails arrive from their workers, some after a pause: the picture once every
        // picker has its thumbnails and it holds still.
        const auto settled = [&] {
            QImage previous;
            QImage current = window.grab().toImage();
            drainUntil([&] {
                const auto pickers = window.findChildren<BackdropPicker*>();
                const bool decoded = std::ranges::all_of(
                    pickers, [](const BackdropPicker* picker) { return picker->pendingThumbnails() == 0; });
                previous = std::exchange(current, window.grab().toImage());
                return decoded && previous == current;
            });
            return current;
        };
        std::vector<QImage> pictures;
        for (const ScreenshotInspectorTab tab : kScreenshotInspectorTabs) {
            window.setInspectorTab(tab);
            settled();
            for (const ui::Appearance appearance : through) switchAppearance(appearance);
            pictures.push_back(settled());
            switchAppearance(opened);
        }
        delete m_window.data();
        return pictures;
    };
    for (const auto& [from, to] : {std::pair{ui::Appearance::light, ui::Appearance::dark},
                                  std::pair{ui::Appearance::dark, ui::Appearance::light}}) {
        const std::vector<QImage> switched = shots(from, {to});
        // A window opened in the new appearance, its tab rebuilt by a switch as well: a panel
        // lays itself out anew when it is rebuilt, and only colours are compared here.
        const std::vector<QImage> opened = shots(to, {from, to});
        for (std::size_t i = 0; i < opened.size(); ++i) {
            const std::string tab(rawValue(kScreenshotInspectorTabs[i]));
            const std::string name = tab + (to == ui::Appearance::dark ? "-to-dark" : "-to-light");
            EXPECT_LT(differingPixelShare(switched[i], opened[i]), 0.001) << name;
            if (const char* folder = std::getenv("KC_SHOTS")) {
                switched[i].save(QString::fromStdString((fs::path(folder) / ("switched-" + name + ".png")).string()));
                opened[i].save(QString::fromStdString((fs::path(folder) / ("opened-" + name + ".png")).string()));
            }
        }
    }
    ui::setAppAppearance(before);
    QApplication::setPalette(palette);
    ui::setEditorReduceMotion(reduceBefore);
}


// The strongest ink in `area` of `picture`: the pixel farthest in lightness from the area's
// top-left corner (the surface behind the text).
QColor strongestInk(const QImage& picture, QRect area) {
    const double surface = picture.pixelColor(area.topLeft()).lightnessF();
    QColor best;
    double farthest = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (const double d = std::abs(c.lightnessF() - surface); d > farthest) {
                farthest = d;
                best = c;
            }
        }
    }
    return best;
}


// The zoom percentage is written in the primary text of the appearance the window shows, also
// after the desktop switches appearance under an open window.
TEST_F(AnnotationEditorWindowTest, ZoomPercentageReadsInThePrimaryTextOfTheAppearance) {
    const fs::path page = m_history->addScreenshot(invoicePage(root() / "in")).value();
    const ui::Appearance before = ui::appAppearance();
    const QPalette palette = QApplication::palette();
    struct Case {
        const char* name;
        ui::Appearance opened;
        ui::Appearance shown;
    } const kCases[] = {
        {"light", ui::Appearance::light, ui::Appearance::light},
        {"dark", ui::Appearance::dark, ui::Appearance::dark},
        {"switched to dark", ui::Appearance::light, ui::Appearance::dark},
        {"switched to light", ui::Appearance::dark, ui::Appearance::light},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        switchAppearance(c.opened);
        AnnotationEditorWindow& window = open(page);
        window.resize(1180, 780);
        QApplication::processEvents();
        switchAppearance(c.shown);
        const auto* zoom = window.editorLayout().zoomRow()->findChild<AnnotationZoomControl*>();
        ASSERT_NE(zoom, nullptr);
        const QImage shot = window.grab().toImage();
        const QWidget* button = zoom->menuButton();
        const QRect area(button->mapTo(&window, QPoint(0, 0)) * shot.devicePixelRatio(),
                         button->size() * shot.devicePixelRatio());
        const QColor ink = strongestInk(shot, area);
        const QColor primary = ui::tokens::textPrimary.resolve(c.shown);
        // Antialiased strokes at this size still reach the text colour in their middle.
        EXPECT_NEAR(ink.lightnessF(), primary.lightnessF(), 0.12)
            << ink.name().toStdString() << " against " << primary.name().toStdString();
        delete m_window.data();
    }
    ui::setAppAppearance(before);
    QApplication::setPalette(palette);
}

}  // namespace
}  // namespace annotation
