#include "studio/export/GIFLZW.h"

#include <algorithm>
#include <array>
#include <memory>

namespace studio {

namespace {

// The dictionary holds at most 4096 − first-free-code strings, so this table stays at most half
// full and a lookup rarely probes more than one slot. The codes do not depend on the table:
// any dictionary of the same strings gives the same stream.
constexpr int kSlotBits = 13;
constexpr int kSlots = 1 << kSlotBits;
constexpr int kLargestCode = 4095;
constexpr int kLongestCode = 12;

// Codes go in least significant bit first.
class BitPacker {
public:
    explicit BitPacker(std::vector<std::uint8_t>& bytes) : m_bytes(bytes) {}

    void put(int code, int size) {
        m_bits |= static_cast<std::uint32_t>(code) << m_count;
        m_count += size;
        while (m_count >= 8) {
            m_bytes.push_back(static_cast<std::uint8_t>(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void flush() {
        if (m_count > 0) m_bytes.push_back(static_cast<std::uint8_t>(m_bits & 0xFF));
        m_bits = 0;
        m_count = 0;
    }

private:
    std::vector<std::uint8_t>& m_bytes;
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

struct Dictionary {
    std::array<std::int32_t, kSlots> keys;
    std::array<std::int16_t, kSlots> codes;
    void clear() { keys.fill(-1); }
};

}  // namespace

void lzwEncode(std::span<const std::uint8_t> indices, int minimumCodeSize,
               std::vector<std::uint8_t>& out) {
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;

    std::vector<std::uint8_t> packed;
    packed.reserve(indices.size() * 2 + 16);
    BitPacker bits(packed);
    auto dictionary = std::make_unique<Dictionary>();

    int codeSize = minimumCodeSize + 1;
    int nextCode = firstFree;
    bits.put(clearCode, codeSize);
    dictionary->clear();

    if (indices.empty()) {
        bits.put(endCode, codeSize);
    } else {
        int prefix = indices[0];
        for (std::size_t i = 1; i < indices.size(); ++i) {
            const int c = indices[i];
            const std::int32_t key = (prefix << 8) | c;
            auto slot = static_cast<int>((static_cast<std::uint32_t>(key) * 0x9E3779B1U) >> (32 - kSlotBits));
            bool known = false;
            while (dictionary->keys[slot] != -1) {
                if (dictionary->keys[slot] == key) {
                    known = true;
                    break;
                }
                slot = (slot + 1) & (kSlots - 1);
            }
            if (known) {
                prefix = dictionary->codes[slot];
                continue;
            }
            bits.put(prefix, codeSize);
            if (nextCode > kLargestCode) {
                bits.put(clearCode, codeSize);
                dictionary->clear();
                nextCode = firstFree;
                codeSize = minimumCodeSize + 1;
            } else {
                dictionary->keys[slot] = key;
                dictionary->codes[slot] = static_cast<std::int16_t>(nextCode);
                if (nextCode == (1 << codeSize)) ++codeSize;
                ++nextCode;
            }
            prefix = c;
        }
        bits.put(prefix, codeSize);
        // A reader adds the string of the last prefix before it reads the end code, so when
        // that fills the current width it reads the end code one bit wider.
        const int endSize =
            nextCode == (1 << codeSize) && codeSize < kLongestCode ? codeSize + 1 : codeSize;
        bits.put(endCode, endSize);
    }
    bits.flush();

    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t length = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), packed.begin() + static_cast<std::ptrdiff_t>(at),
                   packed.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
}

}  // namespace studio
