#include "ui/MonospacedDigits.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QByteArray>
#include <QFontDatabase>
#include <QRawFont>
#include <QString>
#include <QStringList>

namespace ui {

namespace {

// Big-endian reads that fail softly past the end of a table: a face whose tables don't parse
// is not derived from, never read out of bounds.
class TableReader {
public:
    explicit TableReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool has(std::size_t offset, std::size_t count) const {
        return offset <= std::size_t(m_bytes.size()) && count <= std::size_t(m_bytes.size()) - offset;
    }
    std::optional<std::uint16_t> u16(std::size_t offset) const {
        if (!has(offset, 2)) return std::nullopt;
        return std::uint16_t(byte(offset) << 8 | byte(offset + 1));
    }
    std::optional<std::uint32_t> u32(std::size_t offset) const {
        if (!has(offset, 4)) return std::nullopt;
        return std::uint32_t(byte(offset)) << 24 | std::uint32_t(byte(offset + 1)) << 16 |
               std::uint32_t(byte(offset + 2)) << 8 | std::uint32_t(byte(offset + 3));
    }
    QByteArray slice(std::size_t offset, std::size_t count) const {
        if (!has(offset, count)) return {};
        return m_bytes.mid(qsizetype(offset), qsizetype(count));
    }

private:
    unsigned byte(std::size_t offset) const { return static_cast<unsigned char>(m_bytes[qsizetype(offset)]); }
    const QByteArray& m_bytes;
};

void put16(QByteArray& out, std::uint32_t value) {
    out.append(char(value >> 8 & 0xFF));
    out.append(char(value & 0xFF));
}

void put32(QByteArray& out, std::uint32_t value) {
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

using GlyphMap = std::map<std::uint16_t, std::uint16_t>;

// The glyphs a coverage table lists, in coverage order.
std::vector<std::uint16_t> coverageGlyphs(const TableReader& t, std::size_t at) {
    std::vector<std::uint16_t> glyphs;
    const auto format = t.u16(at);
    const auto count = t.u16(at + 2);
    if (!format || !count) return glyphs;
    for (std::size_t i = 0; i < *count; ++i) {
        if (*format == 1) {
            const auto glyph = t.u16(at + 4 + 2 * i);
            if (!glyph) return {};
            glyphs.push_back(*glyph);
        } else if (*format == 2) {
            const auto first = t.u16(at + 4 + 6 * i);
            const auto last = t.u16(at + 6 + 6 * i);
            if (!first || !last || *last < *first) return {};
            for (std::uint32_t g = *first; g <= *last; ++g) glyphs.push_back(std::uint16_t(g));
        } else {
            return {};
        }
    }
    return glyphs;
}

// Adds the substitutions of a single-substitution subtable that no earlier one has made.
void readSingleSubstitution(const TableReader& t, std::size_t at, GlyphMap& into) {
    const auto format = t.u16(at);
    const auto coverage = t.u16(at + 2);
    if (!format || !coverage) return;
    const std::vector<std::uint16_t> covered = coverageGlyphs(t, at + *coverage);
    for (std::size_t i = 0; i < covered.size(); ++i) {
        std::optional<std::uint16_t> substitute;
        if (*format == 1) {
            if (const auto delta = t.u16(at + 4)) substitute = std::uint16_t(covered[i] + *delta);
        } else if (*format == 2) {
            substitute = t.u16(at + 6 + 2 * i);
        }
        if (substitute) into.emplace(covered[i], *substitute);
    }
}

// What the face's "tnum" feature replaces each glyph with, from its glyph substitution table.
GlyphMap tabularSubstitutions(const QByteArray& gsub) {
    const TableReader t(gsub);
    GlyphMap map;
    const auto featureList = t.u16(6);
    const auto lookupList = t.u16(8);
    const auto featureCount = featureList ? t.u16(*featureList) : std::nullopt;
    const auto lookupCount = lookupList ? t.u16(*lookupList) : std::nullopt;
    if (!featureCount || !lookupCount) return map;
    std::vector<std::uint16_t> lookups;
    for (std::size_t i = 0; i < *featureCount; ++i) {
        const std::size_t record = *featureList + 2 + 6 * i;
        if (t.slice(record, 4) != "tnum") continue;
        const auto offset = t.u16(record + 4);
        if (!offset) continue;
        const std::size_t feature = *featureList + *offset;
        const auto indexCount = t.u16(feature + 2);
        for (std::size_t k = 0; indexCount && k < *indexCount; ++k)
            if (const auto index = t.u16(feature + 4 + 2 * k)) lookups.push_back(*index);
    }
    std::sort(lookups.begin(), lookups.end());
    lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());
    for (const std::uint16_t index : lookups) {
        if (index >= *lookupCount) continue;
        const auto offset = t.u16(*lookupList + 2 + 2 * std::size_t(index));
        if (!offset) continue;
        const std::size_t lookup = *lookupList + *offset;
        const auto type = t.u16(lookup);
        const auto subtables = t.u16(lookup + 4);
        if (!type || !subtables) continue;
        for (std::size_t s = 0; s < *subtables; ++s) {
            const auto subOffset = t.u16(lookup + 6 + 2 * s);
            if (!subOffset) continue;
            std::size_t subtable = lookup + *subOffset;
            std::uint16_t subtableType = *type;
            if (subtableType == 7) {  // an extension: the real subtable lies further on
                const auto extensionType = t.u16(subtable + 2);
                const auto extensionOffset = t.u32(subtable + 4);
                if (!extensionType || !extensionOffset) continue;
                subtableType = *extensionType;
                subtable += *extensionOffset;
            }
            if (subtableType == 1) readSingleSubstitution(t, subtable, map);
        }
    }
    return map;
}

using CharacterMap = std::map<std::uint32_t, std::uint16_t>;

CharacterMap readFormat4(const TableReader& t, std::size_t at) {
    CharacterMap map;
    const auto segCountX2 = t.u16(at + 6);
    if (!segCountX2) return map;
    const std::size_t segments = *segCountX2 / 2;
    const std::size_t ends = at + 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t rangeOffsets = deltas + 2 * segments;
    for (std::size_t i = 0; i < segments; ++i) {
        const auto end = t.u16(ends + 2 * i);
        const auto start = t.u16(starts + 2 * i);
        const auto delta = t.u16(deltas + 2 * i);
        const auto rangeOffset = t.u16(rangeOffsets + 2 * i);
        if (!end || !start || !delta || !rangeOffset) return {};
        for (std::uint32_t c = *start; c <= *end && c != 0xFFFF; ++c) {
            std::uint16_t glyph = 0;
            if (*rangeOffset == 0) {
                glyph = std::uint16_t(c + *delta);
            } else {
                const auto stored = t.u16(rangeOffsets + 2 * i + *rangeOffset + 2 * (c - *start));
                if (!stored) return {};
                glyph = *stored == 0 ? 0 : std::uint16_t(*stored + *delta);
            }
            if (glyph != 0) map.emplace(c, glyph);
        }
    }
    return map;
}

CharacterMap readFormat12(const TableReader& t, std::size_t at) {
    CharacterMap map;
    const auto groups = t.u32(at + 12);
    if (!groups || !t.has(at + 16, std::size_t(*groups) * 12)) return map;
    for (std::size_t g = 0; g < *groups; ++g) {
        const std::size_t group = at + 16 + 12 * g;
        const std::uint32_t first = *t.u32(group);
        const std::uint32_t last = std::min<std::uint32_t>(*t.u32(group + 4), 0x10FFFF);
        const std::uint32_t glyph = *t.u32(group + 8);
        for (std::uint32_t c = first; c <= last && c >= first; ++c) map.emplace(c, std::uint16_t(glyph + (c - first)));
    }
    return map;
}

// The face's Unicode character map: its full-range subtable when it has one, else the basic one.
CharacterMap readCharacterMap(const QByteArray& cmap) {
    const TableReader t(cmap);
    const auto count = t.u16(2);
    if (!count) return {};
    std::optional<std::size_t> full;
    std::optional<std::size_t> basic;
    for (std::size_t i = 0; i < *count; ++i) {
        const auto platform = t.u16(4 + 8 * i);
        const auto encoding = t.u16(6 + 8 * i);
        const auto offset = t.u32(8 + 8 * i);
        if (!platform || !encoding || !offset) return {};
        const auto format = t.u16(*offset);
        const bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
        if (!unicode || !format) continue;
        if (*format == 12 && !full) full = *offset;
        if (*format == 4 && !basic) basic = *offset;
    }
    if (full) return readFormat12(t, *full);
    if (basic) return readFormat4(t, *basic);
    return {};
}

// A character map table with one full-range subtable, listed for both Unicode platforms.
QByteArray writeCharacterMap(const CharacterMap& map) {
    struct Group {
        std::uint32_t first, last, glyph;
    };
    std::vector<Group> groups;
    for (const auto& [c, glyph] : map) {
        if (!groups.empty() && groups.back().last + 1 == c &&
            groups.back().glyph + (c - groups.back().first) == glyph) {
            groups.back().last = c;
        } else {
            groups.push_back({c, c, glyph});
        }
    }
    QByteArray out;
    put16(out, 0);   // version
    put16(out, 2);   // subtables listed
    put16(out, 0);   // Unicode, full range
    put16(out, 4);
    put32(out, 20);
    put16(out, 3);   // Windows, full range
    put16(out, 10);
    put32(out, 20);
    put16(out, 12);  // format
    put16(out, 0);
    put32(out, std::uint32_t(16 + 12 * groups.size()));
    put32(out, 0);   // language
    put32(out, std::uint32_t(groups.size()));
    for (const Group& g : groups) {
        put32(out, g.first);
        put32(out, g.last);
        put32(out, g.glyph);
    }
    return out;
}

QString decodeName(const QByteArray& bytes, std::uint16_t platform) {
    if (platform == 1) return QString::fromLatin1(bytes);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1]))));
    return text;
}

