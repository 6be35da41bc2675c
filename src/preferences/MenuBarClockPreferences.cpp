/*
 * Builds the pane for the clocks in the menu bar and keeps its controls, the preferences and the
 * running item in step. Construction creates the controls, then loads the stored values and
 * registers for outside changes. User actions write a preference and then either call the shell,
 * for showing and rotating, or post a message that names what changed. Enabling runs down a chain:
 * showing the clocks governs rotation, rotation governs style, delay and format, and the format
 * governs the abbreviation controls.
 */
#include "MenuBarClockPreferences.h"

#include "PreferencesShell.h"

#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"

namespace hrl {

namespace {

// The index of the name-and-time entry in the format menu filled by buildView(); reordering that
// menu would break the enabling of the abbreviation controls.
constexpr int kNameAndTimeFormat = 1;

} // namespace

MenuBarClockPreferences::MenuBarClockPreferences(PreferencesShell& shell) : m_shell(shell) {
    // The controls must exist before awakeFromNib() writes stored values into them.
    buildView();
    awakeFromNib();
}

MenuBarClockPreferences::~MenuBarClockPreferences() {
    // The registered callbacks capture this, so they must be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MenuBarClockPreferences::buildView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("MenuBarPane"));
    showClocksInMenuBar = makeCheckBox("ShowClocksInMenuBarBox");
    position = makeLabel("MenuBarPositionLabel");
    menuBarPosition =
        makePopUp({"MenuBarPosition0", "MenuBarPosition1", "MenuBarPosition2", "MenuBarPosition3"});
    rotateClocksInMenuBar = makeCheckBox("RotateClocksInMenuBarBox");
    style = makeLabel("Style");
    menuBarStyle = makePopUp({"DigitalClock", "AnalogClock"});
    menuBarDelay = new ScaledSlider(1, 15, 10);
    sec1 = makeLabel("Seconds1");
    sec5 = makeLabel("Seconds5");
    sec10 = makeLabel("Seconds10");
    sec15 = makeLabel("Seconds15");
    format = makeLabel("MenuBarFormatLabel");
    menuBarFormat = makePopUp({"MenuBarFormatOwnText", "MenuBarFormatNameAndTime"});
    fixedWidthClocks = makeCheckBox("FixedWidthClocks");
    abbreviateTo = makeCheckBox("AbbreviateNamesTo");
    charNumber = makePopUp({"Count1", "Count2", "Count3", "Count4"});
    // Left without text here, because the word depends on the chosen count;
    // updateCharactersLabel() sets it.
    characters = new QLabel;
    showLabel = makeCheckBox("ShowLabelColor");
    m_delayLabel = makeLabel("Delay");
    m_ticks = makeTickLabels(*menuBarDelay, {sec1, sec5, sec10, sec15}, {1, 5, 10, 15});

    PaneForm form(view);
    form.addRow(nullptr, {showClocksInMenuBar});
    // The desktop's tray decides where the item goes; older systems chose a place.
    if (VLOperatingSystem::isLower10_12())
        form.addRow(position, {menuBarPosition});
    else {
        // Hidden and left out of the form, but still created, so the code that enables them needs
        // no system check.
        position->hide();
        menuBarPosition->hide();
    }
    form.addSpacing(8);
    form.addRow(nullptr, {rotateClocksInMenuBar});
    form.addRow(style, {menuBarStyle});
    form.addRow(m_delayLabel, {menuBarDelay});
    form.addRow(nullptr, {m_ticks});
    form.addRow(format, {menuBarFormat});
    form.addRow(nullptr, {fixedWidthClocks});
    form.addRow(nullptr, {abbreviateTo, charNumber, characters});
    form.addRow(nullptr, {showLabel});
    form.finish();
    setView(view);

    // clicked and activated report user actions only. Loading stored values into these boxes and
    // menus therefore does not run the handlers and write the values back.
    connect(showClocksInMenuBar, &QCheckBox::clicked, this,
            &MenuBarClockPreferences::onShowClocksInMenuBar);
    connect(menuBarPosition, &QComboBox::activated, this,
            &MenuBarClockPreferences::onMenuBarPosition);
    connect(rotateClocksInMenuBar, &QCheckBox::clicked, this,
            &MenuBarClockPreferences::onRotateClocksInMenuBar);
    connect(menuBarStyle, &QComboBox::activated, this, &MenuBarClockPreferences::onMenuBarStyle);
    connect(menuBarDelay, &ScaledSlider::action, this, &MenuBarClockPreferences::onMenuBarDelay);
    connect(menuBarFormat, &QComboBox::activated, this, &MenuBarClockPreferences::onMenuBarFormat);
    connect(fixedWidthClocks, &QCheckBox::clicked, this,
            &MenuBarClockPreferences::onFixedWidthClocks);
    connect(abbreviateTo, &QCheckBox::clicked, this, &MenuBarClockPreferences::onAbbreviateTo);
    connect(charNumber, &QComboBox::activated, this, &MenuBarClockPreferences::onCharNumber);
    connect(showLabel, &QCheckBox::clicked, this, &MenuBarClockPreferences::onShowLabel);
}

void MenuBarClockPreferences::awakeFromNib() {
    const HRLPreferences& prefs = *gPreferences;
    setChecked(*showClocksInMenuBar, prefs.boolForKey(key::ShowClocksInMenuBar));
    setChecked(*rotateClocksInMenuBar, prefs.boolForKey(key::RotateClocksInMenuBar));
    if (VLOperatingSystem::isLower10_12()) {
        // The tags must be in place before an item is selected by tag. Each equals its index, and
        // onMenuBarPosition() stores the tag.
        for (int i = 0; i < menuBarPosition->count(); ++i)
            menuBarPosition->setItemData(i, qint64(i));
        selectItemWithTag(*menuBarPosition, prefs.integerForKey(key::MenuBarPosition));
    }
    setCurrentIndex(*menuBarStyle, int(prefs.integerForKey(key::MenuBarStyle)));
    menuBarDelay->setDoubleValue(prefs.doubleForKey(key::MenuBarDelay));
    setCurrentIndex(*menuBarFormat, int(prefs.integerForKey(key::MenuBarClockFormat)));
    setChecked(*fixedWidthClocks, prefs.boolForKey(key::FixedWidthClocksInMenuBar));
    setChecked(*abbreviateTo, prefs.boolForKey(key::TruncateCityInMenuBar));
    // The preference counts characters from 1 and the menu from 0, so a stored 3 selects index 2,
    // "Count3". onCharNumber() adds the 1 back.
    setCurrentIndex(*charNumber, int(prefs.integerForKey(key::MenuBarMaxChars) - 1));
    // Must follow the line above, since the word is chosen from the menu's current index.
    updateCharactersLabel();
    setChecked(*showLabel, prefs.boolForKey(key::ShowLabelInMenuBar));

    const bool shown = showClocksInMenuBar->isChecked();
    position->setEnabled(shown);
    menuBarPosition->setEnabled(shown);
    rotateClocksInMenuBar->setEnabled(shown);
    // Called here even when rotation is off, unlike in _updateControls(): the controls start out
    // enabled and have to be turned off once.
    updateRotationDependents(shown);

    auto& center = NotificationCenter::defaultCenter();
    if (VLOperatingSystem::is10_9orLater())
        center.addObserver(this, QString(msg::DockIconVisibilityChanged), QString(msg::Object),
                           [this](const Notification&) { onDockIconVisibilityChanged(); });
    if (VLOperatingSystem::is10_12orLater())
        center.addObserver(this, QString(msg::MenuBarMenuRemoved), std::nullopt,
                           [this](const Notification&) { onMenuBarMenuRemoved(); });
}

void MenuBarClockPreferences::updateRotationDependents(bool shown) {
    // Both boxes must be on. With the clocks hidden, a checked rotation box keeps its mark but its
    // controls are disabled.
    const bool on = shown && rotateClocksInMenuBar->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{
             style, menuBarStyle, m_delayLabel, menuBarDelay, sec1, sec5, sec10, sec15, format,
             menuBarFormat, fixedWidthClocks, showLabel})
        w->setEnabled(on);
    // The three abbreviation controls are not in the list above because they also depend on the
    // format; enabling them there would ignore it.
    updateFormatDependents(on);
}

