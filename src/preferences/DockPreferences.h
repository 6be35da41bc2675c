#pragma once

#include "PaneControls.h"

#include "controls/windows/WindowViewController.h"

namespace hrl {

class PreferencesShell;

// The Dock pane: what a click on the Dock icon does, and the rotation of the Dock-visible
// clocks in the icon with its delay, effect, face, background and city shortening.
class DockPreferences final : public WindowViewController {
    Q_OBJECT
public:
    explicit DockPreferences(PreferencesShell& shell);

    void onEnableDockIconAction();
    void onDockIconAction();
    void onRotateClocksInDock();
    void onDockDelay();
    void onDockEffect();
    void onDockStyle();
    void onDockDarkbackground();
    void onTruncateCity();

    QCheckBox* enableDockIconAction;
    QComboBox* dockIconAction;
    QCheckBox* rotateClocksInDock;
    ScaledSlider* dockDelay;
    QLabel *sec1, *sec5, *sec10, *sec15;
    QLabel* effect;
    QComboBox* dockEffect;
    QLabel* style;
    QComboBox* dockStyle;
    QCheckBox* dockDarkBackground;
    QCheckBox* truncateCity;

private:
    void buildView();
    void awakeFromNib();
    void updateRotationControls();

    PreferencesShell& m_shell;
    QLabel* m_delayCaption = nullptr;
};

} // namespace hrl
