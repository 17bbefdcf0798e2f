#include "capture/RememberedAreas.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "capture/SelectionGeometry.h"
#include "foundation/Log.h"
#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace capture {

namespace {

// Reads the fixed punctuation and four numbers of "{{x, y}, {w, h}}".
class RectParser {
public:
    explicit RectParser(std::string_view text) : m_text(text) {}

    std::optional<QRectF> parse() {
        std::array<double, 4> n{};
        const bool ok = expect('{') && expect('{') && number(n[0]) && expect(',') && number(n[1]) &&
                        expect('}') && expect(',') && expect('{') && number(n[2]) && expect(',') &&
                        number(n[3]) && expect('}') && expect('}') && atEnd();
        if (!ok) return std::nullopt;
        return QRectF(n[0], n[1], n[2], n[3]);
    }

private:
    void skipSpaces() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t')) ++m_pos;
    }

    bool expect(char c) {
        skipSpaces();
        if (m_pos >= m_text.size() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }

    bool number(double& out) {
        skipSpaces();
        const char* first = m_text.data() + m_pos;
        const char* last = m_text.data() + m_text.size();
        const auto [end, error] = std::from_chars(first, last, out);
        if (error != std::errc() || !std::isfinite(out)) return false;
        m_pos += static_cast<std::size_t>(end - first);
        return true;
    }

    bool atEnd() {
        skipSpaces();
        return m_pos == m_text.size();
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The shortest text that reads back as the same number.
std::string numberText(double value) {
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value + 0.0);
    return std::string(buffer.data(), result.ptr);  // + 0.0 above writes -0 as 0
}

// The stored areas when they are an object of texts only; anything else counts as nothing
// stored, and the next save starts a fresh object.
std::optional<platform::Defaults::Value> storedAreas(const platform::Defaults& defaults) {
    auto stored = settings::read(defaults, settings::captureLastAreas);
    if (!stored || !stored->is_object()) return std::nullopt;
    for (const auto& [uuid, area] : stored->items()) {
        if (!area.is_string()) return std::nullopt;
    }
    return stored;
}

bool isFinite(const QRectF& rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

}  // namespace

std::string rectString(const QRectF& rect) {
    return "{{" + numberText(rect.x()) + ", " + numberText(rect.y()) + "}, {" +
           numberText(rect.width()) + ", " + numberText(rect.height()) + "}}";
}

std::optional<QRectF> rectFromString(std::string_view text) { return RectParser(text).parse(); }

std::map<std::uint32_t, QRectF> loadRememberedAreas(
    const platform::Defaults& defaults, std::span<const RememberedAreaDisplay> displays) {
    std::map<std::uint32_t, QRectF> areas;
    const auto stored = storedAreas(defaults);
    if (!stored) return areas;

    for (const auto& display : displays) {
        if (!display.uuid) continue;
        const auto entry = stored->find(*display.uuid);
        if (entry == stored->end()) continue;
        const auto rect = rectFromString(entry->get_ref<const std::string&>());
        if (!rect) continue;
        const QRectF bounds(0, 0, display.size.width(), display.size.height());
        if (rect->width() >= kMinimumAreaSize && rect->height() >= kMinimumAreaSize &&
            containsRect(bounds, *rect)) {
            areas.emplace(display.displayID, *rect);
        }
    }
    return areas;
}

void saveRememberedArea(platform::Defaults& defaults, const std::string& uuid, const QRectF& rect) {
    if (!isFinite(rect)) {
        foundation::log::notice("Not remembering a capture area with a non-finite edge.");
        return;
    }
    auto stored = storedAreas(defaults);
    platform::Defaults::Value areas = stored ? std::move(*stored) : platform::Defaults::Value::object();
    areas[uuid] = rectString(rect);
    settings::write(defaults, settings::captureLastAreas, std::move(areas));
}

}  // namespace capture
