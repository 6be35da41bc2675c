/*
 * Builds the controls for the Dock icon, loads them from the preferences and writes each user
 * change straight back. Changes to the delay, effect, style, background or city shortening also
 * post a message, while switching rotation on or off calls the shell directly. The rotation check
 * box governs whether the controls for the rotation's details are enabled.
 */
#include "DockPreferences.h"

#include "PreferencesShell.h"

#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"

namespace hrl {

// buildView must come first, because awakeFromNib fills the controls it creates. The shell is kept
// by reference and has to outlive the pane.
DockPreferences::DockPreferences(PreferencesShell& shell) : m_shell(shell) {
    buildView();
    awakeFromNib();
}

void DockPreferences::buildView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("DockPane"));
    enableDockIconAction = makeCheckBox("EnableDockIconAction");
    dockIconAction = makePopUp({"DockIconShowsPalette", "DockIconTogglesPalette"});
    rotateClocksInDock = makeCheckBox("RotateClocksInDockBox");
    dockDelay = new ScaledSlider(1, 15, 10);
    sec1 = makeLabel("Seconds1");
    sec5 = makeLabel("Seconds5");
    sec10 = makeLabel("Seconds10");
    sec15 = makeLabel("Seconds15");
    effect = makeLabel("Effect");
    dockEffect = makeEffectPopUp();
    style = makeLabel("Style");
    dockStyle = makePopUp({"DigitalClock", "AnalogClock"});
    dockDarkBackground = makeCheckBox("DarkBackgroundBox");
    truncateCity = makeCheckBox("ShortenCityNames");

    PaneForm form(view);
    form.addRow(nullptr, {enableDockIconAction, dockIconAction});
    form.addSpacing();
    form.addRow(nullptr, {rotateClocksInDock});
    // Kept in a member so that updateRotationControls can disable the caption along with the
    // slider.
    m_delayCaption = makeLabel("Delay");
    form.addRow(m_delayCaption, {dockDelay});
    // The labels and the values run in parallel: sec5 belongs to 5 on the slider, sec15 to 15.
    form.addRow(nullptr, {makeTickLabels(*dockDelay, {sec1, sec5, sec10, sec15}, {1, 5, 10, 15})});
    form.addRow(effect, {dockEffect});
    form.addRow(style, {dockStyle});
    form.addRow(nullptr, {dockDarkBackground});
    form.addRow(nullptr, {truncateCity});
    form.finish();
    setView(view);

    // The check boxes report clicked and the pop-ups activated, which setChecked and
    // setCurrentIndex do not emit.
    connect(enableDockIconAction, &QCheckBox::clicked, this,
            &DockPreferences::onEnableDockIconAction);
    connect(dockIconAction, &QComboBox::activated, this, &DockPreferences::onDockIconAction);
    connect(rotateClocksInDock, &QCheckBox::clicked, this, &DockPreferences::onRotateClocksInDock);
    connect(dockDelay, &ScaledSlider::action, this, &DockPreferences::onDockDelay);
    connect(dockEffect, &QComboBox::activated, this, &DockPreferences::onDockEffect);
    connect(dockStyle, &QComboBox::activated, this, &DockPreferences::onDockStyle);
    connect(dockDarkBackground, &QCheckBox::clicked, this, &DockPreferences::onDockDarkbackground);
    connect(truncateCity, &QCheckBox::clicked, this, &DockPreferences::onTruncateCity);
}

