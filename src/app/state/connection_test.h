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

// What the test row shows for a result obtained at a given time: the sentence
// and how it reads (the row picks its colour and icon from the tone).
class ConnectionSummary {
    Q_GADGET
    QML_VALUE_TYPE(connectionSummary)
    Q_PROPERTY(QString text MEMBER text FINAL)
    Q_PROPERTY(orvia::ConnectionSummary::Tone tone MEMBER tone FINAL)

public:
    // QML reads them as ConnectionSummary.Reachable and so on.
    enum class Tone { Reachable, Slow, Failed };
    Q_ENUM(Tone)

    QString text;
    Tone tone = Tone::Failed;

    friend bool operator==(const ConnectionSummary&, const ConnectionSummary&) = default;
};

// The tones under the gadget's name, for QML.
namespace ConnectionSummaryForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(orvia::ConnectionSummary)
QML_NAMED_ELEMENT(ConnectionSummary)
} // namespace ConnectionSummaryForeign

ConnectionSummary summarizeConnection(const ConnectionResult& result, EpochMs at);

} // namespace orvia
