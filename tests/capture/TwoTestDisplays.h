#pragma once

#include <cstdint>

namespace capture {
namespace {

// The two displays of the overlay tests, side by side: left at the origin, right beside it.
constexpr std::uint32_t kLeft = 11;
constexpr std::uint32_t kRight = 22;

}  // namespace
}  // namespace capture