void MenuBarClockPreferences::updateFormatDependents(bool enabled) {
    // The count needs one condition more than its neighbours. With name and time chosen and the
    // abbreviation box off, the box and the word are enabled but the count is not.
    const bool nameAndTime = enabled && menuBarFormat->currentIndex() == kNameAndTimeFormat;
    abbreviateTo->setEnabled(nameAndTime);
    charNumber->setEnabled(nameAndTime && abbreviateTo->isChecked());
    characters->setEnabled(nameAndTime);
}

void MenuBarClockPreferences::updateCharactersLabel() {
    // Index 0 means one character and takes the singular.
    characters->setText(localized(charNumber->currentIndex() == 0 ? "Character" : "Characters"));
}

void MenuBarClockPreferences::_updateControls() {
    const bool shown = showClocksInMenuBar->isChecked();
    position->setEnabled(shown);
    menuBarPosition->setEnabled(shown);
    rotateClocksInMenuBar->setEnabled(shown);
    // Without the rotation its controls were already turned off with it.
    if (rotateClocksInMenuBar->isChecked())
        updateRotationDependents(shown);
}

void MenuBarClockPreferences::onShowClocksInMenuBar() {
    const bool on = showClocksInMenuBar->isChecked();
    // Hiding is refused only when the Dock icon is hidden as well and the preference that permits
    // hiding both is off.
    if (!on && !m_shell.applicationIconInDockIsVisible() &&
        !gPreferences->boolForKey(key::AllowHideIconAndStatusItem)) {
        // Without the Dock icon the item is the only way into the program.
        setChecked(*showClocksInMenuBar, true);
        // The box is already checked again and nothing has been stored, so the sheet only has to
        // inform. Without a view it gets no parent window.
        alertPresenter().beginSheet(
            view() ? view()->window() : nullptr,
            {localized("CantHideClocksInMenuBar"), QString(), {localized("OK")}}, nullptr);
        return;
    }
    // Stored before the shell is called, so the new value is in place while the item is shown or
    // removed.
    gPreferences->setBool(key::ShowClocksInMenuBar, on);
    _updateControls();
    if (on)
        m_shell.showClocksInMenuBar();
    else
        m_shell.removeClocksFromMenuBar();
}

