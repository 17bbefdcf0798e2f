#pragma once

#include "preview/PreviewLinks.h"

namespace preview {

// The card actions' modal dialogs as Qt windows: the file dialog that takes over when the
// export folder can't be written, and a warning alert. Both block in their own event loop
// until closed. Main thread only.
class QtPreviewDialogs final : public PreviewDialogs {
public:
    void presentSavePanel(const SavePanelRequest& request,
                          std::function<void(std::optional<fs::path>)> done) override;
    void presentAlert(const std::string& message, const std::string& informative) override;
};

}  // namespace preview
