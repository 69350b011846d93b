/*
 * Fits a logo's size into the requested box, or into a default one when neither side is given.
 */
#include "services/logo_decode.h"

#include <climits>

namespace orvia {

QSize logoDecodeSize(QSize natural, QSize box)
{
    if (box.width() <= 0 && box.height() <= 0) {
        if (natural.width() <= DefaultLogoSide && natural.height() <= DefaultLogoSide)
            return natural;
        box = QSize(DefaultLogoSide, DefaultLogoSide);
    }
    if (box.width() <= 0)
        box.setWidth(INT_MAX / 2);
    if (box.height() <= 0)
        box.setHeight(INT_MAX / 2);
    // A 100x50 picture in a 40x0 box becomes 40x20.
    return natural.scaled(box, Qt::KeepAspectRatio);
}

} // namespace orvia
