#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace orvia {

// One audio or subtitle track of the open stream, as libmpv's track-list gives it.
struct MpvTrack {
    Q_GADGET
    Q_PROPERTY(int id MEMBER id FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString language MEMBER language FINAL)

public:
    int id = 0; // libmpv's track id, from 1
    QString title;
    QString language;

    friend bool operator==(const MpvTrack&, const MpvTrack&) = default;
};

// The tracks of one type ("audio", "sub") in a track-list node's QVariant form.
QList<MpvTrack> tracksOfType(const QVariant& trackList, const QString& type);

} // namespace orvia
