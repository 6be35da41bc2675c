/*
 * Turns the texts Qt reports for a screen into a number, and finds the screen again by hashing the
 * attached ones anew, so no table has to be kept.
 */
#include "ScreenExtensions.h"

#include <QGuiApplication>
#include <QScreen>

namespace hrl {

quint32 displayID(const QScreen& screen) {
    quint32 hash = 2166136261u;
    const auto add = [&hash](const QString& part) {
        for (const char byte : part.toUtf8()) {
            hash ^= quint8(byte);
            hash *= 16777619u;
        }
        // A separator, so that ("ab", "c") and ("a", "bc") differ.
        hash ^= 0;
        hash *= 16777619u;
    };
    add(screen.name());
    add(screen.manufacturer());
    add(screen.model());
    add(screen.serialNumber());
    return hash == 0 ? 1 : hash;
}

// Screens whose four texts are all equal share a number, and the first of them is returned.
QScreen* screenWithDisplayID(quint32 id) {
    for (QScreen* screen : QGuiApplication::screens())
        if (displayID(*screen) == id)
            return screen;
    return nullptr;
}

} // namespace hrl
