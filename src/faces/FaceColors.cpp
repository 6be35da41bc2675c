/*
 * Works out one colour of a clock face from its look and a table rule. The steps build on each
 * other: the base colour is chosen first, the shadow of a pressed face is laid on that, and the
 * alpha is applied to the result.
 */
#include "FaceColors.h"

#include "controls/SafeColors.h"

namespace hrl {

namespace {

QBrush applyLevel(const QBrush& color, LevelOperation operation, double level) {
    switch (operation) {
    case LevelOperation::Highlight:
        return safeForegroundColorWithHighlightLevel(color, level);
    case LevelOperation::Brightness:
        return safeForegroundColorWithBrightnessLevel(color, level);
    case LevelOperation::BackgroundHighlight:
        return safeBackgroundColorWithHighlightLevel(color, level);
    case LevelOperation::BackgroundBrightness:
        return safeBackgroundColorWithBrightnessLevel(color, level);
    }
    // Reached only by a value outside the enum; the colour then passes unchanged.
    return color;
}

} // namespace

QBrush faceColor(const FaceLook& look, bool fromLabel, const FaceColorRule& rule, double alpha) {
    QBrush color;
    // A clock without a label colour falls back to the plain one.
    if (fromLabel && look.label)
        color = look.dark ? applyLevel(*look.label, rule.darkOperation, rule.darkLevel)
                          : applyLevel(*look.label, rule.lightOperation, rule.lightLevel);
    else
        color = look.dark ? rule.darkPlain : rule.lightPlain;
    if (look.highlight)
        color = safeColorWithShadowLevel(color, rule.shadowLevel, look.dark);
    return withAlpha(color, alpha);
}

} // namespace hrl
