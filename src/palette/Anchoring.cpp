/*
 * Ties the palette to a corner of its working area by plain arithmetic in y-up coordinates.
 * nearestAnchorInScreen picks one bit per axis, and that value then steers the offsets, the guide
 * lines, the marker and the hint text. No state is kept between calls. Where an anchor carries two
 * bits of one axis, the bit tested first wins, so the order of the tests matters.
 */
#include "Anchoring.h"

#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <cmath>

namespace hrl::anchoring {

qint64 nearestAnchorInScreen(const Rect& f, const Rect& s) {
    const double left = f.minX() - s.minX(), right = s.maxX() - f.maxX();
    const double bottom = f.minY() - s.minY(), top = s.maxY() - f.maxY();
    // Distances count by size: 10 past the left edge (left = -10) still beats 30 free on the
    // right. The strict comparison gives a tie to Left, and below to Top.
    const qint64 h = std::abs(right) < std::abs(left) ? Right : Left;
    const qint64 v = std::abs(bottom) < std::abs(top) ? Bottom : Top;
    return h | v;
}

double horizontalOffset(const Rect& f, const Rect& s, qint64 anchor) {
    if (anchor & Left)
        return f.minX() - s.minX();
    if (anchor & Right)
        return s.maxX() - f.maxX();
    return kUnanchoredOffset;
}

double verticalOffset(const Rect& f, const Rect& s, qint64 anchor) {
    if (anchor & Bottom)
        return f.minY() - s.minY();
    if (anchor & Top)
        return s.maxY() - f.maxY();
    return kUnanchoredOffset;
}

Rect horizontalGuideAtOffset(const Rect& s, qint64 anchor, double d) {
    if (anchor & Bottom)
        return {{s.minX(), s.minY() + d}, {s.size.width, 1}};
    // A rectangle starts at its lower edge, so the line's own thickness comes off too: maxY 800
    // and d 20 give 779 to 780, ending exactly 20 in.
    if (anchor & Top)
        return {{s.minX(), s.maxY() - d - 1}, {s.size.width, 1}};
    return {};
}

Rect verticalGuideAtOffset(const Rect& s, qint64 anchor, double d) {
    if (anchor & Left)
        return {{s.minX() + d, s.minY()}, {1, s.size.height}};
    if (anchor & Right)
        return {{s.maxX() - d - 1, s.minY()}, {1, s.size.height}};
    return {};
}

// A centred axis starts one radius before the middle: with height 800 from 0 and r 40,
// VerticalCentre gives y 360 and height 80, Top y 760 and height 40.
Rect anchorWindowFrame(const Rect& s, double r, qint64 anchor) {
    Rect out;
    if (anchor & Top)
        out.origin.y = s.maxY() - r;
    else if (anchor & Bottom)
        out.origin.y = s.minY();
    else if (anchor & VerticalCentre)
        out.origin.y = s.minY() + s.size.height / 2 - r;
    if (anchor & (Top | Bottom))
        out.size.height = r;
    else if (anchor & VerticalCentre)
        out.size.height = 2 * r;
    if (anchor & Left)
        out.origin.x = s.minX();
    else if (anchor & Right)
        out.origin.x = s.maxX() - r;
    else if (anchor & HorizontalCentre)
        out.origin.x = s.minX() + s.size.width / 2 - r;
    if (anchor & (Left | Right))
        out.size.width = r;
    else if (anchor & HorizontalCentre)
        out.size.width = 2 * r;
    return out;
}

Point markerCentre(const Rect& b, qint64 anchor) {
    Point c;
    // The centre lies on the anchored corner itself, so a corner marker shows a quarter of the
    // disc.
    c.x = anchor & Left               ? b.minX()
          : anchor & HorizontalCentre ? b.minX() + b.size.width / 2
                                      : b.maxX();
    c.y = anchor & Bottom           ? b.minY()
          : anchor & VerticalCentre ? b.minY() + b.size.height / 2
                                    : b.maxY();
    return c;
}

QString hintMessage(qint64 anchor, bool locked, const QStringList& keys) {
    // Any count but two leaves both names empty and keeps the indexing in range.
    const bool named = keys.size() == 2;
    const QString a = named ? keys[0] : QString(), l = named ? keys[1] : QString();
    const Bundle& bundle = Bundle::mainBundle();
    auto text = [&bundle](const char* key, const QString& arg) {
        return formatText(bundle.localizedString(QString::fromLatin1(key)), {arg});
    };
    if (anchor == 0)
        return text("AnchorPalette", a);
    return text(locked ? "UnlockAnchor" : "LockAnchor", l) + QLatin1Char('\n') +
           text("UnanchorPalette", a);
}

Rect centredIn(Size size, const Rect& s) {
    return {{s.minX() + s.size.width / 2 - size.width / 2,
             s.minY() + s.size.height / 2 - size.height / 2},
            size};
}

} // namespace hrl::anchoring
