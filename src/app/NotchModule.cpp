#include "app/NotchModule.h"

#include "app/PlatformServices.h"
#include "notch/view/NotchPanel.h"
#include "preview/view/PreviewWindowCaptureExclusion.h"

namespace app {

NotchModule::NotchModule(PlatformServices& platform, Services services)
    : m_presenter({
          .clock = services.clock,
          .scheduler = services.scheduler,
          .screens = services.screens,
          .defaults = services.defaults,
          .makePanel = notch::makeNotchPanelFactory(
              *platform.windowShape,
              {.dismissNotice = [this](const foundation::Uuid& id) { dismiss(id); },
               .scrolling = &m_scrollFeedback},
              services.clock),
          .captureExclusion = &services.windowExclusion,
      }),
      m_scrollFeedback(m_presenter) {}

NotchModule::~NotchModule() = default;

void NotchModule::post(notch::NotchNotice notice) { m_presenter.showNotice(std::move(notice)); }

void NotchModule::dismiss(std::optional<foundation::Uuid> id) { m_presenter.dismissNotice(id); }

}  // namespace app
