/*
 * Checks which Qt platform name is preferred for a given set of displays, and that the window
 * system used without a window manager reports its limits and accepts calls it can't carry out.
 */
#include "platform/windows/WindowSystem.h"
#include "platform/windows/NullWindowSystem.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

namespace hrl {
namespace {

TEST(WindowSystem, XWaylandOnlyWhenBothDisplaysAndNoChoice) {
    // A non-empty first argument, or either display missing, gives an empty string; xcb needs the
    // choice empty and both displays named.
    EXPECT_EQ(preferredQtPlatform("", "wayland-0", ":0"), "xcb");
    EXPECT_EQ(preferredQtPlatform("wayland", "wayland-0", ":0"), "");
    EXPECT_EQ(preferredQtPlatform("", "wayland-0", ""), "");
    EXPECT_EQ(preferredQtPlatform("", "", ":0"), "");
}

TEST(WindowSystem, OffscreenHasNoWindowManager) {
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    WindowSystem& ws = windowSystem();
    EXPECT_FALSE(ws.hasWindowManagement());
    EXPECT_TRUE(ws.canPlaceWindows());
    EXPECT_TRUE(ws.compositorActive());
    ws.setSkipTaskbar(nullptr, true); // says so once in the log, does nothing
    ws.setOnAllDesktops(nullptr, true);
    // On Wayland the compositor places windows.
    EXPECT_FALSE(NullWindowSystem(QStringLiteral("wayland")).canPlaceWindows());
    EXPECT_FALSE(NullWindowSystem(QStringLiteral("wayland-egl")).hasWindowManagement());
}

} // namespace
} // namespace hrl