QByteArray encodeName(const QString& text, std::uint16_t platform) {
    if (platform == 1) return text.toLatin1();
    QByteArray out;
    for (const QChar c : text) put16(out, c.unicode());
    return out;
}

// The naming table with the family renamed from `family` to `derived` wherever a name begins
// with it (the PostScript name without its spaces); copyright and licence records stay.
QByteArray renamedNames(const QByteArray& name, const QString& family, const QString& derived) {
    const TableReader t(name);
    const auto count = t.u16(2);
    const auto stringsAt = t.u16(4);
    if (!count || !stringsAt) return {};
    struct Record {
        std::uint16_t platform, encoding, language, id;
        QByteArray text;
    };
    std::vector<Record> records;
    bool renamed = false;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t at = 6 + 12 * i;
        const auto platform = t.u16(at), encoding = t.u16(at + 2), language = t.u16(at + 4),
                   id = t.u16(at + 6), length = t.u16(at + 8), offset = t.u16(at + 10);
        if (!platform || !encoding || !language || !id || !length || !offset) return {};
        QByteArray text = t.slice(std::size_t(*stringsAt) + *offset, *length);
        const bool familyName = *id == 1 || *id == 3 || *id == 4 || *id == 16 || *id == 18 || *id == 21;
        const bool postScriptName = *id == 6 || *id == 20;
        if (familyName || postScriptName) {
            QString from = family;
            QString to = derived;
            if (postScriptName) {
                from.remove(QLatin1Char(' '));
                to.remove(QLatin1Char(' '));
            }
            QString value = decodeName(text, *platform);
            if (value.startsWith(from)) {
                value = to + value.mid(from.size());
                text = encodeName(value, *platform);
                renamed = renamed || *id == 1 || *id == 16;
            }
        }
        records.push_back({*platform, *encoding, *language, *id, text});
    }
    if (!renamed) return {};
    QByteArray out;
    put16(out, 0);
    put16(out, std::uint32_t(records.size()));
    put16(out, std::uint32_t(6 + 12 * records.size()));
    QByteArray strings;
    for (const Record& r : records) {
        put16(out, r.platform);
        put16(out, r.encoding);
        put16(out, r.language);
        put16(out, r.id);
        put16(out, std::uint32_t(r.text.size()));
        put16(out, std::uint32_t(strings.size()));
        strings += r.text;
    }
    return out + strings;
}

