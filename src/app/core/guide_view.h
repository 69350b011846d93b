#pragma once

#include "models.h"

#include <QList>
#include <QString>

#include <optional>

// What the programme panel shows of a channel's short guide at one instant.
// Times are EpochMs; the start and end texts are local times of day (hhmm).
namespace orvia {

// One upcoming programme in the compact panel, two in the full one.
int upcomingLimit(bool compact);

// The first entry in list order that is on air at now (start inclusive, end
// exclusive); none when no entry is.
std::optional<qsizetype> onAirIndex(const QList<EpgEntry>& entries, EpochMs now);

// The entries that start after now, in list order, at most limit of them. One
// that starts exactly now is on air, not upcoming.
QList<EpgEntry> upcomingAt(const QList<EpgEntry>& entries, EpochMs now, int limit);

struct OnAirLine {
    QString title;
    QString start;
    QString end;
    // progressAt(now), 0 to 1.
    double progress = 0;
    friend bool operator==(const OnAirLine&, const OnAirLine&) = default;
};

struct UpcomingLine {
    QString title;
    QString start;
    friend bool operator==(const UpcomingLine&, const UpcomingLine&) = default;
};

struct GuideView {
    std::optional<OnAirLine> onAir;
    QList<UpcomingLine> upcoming;
    // The second line: the title on air; without one "…" while the guide is
    // pending, else "Yayın bilgisi yok".
    QString headline;
    friend bool operator==(const GuideView&, const GuideView&) = default;
};

// While pending the entries count as none, whatever they hold.
GuideView guideViewAt(const QList<EpgEntry>& entries, bool pending, EpochMs now, bool compact);

} // namespace orvia
