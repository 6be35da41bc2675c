/*
 * Runs the preferences pane for opening at login, the Dock icon and right-to-left date formats.
 * The boxes are filled from the stored settings, except the Dock box, which shows the icon's
 * actual state. Each click handler first checks whether the change is possible; if not, it puts
 * the box back and explains in a sheet. The pane is locked while login items synchronise and is
 * released by a notification. Changing the Dock icon either takes effect at once or, on older
 * systems, needs a confirmed restart.
 */
#include "AdvancedPreferences.h"

#include "PreferencesShell.h"

#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"

#include "PreferencesLogging.h"

#include <QCoreApplication>

namespace hrl {

AdvancedPreferences::AdvancedPreferences(PreferencesShell& shell) : m_shell(shell) {
    // The boxes must exist before awakeFromNib() sets them.
    buildView();
    awakeFromNib();
}

AdvancedPreferences::~AdvancedPreferences() {
    // The observer's handler captures this, so it must not outlive the pane.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void AdvancedPreferences::buildView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("AdvancedPane"));
    openAutomatically = makeCheckBox("OpenAutomaticallyBox");
    hideDockIcon = makeCheckBox("HideDockIconBox");
    useRTLDateAndTimeFormats = makeCheckBox("UseRTLDateAndTimeFormatsBox");
    useRTLDateAndTimeFormatsMessage = makeLabel("UseRTLDateAndTimeFormatsMessage");
    useRTLDateAndTimeFormatsMessage->setWordWrap(true);
    useRTLDateAndTimeFormatsMessage->setMinimumWidth(440);
    QFont small = useRTLDateAndTimeFormatsMessage->font();
    small.setPixelSize(11);
    useRTLDateAndTimeFormatsMessage->setFont(small);

    PaneForm form(view);
    form.addRow(nullptr, {openAutomatically});
    form.addRow(nullptr, {hideDockIcon});
    form.addSpacing(8);
    form.addRow(nullptr, {useRTLDateAndTimeFormats});
    form.addRow(nullptr, {useRTLDateAndTimeFormatsMessage});
    form.finish();
    setView(view);

    // Qt emits clicked for the user's action and not for a state set by code, so a handler can put
    // its box back without being called again.
    connect(openAutomatically, &QCheckBox::clicked, this,
            &AdvancedPreferences::onOpenAutomatically);
    connect(hideDockIcon, &QCheckBox::clicked, this, &AdvancedPreferences::onHideDockIcon);
    connect(useRTLDateAndTimeFormats, &QCheckBox::clicked, this,
            &AdvancedPreferences::onUseRTLDateAndTimeFormats);
}

void AdvancedPreferences::awakeFromNib() {
    setChecked(*openAutomatically, gPreferences->boolForKey(key::OpenAutomatically));
    // The icon as it is, whatever the setting asks for.
    setChecked(*hideDockIcon, !m_shell.applicationIconInDockIsVisible());
    setChecked(*useRTLDateAndTimeFormats, gPreferences->boolForKey(key::UseRTLDateAndTimeFormats));
    if (VLOperatingSystem::is10_8orLater())
        NotificationCenter::defaultCenter().addObserver(
            this, QString(msg::LoginItemsDidExitThread), std::nullopt,
            [this](const Notification&) { onSyncCompleted(); });
}

QWidget* AdvancedPreferences::sheetWindow() const {
    // Sheets attach to the window that holds the pane; without a view there is none.
    return view() ? view()->window() : nullptr;
}

void AdvancedPreferences::setLocked(bool locked) {
    for (QWidget* w :
         std::initializer_list<QWidget*>{openAutomatically, hideDockIcon, useRTLDateAndTimeFormats,
                                         useRTLDateAndTimeFormatsMessage})
        w->setEnabled(!locked);
}

void AdvancedPreferences::updatePane() {
    // Only ever locks; unlocking is left to onSyncCompleted().
    if (m_shell.loginItemsAreSyncing())
        setLocked(true);
}

void AdvancedPreferences::onSyncCompleted() {
    setLocked(false);
    // The start-up synchronisation runs once: the pane stays unlocked from now on.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void AdvancedPreferences::onOpenAutomatically() {
    // The click has already changed the box, so this is the state the user wants, not the one in
    // force.
    const bool on = openAutomatically->isChecked();
    if (m_shell.systemPreferencesIsRunning()) {
        // Login items can't be edited while System Preferences runs, so the box returns to its
        // former state: a click that checked it leaves it unchecked, with the setting untouched.
        setChecked(*openAutomatically, !on);
        const QString message = localized("CantEditLoginItems") +
                                localized(on ? "QuitSystemPreferences1" : "QuitSystemPreferences2");
        alertPresenter().beginSheet(
            sheetWindow(),
            {localized(on ? "CouldntTurnOnAutoOpen" : "CouldntTurnOffAutoOpen"),
             message,
             {localized("OK")}},
            nullptr);
        return;
    }
    gPreferences->setBool(key::OpenAutomatically, on);
    m_shell.synchronizeLoginItems(on);
}

void AdvancedPreferences::showFailure(const char* titleWhenVisible, const char* titleWhenHidden,
                                      const char* message) {
    // The icon's actual state decides both the box and the title. With the icon visible, the box
    // is cleared and the title speaks of failing to hide it.
    const bool visible = m_shell.applicationIconInDockIsVisible();
    setChecked(*hideDockIcon, !visible);
    alertPresenter().beginSheet(sheetWindow(),
                                {localized(visible ? titleWhenVisible : titleWhenHidden),
                                 localized(message),
                                 {localized("OK")}},
                                nullptr);
}

void AdvancedPreferences::onHideDockIcon() {
    const bool hide = hideDockIcon->isChecked();
    // Checked before anything is asked or changed, as both routes below need to write Info.plist.
    if (!m_shell.infoPlistWritable()) {
        showFailure("CantHideDockIcon", "CantShowDockIcon", "NoPrivileges1");
        return;
    }
    // On these systems the change goes through a restart, so the user is asked first and
    // _hideDockIconAlertDidDismiss() carries on with the answer.
    if (VLOperatingSystem::isLower10_9()) {
        const bool visible = m_shell.applicationIconInDockIsVisible();
        const Alert question{
            localized(visible ? "WantToHideDockIcon" : "WantToShowDockIcon"),
            localized(visible ? "HidingDockIcon" : "ShowingDockIcon"),
            {localized(visible ? "HideDockIcon" : "ShowDockIcon"), localized("Cancel")}};
        alertPresenter().beginSheet(sheetWindow(), question,
                                    [this](int answer) { _hideDockIconAlertDidDismiss(answer); });
        return;
    }
    // Only hiding is refused while a window is full screen; showing the icon again is not.
    if (hide && m_shell.countFullScreenWindows() > 0) {
        setChecked(*hideDockIcon, false);
        alertPresenter().beginSheet(sheetWindow(),
                                    {localized("ExitFullScreenMode"),
                                     localized("ExitFullScreenModeMessage"),
                                     {localized("OK")}},
                                    nullptr);
        return;
    }
    // The file is written first, so a failure leaves the icon and the stored setting as they were.
    if (!m_shell.setNSUIElement(hide)) {
        showFailure("CantHideDockIcon", "CantShowDockIcon", "NoPrivileges1");
        return;
    }
    m_shell.setApplicationIconInDockIsVisible(!hide);
    gPreferences->setBool(key::HideDockIcon, hide);
}

void AdvancedPreferences::_hideDockIconAlertDidDismiss(int answer) {
    const bool visible = m_shell.applicationIconInDockIsVisible();
    // Answer 0 is the first button, which confirms; any other answer restores the box.
    if (answer != 0) {
        setChecked(*hideDockIcon, !visible);
        return;
    }
    // Still the state before the change: a visible icon (true) is to be hidden, so the flag
    // becomes true, and the reverse.
    if (!m_shell.setNSUIElement(visible)) {
        showFailure("CouldntHideDockIcon", "CouldntShowDockIcon", "NoPrivileges2");
        return;
    }
    gPreferences->setBool(key::HideDockIcon, hideDockIcon->isChecked());
    // Settings are saved before the restarter is launched, because this process is ended as soon
    // as that succeeds.
    m_shell.prepareToSaveToDefaults();
    gPreferences->saveToDefaults();
    QString error;
    const QStringList arguments{Bundle::mainBundle().bundlePath(),
                                QString::number(QCoreApplication::applicationPid())};
    if (m_shell.startRestarter(arguments, &error)) {
        m_shell.forceTerminate();
        return;
    }
    // Quitting without the restarter would leave the program closed: it stays, as its
    // Info.plist was before, and says why.
    qCWarning(lcPreferences) << "The restarter did not start:" << error;
    // The inverse of the value written above. If the icon was visible, the flag and HideDockIcon
    // go back to false and the box is cleared, matching the icon still on screen.
    m_shell.setNSUIElement(!visible);
    gPreferences->setBool(key::HideDockIcon, !visible);
    setChecked(*hideDockIcon, !visible);
    alertPresenter().beginSheet(sheetWindow(),
                                {localized("RestartFailed"),
                                 formatText(localized("RestartFailedMessage"), {error}),
                                 {localized("OK")}},
                                nullptr);
}

void AdvancedPreferences::onUseRTLDateAndTimeFormats() {
    // Stored before the locale is reset, so whatever the reset runs already finds the new value.
    gPreferences->setBool(key::UseRTLDateAndTimeFormats, useRTLDateAndTimeFormats->isChecked());
    VLDateTimePreferences::prefs().resetCurrentLocale();
}

} // namespace hrl
