#pragma once

#include <QPoint>
#include <string>
#include <vector>

namespace quillary {

struct ChartColour {
    int red = 0;
    int green = 0;
    int blue = 0;

    friend bool operator==(const ChartColour&, const ChartColour&) = default;
};

// The two fonts of a chart: the window's standard font (title, legend, "(Empty chart)") and the
// serif font of the bar chart's value axis.
enum class ChartFont { Standard, Axis };

// One drawing step of a chart, in pixels of the window's client area. A chart is a list of these,
// painted in order; outlines are one-pixel solid black.
struct ChartShape {
    enum class Kind {
        // points: (left, top) and (right, bottom); right and bottom are outside the rectangle.
        Rectangle,
        // points: the corners in order.
        Polygon,
        // points: the box's (left, top) and (right, bottom), then the start and end points of the
        // sector's radii; drawn clockwise on the screen from start to end, a full disc when they
        // are the same point. startAngle and endAngle give the same sector in radians, clockwise
        // from 3 o'clock.
        Pie,
        // points: from and to; the end point itself is not drawn.
        Line,
        // points: the top left of the text cell; the cell is filled with the background first.
        Text,
    };

    Kind kind = Kind::Rectangle;
    std::vector<QPoint> points;
    ChartColour colour;  // fill, pen or text colour
    std::string text;    // 8-bit text
    ChartFont font = ChartFont::Standard;
    ChartColour background{198, 198, 198};  // behind a text
    double startAngle = 0;
    double endAngle = 0;
};

}  // namespace quillary
