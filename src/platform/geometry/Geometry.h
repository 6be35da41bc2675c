#pragma once

#include <QString>
#include <optional>

namespace hrl {

// Geometry in the y-up system of the design (origin at the bottom left of the primary
// screen); flipped once where it meets Qt.
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    bool isZero() const { return *this == Rect{}; }
    bool operator==(const Rect&) const = default;
};

// "{{x, y}, {w, h}}"
QString rectToString(const Rect& r);
// Parses the form above (white space optional); nothing when the text is not a rectangle.
std::optional<Rect> rectFromString(const QString& s);

} // namespace hrl
