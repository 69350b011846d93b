#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvia {

// One movie or episode handed to the VOD player: where it streams from, how it
// is titled, and under which key its watch progress is kept.
struct VodItemRequest {
    Q_GADGET
    QML_VALUE_TYPE(vodItemRequest)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString subtitle READ subtitleText)
    Q_PROPERTY(QString image READ imageText)

public:
    QString key; // "m" + stream id for a movie, "e" + episode id for an episode
    QString url;
    QString title; // the movie's title, or the series' for an episode
    std::optional<QString> subtitle; // the year of a movie; "S01B03 · title" for an episode
    std::optional<QString> image; // poster or cover address
    std::optional<qint64> seriesId; // episodes only

    QString subtitleText() const { return subtitle.value_or(QString()); }
    QString imageText() const { return image.value_or(QString()); }

    friend bool operator==(const VodItemRequest&, const VodItemRequest&) = default;
};

} // namespace orvia

Q_DECLARE_METATYPE(orvia::VodItemRequest)
