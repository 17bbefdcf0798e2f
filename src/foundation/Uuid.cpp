#include "foundation/Uuid.h"

#include <random>

namespace foundation {

Uuid Uuid::make() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    Uuid uuid;
    for (size_t i = 0; i < 16; i += 8) {
        const std::uint64_t bits = generator();
        for (size_t k = 0; k < 8; ++k) uuid.m_bytes[i + k] = static_cast<std::uint8_t>(bits >> (8 * k));
    }
    uuid.m_bytes[6] = (uuid.m_bytes[6] & 0x0f) | 0x40;  // version 4
    uuid.m_bytes[8] = (uuid.m_bytes[8] & 0x3f) | 0x80;  // RFC 4122 variant
    return uuid;
}

std::optional<Uuid> Uuid::fromString(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    Uuid uuid;
    size_t byte = 0;
    for (size_t i = 0; i < 36;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int value = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[i + k];
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return std::nullopt;
            value = value * 16 + digit;
        }
        uuid.m_bytes[byte++] = static_cast<std::uint8_t>(value);
        i += 2;
    }
    return uuid;
}

std::string Uuid::toString() const {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[m_bytes[i] >> 4];
        text += kHex[m_bytes[i] & 0x0f];
    }
    return text;
}

}  // namespace foundation
