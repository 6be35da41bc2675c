// How the palette reads to assistive technology: a window named "Clocks Palette". The name
// is given when a reader asks, not set on the widget: setting it would start Qt's
// accessibility bridge before the palette is first shown, where the start waits for it,
// instead of while the window manager maps the palette.
#include "ClocksPalette.h"

#include "controls/AccessibleNames.h"
#include "platform/bundles/Bundle.h"

#include <QAccessibleWidget>

namespace hrl {

namespace {

class AccessibleClocksPalette : public QAccessibleWidget {
public:
    explicit AccessibleClocksPalette(ClocksPalette* palette) : QAccessibleWidget(palette) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Bundle::mainBundle().localizedString(QStringLiteral("ClocksPalette"));
        return QAccessibleWidget::text(t);
    }
};

} // namespace

void installClocksPaletteAccessibility() { installAccessibleInterface<ClocksPalette, AccessibleClocksPalette>(); }

} // namespace hrl
