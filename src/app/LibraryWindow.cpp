#include "app/LibraryWindow.h"

#include <memory>

#include <QDir>
#include <QFileDialog>

#include "app/AppContext.h"
#include "app/LibraryModule.h"
#include "app/NotchModule.h"
#include "app/PlatformServices.h"
#include "app/PreviewModule.h"
#include "foundation/FileOps.h"
#include "foundation/JsonCoding.h"
#include "library/CaptureLibraryEditorRegistration.h"
#include "library/view/CaptureLibraryView.h"
#include "platform/QtMainThreadPoster.h"
#include "platform/Workspace.h"
#include "preview/CloudUploadLink.h"
#include "preview/view/QuickLookPreviewPresenter.h"
#include "shortcuts/HotkeyShortcut.h"

namespace app {

namespace fs = std::filesystem;

// The cards' uploader as the Library's Copy Link sees it.
class LibraryWindow::Uploader final : public library::CaptureLibraryUploader {
public:
    explicit Uploader(preview::CloudUploadLink& link) : m_link(link) {}
    bool isConfigured() const override { return m_link.isConfigured(); }
    bool defaultSocialEnabled() const override { return m_link.defaultSocialEnabled(); }
    void upload(const foundation::Uuid& id, const fs::path& file, const std::optional<std::string>& title, bool social,
                std::function<void(double)> progress,
                std::function<void(std::expected<std::string, std::string>)> done) override {
        auto following = std::make_shared<QMetaObject::Connection>(QObject::connect(
            &m_link, &preview::CloudUploadLink::uploadsChanged, &m_link,
            [&link = m_link, id, progress = std::move(progress), last = std::optional<double>()]() mutable {
                const auto fraction = link.uploadProgress(id);
                if (!fraction || fraction == last || !progress) return;
                last = fraction;
                progress(*fraction);
            }));
        m_link.upload(id, file, title, social, [done = std::move(done), following](std::optional<std::string> link,
                                                                              preview::CloudUploadFailure failure) {
            QObject::disconnect(*following);
            if (link) {
                done(*link);
            } else {
                done(std::unexpected(failure.cancelled ? std::string() : failure.description));
            }
        });
    }
    void cancelUpload(const foundation::Uuid& id) override { m_link.cancelUpload(id); }

private:
    preview::CloudUploadLink& m_link;
};

LibraryWindow::LibraryWindow(PlatformServices& platform, const AppContext& context, NotchModule& notch,
                             LibraryModule& library, PreviewModule& preview, std::function<void()> newCapture)
    : m_platform(platform),
      m_context(context),
      m_notch(notch),
      m_library(library),
      m_preview(preview),
      m_newCapture(std::move(newCapture)),
      m_thumbnails(*platform.movieReader),
      m_hoverPlayback{*platform.movieReader, context.clock, context.scheduler},
      m_uploader(std::make_unique<Uploader>(preview.uploader())),
      m_actions(std::make_unique<library::CaptureLibraryActions>(
          library.model(), library::CaptureLibraryActions::Services{.history = library.history(),
                                                                    .host = *this,
                                                                    .uploader = *m_uploader,
                                                                    .pasteboard = *platform.pasteboard,
                                                                    .workspace = *platform.workspace,
                                                                    .exporter = preview.exporter(),
                                                                    .openFiles = library::openEditorFiles(),
                                                                    .poster = platform::mainThreadPoster()})),
      m_windows(context.defaults, [this](ui::SurfaceWindowPresenter::Surface) -> QWidget* {
          auto* view = new library::CaptureLibraryView(
              m_library.model(), *m_actions, m_thumbnails, m_windowState, library::LibraryLayout::window, 40,
              {.shortcutText =
                   [this] { return shortcuts::HotkeyShortcut::storedCaptureShortcut(m_context.defaults).displayString(); },
               .newCapture = m_newCapture,
               .isCaptureBusy = [this] { return m_isCaptureBusy && m_isCaptureBusy(); },
               .settingsView = [this](library::LibraryWindowState::SettingsSection section) -> QWidget* {
                   return m_settingsView ? m_settingsView(section) : nullptr;
               },
               .hoverPlayback = &m_hoverPlayback});
          view->setWindowTitle(QStringLiteral("Library"));
          m_views.emplace_back(view);
          return view;
      }) {
    notch.presenter().setLibraryWindow([this] { m_windows.show(ui::SurfaceWindowPresenter::Surface::library); },
                                       this);
    // The notch's Library sheet shows the same Library, laid out for the sheet.
    notch.setSheetHooks({.makeLibraryView = [this](QWidget* parent) -> QWidget* {
        return new library::CaptureLibraryView(
            m_library.model(), *m_actions, m_thumbnails, m_windowState, library::LibraryLayout::sheet, 16,
            {.shortcutText =
                 [this] { return shortcuts::HotkeyShortcut::storedCaptureShortcut(m_context.defaults).displayString(); },
             .newCapture = m_newCapture,
             .showSettingsSurface = [this] { m_notch.presenter().showSettings(true); },
             .hoverPlayback = &m_hoverPlayback},
            parent);
    }});
}

LibraryWindow::~LibraryWindow() {
    m_notch.presenter().setLibraryWindow({}, nullptr);
    m_notch.setSheetHooks({.makeLibraryView = [](QWidget*) -> QWidget* { return nullptr; }});
}

void LibraryWindow::refresh() { m_library.model().refresh(); }

void LibraryWindow::setFilter(std::string_view filter) {
    if (const auto parsed = foundation::json::enumFromName<library::CaptureLibraryFilter>(filter)) {
        m_library.model().setFilter(*parsed);
    }
}

bool LibraryWindow::collapseSelection() { return m_library.model().collapseSelection(); }

bool LibraryWindow::windowShowsCaptures() const { return m_windowState.page().showsCaptures(); }

void LibraryWindow::showCapturesInWindow() { m_windowState.showCaptures(); }

void LibraryWindow::showSettingsInWindow() { m_windowState.showSettings(); }

void LibraryWindow::setCaptureBusy(std::function<bool()> isCaptureBusy) {
    m_isCaptureBusy = std::move(isCaptureBusy);
    refreshCaptureBusy();
}

void LibraryWindow::refreshCaptureBusy() {
    std::erase_if(m_views, [](const auto& view) { return view.isNull(); });
    for (const auto& view : m_views) view->refreshCaptureBusy();
}

void LibraryWindow::flushPendingDrafts() { m_library.studioProjects().flushPendingDrafts(); }

void LibraryWindow::reloadRecordingProjects() { m_library.projects().reload(); }

void LibraryWindow::exportableMovieURL(const fs::path& movie,
                                       std::function<void(std::expected<fs::path, std::string>)> done) {
    m_preview.exportableMovieURL(movie, std::move(done));
}

void LibraryWindow::openImageEditor(const fs::path& image) { m_preview.openAnnotationEditor(image); }

void LibraryWindow::openRecordingEditor(const fs::path& sessionFolder) { m_preview.openRecordingStudio(sessionFolder); }

void LibraryWindow::collapseNotch(std::function<void()> then) { m_notch.presenter().collapse(std::move(then)); }

void LibraryWindow::runWithNotchRestored(std::function<void()> then) {
    const auto surface = m_notch.presenter().expanded();
    if (!surface) {
        then();
        return;
    }
    m_notch.presenter().collapse([this, surface, then = std::move(then)] {
        then();
        m_notch.presenter().expand(*surface);
    });
}

void LibraryWindow::showQuickLook(const fs::path& file, std::function<void()> closed) {
    // The handler is the Library's way back once the user closes the window: show() would
    // drop it as a card's Quick Look does.
    m_preview.quickLook().setCloseHandler(std::move(closed));
    m_preview.quickLook().showFile(file);
}

void LibraryWindow::closeQuickLook() { m_preview.quickLook().close(); }

void LibraryWindow::revealInFiles(const std::vector<fs::path>& files) {
    m_notch.presenter().collapse([this, files] { m_platform.workspace->showInFiles(files); });
}

std::optional<fs::path> LibraryWindow::chooseExportFolder(const std::string& message) {
    QFileDialog dialog(m_windows.window(ui::SurfaceWindowPresenter::Surface::library),
                       QStringLiteral("Export Captures"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Export"));
    dialog.setLabelText(QFileDialog::LookIn, QString::fromStdString(message));
    // It opens at the export folder, or the nearest folder above it while it isn't made.
    const fs::path start = foundation::nearestExistingFolder(m_preview.exporter().exportDirectoryURL(),
                                                             QDir::homePath().toStdString());
    dialog.setDirectory(QString::fromStdString(start.string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return fs::path(dialog.selectedFiles().front().toStdString());
}

void LibraryWindow::dismissPreviewCards(const fs::path& file) { m_preview.dismissCards(file); }

}  // namespace app
