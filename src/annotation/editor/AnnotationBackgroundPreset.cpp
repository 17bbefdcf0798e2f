#include "annotation/editor/AnnotationBackgroundPreset.h"

#include <filesystem>
#include <memory>
#include <set>

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "annotation/editor/StoredLookConversion.h"
#include "annotation/editor/look/BundledWallpapers.h"

namespace annotation {

namespace json = foundation::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUntitled = "Untitled Preset";

bool isNameBreak(UChar32 c) {
    return c == '\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029 ||
           u_charType(c) == U_SPACE_SEPARATOR;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The first `limit` user-perceived characters of `text`.
icu::UnicodeString firstGraphemes(const icu::UnicodeString& text, std::size_t limit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) return text.tempSubString(0, static_cast<int32_t>(limit));
    breaks->setText(text);
    std::size_t count = 0;
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; end = breaks->next()) {
        if (++count == limit) return text.tempSubString(0, end);
    }
    return text;
}

bool storedWallpaperMissing(const StoredBackground& background) {
    const auto* wallpaper = std::get_if<StoredBackgroundStyle::CustomWallpaper>(&background.style.value);
    if (!wallpaper) return false;
    std::error_code error;
    return !fs::exists(BundledWallpapers::resolvedURL(wallpaper->path), error);
}

}  // namespace

bool AnnotationBackgroundPreset::operator==(const AnnotationBackgroundPreset& other) const {
    return id == other.id && sameText(name, other.name) && background == other.background;
}

std::string AnnotationBackgroundPreset::normalizedName(std::string_view name) {
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
    icu::UnicodeString joined;
    icu::UnicodeString piece;
    const auto flush = [&] {
        if (piece.isEmpty()) return;
        if (!joined.isEmpty()) joined.append(static_cast<UChar>(' '));
        joined.append(piece);
        piece.remove();
    };
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        const UChar32 c = text.char32At(i);
        if (isNameBreak(c))
            flush();
        else
            piece.append(c);
    }
    flush();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString composed = U_SUCCESS(status) ? nfc->normalize(joined, status) : joined;
    if (U_FAILURE(status)) composed = joined;
    return utf8(firstGraphemes(composed, kNameLimit));
}

bool AnnotationBackgroundPreset::namesClash(std::string_view a, std::string_view b) {
    // The C and POSIX locales collate by code point, which would tell letter case apart: they
    // take the root collation instead.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getVariant()) == "POSIX" || std::string_view(locale.getLanguage()).empty())
        locale = icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) return sameText(std::string(a), std::string(b));
    collator->setStrength(icu::Collator::PRIMARY);
    status = U_ZERO_ERROR;
    const auto order = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                             icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    return U_SUCCESS(status) && order == UCOL_EQUAL;
}

std::vector<AnnotationBackgroundPreset> AnnotationBackgroundPreset::sanitized(std::vector<AnnotationBackgroundPreset> presets) {
    std::set<foundation::Uuid> seen;
    std::vector<std::string> accepted;
    const auto clashes = [&accepted](const std::string& name) {
        for (const std::string& other : accepted)
            if (namesClash(name, other)) return true;
        return false;
    };
    for (AnnotationBackgroundPreset& preset : presets) {
        foundation::Uuid id = preset.id;
        if (seen.contains(id)) id = foundation::Uuid::make();
        seen.insert(id);
        std::string name = normalizedName(preset.name);
        if (name.empty()) name = kUntitled;
        if (clashes(name)) {
            const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(name);
            for (int n = 2;; ++n) {
                const std::string suffix = " " + std::to_string(n);
                const std::size_t keep = kNameLimit > suffix.size() ? kNameLimit - suffix.size() : 1;
                const std::string candidate = utf8(firstGraphemes(unicode, std::max<std::size_t>(1, keep))) + suffix;
                if (!clashes(candidate)) {
                    name = candidate;
                    break;
                }
            }
        }
        accepted.push_back(name);
        if (id == preset.id && name == preset.name) continue;
        preset.id = id;
        preset.name = std::move(name);
        preset.background = storedBackground(backgroundSettings(
            preset.background, [](const fs::path& file) { return BundledWallpapers::resolvedURL(file); }));
    }
    return presets;
}

bool AnnotationBackgroundPreset::isWallpaperMissing() const { return storedWallpaperMissing(background); }

void AnnotationBackgroundPreset::encode(json::ObjectWriter& out) const {
    out.set("id", id).set("name", name).set("background", background);
}

std::expected<AnnotationBackgroundPreset, json::DecodeError> AnnotationBackgroundPreset::decode(const json::ObjectReader& in) {
    AnnotationBackgroundPreset preset;
    preset.id = in.required<foundation::Uuid>("id");
    preset.name = in.required<std::string>("name");
    preset.background = in.required<StoredBackground>("background");
    return in.finish(std::move(preset));
}

bool isWallpaperMissing(const AnnotationBackgroundSettings& settings) {
    const AnnotationCustomWallpaper* wallpaper = settings.style.wallpaper();
    if (!wallpaper) return false;
    std::error_code error;
    return !fs::exists(wallpaper->url, error);
}

AnnotationBackgroundSettings normalizedForPresetComparison(const AnnotationBackgroundSettings& settings) {
    AnnotationBackgroundSettings look = settings;
    if (const AnnotationCustomWallpaper* wallpaper = look.style.wallpaper())
        look.customWallpaper = *wallpaper;
    else
        look.customWallpaper.reset();
    if (!look.progressiveBlur.isEnabled) look.progressiveBlur = AnnotationProgressiveBlurSettings{};
    if (!look.border.isEnabled) look.border = AnnotationScreenshotBorderSettings{};
    return look;
}

}  // namespace annotation
