#pragma once

// The geometry of the VOD poster grid: how many columns a width holds, how
// wide a cell is and how tall its poster card stands. Widths are points.
namespace orvia {

inline constexpr double VodGridSideMargin = 16;
inline constexpr double VodGridTopMargin = 8;
inline constexpr double VodGridBottomMargin = 32;
inline constexpr double VodGridColumnSpacing = 12;
inline constexpr double VodGridRowSpacing = 18;
inline constexpr int VodGridMinColumns = 2;
inline constexpr int VodGridMaxColumns = 12;

struct VodGridGeometry {
    int columns = VodGridMinColumns;
    double cellWidth = 0;
    double cellHeight = 0; // the poster card's height; rows are this plus the row spacing apart
};

// ceil((width + 12) / 162), within 2..12. `width` is inside the margins.
int vodGridColumns(double width);
// The width of one of `columns` cells with the column spacing between them; never negative.
double vodGridCellWidth(double width, int columns);
// Each cell is a poster card: posterCardHeight (core/poster_metrics) tall.
VodGridGeometry vodGridGeometry(double width, double textScale);

} // namespace orvia
