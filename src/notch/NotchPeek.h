#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <QLocale>
#include <QTimeZone>

#include "foundation/Clock.h"
#include "foundation/Date.h"

namespace notch {

class NotchPresenter;

// A capture as the peek strip shows it: the Library item's identity, title, date and file.
struct NotchPeekItem {
    std::string id;
    std::string displayTitle;
    foundation::Date createdAt;
    bool isVideo = false;
    std::filesystem::path fileURL;

    bool operator==(const NotchPeekItem&) const = default;
};

// The rules of the peek strip that hold without a view.
namespace peek {

// The newest capture: the latest `createdAt`, the earlier in the list on a tie; none for an
// empty list.
std::optional<NotchPeekItem> lastCapture(std::span<const NotchPeekItem> items);

// The chip's date: the time alone on the day of `now` ("9:41 AM"), "Yesterday" on the day
// before, else the short month and day ("Dec 14"), in `zone` and `locale`.
QString dateText(foundation::Date createdAt, foundation::Date now, const QTimeZone& zone,
                 const QLocale& locale);

// "<title> - bring its card back".
std::string chipTooltip(const NotchPeekItem& item);
// "Last capture, <title>".
std::string chipLabel(const NotchPeekItem& item);

// Runs `action` once the peek is out of the way: with the peek shown it is hidden first and the
// action runs 0.36 s later; otherwise at once.
void afterHidingPeek(NotchPresenter& presenter, foundation::Scheduler& scheduler,
                     std::function<void()> action);

}  // namespace peek
}  // namespace notch