std::uint32_t tableChecksum(const QByteArray& data) {
    std::uint32_t sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        std::uint32_t word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | (i + k < data.size() ? static_cast<unsigned char>(data[i + k]) : 0u);
        sum += word;
    }
    return sum;
}

// A whole font file from its tables (tag → contents), with the directory, alignment and
// checksums the format asks for.
QByteArray assembleFont(std::map<QByteArray, QByteArray> tables) {
    if (auto head = tables.find("head"); head != tables.end() && head->second.size() >= 12)
        head->second.replace(8, 4, QByteArray(4, '\0'));  // the adjustment is summed afresh below
    const bool outlinesInCff = tables.contains("CFF ") || tables.contains("CFF2");
    const auto count = std::uint32_t(tables.size());
    std::uint32_t power = 1, log2 = 0;
    while (power * 2 <= count) {
        power *= 2;
        ++log2;
    }
    QByteArray out;
    put32(out, outlinesInCff ? 0x4F54544F : 0x00010000);
    put16(out, count);
    put16(out, power * 16);
    put16(out, log2);
    put16(out, count * 16 - power * 16);
    std::uint32_t offset = 12 + 16 * count;
    qsizetype headAt = -1;
    QByteArray body;
    for (const auto& [tag, data] : tables) {  // std::map keeps the tags sorted, as required
        out += tag;
        put32(out, tableChecksum(data));
        put32(out, offset + std::uint32_t(body.size()));
        put32(out, std::uint32_t(data.size()));
        if (tag == "head") headAt = offset + body.size();
        body += data;
        while (body.size() % 4) body.append('\0');
    }
    out += body;
    if (headAt >= 0) {
        QByteArray adjustment;
        put32(adjustment, 0xB1B0AFBA - tableChecksum(out));
        out.replace(headAt + 8, 4, adjustment);
    }
    return out;
}

