#pragma once

#include <string>

#include "foundation/Date.h"

namespace ui {

// `date` told relative to `now` the way people say it, with named forms where the language has
// them and units written out: "now", "5 minutes ago", "yesterday", "last week", "in 2 hours".
// The largest unit with a whole non-zero count is used (seconds, minutes, hours, days, weeks,
// months, years), the count truncated toward zero. `locale` is an ICU locale name ("en_US");
// null means the user's.
std::string relativeDateText(foundation::Date date, foundation::Date now,
                             const char* locale = nullptr);

}  // namespace ui
