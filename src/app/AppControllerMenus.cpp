// The application delegate's menus: the commands of every menu, the palette's plain-click
// menu, the taskbar icon's menu and the enabling of the pane items.
#include "AppController.h"

#include "ApplicationMenus.h"
#include "ApplicationServices.h"
#include "HRLApplication.h"
#include "TransitionsMenuController.h"

#include "controls/LazyFileIcon.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "palette/ClocksPalette.h"
#include "palette/PaletteMenu.h"
#include "panes/window/MainPaneWindow.h"
#include "panes/window/PaneIdentifiers.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Opener.h"
#include "platform/desktop/SettingsPanels.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>

namespace hrl {

namespace {

// Keys are Latin-1 literals, so call sites can pass plain string constants and get back the
// localized title.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

constexpr int kMenuImageSize = 16;
constexpr qint64 kGroupVisible = 1;
constexpr qint64 kGroupHidden = 2;

// The identifier serves twice in addPaneItems: as the key of the item's title and as the pane
// openPaneWindow is asked for.
struct PaneItem {
    const char* identifier;
    const char* image;
};
// In tag order (1 to 4).
constexpr PaneItem kPaneItems[] = {{"Clocks", "menuClocks"},
                                   {"CitiesAndTimeZones", "menuCitiesAndTimeZones"},
                                   {"TimeConverter", "menuTimeConverter"},
                                   {"MeetingPlanner", "menuMeetingPlanner"}};

// One of the three fields is enough: with ShowTime alone the line still appears, and its callers
// hand the same options to localClockForDate.
bool showsLocalLine(const Dict& options) {
    return options.value(field::ShowWeekday).boolValue() ||
           options.value(field::ShowDate).boolValue() || options.value(field::ShowTime).boolValue();
}

// Whether a clock belongs to the group the options show: 1 the visible ones, 2 the hidden
// ones, any other value all.
bool inGroup(bool visible, qint64 group) {
    return group == kGroupVisible ? visible : group == kGroupHidden ? !visible : true;
}

// The item is disabled because it is a line of text: it cannot be triggered and so needs no
// command.
QAction* addInfoItem(QMenu& menu, const QString& title) {
    QAction* item = menu.addAction(title);
    item->setEnabled(false);
    return item;
}

// Sets both the enabling and the icon from a fresh lookup, so an item that stays in a menu can be
// passed again at each opening. Without a panel it is greyed and loses any icon it had.
void addPanelIcon(QAction* item, SettingsPanelKind kind) {
    const std::optional<SettingsPanel> panel = findSettingsPanel(kind);
    item->setEnabled(panel.has_value());
    item->setIcon(panel ? QIcon::fromTheme(panel->iconName) : QIcon());
}

// The panel is looked up again at the click instead of relying on what addPanelIcon found, and
// nothing is started when the lookup fails.
void openPanel(SettingsPanelKind kind) {
    if (const std::optional<SettingsPanel> panel = findSettingsPanel(kind))
        opener().startProgram(panel->argv);
}

} // namespace

// The sender is passed along so that ignoreKeyEquivalent can refuse the command; the pane opens
// only when that returns false.
void AppController::showPaneView(const QString& identifier, const QAction* sender) {
    if (!ignoreKeyEquivalent(sender))
        openPaneWindow(identifier);
}

// Adds the key combination check in front of the overload without arguments. The palette's and the
// taskbar icon's menus call that overload directly and so skip the check.
void AppController::showPreferences(const QAction* sender) {
    if (!ignoreKeyEquivalent(sender))
        showPreferences();
}

// The updater may be null, in which case the command does nothing.
void AppController::checkForUpdates(const QAction*) {
    if (m_with.updater)
        m_with.updater->checkForUpdates();
}

// The address is itself a localized string, as in the two lookups below, so a translation can name
// a page of its own.
void AppController::lookupWeatherStationIndicator() {
    openURLString(L("WeatherStationURL"));
}
void AppController::lookupCoordinates() {
    openURLString(L("CoordinatesURL"));
}
void AppController::lookupUTCOffsetAndDST() {
    openURLString(L("UTCOffsetAndDSTURL"));
}

void AppController::openDateAndTimePreferences() {
    openPanel(SettingsPanelKind::DateAndTime);
}
void AppController::openInternationalPreferences() {
    openPanel(SettingsPanelKind::Region);
}
void AppController::addDateAndTimeIconToItem(QAction* item) {
    addPanelIcon(item, SettingsPanelKind::DateAndTime);
}
void AppController::addInternationalIconToItem(QAction* item) {
    addPanelIcon(item, SettingsPanelKind::Region);
}

// Looks for a PNG of that name in the main bundle. When there is none the item keeps the icon it
// had.
void AppController::setImageNamed(const QString& name, QAction* item) {
    const QString path = Bundle::mainBundle().pathForResource(name, QStringLiteral("png"));
    if (path.isEmpty())
        return;
    item->setIcon(lazyFileIcon(path, QSize(kMenuImageSize, kMenuImageSize)));
}

// Gives the picture to each item whose data equals the tag. Separators and items without data read
// as 0, so a usable tag has to be something else, as the pane tags from 1 to 4 are.
void AppController::setImageNamed(const QString& name, int tag, const QMenu* menu) {
    for (QAction* item : menu->actions())
        if (item->data().toInt() == tag)
            setImageNamed(name, item);
}

// Does nothing unless the pane window is the active one. The cast is needed because menu commands
// receive a const sender while the pane controller takes a plain pointer.
void AppController::copy(const QAction* sender) {
    // Fields take the standard copy key themselves; the command is the main window's panes'.
    if (m_paneController && QApplication::activeWindow() == m_paneController->paneWindow())
        m_paneController->copy(const_cast<QAction*>(sender));
}

// Without a pane controller the item is disabled; otherwise the controller decides. The Edit menu
// calls this as it opens and enables the item again as it closes.
void AppController::validateCopyMenuItem() {
    if (m_copyMenuItem)
        m_copyMenuItem->setEnabled(m_paneController &&
                                   m_paneController->validateMenuItem(m_copyMenuItem));
}

// The window is opened first and the index handed on afterwards, if there is a pane controller by
// then.
void AppController::editClockAtIndex(qint64 index) {
    // While the view cannot be switched, the pane stored in the settings is opened instead of
    // Clocks.
    openPaneWindow(canSwitchView() ? QString(pane::Clocks) : gPreferences->stringForKey(key::Pane));
    if (m_paneController)
        m_paneController->editClockAtIndex(index);
}

// Enables and checks the pane items of a menu by their tags. With pane 2 showing and switching
// allowed, all four are enabled and 2 is checked; with switching barred, 2 is also the only one
// enabled.
void AppController::menuNeedsUpdate(QMenu* menu) {
    // Until the agreement is accepted and the clocks exist, the items keep the state they have.
    if (!agreementAccepted() || !gClocksList)
        return;
    const int visible = visibleViewTag();
    // -1 stands for no restriction; any other value is the single tag that stays enabled.
    const int enabledOnly = canSwitchView() ? -1 : visible;
    for (QAction* item : menu->actions()) {
        bool ok = false;
        const int tag = item->data().toInt(&ok);
        // The menu may also hold separators and commands without a tag. Their data does not
        // convert to a number, so they are left alone.
        if (!ok || tag < 1 || tag > 4)
            continue;
        item->setEnabled(enabledOnly == -1 || enabledOnly == tag);
        item->setCheckable(true);
        item->setChecked(visible == tag);
    }
}

// Appends the four pane items. The tag is one more than the table index, so tag 3 takes the entry
// of TimeConverter.
void AppController::addPaneItems(QMenu& menu, bool withImages) {
    for (int tag = 1; tag <= 4; ++tag) {
        const PaneItem& pane = kPaneItems[tag - 1];
        const QString identifier = QString::fromLatin1(pane.identifier);
        QAction* item = menu.addAction(L(pane.identifier));
        item->setData(tag);
        if (withImages)
            setImageNamed(QString::fromLatin1(pane.image), item);
        // The identifier is captured by value because the loop's string is gone by the time the
        // item is clicked.
        connect(item, &QAction::triggered, this,
                [this, identifier] { openPaneWindow(identifier); });
    }
    // Comes after the loop, since the tags must be set before the items can be matched against the
    // visible pane.
    menuNeedsUpdate(&menu);
}

// One transitions controller is made at first use and shared by the later menus; it is given the
// date before it is attached. The returned menu belongs to the parent, so callers pass the
// enclosing menu and the submenu is deleted with it.
QMenu* AppController::dstTransitionsMenuForDate(std::optional<Date> date, quint64 dateStyle,
                                                QWidget* parent) {
    if (!m_transitionsMenuController)
        m_transitionsMenuController = std::make_unique<TransitionsMenuController>();
    auto* menu = new QMenu(parent);
    m_transitionsMenuController->setDate(date, dateStyle);
    m_transitionsMenuController->attach(menu);
    return menu;
}

// Appends to the menu it is given, commands first and clock lines last. The options are read at
// each call, so a changed setting shows the next time the menu is filled.
void AppController::regularMenu(QMenu& menu) {
    if (!gClocksList)
        return;
    const Dict options = gPreferences->dictForKey(key::PaletteMenuOptions);
    // One moment is taken for the whole menu, so the local line, the clocks and the transitions
    // agree even if a second passes while it is filled.
    const Date date = now();
    addPaneItems(menu, true);
    menu.addSeparator();
    QAction* preferences = menu.addAction(L("Preferences..."));
    setImageNamed(QStringLiteral("General"), preferences);
    connect(preferences, &QAction::triggered, this, [this] { showPreferences(); });
    QAction* dateAndTime = menu.addAction(L("DateAndTime"));
    connect(dateAndTime, &QAction::triggered, this, &AppController::openDateAndTimePreferences);
    addDateAndTimeIconToItem(dateAndTime);
    QAction* region = menu.addAction(
        L(VLOperatingSystem::is10_9orLater() ? "LanguageAndRegion" : "LanguageAndText"));
    connect(region, &QAction::triggered, this, &AppController::openInternationalPreferences);
    addInternationalIconToItem(region);
    menu.addSeparator();
    if (gPreferences->boolForKey(key::HidePaletteControls)) {
        connect(menu.addAction(L("ClosePalette")), &QAction::triggered, this,
                &AppController::closeClocksPalette);
        menu.addSeparator();
    }
    // Only the title depends on this: with the taskbar icon showing and the program in the
    // background it is BringToFront, otherwise BringAllToFront. Both run the same command.
    const bool bringOne = m_applicationIconInDockIsVisible && !m_app.isActive();
    connect(menu.addAction(L(bringOne ? "BringToFront" : "BringAllToFront")), &QAction::triggered,
            this, &AppController::bringAllWindowsToFront);
    QAction* quit = menu.addAction(L("Quit"));
    // The item is the connection's context as well as the sender passed on, so the captured
    // pointer is not used after the item is deleted.
    connect(quit, &QAction::triggered, quit, [quit] { HRLApplication::terminate(quit); });

    if (showsLocalLine(options)) {
        menu.addSeparator();
        addInfoItem(menu, gClocksList->localClockForDate(date, options));
    }
    const bool transitions = options.value(field::ShowDSTTransitions).boolValue();
    if (options.value(field::ShowClocks).boolValue()) {
        const qint64 group = options.value(field::ClocksGroup).integerValue();
        bool first = true;
        for (qsizetype i = 0; i < gClocksList->numClocks(); ++i) {
            if (!inGroup(gClocksList->isVisibleAtIndex(i), group))
                continue;
            // std::exchange yields true once, so the separator comes before the first clock that
            // passes the group test and is left out when none does. With clocks visible, hidden,
            // visible and group 1, the result is a separator and two lines.
            if (std::exchange(first, false))
                menu.addSeparator();
            addInfoItem(menu, gClocksList->digitalClockAtIndex(
                                  i, date,
                                  transitions ? ClocksList::Transition::Shown
                                              : ClocksList::Transition::Hidden));
        }
    }
    if (transitions) {
        menu.addSeparator();
        QAction* item = menu.addAction(L("DSTTransitions"));
        item->setMenu(dstTransitionsMenuForDate(
            date, quint64(options.value(field::TransitionDateStyle).integerValue()), &menu));
    }
}

// Builds a new menu that the caller owns, or returns null before the agreement is accepted or the
// clocks exist. Here the clock lines come first and the commands last, so each block of lines adds
// its separator after itself.
std::unique_ptr<QMenu> AppController::applicationDockMenu() {
    if (!agreementAccepted() || !gClocksList)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    const Dict options = gPreferences->dictForKey(key::DockMenuOptions);
    const Date date = now();
    if (showsLocalLine(options)) {
        addInfoItem(*menu, gClocksList->localClockForDate(date, options));
        menu->addSeparator();
    }
    const bool transitions = options.value(field::ShowDSTTransitions).boolValue();
    if (options.value(field::ShowClocks).boolValue()) {
        const qint64 group = options.value(field::ClocksGroup).integerValue();
        bool any = false;
        for (qsizetype i = 0; i < gClocksList->numClocks(); ++i) {
            // The taskbar icon has a visibility of its own, apart from the one regularMenu tests.
            if (!inGroup(gClocksList->isVisibleInDockAtIndex(i), group))
                continue;
            addInfoItem(*menu, gClocksList->digitalClockAtIndex(
                                   i, date,
                                   transitions ? ClocksList::Transition::Shown
                                               : ClocksList::Transition::Hidden));
            any = true;
        }
        // Without this test a group that no clock belongs to would leave a stray separator.
        if (any)
            menu->addSeparator();
    }
    if (transitions) {
        QAction* item = menu->addAction(L("DSTTransitions"));
        item->setMenu(dstTransitionsMenuForDate(
            date, quint64(options.value(field::TransitionDateStyle).integerValue()), menu.get()));
        menu->addSeparator();
    }
    addPaneItems(*menu, true);
    menu->addSeparator();
    connect(menu->addAction(L("Preferences...")), &QAction::triggered, this,
            [this] { showPreferences(); });
    connect(menu->addAction(L("ClocksPalette")), &QAction::triggered, this,
            [this] { showClocksPalette(nullptr); });
    return menu;
}

// The setting is written before the clocks are taken down, so code that reads it during the
// removal already finds it off.
void AppController::onMenuBarMenuRemoved() {
    gPreferences->setBool(key::ShowClocksInMenuBar, false);
    removeClocksFromMenuBar();
}

// The palette fills its own clock, format, weather and background menus.
void AppController::clocksMenu(QMenu& menu, qint64 clockIndex) {
    // Without a palette the caller's menu stays as it was; the same holds for the format and
    // weather menus below.
    if (gClocksPalette)
        gClocksPalette->clocksMenu(menu, clockIndex);
}
void AppController::formatMenu(QMenu& menu, qint64 clockIndex) {
    if (gClocksPalette)
        gClocksPalette->formatMenu(menu, clockIndex);
}
void AppController::weatherMenu(QMenu& menu) {
    if (gClocksPalette)
        gClocksPalette->weatherMenu(menu);
}
QMenu* AppController::paletteMenu() {
    // Null while there is no palette, so callers have to test the result.
    return gClocksPalette ? gClocksPalette->paletteMenu() : nullptr;
}

} // namespace hrl
