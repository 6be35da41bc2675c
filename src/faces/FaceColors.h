#pragma once

#include <QBrush>
#include <optional>

namespace hrl {

// What a face's colours depend on.
struct FaceLook {
    std::optional<QBrush> label; // the clock's label colour, if any
    qint64 labelStyle = 0;
    bool dark = false;        // "PaletteDarkBackground"
    bool opaqueText = false;  // "OpaquePaletteText"
    double opacity = 1.0;
    bool highlight = false;
    bool operator==(const FaceLook&) const = default;
};

// One cell of the faces' colour tables: when `fromLabel`, the label colour through the level
// operation of the background (dark or light), else the plain colour; then, pressed, the
// shadow level; last the alpha.
enum class LevelOperation { Highlight, Brightness, BackgroundHighlight, BackgroundBrightness };
struct FaceColorRule {
    LevelOperation darkOperation;
    double darkLevel;
    QBrush darkPlain;
    LevelOperation lightOperation;
    double lightLevel;
    QBrush lightPlain;
    double shadowLevel;
};
QBrush faceColor(const FaceLook& look, bool fromLabel, const FaceColorRule& rule, double alpha);

} // namespace hrl
