#pragma once

// Finding and looking at items of a real Qt Quick window in tests.

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace orvia::testing {

// The first item at or below root with this objectName, depth first.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The first visible item at or below root whose text property is text.
inline QQuickItem* findText(QQuickItem* root, const QString& text)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->property("text").toString() == text)
        return root;
    const auto children = root->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = findText(child, text))
            return found;
    }
    return nullptr;
}

// The item's rectangle in window pixels.
inline QRect sceneRect(const QQuickItem* item)
{
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const qreal ratio = item->window() ? item->window()->devicePixelRatio() : 1.0;
    return QRect(QPointF(rect.topLeft() * ratio).toPoint(), QPointF(rect.bottomRight() * ratio).toPoint());
}

inline QPoint sceneCentre(const QQuickItem* item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

inline int countPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int count = 0;
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF))
                ++count;
        }
    }
    return count;
}

// Saves a screenshot as a test artefact; false when it could not be written.
inline bool saveScreenshot(const QImage& image, const QString& directory, const QString& name)
{
    QDir().mkpath(directory);
    return image.save(directory + QLatin1Char('/') + name);
}

} // namespace orvia::testing
