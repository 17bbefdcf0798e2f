#include "app/NotchModule.h"

#include "app/PlatformServices.h"
#include "notch/view/NotchPanel.h"
#include "platform/DesktopSettings.h"
#include "platform/Workspace.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"

namespace app {

NotchModule::NotchModule(PlatformServices& platform, Services services)
    : m_recordingMeter(services.clock),
      m_presenter({
          .clock = services.clock,
          .scheduler = services.scheduler,
          .screens = services.screens,
          .defaults = services.defaults,
          .makePanel = notch::makeNotchPanelFactory(
              *platform.windowShape,
              {.dismissNotice = [this](const foundation::Uuid& id) { dismiss(id); },
               .scrolling = &m_scrollFeedback,
               .recording = &m_recordingRelay,
               .microphoneMeter = &m_recordingMeter,
               .defaults = &services.defaults,
               .microphoneName =
                   [this](std::string_view id) {
                       return m_hooks.microphoneName ? m_hooks.microphoneName(id) : std::string();
                   },
               .scheduler = &services.scheduler,
               .reduceMotion =
                   [settings = platform.desktopSettings.get()] {
                       return settings && settings->reduceMotion();
                   },
               .presenter = &m_presenter,
               .refreshLibrary =
                   [this] {
                       if (m_hooks.refreshLibrary) m_hooks.refreshLibrary();
                   },
               .toggleCapture =
                   [this] {
                       if (m_hooks.toggleCapture) m_hooks.toggleCapture();
                   },
               .capture =
                   [this](notch::NotchCaptureAction action) {
                       if (m_hooks.capture) m_hooks.capture(action);
                   },
               .makeLibraryView = [this](QWidget* parent) -> QWidget* {
                   return m_hooks.makeLibraryView ? m_hooks.makeLibraryView(parent) : nullptr;
               },
               .makeSettingsView = [this](QWidget* parent) -> QWidget* {
                   return m_hooks.makeSettingsView ? m_hooks.makeSettingsView(parent) : nullptr;
               },
               .libraryItems =
                   [this] {
                       return m_hooks.libraryItems ? m_hooks.libraryItems()
                                                   : std::vector<notch::NotchPeekItem>{};
                   },
               .watchLibrary =
                   [this](QObject* context, std::function<void()> changed) {
                       if (m_hooks.watchLibrary) m_hooks.watchLibrary(context, std::move(changed));
                   },
               .bringBack =
                   [this](const notch::NotchPeekItem& item) {
                       if (m_hooks.bringBack) m_hooks.bringBack(item);
                   },
               .makeThumbnail = [this](const notch::NotchPeekItem& item,
                                       QWidget* parent) -> QWidget* {
                   return m_hooks.makeThumbnail ? m_hooks.makeThumbnail(item, parent) : nullptr;
               }},
              services.clock),
          .captureExclusion = &services.windowExclusion,
      }),
      m_scrollFeedback(m_presenter) {
    // Every "Show" (a saved notice's, the Library's, an export's) says so when no file manager
    // could be started, and where the file is.
    if (platform.workspace)
        platform.workspace->setShowFailure(
            [this](const std::filesystem::path& folder) { post(notch::noFileManagerNotice(folder)); });
    // The notch eases instead of springing when the desktop asks for less motion.
    if (platform::DesktopSettings* settings = platform.desktopSettings.get()) {
        m_presenter.setReduceMotion(settings->reduceMotion());
        QObject::connect(settings, &platform::DesktopSettings::reduceMotionChanged, &m_recordingRelay,
                         [this, settings] { m_presenter.setReduceMotion(settings->reduceMotion()); });
    }
}

void NotchModule::setSheetHooks(SheetHooks hooks) {
    if (hooks.toggleCapture) m_hooks.toggleCapture = std::move(hooks.toggleCapture);
    if (hooks.capture) m_hooks.capture = std::move(hooks.capture);
    if (hooks.refreshLibrary) m_hooks.refreshLibrary = std::move(hooks.refreshLibrary);
    if (hooks.makeLibraryView) m_hooks.makeLibraryView = std::move(hooks.makeLibraryView);
    if (hooks.makeSettingsView) m_hooks.makeSettingsView = std::move(hooks.makeSettingsView);
    if (hooks.microphoneName) m_hooks.microphoneName = std::move(hooks.microphoneName);
    if (hooks.libraryItems) m_hooks.libraryItems = std::move(hooks.libraryItems);
    if (hooks.bringBack) m_hooks.bringBack = std::move(hooks.bringBack);
    if (hooks.watchLibrary) m_hooks.watchLibrary = std::move(hooks.watchLibrary);
    if (hooks.makeThumbnail) m_hooks.makeThumbnail = std::move(hooks.makeThumbnail);
}

NotchModule::~NotchModule() = default;

void NotchModule::post(notch::NotchNotice notice) { m_presenter.showNotice(std::move(notice)); }

void NotchModule::dismiss(std::optional<foundation::Uuid> id) { m_presenter.dismissNotice(id); }

void NotchModule::update(notch::NotchNotice notice) { m_presenter.updateNotice(std::move(notice)); }

}  // namespace app
