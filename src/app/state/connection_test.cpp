/*
 * Turns a connection test's outcome and its time into the sentence and tone to display. The
 * elapsed time is graded first, and that grade picks both the word in the sentence and the tone.
 */
#include "state/connection_test.h"

#include "core/formatters.h"

namespace orvia {

using namespace Qt::StringLiterals;

ConnectionSpeed connectionSpeed(std::optional<qint64> ms)
{
    // Both limits are exclusive: 799 is fast, 800 and 2499 are normal, 2500 is slow.
    const qint64 elapsed = ms.value_or(0);
    if (elapsed < 800)
        return ConnectionSpeed::fast;
    if (elapsed < 2500)
        return ConnectionSpeed::normal;
    return ConnectionSpeed::slow;
}

QString speedWord(ConnectionSpeed speed)
{
    switch (speed) {
    case ConnectionSpeed::fast:
        return u"hızlı"_s;
    case ConnectionSpeed::normal:
        return u"normal"_s;
    case ConnectionSpeed::slow:
        return u"yavaş"_s;
    }
    return {};
}

ConnectionSummary summarizeConnection(const ConnectionResult& result, EpochMs at)
{
    const QString time = hhmm(at);
    if (!result.ok)
        return { result.message.value_or(u"Ulaşılamadı"_s) + u" · "_s + time,
            ConnectionSummary::Tone::Failed };
    // Only slow has a tone of its own, so 950 ms reads "950 ms (normal)" and is Reachable, just as
    // a fast result is.
    const ConnectionSpeed speed = connectionSpeed(result.ms);
    return { u"Ulaşılabilir · %1 ms (%2) · %3"_s.arg(result.ms.value_or(0)).arg(speedWord(speed), time),
        speed == ConnectionSpeed::slow ? ConnectionSummary::Tone::Slow : ConnectionSummary::Tone::Reachable };
}

} // namespace orvia
