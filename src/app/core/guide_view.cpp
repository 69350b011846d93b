/*
 * Builds the programme panel's content from guide entries and one instant. guideViewAt uses the
 * same `now` to find the entry on air and the ones to come, then turns their times into local
 * text. Nothing is kept between calls, so a later instant needs a new call.
 */
#include "guide_view.h"

#include "formatters.h"

namespace orvia {

using namespace Qt::StringLiterals;

int upcomingLimit(bool compact)
{
    return compact ? 1 : 2;
}

std::optional<qsizetype> onAirIndex(const QList<EpgEntry>& entries, EpochMs now)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].isLiveAt(now))
            return i;
    }
    return std::nullopt;
}

QList<EpgEntry> upcomingAt(const QList<EpgEntry>& entries, EpochMs now, int limit)
{
    QList<EpgEntry> found;
    for (const EpgEntry& entry : entries) {
        // Tested before appending, so a limit of zero or less gives an empty list.
        if (found.size() >= limit)
            break;
        if (entry.start > now)
            found.append(entry);
    }
    return found;
}

GuideView guideViewAt(const QList<EpgEntry>& entries, bool pending, EpochMs now, bool compact)
{
    // Static, so `shown` can refer to either list without copying the entries.
    static const QList<EpgEntry> none;
    const QList<EpgEntry>& shown = pending ? none : entries;
    GuideView view;
    if (const std::optional<qsizetype> index = onAirIndex(shown, now)) {
        const EpgEntry& entry = shown[*index];
        view.onAir = OnAirLine { entry.title, hhmm(entry.start), hhmm(entry.end), entry.progressAt(now) };
        view.headline = entry.title;
    } else {
        view.headline = pending ? u"…"_s : u"Yayın bilgisi yok"_s;
    }
    for (const EpgEntry& entry : upcomingAt(shown, now, upcomingLimit(compact)))
        view.upcoming.append(UpcomingLine { entry.title, hhmm(entry.start) });
    return view;
}

} // namespace orvia
