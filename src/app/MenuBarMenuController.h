#pragma once

#include "AppCollaborators.h"
#include "MenuBarMenuControllerCommands.h"
#include "MenuBarMenuControllerImages.h"

#include "platform/dbus/StatusItem.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QFont>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace hrl {

class ClocksList;
class HRLPreferences;
class TextMeasurer;
class Timer;
class TransitionsMenuController;
struct Notification;

// What a menu-bar controller works with; null members are the program's shared ones.
struct MenuBarMenuControllerContext {
    ClocksList* clocks = nullptr;
    HRLPreferences* prefs = nullptr;
    StatusMenuCommands* commands = nullptr;
    // Label images and faces; none: the item shows no such image.
    MenuBarImageSource* images = nullptr;
    // The one controller of every DST changes submenu; none: one of its own.
    TransitionsMenuController* transitions = nullptr;
    // Text widths in the item's font; none: the 12-pixel system font.
    const TextMeasurer* measurer = nullptr;
    // Makes the tray item (on the session bus when none is given).
    std::function<std::unique_ptr<StatusItem>()> makeStatusItem;
};

// The clocks in the panel's tray: one item that shows the clocks visible in the menu bar one
// at a time (digital text with a label image, or a small analog face with its caption) or
// the program's icon, and opens the status menu: the local date and time, the clocks, the
// coming DST changes and the program's commands.
//
// Ticks come only when the display can change (the next second, minute or beat of the
// current clock, or its rotation deadline), each on a one-shot timer armed at the absolute
// moment. With fixed width, the width is measured again only when the next tick can change
// an hour or a date.
class MenuBarMenuController : public QObject, public MenuBarClocks {
    Q_OBJECT
public:
    // Widths handed to the clock list for sizing a fixed-width item: room for a label image
    // next to a digital text, room without one, an analog face alone, room next to its text.
    static constexpr double kGeometry[4] = {23, 12, 29, 33};
    static constexpr double kFontSize = 12;

    explicit MenuBarMenuController(MenuBarMenuControllerContext context, QObject* parent = nullptr);
    ~MenuBarMenuController() override;

    // Makes the item and its menu, then rotates or shows the icon.
    void showClocksInMenuBar();
    void removeClocksFromMenuBar(bool releasing) override;
    void startRotation() override;
    void stopRotation() override;

    void _resetVariables();
    void _rotateClocks();
    double _intervalForDate(Date date) const;
    bool _checkSizeForDate(Date date, double interval) const;
    QString _digitalClockAtIndex(qsizetype index, Date date) const;
    QString _analogClockAtIndex(qsizetype index, Date date) const;
    // The base label image of a clock, or a null image.
    QImage _labelImageAtIndex(qsizetype index, double xOffset = 0, qreal scale = 1) const;
    MenuBarFace _clockFaceAtIndex(qsizetype index, Date date, double xOffset) const;
    double _extraLength() const { return 0; }
    void _initMenu(QMenu* menu);
    void _addCommandsToMenu(QMenu* menu);
    void menuNeedsUpdate(QMenu* menu);
    void _setImageAndTitleForDate(Date date);

    // The offset that centres content in a fixed-width item: slack over 12 points moves it
    // by half the slack less 6; less slack leaves it.
    static double centringOffset(double length, double titleWidth, double contentWidth);

    // State, for the application and the tests.
    StatusItem* statusItem() const { return m_statusItem.get(); }
    QMenu* menu() const { return m_menu.get(); }
    bool isRotating() const { return bool(m_rotateClocksTimer); }
    qsizetype clockIndex() const { return m_clockIndex; }
    bool checkSize() const { return m_checkSize; }
    std::optional<Date> nextTick() const;
    qsizetype numberOfItems() const { return m_numberOfItems; }

private:
    void readSettings();
    void readDisplaySettings();
    Dict menuOptions() const;
    static bool showsLocalLine(const Dict& options);
    // Whether a clock belongs to the status menu's "ClocksGroup".
    bool inGroup(qsizetype index, qint64 group) const;
    qsizetype clocksInGroup(qint64 group) const;
    QAction* addPlaceholder(QMenu* menu, QAction* before = nullptr);
    QAction* makeTransitionsItem(QMenu* menu);
    QAction* addCommand(QMenu* menu, const char* title, StatusMenuCommand command);
    const TextMeasurer& measurer() const;
    double titleWidth(const QString& title) const;
    QString widestText(Date date) const;
    void resize(Date date);
    void showIcon();
    void scheduleTick(double interval);
    void tickAfterSettingChange();

    void onStatusItemMenuOptionsChanged(const Notification& n);
    void onStatusItemDisplayChanged(const Notification& n);
    void onStatusItemDelayChanged(const Notification& n);
    void onStatusItemFixedWidthChanged(const Notification& n);
    void onClocksChanged(const Notification& n);
    void onDockIconVisibilityChanged(const Notification& n);

    ClocksList& clocks() const;
    HRLPreferences& prefs() const;

    MenuBarMenuControllerContext m_context;
    std::unique_ptr<TransitionsMenuController> m_ownTransitions;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<QMenu> m_menu;
    // The item's text measures while rotating (the 12-pixel system font).
    mutable std::unique_ptr<TextMeasurer> m_font;
    qsizetype m_numberOfItems = 0;
    qint64 m_menuBarStyle = 0;
    qint64 m_format = 0;
    bool m_fixedWidthClocks = false;
    qint64 m_numChars = -1;
    bool m_showLabel = false;
    std::unique_ptr<Timer> m_rotateClocksTimer;
    qsizetype m_clockIndex = -1;
    std::optional<Date> m_clockStartDate;
    bool m_checkSize = false;
};

} // namespace hrl
