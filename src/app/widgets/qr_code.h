#pragma once

#include <QImage>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace orvia {

// A QR code of `text`: black modules on white, with the standard quiet zone
// of four modules on every side, scaled to the item's smaller side and
// centred. A text too long for any QR version draws the white square only.
class QrCode : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged FINAL)
    // Modules per side without the quiet zone; 0 when nothing is encoded.
    Q_PROPERTY(int modules READ modules NOTIFY textChanged FINAL)

public:
    static constexpr int QuietZone = 4;

    explicit QrCode(QQuickItem* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    int modules() const { return m_size; }
    // Whether the module at (x, y) is dark; false outside the code.
    bool module(int x, int y) const;

    // The picture at a size in pixels, as the item draws it.
    QImage render(QSize size) const;

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

Q_SIGNALS:
    void textChanged();

private:
    QString m_text;
    int m_size = 0;
    std::vector<bool> m_modules;
};

} // namespace orvia
