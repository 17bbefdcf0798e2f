#pragma once

#include <array>
#include <utility>

#include "foundation/JsonCoding.h"

// The kind of a capture file, shared by the preview cards and the history: still images and
// GIFs are images, movies and recordings videos. Stored as "image" or "video"; any other
// text fails the record that holds it.
enum class PreviewMediaKind { image, video };

template <>
struct foundation::json::EnumNames<PreviewMediaKind> {
    static constexpr std::array cases{std::pair{PreviewMediaKind::image, "image"},
                                      std::pair{PreviewMediaKind::video, "video"}};
};
