/*
 * Builds the File, Edit, View, Window and Help menus, whose commands go to the application
 * delegate, to HRLApplication, to the focused widget or to the active window. One helper makes the
 * items and collects those with key combinations in a shared list. An event filter on the whole
 * application adds that list to program windows as they are shown, because a Qt shortcut works
 * through a widget that carries its action. The list therefore has to be complete before the
 * filter is installed, and an item that is deleted has to leave it.
 */
#include "ApplicationMenus.h"

#include "AppController.h"
#include "HRLApplication.h"

#include "palette/ClocksPalette.h"
#include "panes/window/PaneIdentifiers.h"
#include "platform/bundles/Bundle.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Hands an editing command to the focused widget when it has one (line and text fields,
// tables).
void sendToFocus(const char* slot) {
    QWidget* focus = QApplication::focusWidget();
    // Asked first because invokeMethod prints a warning for a method the widget does not have;
    // such a widget simply ignores the command.
    if (focus && focus->metaObject()->indexOfMethod(slot) >= 0) {
        // indexOfMethod wants the whole signature and invokeMethod the bare name, so "paste()"
        // becomes "paste".
        QByteArray name(slot);
        name.chop(2); // "()"
        QMetaObject::invokeMethod(focus, name.constData());
    }
}

// Child widgets and short-lived windows such as menus and tooltips are left out, so the key
// combinations are attached to real windows and dialogs.
bool isProgramWindow(const QWidget* w) {
    if (!w->isWindow())
        return false;
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen &&
           type != Qt::Desktop;
}

} // namespace

// The menus are built first because add fills m_keyed, which both the filter and the loop below
// hand out.
ApplicationMenus::ApplicationMenus(AppController& app) : m_app(app) {
    buildFileMenu();
    buildEditMenu();
    buildPaneMenu();
    buildWindowMenu();
    buildHelpMenu();
    qApp->installEventFilter(this);
    // The filter sees only windows shown from now on; those already on screen get the actions
    // here.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (isProgramWindow(w) && w->isVisible())
            w->addActions(m_keyed);
}

ApplicationMenus::~ApplicationMenus() {
    // qApp is null when the application object was destroyed before the menus.
    if (qApp)
        qApp->removeEventFilter(this);
}

// This order is the order in the menu bar. The pointers are lent: the menus still belong to this
// object.
QList<QMenu*> ApplicationMenus::menus() const {
    return {m_file.get(), m_edit.get(), m_panes.get(), m_window.get(), m_help.get()};
}

// Makes one item and connects its command. An empty key sequence, which a standard key can also
// yield on a platform without one, leaves the item out of m_keyed.
QAction* ApplicationMenus::add(QMenu& menu, const char* titleKey, const char* command,
                               const QKeySequence& keys, Command perform) {
    QAction* item = menu.addAction(L(titleKey));
    // The object name holds the command, by which itemWithCommand finds the item whatever the
    // language of its title.
    item->setObjectName(QString::fromLatin1(command));
    if (!keys.isEmpty()) {
        item->setShortcut(keys);
        // The default context would tie the combination to the window holding the action; this one
        // lets it work from any active window of the program.
        item->setShortcutContext(Qt::ApplicationShortcut);
        m_keyed << item;
    }
    // The command gets its own item as sender. The plain pointer is sound here because the item's
    // own signal is what calls the lambda.
    connect(item, &QAction::triggered, this,
            [item, perform = std::move(perform)] { perform(item); });
    return item;
}

void ApplicationMenus::buildFileMenu() {
    m_file = std::make_unique<QMenu>(L("File"));
    QMenu& m = *m_file;
    add(m, "ImportCities", "importCities:", {}, [this](const QAction*) { m_app.importCities(); });
    m.addSeparator();
    add(m, "CloseWindow", "performClose:", QKeySequence(QStringLiteral("Ctrl+W")),
        [this](const QAction*) { closeFrontWindow(); });
    add(m, "Quit", "terminate:", QKeySequence(QStringLiteral("Ctrl+Q")),
        &HRLApplication::terminate);
}

void ApplicationMenus::closeFrontWindow() {
    QWidget* front = QApplication::activeWindow();
    if (!front)
        return;
    // The palette closes as its own command does, so that it is known to be closed.
    if (qobject_cast<ClocksPalette*>(front))
        m_app.closeClocksPalette();
    else
        front->close();
}

