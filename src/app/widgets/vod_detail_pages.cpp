/*
 * Maps an item id to a detail page URL by its first letter, then has a QML helper object push that
 * page. The helper is created at the first id that maps to a page and kept for later calls.
 */
#include "widgets/vod_detail_pages.h"

#include "core/logging.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace orvia {

VodDetailPages::VodDetailPages(QQmlEngine* engine, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
{
}

VodDetailPages* VodDetailPages::create(QQmlEngine* qmlEngine, QJSEngine*)
{
    return new VodDetailPages(qmlEngine);
}

QUrl VodDetailPages::pageFor(const QString& itemId)
{
    // Only the first character counts and case matters: "m201" matches here, while "M201" or an
    // empty id ends with the empty URL.
    if (itemId.startsWith(u'm'))
        return QUrl(u"qrc:/Orvia/screens/MovieDetailScreen.qml"_s);
    if (itemId.startsWith(u's'))
        return QUrl(u"qrc:/Orvia/screens/SeriesDetailScreen.qml"_s);
    return {};
}

QObject* VodDetailPages::open(const QString& itemId)
{
    const QUrl page = pageFor(itemId);
    QObject* opener = page.isEmpty() ? nullptr : pageOpener();
    if (!opener)
        return nullptr;
    QQuickItem* pushed = nullptr;
    // Called by name, as the method is defined in QML; pushed stays null if the call fails.
    QMetaObject::invokeMethod(
        opener, "open", Q_RETURN_ARG(QQuickItem*, pushed), Q_ARG(QUrl, page), Q_ARG(QString, itemId));
    return pushed;
}

QObject* VodDetailPages::pageOpener()
{
    if (m_opener || !m_engine)
        return m_opener;
    QQmlComponent component(m_engine, QUrl(u"qrc:/Orvia/widgets/DetailPageOpener.qml"_s));
    m_opener = component.create();
    // m_opener stays null after a failure, so the next open() tries again.
    if (!m_opener) {
        qCWarning(lcPlatform).noquote() << u"VodDetails cannot open pages: "_s + component.errorString();
        return nullptr;
    }
    m_opener->setParent(this);
    return m_opener;
}

} // namespace orvia
