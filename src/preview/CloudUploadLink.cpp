#include "preview/CloudUploadLink.h"

namespace preview {

void NoCloudUpload::upload(const foundation::Uuid&, const fs::path&, const std::optional<std::string>&, bool,
                           Completion done) {
    if (done) done(std::nullopt, {.description = "No upload endpoint is set."});
}

}  // namespace preview
