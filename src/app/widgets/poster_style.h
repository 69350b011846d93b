#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace orvia {

// What the poster elements ask of C++: the placeholder's colours of a
// title, the image sources of a poster address and the card height rule.
// Stateless; any engine may make its own. UI thread (isCached reads the
// poster cache).
class PosterStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PosterStyle(QObject* parent = nullptr);

    // tintFor (core/poster_palette): where the placeholder's gradient starts.
    Q_INVOKABLE QColor tint(const QString& title) const;
    // Where it ends: the tint 55 % towards black.
    Q_INVOKABLE QColor tintEnd(const QString& title) const;
    // "image://poster/…" for an address; empty for none.
    Q_INVOKABLE QUrl imageSource(const QString& posterUrl) const;
    // Whether the poster is decoded and kept already, so that it can be shown at once.
    Q_INVOKABLE bool isCached(const QString& posterUrl) const;
    // "image://poster-cached/…" for an address, to be loaded synchronously.
    Q_INVOKABLE QUrl cachedSource(const QString& posterUrl) const;
    // posterCardHeight (core/poster_metrics).
    Q_INVOKABLE double cardHeight(double textScale, double width) const;
};

} // namespace orvia
