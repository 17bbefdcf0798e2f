#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QSizeF>

#include "annotation/editor/StoredBackground.h"
#include "annotation/engine/AnnoShape.h"
#include "annotation/engine/ArrowBinding.h"

namespace annotation {

// The editable state of a screenshot, as the unsaved-change test compares it: the picture under
// the marks, the marks and the look in its stored form (a change the stored form doesn't keep
// is no change).
struct EditSnapshot {
    std::optional<std::filesystem::path> baseImageURL;
    std::vector<AnnoShape> shapes;
    std::vector<ArrowBinding> bindings;
    StoredBackground background;

    bool operator==(const EditSnapshot&) const = default;
};

// Everything a crop changes, to go back to it.
struct CropSnapshot {
    std::optional<std::filesystem::path> baseImageURL;  // one of the model's own files
    QSizeF imageSize;
    std::vector<AnnoShape> shapes;
    std::vector<ArrowBinding> bindings;
};

}  // namespace annotation
