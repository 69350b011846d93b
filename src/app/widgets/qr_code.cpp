#include "widgets/qr_code.h"

#include <QPainter>

#include <qrcodegen.hpp>

#include <cmath>
#include <stdexcept>

namespace orvia {

QrCode::QrCode(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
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

void QrCode::paint(QPainter* painter)
{
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    painter->fillRect(square, Qt::white);
    if (m_size == 0)
        return;
    // Whole pixels per module keep the edges sharp for a camera; what is
    // left over widens the white border.
    const int total = m_size + 2 * QuietZone;
    const qreal unit = std::max<qreal>(1, std::floor(side / total));
    const qreal origin = (side - unit * m_size) / 2;
    const QPointF topLeft(std::round(square.x() + origin), std::round(square.y() + origin));
    for (int y = 0; y < m_size; ++y)
        for (int x = 0; x < m_size; ++x)
            if (module(x, y))
                painter->fillRect(
                    QRectF(topLeft.x() + x * unit, topLeft.y() + y * unit, unit, unit), Qt::black);
}

} // namespace orvia
