/*
 * Picks the window system for the running Qt platform, unless one was installed by hand, and
 * advises which platform to start on.
 */
#include "platform/windows/WindowSystem.h"

#include "platform/windows/NullWindowSystem.h"
#include "platform/windows/X11WindowSystem.h"

#include <QGuiApplication>
#include <memory>

namespace hrl {

namespace {
WindowSystem* gInstalled = nullptr;
} // namespace

WindowSystem& windowSystem() {
    if (gInstalled)
        return *gInstalled;
    // Built once, so the platform name must be settled by the first call; xcb without a usable X11
    // connection falls back to the null system.
    static std::unique_ptr<WindowSystem> own = []() -> std::unique_ptr<WindowSystem> {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            if (auto x11 = X11WindowSystem::create())
                return x11;
        return std::make_unique<NullWindowSystem>(QGuiApplication::platformName());
    }();
    return *own;
}

void setWindowSystem(WindowSystem* system) {
    gInstalled = system;
}

QByteArray preferredQtPlatform(const QByteArray& qtQpaPlatform, const QByteArray& waylandDisplay,
                               const QByteArray& display) {
    // An empty result means no advice.
    if (!qtQpaPlatform.isEmpty() || waylandDisplay.isEmpty() || display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

} // namespace hrl
