#pragma once

// Faces over a clock list of their own: private settings, a frozen clock, the "en_US" date
// and time service in UTC, and fixed text widths.
#include "../model/ClockFixtures.h"
#include "../model/DateTimeServiceFixture.h"

#include "FixedTextMeasure.h"

#include "model/ClocksList.h"

#include <QImage>
#include <memory>

namespace hrl::test {

class FaceTest : public DateTimeServiceTest {
protected:
    FixedTextMeasure widths;
    std::unique_ptr<ClocksList> list;

    // Sizes are checked with unlimited lines unless a test turns the limit on.
    FaceTest() {
        gPreferences = &preferences;
        gAdjustMaximumLineHeight = false;
        make("en_US");
    }
    ~FaceTest() override {
        gAdjustMaximumLineHeight = true;
        gPreferences = nullptr;
    }

    // Zone clocks at UTC (+ the offsets given), showing their name.
    ClocksList& clocks(const QList<Dict>& records) {
        list = std::make_unique<ClocksList>(arrayOf(records), false, preferences, [] { return MachineLocation{}; },
                                            service.get());
        return *list;
    }
    static Dict utcClock(bool seconds = false, bool beats = false) {
        Dict c = zoneClock(QStringLiteral("UTC"), 0, 0);
        c.insert(field::ShowSeconds, seconds);
        c.insert(field::UseBeats, beats);
        return c;
    }
    static QFont fontOfSize(int pixels) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(pixels);
        return f;
    }
    static Date at(int hour, int minute, int second = 0) { return Date::fromCivilUTC(2024, 3, 5, hour, minute, second); }
    // A pixel of an image at a point in points (the image's pixel ratio applied).
    static QColor pixelAt(const QImage& image, QPointF qtPoint) {
        const double r = image.devicePixelRatio();
        return image.pixelColor(int(qtPoint.x() * r), int(qtPoint.y() * r));
    }
};

inline bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

} // namespace hrl::test

inline void PrintTo(const QColor& c, std::ostream* os) {
    *os << "rgba(" << c.red() << ", " << c.green() << ", " << c.blue() << ", " << c.alpha() << ")";
}