void ApplicationMenus::buildEditMenu() {
    m_edit = std::make_unique<QMenu>(L("Edit"));
    QMenu& m = *m_edit;
    add(m, "Cut", "cut:", QKeySequence::Cut, [](const QAction*) { sendToFocus("cut()"); });
    // Copy goes to the delegate, unlike its neighbours, which go to the focused widget. The item
    // is kept because its enabling changes with the menu.
    m_copy =
        add(m, "Copy", "copy:", QKeySequence::Copy, [this](const QAction* s) { m_app.copy(s); });
    add(m, "Paste", "paste:", QKeySequence::Paste, [](const QAction*) { sendToFocus("paste()"); });
    add(m, "SelectAll", "selectAll:", QKeySequence::SelectAll,
        [](const QAction*) { sendToFocus("selectAll()"); });
    m.addSeparator();
    add(m, "Preferences...", "showPreferences:", QKeySequence(QStringLiteral("Ctrl+,")),
        [this](const QAction* s) { m_app.showPreferences(s); });
    // Validation may disable the item while the menu is open, and a disabled action does not
    // answer its key combination either.
    connect(&m, &QMenu::aboutToShow, this, [this] { m_app.validateCopyMenuItem(); });
    // Closed again, the key combination reaches the command, which copies what it can.
    connect(&m, &QMenu::aboutToHide, this, [this] { m_copy->setEnabled(true); });
}

void ApplicationMenus::buildPaneMenu() {
    m_panes = std::make_unique<QMenu>(L("View"));
    QMenu& m = *m_panes;
    const struct {
        const char* identifier;
        const char* command;
        const char* keys;
    } panes[] = {{"Clocks", "showClocksView:", "Ctrl+1"},
                 {"CitiesAndTimeZones", "showCitiesAndTimeZonesView:", "Ctrl+2"},
                 {"TimeConverter", "showTimeConverterView:", "Ctrl+3"},
                 {"MeetingPlanner", "showMeetingPlannerView:", "Ctrl+4"}};
    for (const auto& p : panes) {
        const QString identifier = QString::fromLatin1(p.identifier);
        QAction* item =
            add(m, p.identifier, p.command, QKeySequence(QString::fromLatin1(p.keys)),
                [this, identifier](const QAction* s) { m_app.showPaneView(identifier, s); });
        // The tag is what menuNeedsUpdate matches against the visible pane. The other items of
        // this menu have no data and are passed over there.
        item->setData(pane::tagForIdentifier(identifier));
    }
    m.addSeparator();
    add(m, "ClocksPalette", "showClocksPalette:", QKeySequence(QStringLiteral("Ctrl+0")),
        [this](const QAction* s) { m_app.showClocksPalette(s); });
    add(m, "WeatherReports", "showWeatherReports:", QKeySequence(QStringLiteral("Ctrl+Shift+W")),
        [this](const QAction* s) { m_app.showWeatherReports(s); });
    m.addSeparator();
    m_fullScreen =
        add(m, "EnterFullScreen", "toggleFullScreen:", QKeySequence(QStringLiteral("F11")),
            [](const QAction*) {
                // Switches whichever window is active, which need not be the main one.
                if (QWidget* w = QApplication::activeWindow())
                    w->isFullScreen() ? w->showNormal() : w->showFullScreen();
            });
    // Qt flips the mark at each trigger, even when no window was switched; the handler below sets
    // it from the window before the menu is seen.
    m_fullScreen->setCheckable(true);
    m.addSeparator();
    // Whether the desktop's settings panels are installed is looked up as the menu opens
    // (a search of the program path, which the start need not wait for).
    QAction* dateAndTime = add(m, "DateAndTime", "openDateAndTimePreferences:", {},
                               [this](const QAction*) { m_app.openDateAndTimePreferences(); });
    QAction* region = add(m, "LanguageAndRegion", "openInternationalPreferences:", {},
                          [this](const QAction*) { m_app.openInternationalPreferences(); });
    // Runs before each opening, so icons, enabling and check marks are current. The two settings
    // items are captured as plain pointers and must stay in the menu as long as this connection
    // exists.
    connect(&m, &QMenu::aboutToShow, this, [this, dateAndTime, region] {
        m_app.addDateAndTimeIconToItem(dateAndTime);
        m_app.addInternationalIconToItem(region);
        m_app.menuNeedsUpdate(m_panes.get());
        const QWidget* front = QApplication::activeWindow();
        // The item may have been taken out by removeItemWithCommand, which leaves this pointer
        // null.
        if (m_fullScreen)
            m_fullScreen->setChecked(front && front->isFullScreen());
    });
}

