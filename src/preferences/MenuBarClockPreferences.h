#pragma once

#include "PaneControls.h"

#include "controls/windows/WindowViewController.h"

namespace hrl {

class PreferencesShell;

// The Menu Bar pane: the clocks' status item on or off, its place (older systems), and the
// rotation of the menu-bar-visible clocks in it with style, delay, text format, width,
// abbreviation and label colour.
class MenuBarClockPreferences final : public WindowViewController {
    Q_OBJECT
public:
    explicit MenuBarClockPreferences(PreferencesShell& shell);
    ~MenuBarClockPreferences() override;

    void onShowClocksInMenuBar();
    void onMenuBarPosition();
    void onRotateClocksInMenuBar();
    void onMenuBarStyle();
    void onMenuBarDelay();
    void onMenuBarFormat();
    void onFixedWidthClocks();
    void onAbbreviateTo();
    void onCharNumber();
    void onShowLabel();
    void onDockIconVisibilityChanged();
    void onMenuBarMenuRemoved();

    QCheckBox* showClocksInMenuBar;
    QLabel* position;
    QComboBox* menuBarPosition;
    QCheckBox* rotateClocksInMenuBar;
    QLabel* style;
    QComboBox* menuBarStyle;
    ScaledSlider* menuBarDelay;
    QLabel *sec1, *sec5, *sec10, *sec15;
    QLabel* format;
    QComboBox* menuBarFormat;
    QCheckBox* fixedWidthClocks;
    QCheckBox* abbreviateTo;
    QComboBox* charNumber;
    QLabel* characters;
    QCheckBox* showLabel;

private:
    void buildView();
    void awakeFromNib();
    void _updateControls();
    // The controls that need the rotation, given S (show-clocks box on).
    void updateRotationDependents(bool shown);
    // The controls that need text format 1.
    void updateFormatDependents(bool enabled);
    void updateCharactersLabel();

    PreferencesShell& m_shell;
    QWidget* m_delayLabel = nullptr;
    QWidget* m_ticks = nullptr;
};

} // namespace hrl
