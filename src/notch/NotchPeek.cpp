#include "notch/NotchPeek.h"

#include <QDateTime>

#include "notch/NotchPresenter.h"

namespace notch::peek {

std::optional<NotchPeekItem> lastCapture(std::span<const NotchPeekItem> items) {
    const NotchPeekItem* newest = nullptr;
    for (const NotchPeekItem& item : items) {
        if (!newest || item.createdAt.secondsSinceReferenceDate() >
                           newest->createdAt.secondsSinceReferenceDate())
            newest = &item;
    }
    if (!newest) return std::nullopt;
    return *newest;
}

QString dateText(foundation::Date createdAt, foundation::Date now, const QTimeZone& zone,
                 const QLocale& locale) {
    const auto toLocal = [&zone](foundation::Date date) {
        return QDateTime::fromMSecsSinceEpoch(qint64(date.unixSeconds() * 1000.0), zone);
    };
    const QDateTime created = toLocal(createdAt);
    const QDate today = toLocal(now).date();
    if (created.date() == today) return locale.toString(created.time(), QLocale::ShortFormat);
    if (created.date() == today.addDays(-1)) return QStringLiteral("Yesterday");
    return locale.monthName(created.date().month(), QLocale::ShortFormat) + QLatin1Char(' ') +
           QString::number(created.date().day());
}

std::string chipTooltip(const NotchPeekItem& item) {
    return item.displayTitle + " - bring its card back";
}

std::string chipLabel(const NotchPeekItem& item) { return "Last capture, " + item.displayTitle; }

void afterHidingPeek(NotchPresenter& presenter, foundation::Scheduler& scheduler,
                     std::function<void()> action) {
    if (!action) return;
    if (!presenter.isPeekShown()) {
        action();
        return;
    }
    presenter.hidePeek();
    scheduler.schedule(NotchPresenter::kCollapseDelay, std::move(action));
}

}  // namespace notch::peek
