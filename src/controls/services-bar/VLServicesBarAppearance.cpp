/*
 * Keeps the numbers and pictures from which the services bar is painted, each behind a static
 * accessor that hands out a reference to one kept object. Colours and gradients are built on the
 * first call and never change. The two arrow icons are fixed in the same way, the grey one being
 * derived from the plain one. The add, remove and action icons go through a shared cache that
 * compares the icon theme's name on each call, so they can change while the program runs.
 */
#include "controls/services-bar/VLServicesBarAppearance.h"

#include "controls/ImageExtensions.h"
#include "platform/bundles/Bundle.h"

#include <QImage>
#include <map>

namespace hrl {

namespace {

QColor white(double level, double alpha = 1) {
    return QColor::fromRgbF(level, level, level, alpha);
}

// Puts the plain image and its "@2x" form into one icon. A variant the bundle does not have is
// skipped, so with neither present the icon stays null.
QIcon bundleIcon(const QString& name) {
    QIcon icon;
    const Bundle& bundle = Bundle::mainBundle();
    for (const QString& variant : {name, name + QStringLiteral("@2x")}) {
        const QString path = bundle.pathForResource(variant, QStringLiteral("png"));
        if (!path.isEmpty())
            icon.addPixmap(QPixmap(path));
    }
    return icon;
}

// The theme's icon of `themeName` when the theme has one, else the bundle's image; looked
// up again when the theme changes.
const QIcon& templateIcon(const QString& themeName, const QString& bundleName) {
    struct Entry {
        QString theme;
        QIcon icon;
    };
    static std::map<QString, Entry> cache; // entries stay in place: callers keep references
    // Creates an empty entry on first use, whose null icon forces the lookup below. The key is the
    // theme name alone, so a given theme name must come with the same bundle name every time.
    Entry& entry = cache[themeName];
    const QString theme = QIcon::themeName();
    if (entry.icon.isNull() || entry.theme != theme) {
        entry.theme = theme;
        // The icon is replaced inside the entry, so a reference taken earlier shows the new one,
        // but only after another call has noticed the theme change.
        entry.icon =
            QIcon::hasThemeIcon(themeName) ? QIcon::fromTheme(themeName) : bundleIcon(bundleName);
    }
    return entry.icon;
}

} // namespace

QRectF VLServicesBarAppearance::resizeRectFromViewRect(const QRectF& r) {
    // A view rect of 200 × 23 at the origin gives x 188 to 195 and y 6 to 16, which leaves 5 free
    // at the right.
    return QRectF(r.x() + r.width() - 12, r.y() + 6, 7, 10);
}

const QColor& VLServicesBarAppearance::backgroundColor() {
    static const QColor c = white(0.956);
    return c;
}
const QColor& VLServicesBarAppearance::topLineColor() {
    // The divisor is a double because an integer division would give 0, which is black.
    static const QColor c = white(212 / 255.0);
    return c;
}
const QColor& VLServicesBarAppearance::lineColor() {
    static const QColor c = white(184 / 255.0);
    return c;
}
const QColor& VLServicesBarAppearance::framedTopLineColor() {
    static const QColor c = white(190 / 255.0);
    return c;
}
const QColor& VLServicesBarAppearance::framedLineColor() {
    static const QColor c = white(184 / 255.0);
    return c;
}
const QColor& VLServicesBarAppearance::pressedButtonFillColor() {
    static const QColor c = white(0, 0.35);
    return c;
}
const QColor& VLServicesBarAppearance::resizeColor() {
    static const QColor c = white(0, 0.525);
    return c;
}
const QColor& VLServicesBarAppearance::resizeInsetColor() {
    static const QColor c = white(1, 0.5);
    return c;
}
const QColor& VLServicesBarAppearance::buttonInsetColor() {
    static const QColor c = white(1, 0.525);
    return c;
}

const QGradientStops& VLServicesBarAppearance::backgroundGradient() {
    static const QGradientStops stops{{0, white(253 / 255.0)},
                                      {0.454545, white(245 / 255.0)},
                                      {0.454545, white(235 / 255.0)},
                                      {1, white(235 / 255.0)}};
    return stops;
}

const QGradientStops& VLServicesBarAppearance::disabledButtonBackgroundGradient() {
    static const QGradientStops stops{{0, white(253 / 255.0)},
                                      {0.454545, white(244 / 255.0)},
                                      {0.454545, white(232 / 255.0)},
                                      {1, white(232 / 255.0)}};
    return stops;
}

const QIcon& VLServicesBarAppearance::arrowDown() {
    static const QIcon icon = bundleIcon(QStringLiteral("vl_ArrowDownTemplate"));
    return icon;
}

const QIcon& VLServicesBarAppearance::arrowDownDisabled() {
    static const QIcon icon = [] {
        QIcon grey;
        // One tinted pixmap for each size of the plain arrow; without sizes the grey icon stays
        // null.
        for (const QSize& size : arrowDown().availableSizes()) {
            // The arrow's shape in grey 161.
            grey.addPixmap(QPixmap::fromImage(
                tintedImageWithColor(arrowDown().pixmap(size).toImage(), white(161 / 255.0), false)));
        }
        return grey;
    }();
    return icon;
}

const QIcon& VLServicesBarAppearance::actionTemplate() {
    return templateIcon(QStringLiteral("emblem-system"), QStringLiteral("vl_ActionTemplate"));
}

const QIcon& VLServicesBarAppearance::addTemplate() {
    return templateIcon(QStringLiteral("list-add"), QStringLiteral("vl_AddTemplate"));
}

const QIcon& VLServicesBarAppearance::removeTemplate() {
    return templateIcon(QStringLiteral("list-remove"), QStringLiteral("vl_RemoveTemplate"));
}

} // namespace hrl
