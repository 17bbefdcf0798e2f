#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// Standard Base64 with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);
// Strict: any character outside the alphabet, a missing pad or a stray pad gives nothing.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace foundation
