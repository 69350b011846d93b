/*
 * Derives resume and progress decisions from a saved watch position, and converts the record to
 * and from its short-keyed JSON form. resumable() builds on finished(), and resumeStart and
 * posterProgress both ask resumable(), so the two thresholds below govern them all. Reading is
 * strict: members go through typed helpers that throw by way of wrongType, with the dismissed flag
 * as the exception.
 */
#include "progress_entry.h"

#include "errors.h"
#include "json_text.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace orvia {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 ResumeFromSecs = 30;
constexpr double FinishedFraction = 0.92;

[[noreturn]] void wrongType(QLatin1StringView key)
{
    throw FormatError(u"progress record member \"%1\" has the wrong type"_s.arg(key));
}

qint64 integerOf(const QJsonValue& value, QLatin1StringView key)
{
    // Every integer a double holds exactly; nothing beyond.
    constexpr double Limit = 9007199254740992.0;
    // A missing member arrives as Undefined, which is not a double either, so an absent required
    // number ends in the same error.
    if (!value.isDouble())
        wrongType(key);
    const double number = value.toDouble();
    // 12.5 is refused rather than cut to 12, and the limit keeps the cast below within qint64.
    if (number != std::trunc(number) || std::abs(number) > Limit)
        wrongType(key);
    return qint64(number);
}

QString textOf(const QJsonValue& value, QLatin1StringView key)
{
    if (!value.isString())
        wrongType(key);
    return value.toString();
}

std::optional<QString> optionalTextOf(const QJsonValue& value, QLatin1StringView key)
{
    // Absent and null both mean "none"; a value of another type still throws in textOf.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return textOf(value, key);
}

std::optional<qint64> optionalIntegerOf(const QJsonValue& value, QLatin1StringView key)
{
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return integerOf(value, key);
}

} // namespace

// ---- ProgressEntry -----------------------------------------------------

double ProgressEntry::fraction() const
{
    if (durationSecs <= 0)
        return 0.0;
    // A position past the end, such as 130 of 120, counts as 1.0.
    return std::clamp(double(positionSecs) / double(durationSecs), 0.0, 1.0);
}

bool ProgressEntry::finished() const
{
    return durationSecs >= 1 && double(positionSecs) >= FinishedFraction * double(durationSecs);
}

bool ProgressEntry::resumable() const
{
    // An unknown duration never counts as finished, so 30 seconds are enough there. Items of 1 to
    // 32 seconds are never resumable: 92 % of 32 is 29.44, so position 30 already finishes them.
    return positionSecs >= ResumeFromSecs && !finished();
}

std::chrono::seconds ProgressEntry::remaining() const
{
    // std::clamp needs its lower bound not to exceed the upper one, which a negative duration
    // would break.
    const qint64 upper = std::max<qint64>(durationSecs, 0);
    return std::chrono::seconds(std::clamp<qint64>(durationSecs - positionSecs, 0, upper));
}

QByteArray ProgressEntry::toJson() const
{
    QByteArray out;
    {
        JsonObjectWriter object(out);
        object.text("k"_L1, key);
        object.integer("p"_L1, positionSecs);
        object.integer("d"_L1, durationSecs);
        object.integer("t"_L1, updatedAt);
        object.text("ti"_L1, title);
        if (subtitle)
            object.text("su"_L1, *subtitle);
        if (image)
            object.text("im"_L1, *image);
        if (seriesId)
            object.integer("si"_L1, *seriesId);
        if (dismissed)
            object.integer("x"_L1, 1);
    }
    return out;
}

ProgressEntry ProgressEntry::fromJson(const QJsonObject& json)
{
    ProgressEntry entry;
    entry.key = textOf(json.value("k"_L1), "k"_L1);
    entry.positionSecs = integerOf(json.value("p"_L1), "p"_L1);
    entry.durationSecs = integerOf(json.value("d"_L1), "d"_L1);
    entry.updatedAt = integerOf(json.value("t"_L1), "t"_L1);
    entry.title = textOf(json.value("ti"_L1), "ti"_L1);
    entry.subtitle = optionalTextOf(json.value("su"_L1), "su"_L1);
    entry.image = optionalTextOf(json.value("im"_L1), "im"_L1);
    entry.seriesId = optionalIntegerOf(json.value("si"_L1), "si"_L1);
    const QJsonValue dismissed = json.value("x"_L1);
    // Unlike the other members this one never throws: a missing value, another type or a number
    // other than 1 reads as not dismissed.
    entry.dismissed = dismissed.isDouble() && dismissed.toDouble() == 1.0;
    return entry;
}

std::chrono::seconds resumeStart(const std::optional<ProgressEntry>& entry)
{
    return entry && entry->resumable() ? entry->position() : std::chrono::seconds(0);
}

std::optional<double> posterProgress(const std::optional<ProgressEntry>& entry)
{
    return entry && entry->resumable() ? std::optional(entry->fraction()) : std::nullopt;
}

} // namespace orvia
