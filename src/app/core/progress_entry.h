#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

namespace orvia {

// How far one movie or episode was watched.
struct ProgressEntry {
    QString key; // "m" + stream id for a movie, "e" + episode id for an episode
    qint64 positionSecs = 0;
    qint64 durationSecs = 0;
    qint64 updatedAt = 0; // milliseconds since the Unix epoch
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> image;
    std::optional<qint64> seriesId; // episodes only
    bool dismissed = false; // removed from the continue-watching shelf

    std::chrono::seconds position() const { return std::chrono::seconds(positionSecs); }
    // Position over duration, within 0..1; 0 without a duration.
    double fraction() const;
    // A known duration of a second or more, watched to 92 % of it.
    bool finished() const;
    // Far enough in to offer resuming, and not finished.
    bool resumable() const;
    // Duration minus position, within 0..duration.
    std::chrono::seconds remaining() const;

    // The stored record: keys "k", "p", "d", "t", "ti", then "su", "im", "si"
    // when present and "x": 1 when dismissed, in this order.
    QByteArray toJson() const;
    // Throws FormatError when a member has the wrong type or a required one is missing.
    static ProgressEntry fromJson(const QJsonObject& json);

    friend bool operator==(const ProgressEntry&, const ProgressEntry&) = default;
};

// Where playing an item starts: its saved position when the entry is
// resumable, else the beginning.
std::chrono::seconds resumeStart(const std::optional<ProgressEntry>& entry);
// The progress bar of a poster: the entry's fraction while it is resumable.
std::optional<double> posterProgress(const std::optional<ProgressEntry>& entry);

} // namespace orvia
