#pragma once

#include <QString>

#include <chrono>
#include <concepts>
#include <optional>

// What the VOD rules read of a watch-progress entry. The entry record lives
// with its store in services (ProgressEntry); the rules take it through this
// concept so that the core stays free of the store and links on its own.
namespace orvia {

template <class Entry>
concept WatchEntry = requires(const Entry& entry)
{
    {
        entry.key
        } -> std::convertible_to<QString>;
    {
        entry.positionSecs
        } -> std::convertible_to<qint64>;
    {
        entry.durationSecs
        } -> std::convertible_to<qint64>;
    {
        entry.seriesId
        } -> std::convertible_to<std::optional<qint64>>;
    {
        entry.resumable()
        } -> std::same_as<bool>;
    {
        entry.fraction()
        } -> std::same_as<double>;
    {
        entry.position()
        } -> std::same_as<std::chrono::seconds>;
    {
        entry.remaining()
        } -> std::same_as<std::chrono::seconds>;
};

// Where playing an item starts: its saved position when the entry is
// resumable, else the beginning.
template <WatchEntry Entry> std::chrono::seconds resumeStart(const std::optional<Entry>& entry)
{
    return entry && entry->resumable() ? entry->position() : std::chrono::seconds(0);
}

// The progress bar of a poster: the entry's fraction while it is resumable.
template <WatchEntry Entry> std::optional<double> posterProgress(const std::optional<Entry>& entry)
{
    return entry && entry->resumable() ? std::optional<double>(entry->fraction()) : std::nullopt;
}

// Watched to the end: a known duration of a second or more, reached to 92 %.
// The same threshold keeps such an entry from being resumable.
template <WatchEntry Entry> bool watchedToEnd(const Entry& entry)
{
    constexpr double FinishedFraction = 0.92;
    return entry.durationSecs >= 1
        && double(entry.positionSecs) >= FinishedFraction * double(entry.durationSecs);
}

} // namespace orvia
