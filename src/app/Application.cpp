#include "app/Application.h"

#include <chrono>
#include <string>
#include <system_error>

#include "notch/NotchPanel.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr double kHotkeyNoticeDelay = 1.5;

}  // namespace

Application::Application(std::unique_ptr<PlatformServices> services)
    : m_platform(std::move(services)),
      m_defaults(platform::Defaults::standardFile()),
      m_screens(*m_platform->screenProvider),
      m_notch({
          .clock = m_clock,
          .scheduler = m_scheduler,
          .screens = m_screens,
          .defaults = m_defaults,
          // The panel is made on the first showing, by which time m_notch exists.
          .makePanel = notch::makeNotchPanelFactory(
              *m_platform->windowShape,
              {.dismissNotice = [this](const foundation::Uuid& id) { m_notch.dismissNotice(id); }},
              m_clock),
      }),
      m_history(*m_platform->movieReader),
      m_capturer(*m_platform->screenSource, m_ownWindows),
      m_overlay({
          .screenSource = *m_platform->screenSource,
          .defaults = m_defaults,
          .scheduler = m_scheduler,
      }),
      m_countdown(m_scheduler, m_platform->screenProvider.get()),
      m_scrollFeedback(m_notch),
      m_scroll({
          .capturer = m_capturer,
          .screens = *m_platform->screenSource,
          .input = *m_platform->input,
          .scheduler = m_scheduler,
          .clock = m_clock,
          .feedback = m_scrollFeedback,
          .defaults = &m_defaults,
      }),
      m_textRecognition(*m_platform->textRecognizer),
      m_textFeedback([this](notch::NotchNotice notice) { postNotice(std::move(notice)); }),
      m_recorder([this](notch::NotchNotice notice) { postNotice(std::move(notice)); }),
      m_overlayLink(m_overlay),
      m_countdownLink(m_countdown),
      m_scrollLink(m_scroll),
      m_coordinator({
          .overlay = m_overlayLink,
          .countdown = m_countdownLink,
          .scroll = m_scrollLink,
          .recorder = m_recorder,
          .capturer = m_capturer,
          .screenSource = *m_platform->screenSource,
          .screens = m_screens,
          .pasteboard = *m_platform->pasteboard,
          .defaults = m_defaults,
          .sound = m_sound,
          .recognizeText =
              [this](const fs::path& file, std::function<void(std::string)> done) {
                  m_textRecognition.recognizeText(file, &m_coordinator, std::move(done));
              },
          .showNotice = [this](notch::NotchNotice notice) { postNotice(std::move(notice)); },
          .textFeedback = m_textFeedback,
          // There is no Quick Look panel yet.
          .closeQuickLook = [] {},
          .history = &m_history,
      }),
      m_hotkeys(*m_platform->hotkeys, m_defaults) {
    m_coordinator.setOnShowPreview(
        [this](const fs::path& file, std::optional<std::uint32_t>) { return showPreview(file); });
    m_hotkeys.setCaptureToggle([this] { m_coordinator.toggle(); });
}

Application::~Application() = default;

void Application::start() {
    m_hotkeys.installHandler();
    m_hotkeys.registerHotkeys();
    const auto& errors = m_hotkeys.registrationErrors();
    const auto failed = errors.find(CaptureHotkeyAction::capture);
    if (failed == errors.end()) return;

    const bool taken = m_platform->hotkeys->isInstalled();
    notch::NotchNotice notice{
        .symbol = "exclamationmark.triangle",
        .title = taken ? m_hotkeys.currentShortcut().displayString() + " is taken"
                       : std::string("Keyboard shortcuts are unavailable"),
        .detail = failed->second,
        .duration = std::chrono::duration<double>(4),
    };
    m_scheduler.schedule(kHotkeyNoticeDelay,
                         [this, notice = std::move(notice)] { postNotice(notice); });
}

fs::path Application::showPreview(const fs::path& file) {
    // A failed import is printed by the store; the coordinator then keeps the file safe.
    auto imported = m_history.addScreenshot(file);
    if (!imported) return file;
    std::error_code ignored;
    fs::remove(file, ignored);
    postNotice({.symbol = "checkmark.circle",
                .title = "Screenshot saved",
                .duration = std::chrono::duration<double>(2)});
    return *imported;
}

void Application::postNotice(notch::NotchNotice notice) { m_notch.showNotice(std::move(notice)); }

}  // namespace app