void MenuBarClockPreferences::onMenuBarPosition() {
    const qint64 tag = selectedTag(*menuBarPosition);
    // Choosing the current item again fires activated too; comparing with the stored value avoids
    // a needless write and message. The style, format and count handlers do the same.
    if (tag == gPreferences->integerForKey(key::MenuBarPosition))
        return;
    gPreferences->setInteger(key::MenuBarPosition, tag);
    postPreferencesMessage(msg::MenuBarMenuPositionChanged);
}

void MenuBarClockPreferences::onRotateClocksInMenuBar() {
    updateRotationDependents(showClocksInMenuBar->isChecked());
    const bool on = rotateClocksInMenuBar->isChecked();
    gPreferences->setBool(key::RotateClocksInMenuBar, on);
    // The choice is stored in any case, but rotation is started or stopped only if the clocks list
    // exists and has a visible clock in the menu bar.
    if (gClocksList && gClocksList->visibleClocksInMenuBar() > 0) {
        if (on)
            m_shell.startRotationInMenuBar();
        else
            m_shell.stopRotationInMenuBar();
    }
}

void MenuBarClockPreferences::onMenuBarStyle() {
    const qint64 value = menuBarStyle->currentIndex();
    if (value == gPreferences->integerForKey(key::MenuBarStyle))
        return;
    gPreferences->setInteger(key::MenuBarStyle, value);
    postPreferencesMessage(msg::MenuBarMenuDisplayChanged);
}

void MenuBarClockPreferences::onMenuBarDelay() {
    const double delay = menuBarDelay->doubleValue();
    // An unchanged delay is neither written nor announced, so observers hear only of real changes.
    if (delay == gPreferences->doubleForKey(key::MenuBarDelay))
        return;
    gPreferences->setDouble(key::MenuBarDelay, delay);
    postPreferencesMessage(msg::MenuBarMenuDelayChanged);
}

void MenuBarClockPreferences::onMenuBarFormat() {
    const qint64 value = menuBarFormat->currentIndex();
    if (value == gPreferences->integerForKey(key::MenuBarClockFormat))
        return;
    gPreferences->setInteger(key::MenuBarClockFormat, value);
    // True is enough here, because the menu can be used only while the clocks are shown and
    // rotating.
    updateFormatDependents(true);
    postPreferencesMessage(msg::MenuBarMenuDisplayChanged);
}

void MenuBarClockPreferences::onFixedWidthClocks() {
    gPreferences->setBool(key::FixedWidthClocksInMenuBar, fixedWidthClocks->isChecked());
    // The fixed width has a message of its own, while style, format, abbreviation and label colour
    // share MenuBarMenuDisplayChanged.
    postPreferencesMessage(msg::MenuBarMenuFixedWidthChanged);
}

void MenuBarClockPreferences::onAbbreviateTo() {
    gPreferences->setBool(key::TruncateCityInMenuBar, abbreviateTo->isChecked());
    // Only the box's own state matters here: it can be clicked only while name and time is the
    // active format, so the other conditions already hold.
    charNumber->setEnabled(abbreviateTo->isChecked());
    postPreferencesMessage(msg::MenuBarMenuDisplayChanged);
}

void MenuBarClockPreferences::onCharNumber() {
    const qint64 value = charNumber->currentIndex() + 1;
    if (value == gPreferences->integerForKey(key::MenuBarMaxChars))
        return;
    gPreferences->setInteger(key::MenuBarMaxChars, value);
    // Moving between 1 and a larger count changes the word from singular to plural or back.
    updateCharactersLabel();
    postPreferencesMessage(msg::MenuBarMenuDisplayChanged);
}

void MenuBarClockPreferences::onShowLabel() {
    gPreferences->setBool(key::ShowLabelInMenuBar, showLabel->isChecked());
    postPreferencesMessage(msg::MenuBarMenuDisplayChanged);
}

void MenuBarClockPreferences::onDockIconVisibilityChanged() {
    // The stored value decides and the box follows. Setting the box from code does not emit
    // clicked, so the shell is not called a second time.
    const bool stored = gPreferences->boolForKey(key::ShowClocksInMenuBar);
    if (showClocksInMenuBar->isChecked() == stored)
        return;
    setChecked(*showClocksInMenuBar, stored);
    _updateControls();
}

void MenuBarClockPreferences::onMenuBarMenuRemoved() {
    // The box is cleared before _updateControls(), which reads it to disable the rest. The shell
    // is not asked to remove the item, since the message already reports its removal.
    setChecked(*showClocksInMenuBar, false);
    gPreferences->setBool(key::ShowClocksInMenuBar, false);
    _updateControls();
}

} // namespace hrl
