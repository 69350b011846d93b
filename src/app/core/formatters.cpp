/*
 * Formats instants and durations as short texts. Instants go through localTime, so the same value
 * reads differently in another time zone, while durations go through wholeSeconds and ignore
 * zones. Fields are cut down to whole units, not rounded.
 */
#include "formatters.h"

#include <QDateTime>

#include <array>

using namespace Qt::StringLiterals;

namespace orvia {

namespace {

QString twoDigits(qint64 n)
{
    // Pads to at least two places: 5 gives "05", while 123 stays "123".
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

QDateTime localTime(EpochMs instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant, Qt::LocalTime);
}

// A negative duration (a player position read just before zero) shows as zero
// rather than as a clock with minus signs in every field.
qint64 wholeSeconds(std::chrono::milliseconds duration)
{
    // duration_cast cuts toward zero, so 1999 ms counts as 1 second.
    return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

} // namespace

QString formatDate(EpochMs instant)
{
    static const std::array<QString, 12> months = {
        u"Oca"_s,
        u"Şub"_s,
        u"Mar"_s,
        u"Nis"_s,
        u"May"_s,
        u"Haz"_s,
        u"Tem"_s,
        u"Ağu"_s,
        u"Eyl"_s,
        u"Eki"_s,
        u"Kas"_s,
        u"Ara"_s,
    };
    const QDate date = localTime(instant).date();
    // QDate counts months from 1, the array from 0.
    return u"%1 %2 %3"_s.arg(date.day()).arg(months[std::size_t(date.month() - 1)]).arg(date.year());
}

QString formatClock(std::chrono::milliseconds duration)
{
    const qint64 total = wholeSeconds(duration);
    const qint64 hours = total / 3600;
    // 3725 seconds give 3725 / 60 % 60 = 2 minutes and 3725 % 60 = 5 seconds, so with its one hour
    // the clock reads "1:02:05".
    const QString minutesSeconds = twoDigits(total / 60 % 60) + u':' + twoDigits(total % 60);
    return hours > 0 ? QString::number(hours) + u':' + minutesSeconds : minutesSeconds;
}

QString formatDuration(std::chrono::milliseconds duration)
{
    const qint64 total = wholeSeconds(duration);
    if (total < 60)
        return QString::number(total) + u" sn"_s;
    if (total < 3600)
        return QString::number(total / 60) + u" dk"_s;
    // The minutes stay even when they are zero: 3600 seconds read "1 sa 0 dk", and 3599 still read
    // "59 dk" above.
    return QString::number(total / 3600) + u" sa "_s + QString::number(total / 60 % 60) + u" dk"_s;
}

QString hhmm(EpochMs instant)
{
    const QTime time = localTime(instant).time();
    return twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

} // namespace orvia
