#include "notch/NotchNotice.h"

#include "foundation/Paths.h"
#include "platform/Workspace.h"

namespace notch {

NotchNotice savedNotice(const std::filesystem::path& file, platform::Workspace& workspace) {
    return {
        .symbol = "checkmark.circle",
        .title = "Saved",
        .detail = file.filename().string(),
        .detailLines = 2,  // the whole name
        .actions = {{.title = "Show", .isPrimary = false, .perform = [&workspace, file] { workspace.showInFiles(file); }}},
        .duration = std::chrono::duration<double>(3.5),
    };
}

NotchNotice noFileManagerNotice(const std::filesystem::path& folder) {
    return {
        .symbol = "exclamationmark.triangle",
        .title = "No file manager opened",
        .detail = "It's in " + foundation::homeAbbreviated(folder),
        .detailLines = 2,  // where to look is read whole
        .duration = std::chrono::duration<double>(4),
    };
}

}  // namespace notch
