#include "annotation/editor/IcuPattern.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace annotation {

struct IcuPattern::Compiled {
    std::unique_ptr<icu::RegexPattern> pattern;
};

IcuPattern::IcuPattern(std::string_view pattern) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(
        icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), int32_t(pattern.size()))),
        UREGEX_CASE_INSENSITIVE, status));
    if (U_SUCCESS(status) && compiled) m_pattern = std::make_unique<Compiled>(Compiled{std::move(compiled)});
}

IcuPattern::~IcuPattern() = default;
IcuPattern::IcuPattern(IcuPattern&&) noexcept = default;
IcuPattern& IcuPattern::operator=(IcuPattern&&) noexcept = default;

void IcuPattern::forEachMatch(const QString& text,
                              const std::function<bool(int start, int end)>& found) const {
    if (!m_pattern) return;
    const icu::UnicodeString input(reinterpret_cast<const UChar*>(text.utf16()),
                                   static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_pattern->pattern->matcher(input, status));
    if (U_FAILURE(status)) return;
    while (matcher->find(status) && U_SUCCESS(status)) {
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        if (U_FAILURE(status) || !found(start, end)) return;
    }
}

}  // namespace annotation
