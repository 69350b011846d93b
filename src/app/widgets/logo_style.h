#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// What ChannelLogo asks of C++: the fallback colour of a display name and the
// image source of a logo address. Stateless; any engine may make its own.
class LogoStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit LogoStyle(QObject* parent = nullptr);

    // The palette colour of the name (core/logo_palette).
    Q_INVOKABLE QColor fallbackColor(const QString& displayName) const;
    // "image://logo/…" for an address; empty for none.
    Q_INVOKABLE QUrl imageSource(const QString& logoUrl) const;
};

} // namespace orvia