void ApplicationMenus::buildWindowMenu() {
    m_window = std::make_unique<QMenu>(L("Window"));
    QMenu& m = *m_window;
    add(m, "Minimize", "performMiniaturize:", QKeySequence(QStringLiteral("Ctrl+M")),
        [](const QAction*) {
            // With no active window there is nothing to minimize and the command ends quietly.
            if (QWidget* w = QApplication::activeWindow())
                w->showMinimized();
        });
    add(m, "HideHoralith", "hide:", QKeySequence(QStringLiteral("Ctrl+H")), &HRLApplication::hide);
    m.addSeparator();
    add(m, "BringAllToFront", "bringAllWindowsToFront", {},
        [this](const QAction*) { m_app.bringAllWindowsToFront(); });
}

void ApplicationMenus::buildHelpMenu() {
    m_help = std::make_unique<QMenu>(L("Help"));
    QMenu& m = *m_help;
    // The platform's standard help key is used here rather than a fixed combination.
    add(m, "HoralithHelp", "showHelp:", QKeySequence::HelpContents, &HRLApplication::showHelp);
    m.addSeparator();
    add(m, "LookupWeatherStationIndicator", "lookupWeatherStationIndicator:", {},
        [this](const QAction*) { m_app.lookupWeatherStationIndicator(); });
    add(m, "LookupCoordinates", "lookupCoordinates:", {},
        [this](const QAction*) { m_app.lookupCoordinates(); });
    add(m, "LookupUTCOffsetAndDST", "lookupUTCOffsetAndDST:", {},
        [this](const QAction*) { m_app.lookupUTCOffsetAndDST(); });
    m.addSeparator();
    add(m, "VelloraWebSite", "visitVelloraSite:", {},
        [this](const QAction*) { m_app.visitVelloraSite(); });
    add(m, "EmailSupport", "getEmailSupport:", {},
        [this](const QAction*) { m_app.getEmailSupport(); });
    m.addSeparator();
    add(m, "CheckForUpdates", "checkForUpdates:", {},
        [this](const QAction* s) { m_app.checkForUpdates(s); });
    m.addSeparator();
    add(m, "AboutHoralith", "showAbout:", {}, [this](const QAction*) { m_app.showAbout(); });
}

// The bar belongs to the window, while addMenu leaves the menus with this object.
void ApplicationMenus::installMenuBar(QMainWindow& window, bool shown) {
    auto* bar = new QMenuBar(&window);
    for (QMenu* menu : menus())
        bar->addMenu(menu);
    window.setMenuBar(bar);
    bar->setVisible(shown);
    // Done whether or not the bar is shown, so the key combinations work without it.
    window.addActions(m_keyed);
}

// Returns the first match among the menu's own items, without looking into submenus, or null.
QAction* ApplicationMenus::itemWithCommand(const QMenu& menu, const QString& command) {
    for (QAction* item : menu.actions())
        if (item->objectName() == command)
            return item;
    return nullptr;
}

void ApplicationMenus::removeItemWithCommand(QMenu& menu, const QString& command) {
    QAction* item = itemWithCommand(menu, command);
    if (!item)
        return;
    // Has to precede the deletion: a dangling pointer left in the list would be handed to the next
    // window shown.
    m_keyed.removeAll(item);
    delete item; // leaves every menu and window it was in
}

// Lets events pass on to their receivers, except for an Escape that leaveFullScreen used. Objects
// that are not widgets are turned away before the cast.
bool ApplicationMenus::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // A window shown again gets the list again; Qt keeps an action once per widget, so nothing
    // doubles.
    if (event->type() == QEvent::Show && isProgramWindow(w))
        w->addActions(m_keyed);
    else if (event->type() == QEvent::KeyPress && w->isWindow() && w->isFullScreen())
        return leaveFullScreen(*w, *static_cast<QKeyEvent*>(event));
    return false;
}

// True makes the filter swallow the key press. Escape with a modifier such as Shift passes on.
bool ApplicationMenus::leaveFullScreen(QWidget& window, const QKeyEvent& event) {
    // Only an Escape that no control inside took (an editor, a sheet's Cancel) reaches here.
    if (event.key() != Qt::Key_Escape || event.modifiers() != Qt::NoModifier)
        return false;
    window.showNormal();
    return true;
}

} // namespace hrl
