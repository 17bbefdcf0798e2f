#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// A random (version 4) UUID; its text is the canonical 36-character upper-case form.
class Uuid {
public:
    static Uuid make();
    // Accepts upper- or lower-case hexadecimal in the 8-4-4-4-12 form.
    static std::optional<Uuid> fromString(std::string_view text);

    std::string toString() const;
    auto operator<=>(const Uuid&) const = default;

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

}  // namespace foundation
