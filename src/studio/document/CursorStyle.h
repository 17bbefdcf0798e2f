#pragma once

#include <array>
#include <utility>

#include "foundation/JsonCoding.h"

// The pointer and keystroke choices a Studio look and edit document store by name. Their
// meaning (artwork, smoothing filter, where keystrokes show) belongs to the pointer renderer.
namespace studio {

enum class CursorStyle { mac, arrowLight, arrowAccent, dot, ring, halo };
enum class CursorSmoothing { off, smooth, silky };
enum class RecordingKeystrokePlacement { topLeft, topCenter, topRight, bottomLeft, bottomCenter, bottomRight };

}  // namespace studio

template <>
struct foundation::json::EnumNames<studio::CursorStyle> {
    static constexpr std::array cases{std::pair{studio::CursorStyle::mac, "mac"},
                                      std::pair{studio::CursorStyle::arrowLight, "light"},
                                      std::pair{studio::CursorStyle::arrowAccent, "accent"},
                                      std::pair{studio::CursorStyle::dot, "dot"},
                                      std::pair{studio::CursorStyle::ring, "ring"},
                                      std::pair{studio::CursorStyle::halo, "halo"}};
};

template <>
struct foundation::json::EnumNames<studio::CursorSmoothing> {
    static constexpr std::array cases{std::pair{studio::CursorSmoothing::off, "off"},
                                      std::pair{studio::CursorSmoothing::smooth, "smooth"},
                                      std::pair{studio::CursorSmoothing::silky, "silky"}};
};

template <>
struct foundation::json::EnumNames<studio::RecordingKeystrokePlacement> {
    using P = studio::RecordingKeystrokePlacement;
    static constexpr std::array cases{std::pair{P::topLeft, "topLeft"},       std::pair{P::topCenter, "topCenter"},
                                      std::pair{P::topRight, "topRight"},     std::pair{P::bottomLeft, "bottomLeft"},
                                      std::pair{P::bottomCenter, "bottomCenter"}, std::pair{P::bottomRight, "bottomRight"}};
};
