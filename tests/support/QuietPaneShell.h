#pragma once

// A main window shell for a pane under test that answers "the icon is shown" and does
// nothing else.
#include "panes/window/PaneWindowShell.h"

namespace hrl::test {

struct QuietPaneShell : PaneWindowShell {
    bool applicationIconInDockIsVisible() const override { return true; }
    void showPreferences() override {}
    void revertCopyMenuItem() override {}
    void showWeatherForCities(const QList<qint64>&) override {}
    void startRotationInDock() override {}
    void stopRotationInDock() override {}
    void startRotationInMenuBar() override {}
    void stopRotationInMenuBar() override {}
};

} // namespace hrl::test
