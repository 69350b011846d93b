#include "vod_grid.h"

#include "poster_metrics.h"

#include <algorithm>
#include <cmath>

namespace orvia {

namespace {

constexpr double ColumnPitch = 162; // a 150-point poster and the column spacing

} // namespace

int vodGridColumns(double width)
{
    // A window not laid out yet reports no width (or NaN): the fewest columns.
    const double columns = std::ceil((width + VodGridColumnSpacing) / ColumnPitch);
    if (!(columns >= VodGridMinColumns))
        return VodGridMinColumns;
    return int(std::min<double>(columns, VodGridMaxColumns));
}

double vodGridCellWidth(double width, int columns)
{
    const int count = std::max(columns, 1);
    return std::max(0.0, (width - VodGridColumnSpacing * (count - 1)) / count);
}

VodGridGeometry vodGridGeometry(double width, double textScale)
{
    VodGridGeometry geometry;
    geometry.columns = vodGridColumns(width);
    geometry.cellWidth = vodGridCellWidth(width, geometry.columns);
    geometry.cellHeight = posterCardHeight(textScale, geometry.cellWidth);
    return geometry;
}

} // namespace orvia