// Every table a face may carry that the derived copy keeps (a signature would no longer match).
constexpr const char* kTableTags[] = {
    "BASE", "CFF ", "CFF2", "COLR", "CPAL", "GDEF", "GPOS", "GSUB", "HVAR", "JSTF", "MATH",
    "MVAR", "OS/2", "STAT", "VORG", "VVAR", "avar", "cvar", "cvt ", "fpgm", "fvar", "gasp",
    "glyf", "gvar", "hdmx", "head", "hhea", "hmtx", "kern", "loca", "maxp", "meta", "post",
    "prep", "vhea", "vmtx",
};

// Registers the tabular copy of `face`; the family it goes by, or nothing when the face has no
// tabular figures or its tables don't parse.
std::optional<QString> registerTabularCopy(const QRawFont& face) {
    const QString family = face.familyName();
    const QString derived = family + QStringLiteral(" Tabular");
    const GlyphMap tabular = tabularSubstitutions(face.fontTable("GSUB"));
    CharacterMap characters = readCharacterMap(face.fontTable("cmap"));
    if (tabular.empty() || characters.empty()) return std::nullopt;
    bool digitsChanged = false;
    for (auto& [c, glyph] : characters) {
        const auto found = tabular.find(glyph);
        if (found == tabular.end()) continue;
        glyph = found->second;
        digitsChanged = digitsChanged || (c >= '0' && c <= '9');
    }
    if (!digitsChanged) return std::nullopt;
    const QByteArray names = renamedNames(face.fontTable("name"), family, derived);
    if (names.isEmpty()) return std::nullopt;
    std::map<QByteArray, QByteArray> tables;
    for (const char* tag : kTableTags) {
        QByteArray data = face.fontTable(tag);
        if (!data.isEmpty()) tables.emplace(QByteArray(tag), std::move(data));
    }
    tables["cmap"] = writeCharacterMap(characters);
    tables["name"] = names;
    const int id = QFontDatabase::addApplicationFontFromData(assembleFont(std::move(tables)));
    if (id < 0) return std::nullopt;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) return std::nullopt;
    return families.front();
}

}  // namespace

QFont monospacedDigits(const QFont& font) {
    // One copy per face (family and style), made once; a face that can't be derived from is
    // remembered as such. Fonts asked for before are answered without looking at the face.
    static std::mutex mutex;
    static std::map<std::pair<QString, QString>, std::optional<QString>> derived;
    static std::map<QString, std::optional<QString>> byFont;
    static std::set<QString> copies;  // the families made here: their digits are tabular already
    const QString fontKey = font.key();
    std::optional<QString> family;
    {
        const std::lock_guard lock(mutex);
        if (copies.contains(font.family())) return font;
        if (const auto known = byFont.find(fontKey); known != byFont.end()) {
            family = known->second;
        } else {
            const QRawFont face = QRawFont::fromFont(font);
            if (face.isValid()) {
                const auto key = std::pair(face.familyName(), face.styleName());
                auto found = derived.find(key);
                if (found == derived.end()) {
                    found = derived.emplace(key, registerTabularCopy(face)).first;
                    if (found->second) copies.insert(*found->second);
                }
                family = found->second;
            }
            // Fonts come in a few dozen sizes and weights; a table that somehow grew past that
            // starts over.
            if (byFont.size() >= 512) byFont.clear();
            byFont.emplace(fontKey, family);
        }
    }
    QFont result = font;
    if (family) {
        result.setFamily(*family);
        return result;
    }
    result.setFamily(QStringLiteral("DejaVu Sans Mono"));
    result.setStyleHint(QFont::Monospace);
    result.setFixedPitch(true);
    return result;
}

}  // namespace ui
