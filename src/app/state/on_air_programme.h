#pragma once

#include "core/guide_view.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// The programme on air as the panel's progress row shows it; empty texts and
// no progress while nothing is on air.
class OnAirProgramme {
    Q_GADGET
    QML_VALUE_TYPE(onAirProgramme)
    Q_PROPERTY(QString title MEMBER title FINAL)
    // Local times of day, "20:00".
    Q_PROPERTY(QString start MEMBER start FINAL)
    Q_PROPERTY(QString end MEMBER end FINAL)
    // 0 to 1 at the last redraw.
    Q_PROPERTY(double progress MEMBER progress FINAL)

public:
    QString title;
    QString start;
    QString end;
    double progress = 0;

    static OnAirProgramme of(const OnAirLine& line)
    {
        return { line.title, line.start, line.end, line.progress };
    }
    friend bool operator==(const OnAirProgramme&, const OnAirProgramme&) = default;
};

} // namespace orvia
