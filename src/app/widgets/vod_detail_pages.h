#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvia {

// VodDetails in QML: opens the detail page of a movie or a series from any
// screen by item id, VodDetails.open("m201") or VodDetails.open("s301"),
// pushing MovieDetailScreen or SeriesDetailScreen onto the Navigation stack.
//
// C++ rather than a QML singleton: a QML singleton of the module has to
// import the module for Navigation, and two such singletons (LiveVideo is
// one) depend on each other while they load, which the QML engine reports
// as a cycle. Nor can C++ look a QML singleton up in Qt 6.4, so the push
// goes through a small QML object made once (DetailPageOpener.qml).
// One per engine; GUI thread only.
class VodDetailPages : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VodDetails)
    QML_SINGLETON

public:
    explicit VodDetailPages(QQmlEngine* engine, QObject* parent = nullptr);

    static VodDetailPages* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The page for an item id; empty for an id of another kind.
    static QUrl pageFor(const QString& itemId);

    // The page pushed, or null when the id is of another kind or nothing
    // could be pushed (no navigation stack yet).
    Q_INVOKABLE QObject* open(const QString& itemId);

private:
    // Made on first use; null when it could not be made.
    QObject* pageOpener();

    QPointer<QQmlEngine> m_engine;
    QPointer<QObject> m_opener;
};

} // namespace orvia