// Copies the stored values into the controls. The enabled states are derived from the check boxes,
// so each is set after its box has been loaded.
void DockPreferences::awakeFromNib() {
    const HRLPreferences& prefs = *gPreferences;
    setChecked(*enableDockIconAction, prefs.boolForKey(key::EnableDockIconAction));
    setCurrentIndex(*dockIconAction, int(prefs.integerForKey(key::DockIconAction)));
    dockIconAction->setEnabled(enableDockIconAction->isChecked());
    setChecked(*rotateClocksInDock, prefs.boolForKey(key::RotateClocksInDock));
    dockDelay->setDoubleValue(prefs.doubleForKey(key::DockDelay));
    // The stored effect is not a row number: effectIndexForValue turns it into one, and
    // onDockEffect converts back with effectValueForIndex. The style below is stored as its row.
    setCurrentIndex(*dockEffect, effectIndexForValue(prefs.integerForKey(key::DockEffect)));
    setCurrentIndex(*dockStyle, int(prefs.integerForKey(key::DockStyle)));
    setChecked(*dockDarkBackground, prefs.boolForKey(key::DockDarkBackground));
    setChecked(*truncateCity, prefs.boolForKey(key::ShortenCityInDock));
    updateRotationControls();
}

// Takes the state from the check box and not from the preferences, so it can run before the new
// value is stored.
void DockPreferences::updateRotationControls() {
    const bool on = rotateClocksInDock->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{dockDelay, dockStyle, dockEffect,
                                                            dockDarkBackground, truncateCity})
        control->setEnabled(on);
    setCaptionsEnabled({m_delayCaption, sec1, sec5, sec10, sec15, style, effect}, on);
}

// Switching the action off only disables the pop-up; the chosen action stays stored for when it is
// switched on again.
void DockPreferences::onEnableDockIconAction() {
    dockIconAction->setEnabled(enableDockIconAction->isChecked());
    gPreferences->setBool(key::EnableDockIconAction, enableDockIconAction->isChecked());
}

void DockPreferences::onDockIconAction() {
    gPreferences->setInteger(key::DockIconAction, dockIconAction->currentIndex());
}

// The new setting is stored before the shell is told. With no clock list, or no clock visible in
// the Dock, the setting is saved but rotation is neither started nor stopped.
void DockPreferences::onRotateClocksInDock() {
    updateRotationControls();
    const bool on = rotateClocksInDock->isChecked();
    gPreferences->setBool(key::RotateClocksInDock, on);
    if (gClocksList && gClocksList->visibleClocksInDock() > 0) {
        if (on)
            m_shell.startRotationInDock();
        else
            m_shell.stopRotationInDock();
    }
}

// A slider action that leaves the delay as it was neither stores nor posts. A new value is stored
// first, so that whoever receives the message can read it from the preferences.
void DockPreferences::onDockDelay() {
    const double delay = dockDelay->doubleValue();
    if (delay == gPreferences->doubleForKey(key::DockDelay))
        return;
    gPreferences->setDouble(key::DockDelay, delay);
    postPreferencesMessage(msg::DockDelayChanged);
}

// Compares the converted effect value, not the row, with the stored one; picking the current
// effect again posts nothing.
void DockPreferences::onDockEffect() {
    const qint64 value = effectValueForIndex(dockEffect->currentIndex());
    if (value == gPreferences->integerForKey(key::DockEffect))
        return;
    gPreferences->setInteger(key::DockEffect, value);
    postPreferencesMessage(msg::DockEffectChanged);
}

// Row 0 is the digital clock and row 1 the analog one, so reordering the pop-up would change what
// stored values mean.
void DockPreferences::onDockStyle() {
    const qint64 value = dockStyle->currentIndex();
    if (value == gPreferences->integerForKey(key::DockStyle))
        return;
    gPreferences->setInteger(key::DockStyle, value);
    postPreferencesMessage(msg::DockStyleChanged);
}

// Needs no comparison, unlike the pop-ups, since a click on a check box changes its state.
void DockPreferences::onDockDarkbackground() {
    gPreferences->setBool(key::DockDarkBackground, dockDarkBackground->isChecked());
    postPreferencesMessage(msg::DockBackgroundChanged);
}

// Posts the message for the Dock's format, as shortening changes the text shown and not the style.
void DockPreferences::onTruncateCity() {
    gPreferences->setBool(key::ShortenCityInDock, truncateCity->isChecked());
    postPreferencesMessage(msg::DockFormatChanged);
}

} // namespace hrl
