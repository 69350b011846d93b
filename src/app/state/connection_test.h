#pragma once

#include "core/models.h"
#include "services/m3u_probe.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvia {

enum class ConnectionSpeed { fast, normal, slow };

// Below 800 ms fast, below 2500 ms normal, else slow; none counts as 0.
ConnectionSpeed connectionSpeed(std::optional<qint64> ms);
QString speedWord(ConnectionSpeed speed);

// How a connection test's result reads; QML sees ConnectionTone.Reachable and so on.
namespace ConnectionTone {
Q_NAMESPACE
QML_ELEMENT
enum class Tone { Reachable, Slow, Failed };
Q_ENUM_NS(Tone)
} // namespace ConnectionTone

// What the test row shows for a result obtained at a given time: the sentence
// and its tone (the row picks its colour and icon from it).
class ConnectionSummary {
    Q_GADGET
    QML_VALUE_TYPE(connectionSummary)
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(orvia::ConnectionTone::Tone tone MEMBER tone FINAL)

public:
    using Tone = ConnectionTone::Tone;

    QString text;
    Tone tone = Tone::Failed;

    friend bool operator==(const ConnectionSummary&, const ConnectionSummary&) = default;
};

ConnectionSummary summarizeConnection(const ConnectionResult& result, EpochMs at);

} // namespace orvia
