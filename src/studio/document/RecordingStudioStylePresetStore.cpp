#include "studio/document/RecordingStudioStylePresetStore.h"

#include <memory>
#include <set>
#include <system_error>

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "foundation/AtomicFile.h"
#include "foundation/Date.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "platform/Defaults.h"

namespace studio {

namespace json = foundation::json;

namespace {

constexpr int kLongestName = 48;
constexpr std::string_view kUntitled = "Untitled Preset";

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The first `count` grapheme clusters of `text`.
icu::UnicodeString leadingGraphemes(const icu::UnicodeString& text, int count) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(icu::BreakIterator::createCharacterInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) return text.tempSubString(0, count);
    graphemes->setText(text);
    int end = graphemes->first();
    for (int i = 0; i < count; ++i) {
        const int next = graphemes->next();
        if (next == icu::BreakIterator::DONE) break;
        end = next;
    }
    return text.tempSubString(0, end);
}

std::string normalized(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::string(text);
    const icu::UnicodeString composed =
        nfc->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size()))), status);
    return U_FAILURE(status) ? std::string(text) : utf8(composed);
}

// Compares names at the primary strength of the user's locale: case and accents don't count.
class NameMatcher {
public:
    NameMatcher() {
        UErrorCode status = U_ZERO_ERROR;
        // Under the C locale ICU takes en_US_POSIX, whose collation tells ASCII case apart at
        // every strength; the root collation is what a plain environment means there.
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
        m_collator.reset(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            m_collator.reset();
            return;
        }
        m_collator->setStrength(icu::Collator::PRIMARY);
    }

    bool matches(std::string_view a, std::string_view b) const {
        if (!m_collator) return a == b;
        UErrorCode status = U_ZERO_ERROR;
        const auto result = m_collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                    icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
        return U_SUCCESS(status) && result == UCOL_EQUAL;
    }

private:
    std::unique_ptr<icu::Collator> m_collator;
};

struct Library {
    std::int64_t version = 1;
    std::vector<RecordingStudioStylePreset> presets;
    std::optional<foundation::Uuid> activePresetID;
};

constexpr std::tuple kPresetFields{json::Field{"id", &RecordingStudioStylePreset::id},
                                   json::Field{"name", &RecordingStudioStylePreset::name},
                                   json::Field{"style", &RecordingStudioStylePreset::style}};

json::Value encodeLibrary(const Library& library) {
    json::ObjectWriter out(json::Coding::History);
    out.set("version", library.version).set("presets", library.presets).setIfPresent("activePresetID", library.activePresetID);
    return out.take();
}

// What the presets read without is added to `dropped`.
std::expected<Library, json::DecodeError> decodeLibrary(std::string_view bytes,
                                                        std::vector<json::DroppedValue>& dropped) {
    auto tree = json::parse(bytes);
    if (!tree) return std::unexpected(tree.error());
    const json::Path top(dropped);
    auto in = json::ObjectReader::open(*tree, json::Coding::History, top);
    if (!in) return std::unexpected(in.error());
    Library library;
    library.version = in->required<std::int64_t>("version");
    library.presets = in->required<std::vector<RecordingStudioStylePreset>>("presets");
    library.activePresetID = in->optional<foundation::Uuid>("activePresetID");
    return in->finish(std::move(library));
}

// Unique ids and clean, unique names, in list order.
std::vector<RecordingStudioStylePreset> cleaned(const std::vector<RecordingStudioStylePreset>& presets) {
    const NameMatcher matcher;
    std::vector<RecordingStudioStylePreset> result;
    std::set<foundation::Uuid> ids;
    std::vector<std::string> names;
    for (const RecordingStudioStylePreset& preset : presets) {
        RecordingStudioStylePreset clean = preset;
        if (!ids.insert(clean.id).second) {
            clean.id = foundation::Uuid::make();
            ids.insert(clean.id);
        }
        const std::string base = cleanPresetName(preset.name);
        const auto taken = [&](const std::string& candidate) {
            return std::any_of(names.begin(), names.end(),
                               [&](const std::string& earlier) { return matcher.matches(earlier, candidate); });
        };
        std::string name = base;
        const icu::UnicodeString wide = icu::UnicodeString::fromUTF8(base);
        for (int n = 2; taken(name); ++n) {
            const std::string suffix = " " + std::to_string(n);
            const int keep = std::max(1, kLongestName - static_cast<int>(suffix.size()));
            name = utf8(leadingGraphemes(wide, keep)) + suffix;
        }
        names.push_back(name);
        clean.name = name;
        result.push_back(std::move(clean));
    }
    return result;
}

}  // namespace

bool RecordingStudioStylePreset::operator==(const RecordingStudioStylePreset& other) const {
    return id == other.id && style == other.style && (name == other.name || normalized(name) == normalized(other.name));
}

void RecordingStudioStylePreset::encode(json::ObjectWriter& out) const {
    json::encodeFields(out, *this, kPresetFields);
}

std::expected<RecordingStudioStylePreset, json::DecodeError> RecordingStudioStylePreset::decode(
    const json::ObjectReader& in) {
    return json::decodeFields<RecordingStudioStylePreset>(in, kPresetFields);
}

