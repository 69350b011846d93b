#include "widgets/qr_code.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <qrcodegen.hpp>

#include <cmath>
#include <stdexcept>

namespace orvia {

QrCode::QrCode(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void QrCode::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_size = 0;
    m_modules.clear();
    try {
        const qrcodegen::QrCode code
            = qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
        m_size = code.getSize();
        m_modules.resize(std::size_t(m_size) * std::size_t(m_size));
        for (int y = 0; y < m_size; ++y)
            for (int x = 0; x < m_size; ++x)
                m_modules[std::size_t(y) * std::size_t(m_size) + std::size_t(x)] = code.getModule(x, y);
    } catch (const std::length_error&) {
        // qrcodegen's way of saying that no version holds this much text.
        m_size = 0;
        m_modules.clear();
    }
    Q_EMIT textChanged();
    update();
}

bool QrCode::module(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_size || y >= m_size)
        return false;
    return m_modules[std::size_t(y) * std::size_t(m_size) + std::size_t(x)];
}

QImage QrCode::render(QSize size) const
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    if (m_size == 0 || size.isEmpty())
        return picture;
    QPainter painter(&picture);
    const int side = std::min(size.width(), size.height());
    // Whole pixels per module keep the edges sharp for a camera; what is
    // left over widens the white border.
    const int total = m_size + 2 * QuietZone;
    const int unit = std::max(1, side / total);
    const QPoint topLeft((size.width() - unit * m_size) / 2, (size.height() - unit * m_size) / 2);
    for (int y = 0; y < m_size; ++y)
        for (int x = 0; x < m_size; ++x)
            if (module(x, y))
                painter.fillRect(topLeft.x() + x * unit, topLeft.y() + y * unit, unit, unit, Qt::black);
    return picture;
}

QSGNode* QrCode::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    // Redrawn only when the text or the size changes: a new node with its
    // own texture each time, the old one goes with its texture.
    delete old;
    const qreal side = std::min(width(), height());
    if (side <= 0 || !window())
        return nullptr;
    QSGImageNode* node = window()->createImageNode();
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Nearest);
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    const int pixels = int(std::round(side * window()->effectiveDevicePixelRatio()));
    node->setTexture(window()->createTextureFromImage(render(QSize(pixels, pixels))));
    node->setRect(square);
    return node;
}

void QrCode::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

} // namespace orvia
