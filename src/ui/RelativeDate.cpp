#include "ui/RelativeDate.h"

#include <cmath>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

namespace ui {

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 60 * kMinute;
constexpr double kDay = 24 * kHour;
constexpr double kWeek = 7 * kDay;
// The average lengths, which is all a count truncated to whole units needs.
constexpr double kYear = 365.2425 * kDay;
constexpr double kMonth = kYear / 12;

struct Amount {
    double count;
    URelativeDateTimeUnit unit;
};

Amount chooseUnit(double seconds) {
    const double span = std::fabs(seconds);
    const auto whole = [seconds](double unit) { return std::trunc(seconds / unit); };
    if (span >= kYear) return {whole(kYear), UDAT_REL_UNIT_YEAR};
    if (span >= kMonth) return {whole(kMonth), UDAT_REL_UNIT_MONTH};
    if (span >= kWeek) return {whole(kWeek), UDAT_REL_UNIT_WEEK};
    if (span >= kDay) return {whole(kDay), UDAT_REL_UNIT_DAY};
    if (span >= kHour) return {whole(kHour), UDAT_REL_UNIT_HOUR};
    if (span >= kMinute) return {whole(kMinute), UDAT_REL_UNIT_MINUTE};
    return {whole(1), UDAT_REL_UNIT_SECOND};
}

}  // namespace

std::string relativeDateText(foundation::Date date, foundation::Date now, const char* locale) {
    const double seconds = date.secondsSinceReferenceDate() - now.secondsSinceReferenceDate();
    Amount amount = chooseUnit(std::isfinite(seconds) ? seconds : 0);
    if (amount.count == 0) amount.count = 0;  // no "-0"

    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = locale ? icu::Locale(locale) : icu::Locale::getDefault();
    icu::RelativeDateTimeFormatter formatter(where, nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status)) formatter.format(amount.count, amount.unit, text, status);
    if (U_FAILURE(status)) return {};
    std::string utf8;
    text.toUTF8String(utf8);
    return utf8;
}

}  // namespace ui