std::string cleanPresetName(std::string_view name) {
    const icu::UnicodeString text =
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    icu::UnicodeString joined;
    icu::UnicodeString word;
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (u_isUWhiteSpace(c)) {
            if (!word.isEmpty()) {
                if (!joined.isEmpty()) joined.append(u' ');
                joined.append(word);
                word.remove();
            }
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty()) {
        if (!joined.isEmpty()) joined.append(u' ');
        joined.append(word);
    }
    if (joined.isEmpty()) return std::string(kUntitled);
    return utf8(leadingGraphemes(joined, kLongestName));
}

bool presetNamesMatch(std::string_view a, std::string_view b) {
    return NameMatcher().matches(a, b);
}

RecordingStudioStylePresetStore::RecordingStudioStylePresetStore(platform::Defaults& defaults, BundledWallpapers bundled,
                                                                 std::optional<std::filesystem::path> asideFolder,
                                                                 QObject* parent)
    : QObject(parent), m_defaults(defaults), m_bundled(std::move(bundled)), m_asideFolder(std::move(asideFolder)) {
    load();
}

void RecordingStudioStylePresetStore::load() {
    const auto data = m_defaults.data(libraryKey);
    if (!data) return;
    std::vector<json::DroppedValue> dropped;
    const auto library = decodeLibrary(data->bytes, dropped);
    if (!library || library->version != 1) {
        m_unreadable = data->bytes;
        return;
    }
    // What the presets read without is kept as it was, as the next save drops it.
    if (!dropped.empty()) m_unreadable = data->bytes;
    m_presets = cleaned(library->presets);
    const bool activeKnown = library->activePresetID &&
                             std::any_of(m_presets.begin(), m_presets.end(),
                                         [&](const auto& preset) { return preset.id == *library->activePresetID; });
    if (activeKnown) m_activePresetID = library->activePresetID;
    if (m_presets != library->presets || (library->activePresetID && !activeKnown)) save();
}

void RecordingStudioStylePresetStore::copyAsideUnreadable() {
    if (!m_unreadable) return;
    if (m_asideFolder) {
        std::error_code error = foundation::createFolders(*m_asideFolder);
        const auto stamp = static_cast<long long>(foundation::Date::now().unixSeconds());
        std::filesystem::path aside;
        for (int n = 0;; ++n) {
            aside = *m_asideFolder / ("look-presets-unreadable-" + std::to_string(stamp) +
                                      (n ? "-" + std::to_string(n) : std::string()) + ".json");
            if (!std::filesystem::exists(aside, error)) break;
        }
        if (auto written = foundation::writeFileAtomically(aside, *m_unreadable); !written) {
            foundation::log::notice("Couldn't keep the unreadable look presets: " + written.error().description);
        }
    }
    m_unreadable.reset();
}

void RecordingStudioStylePresetStore::save() {
    auto bytes = json::serialize(encodeLibrary(Library{1, m_presets, m_activePresetID}), json::Coding::History);
    if (!bytes) return;
    copyAsideUnreadable();
    m_defaults.setData(libraryKey, foundation::Data{std::move(*bytes)});
}

void RecordingStudioStylePresetStore::setActivePresetID(const std::optional<foundation::Uuid>& id) {
    if (m_activePresetID == id) return;
    m_activePresetID = id;
    emit activePresetIDChanged();
}

bool RecordingStudioStylePresetStore::isAvailable(const StoredRecordingStudioStyle& style) const {
    const auto* wallpaper = std::get_if<StoredBackgroundStyle::CustomWallpaper>(&style.background.value);
    if (!wallpaper) return true;
    std::error_code error;
    return std::filesystem::exists(m_bundled.resolvedURL(wallpaper->path), error);
}

void RecordingStudioStylePresetStore::selectPreset(const std::optional<foundation::Uuid>& id) {
    if (!id) {
        setActivePresetID(std::nullopt);
        save();
        return;
    }
    const auto found = std::find_if(m_presets.begin(), m_presets.end(), [&](const auto& p) { return p.id == *id; });
    if (found == m_presets.end() || !isAvailable(found->style)) return;
    setActivePresetID(id);
    save();
}

std::optional<RecordingStudioStylePreset> RecordingStudioStylePresetStore::saveCurrentLook(const RecordingStudioStyle& style) {
    if (const auto* wallpaper = std::get_if<AnnotationCustomWallpaper>(&style.background.value())) {
        std::error_code error;
        if (!std::filesystem::exists(wallpaper->url, error)) return std::nullopt;
    }
    const StoredRecordingStudioStyle stored = StoredRecordingStudioStyle::fromStyle(style);
    const NameMatcher matcher;
    auto found = std::find_if(m_presets.begin(), m_presets.end(),
                              [&](const auto& preset) { return matcher.matches(preset.name, myLookName); });
    RecordingStudioStylePreset saved;
    if (found != m_presets.end()) {
        found->style = stored;
        saved = *found;
    } else {
        saved = RecordingStudioStylePreset{foundation::Uuid::make(), std::string(myLookName), stored};
        m_presets.push_back(saved);
    }
    emit presetsChanged();
    setActivePresetID(saved.id);
    save();
    return saved;
}

std::optional<RecordingStudioStylePreset> RecordingStudioStylePresetStore::styleForNewRecording() const {
    if (!m_activePresetID) return std::nullopt;
    const auto found = std::find_if(m_presets.begin(), m_presets.end(),
                                    [&](const auto& preset) { return preset.id == *m_activePresetID; });
    if (found == m_presets.end() || !isAvailable(found->style)) return std::nullopt;
    return *found;
}

}  // namespace studio
