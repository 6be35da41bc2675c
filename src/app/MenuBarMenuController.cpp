/*
 * Runs the tray item: one clock at a time as text and picture, and a menu of clock lines and
 * commands. Each tick picks the clock, resizes the item if needed, draws, and then plans the next
 * tick for the moment the text can next change or the clock's turn ends. The menu is built with
 * blank placeholders that get their titles when it opens. Its items are found by position, so the
 * code that builds, rebuilds and fills it must agree on the order: local line, clocks, DST
 * changes, commands.
 */
#include "MenuBarMenuController.h"

#include "TransitionsMenuController.h"

#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "model/TextMeasurer.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <cmath>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

QIcon menuImage(const char* name) {
    const QString path =
        Bundle::mainBundle().pathForResource(QString::fromLatin1(name), QStringLiteral("png"));
    return path.isEmpty() ? QIcon() : QIcon(path);
}

// The program's icon, for the item in icon mode and whenever a clock gives no image.
QImage menuBarIcon(qreal scale) {
    // The file is read once and kept at its own size; each call scales a copy, 22 pixels a side at
    // scale 1 and 44 at scale 2.
    static const QImage source(
        Bundle::mainBundle().pathForResource(QStringLiteral("Horalith"), QStringLiteral("png")));
    if (source.isNull())
        return {};
    const int side = int(22 * scale);
    QImage icon = source.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    icon.setDevicePixelRatio(scale);
    return icon;
}

// std::fmod keeps the sign of x, which would give negative seconds for times before the epoch.
// Here -10 modulo 60 is 50.
double positiveModulo(double x, double m) {
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// The status menu's clock groups.
constexpr qint64 kGroupVisible = 1;
constexpr qint64 kGroupHidden = 2;
// A rotating clock changes once it has shown for the delay less this.
constexpr double kDelaySlack = 0.001;
// With one clock there is nothing to rotate to.
constexpr double kSingleClockInterval = 3600;
// The width an image takes beside the title: two points more than the pill (11) and the face (21)
// that MenuBarImages draws without an offset.
constexpr double kLabelContentWidth = 13;
constexpr double kFaceContentWidth = 23;

} // namespace

MenuBarMenuController::MenuBarMenuController(MenuBarMenuControllerContext context, QObject* parent)
    : QObject(parent), m_context(std::move(context)) {
    // Without a controller from outside, one is made and owned here, so m_context.transitions is
    // set from here on.
    if (!m_context.transitions) {
        m_ownTransitions = std::make_unique<TransitionsMenuController>(m_context.clocks);
        m_context.transitions = m_ownTransitions.get();
    }
    readSettings();
    for (int slot = 0; slot < 4; ++slot)
        clocks().setStatusItemGeometry(kGeometry[slot], slot);

    NotificationCenter& center = NotificationCenter::defaultCenter();
    const std::optional<QString> object = QString(msg::Object);
    auto observe = [&](QLatin1String name,
                       void (MenuBarMenuController::*handler)(const Notification&)) {
        center.addObserver(this, name, object,
                           [this, handler](const Notification& n) { (this->*handler)(n); });
    };
    observe(msg::MenuBarMenuOptionsChanged, &MenuBarMenuController::onStatusItemMenuOptionsChanged);
    observe(msg::MenuBarMenuDisplayChanged, &MenuBarMenuController::onStatusItemDisplayChanged);
    observe(msg::MenuBarMenuDelayChanged, &MenuBarMenuController::onStatusItemDelayChanged);
    observe(msg::MenuBarMenuFixedWidthChanged,
            &MenuBarMenuController::onStatusItemFixedWidthChanged);
    observe(msg::ClocksChanged, &MenuBarMenuController::onClocksChanged);
    observe(msg::ClocksChangedFromPane, &MenuBarMenuController::onClocksChanged);
    observe(msg::ClocksChangedFromPalette, &MenuBarMenuController::onClocksChanged);
    observe(msg::DockIconVisibilityChanged, &MenuBarMenuController::onDockIconVisibilityChanged);
}

MenuBarMenuController::~MenuBarMenuController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // The tick timer stops before the item goes, since a tick draws into it. The item is released
    // here, while the menu it was given still exists.
    _resetVariables();
    m_statusItem.reset();
}

ClocksList& MenuBarMenuController::clocks() const {
    return m_context.clocks ? *m_context.clocks : *gClocksList;
}

HRLPreferences& MenuBarMenuController::prefs() const {
    return m_context.prefs ? *m_context.prefs : *gPreferences;
}

void MenuBarMenuController::readSettings() {
    readDisplaySettings();
    m_fixedWidthClocks = prefs().boolForKey(key::FixedWidthClocksInMenuBar);
}

void MenuBarMenuController::readDisplaySettings() {
    HRLPreferences& p = prefs();
    m_menuBarStyle = p.integerForKey(key::MenuBarStyle);
    m_format = p.integerForKey(key::MenuBarClockFormat);
    // With shortening off, -1 is passed on as the number of characters.
    m_numChars =
        p.boolForKey(key::TruncateCityInMenuBar) ? p.integerForKey(key::MenuBarMaxChars) : -1;
    m_showLabel = p.boolForKey(key::ShowLabelInMenuBar);
}

const TextMeasurer& MenuBarMenuController::measurer() const {
    if (m_context.measurer)
        return *m_context.measurer;
    // Made on the first measurement and dropped by _resetVariables(), so a restarted rotation
    // measures with the application font of that time.
    if (!m_font) {
        QFont font = QApplication::font();
        font.setPixelSize(int(kFontSize));
        m_font = std::make_unique<FontTextMeasurer>(font);
    }
    return *m_font;
}

// ---- Showing and removing ----

void MenuBarMenuController::showClocksInMenuBar() {
    if (m_statusItem)
        return;
    m_menu = std::make_unique<QMenu>();
    // The titles are filled in just before the menu is shown, so the ticks never have to touch the
    // menu.
    connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_menu.get()); });
    const bool rotate =
        prefs().boolForKey(key::RotateClocksInMenuBar) && clocks().visibleClocksInMenuBar() > 0;
    m_statusItem =
        m_context.makeStatusItem ? m_context.makeStatusItem() : std::make_unique<StatusItem>();
    // The item has no width until startRotation() or showIcon() below gives it its real length.
    m_statusItem->setLength(0);
    _initMenu(m_menu.get());
    m_statusItem->setMenu(m_menu.get());
    if (rotate)
        startRotation();
    else
        showIcon();
    m_statusItem->show();
}

void MenuBarMenuController::removeClocksFromMenuBar(bool releasing) {
    // The rotation stops in both cases. Unless the item is being released it stays, and a later
    // showClocksInMenuBar() then returns at once.
    _resetVariables();
    // When the program ends the item goes with its bus connection.
    if (!releasing || !m_statusItem)
        return;
    m_statusItem->remove();
    m_statusItem.reset();
    m_menu.reset();
}

void MenuBarMenuController::showIcon() {
    if (!m_statusItem)
        return;
    m_statusItem->setImage(menuBarIcon(1), menuBarIcon(2));
    m_statusItem->setTitle({});
    m_statusItem->setIconText({});
    m_statusItem->setTitleGuide({});
    m_statusItem->setToolTip(QCoreApplication::applicationName(), {});
    m_statusItem->setLength(StatusItem::kSquareLength);
}

// ---- Rotation ----

void MenuBarMenuController::startRotation() {
    if (!m_statusItem)
        return;
    // A restart drops the old timer and start date first, so calling this during a rotation begins
    // the turn again with a full delay.
    _resetVariables();
    if (clocks().visibleClocksInMenuBar() == 0) {
        showIcon();
        return;
    }
    const Date date = now();
    // Asking for the clock after the last one begins the turn at the top of the list. At least one
    // clock is visible here, as the empty case has returned above.
    m_clockIndex = clocks().nextVisibleClockInMenuBarForIndex(clocks().numClocks() - 1);
    m_clockStartDate = date;
    m_rotateClocksTimer = makeTimer();
    // The length is settled before the first drawing, because _setImageAndTitleForDate() reads it
    // back to centre the picture and title.
    if (m_fixedWidthClocks) {
        resize(date);
    } else {
        m_statusItem->setLength(StatusItem::kVariableLength);
        m_statusItem->setTitleGuide({});
    }
    _setImageAndTitleForDate(date);
    const double interval = _intervalForDate(date);
    m_checkSize = _checkSizeForDate(date, interval);
    scheduleTick(interval);
}

void MenuBarMenuController::stopRotation() {
    _resetVariables();
    showIcon();
}

// The timer and the start date are set together and cleared together. Code that has checked the
// timer may therefore read *m_clockStartDate.
void MenuBarMenuController::_resetVariables() {
    m_rotateClocksTimer.reset();
    m_clockStartDate.reset();
    m_font.reset();
}

std::optional<Date> MenuBarMenuController::nextTick() const {
    if (!m_rotateClocksTimer || !m_rotateClocksTimer->isActive())
        return std::nullopt;
    return m_rotateClocksTimer->fireDate();
}

// Each tick plans its successor, so the spacing can differ from one tick to the next.
// m_rotateClocksTimer must exist already.
void MenuBarMenuController::scheduleTick(double interval) {
    m_rotateClocksTimer->startAt(now().addingSeconds(interval), [this] { _rotateClocks(); });
}

// Also called directly after a settings change. If the clock's time is not up, such a call only
// redraws it and plans the next tick anew, without moving on.
void MenuBarMenuController::_rotateClocks() {
    if (!m_statusItem || !m_rotateClocksTimer)
        return;
    ClocksList& list = clocks();
    // The last clock left the menu bar before anyone stopped the rotation: show the icon
    // rather than the text of a clock that is not there.
    if (list.visibleClocksInMenuBar() == 0) {
        stopRotation();
        return;
    }
    const Date date = now();
    const double elapsed = date.secondsSince(*m_clockStartDate);
    // After the list shrank, the turn goes on from its end.
    const bool inList = m_clockIndex >= 0 && m_clockIndex < list.numClocks();
    const qsizetype from = inList ? m_clockIndex : list.numClocks() - 1;
    // The slack lets a tick that comes a hair early still count: with a delay of 5, an elapsed
    // 4.9995 passes because the limit is 4.999. Without it the same clock would be drawn again for
    // a tiny remaining interval.
    if (elapsed >= prefs().doubleForKey(key::MenuBarDelay) - kDelaySlack) {
        m_clockIndex = list.nextVisibleClockInMenuBarForIndex(from);
        m_clockStartDate = date;
    } else {
        if (elapsed < 0)
            m_clockStartDate = date; // the clock was set back: the same clock starts again
        if (!inList || !list.isVisibleInMenuBarAtIndex(m_clockIndex))
            m_clockIndex = list.nextVisibleClockInMenuBarForIndex(from); // it left the menu bar
    }
    // m_checkSize was worked out by the previous tick for the interval that has just passed, so
    // the width is measured again only when that interval could have changed it.
    if (m_checkSize)
        resize(date);
    _setImageAndTitleForDate(date);
    const double interval = _intervalForDate(date);
    m_checkSize = _checkSizeForDate(date, interval);
    scheduleTick(interval);
}

// Seconds until the next tick: the time left in this clock's turn or the time to the next change
// of its text, whichever is shorter. Expects a valid m_clockIndex and a start date.
double MenuBarMenuController::_intervalForDate(Date date) const {
    const ClocksList& list = clocks();
    const double remaining =
        list.visibleClocksInMenuBar() == 1
            ? kSingleClockInterval
            : prefs().doubleForKey(key::MenuBarDelay) - date.secondsSince(*m_clockStartDate);
    const double t = date.unixTime();
    // Seconds are followed only in the digital style. A fraction of .25 gives a wait of 0.75,
    // which puts the next tick on the full second.
    if (list.showSecondsAtIndex(m_clockIndex) && m_menuBarStyle == 0)
        return std::min(remaining, 1 - positiveModulo(t, 1));
    if (list.useBeatsAtIndex(m_clockIndex)) {
        // Beats count 86.4-second steps of the day at UTC+1.
        const double s = positiveModulo(t + 3600, 86400);
        // The end of the current beat, rounded up to a whole second so that the tick does not come
        // before it. At s = 100 the beat ends at 172.8, so next is 173 and the wait is 73. At s =
        // 172.5 the wait would be 0.5 and is raised to 1.
        const double next = std::ceil((std::floor(s / 86.4) + 1) * 86.4);
        return std::min(remaining, std::max(1.0, next - s));
    }
    // The local minute counts, so offsets that are not whole minutes work too: a local time 42
    // seconds into its minute gives a wait of 18.
    return std::min(remaining, 60 - positiveModulo(t + list.gmtDeltaAtIndex(m_clockIndex), 60));
}

// Tells whether the widest text may change before the next tick. Every visible clock is checked,
// not just the one on show, because the fixed width is the maximum over all of them. A change of
// minute alone does not count.
bool MenuBarMenuController::_checkSizeForDate(Date date, double interval) const {
    if (!m_fixedWidthClocks)
        return false;
    const ClocksList& list = clocks();
    const double from = date.unixTime();
    const double to = date.addingSeconds(interval).unixTime();
    for (qsizetype i = 0; i < list.numClocks(); ++i) {
        if (!list.isVisibleInMenuBarAtIndex(i))
            continue;
        const double delta = list.gmtDeltaAtIndex(i);
        // Days are compared by number in the clock's local time: from 86390 to 86405 local seconds
        // the number goes from 0 to 1, so the day changes.
        const bool dayChanges =
            std::floor((from + delta) / 86400) != std::floor((to + delta) / 86400);
        // The analog style and beats can change width only with the date, and this is checked only
        // in format 0. Other digital clocks are measured again at each local hour, which covers
        // midnight too.
        if (m_menuBarStyle != 0) {
            if (m_format == 0 && list.showDateOrWeekdayAtIndex(i) && dayChanges)
                return true;
        } else if (list.useBeatsAtIndex(i)) {
            if (m_format == 0 && list.showDateOrWeekdayOrDateChangeAtIndex(i) && dayChanges)
                return true;
        } else if (std::floor((from + delta) / 3600) != std::floor((to + delta) / 3600)) {
            return true;
        }
    }
    return false;
}

// Sets the fixed length for all visible clocks and hands the widest title to the item as a guide.
// Call it before drawing, since the centring depends on the length.
void MenuBarMenuController::resize(Date date) {
    const double length =
        clocks().maximumWidthForDate(date, m_format != 0, m_numChars, m_showLabel, measurer());
    m_statusItem->setLength(length + _extraLength());
    m_statusItem->setTitleGuide(widestText(date));
}

QString MenuBarMenuController::widestText(Date date) const {
    const ClocksList& list = clocks();
    QString widest;
    double widestWidth = -1;
    for (qsizetype i = 0; i < list.numClocks(); ++i) {
        if (!list.isVisibleInMenuBarAtIndex(i))
            continue;
        const QString text =
            m_menuBarStyle == 0 ? _digitalClockAtIndex(i, date) : _analogClockAtIndex(i, date);
        const double width = titleWidth(text);
        // Only a strictly wider text replaces the last one, so among equals the first clock in the
        // list wins. With no visible clock the result is empty.
        if (width > widestWidth) {
            widest = text;
            widestWidth = width;
        }
    }
    return widest;
}

// ---- Texts and images ----

QString MenuBarMenuController::_digitalClockAtIndex(qsizetype index, Date date) const {
    return m_format != 0 ? clocks().nameAndTimeAtIndex(index, date, true, m_numChars)
                         : clocks().digitalClockAtIndex(index, date, false);
}

QString MenuBarMenuController::_analogClockAtIndex(qsizetype index, Date date) const {
    return m_format != 0 ? clocks().nameAtIndex(index, true, m_numChars)
                         : clocks().analogClockAtIndex(index, date);
}

QImage MenuBarMenuController::_labelImageAtIndex(qsizetype index, double xOffset,
                                                 qreal scale) const {
    if (!m_showLabel || !m_context.images)
        return {};
    const std::optional<RGBA> color = clocks().labelColorAtIndex(index);
    return color ? m_context.images->labelImage(*color, xOffset, scale) : QImage();
}

MenuBarFace MenuBarMenuController::_clockFaceAtIndex(qsizetype index, Date date,
                                                     double xOffset) const {
    const ClocksList& list = clocks();
    MenuBarFace face;
    face.xOffset = xOffset;
    if (m_showLabel)
        face.labelColor = list.labelColorAtIndex(index);
    // Whole seconds since local midnight, from 0 to 86399, also for times before the epoch.
    const double seconds =
        std::floor(positiveModulo(date.unixTime() + list.gmtDeltaAtIndex(index), 86400));
    face.beats = list.useBeatsAtIndex(index);
    if (face.beats) {
        // The single hand goes round once a day, clockwise from the top: a quarter of the day,
        // 21600 seconds, gives -90 + 90 = 0, which points to three o'clock.
        face.hourAngle = seconds / -86400 * 360 + 90;
        return face;
    }
    const double hour = std::floor(seconds / 3600);
    const double minute = std::floor(positiveModulo(seconds, 3600) / 60);
    // The hour hand moves 30 degrees an hour and creeps on with the minutes. At 3:30 it is 90 -
    // (90 + 15) = -15, just past three o'clock, and the minute hand is 90 - 180 = -90, straight
    // down. Afternoon hours only add a full turn.
    face.hourAngle = 90 - (hour / 12 * 360 + minute / 60 * 30);
    face.minuteAngle = 90 - minute / 60 * 360;
    return face;
}

double MenuBarMenuController::titleWidth(const QString& title) const {
    return measurer().sizeOfText(title).width();
}

double MenuBarMenuController::centringOffset(double length, double titleWidth,
                                             double contentWidth) {
    // Half the spare width, less 6 points. Length 120 with a title of 60 and content of 13 leaves
    // 47, so the offset is 23 - 6 = 17. Up to 12 spare points give 0, and just above that the
    // result still cannot be negative.
    const double slack = length - std::ceil(titleWidth + contentWidth);
    return slack > 12 ? std::floor(slack * 0.5) - 6 : 0;
}

void MenuBarMenuController::_setImageAndTitleForDate(Date date) {
    if (!m_statusItem || m_clockIndex < 0)
        return;
    const double length = m_statusItem->length();
    QString title;
    QImage image, image2x;
    if (m_menuBarStyle != 0) {
        title = _analogClockAtIndex(m_clockIndex, date);
        // The picture is shifted only when the item has a fixed width and there is a title to
        // centre along with it; otherwise it stays at the left edge.
        const double x = m_fixedWidthClocks && !title.isEmpty()
                             ? centringOffset(length, titleWidth(title), kFaceContentWidth)
                             : 0;
        if (m_context.images) {
            const MenuBarFace face = _clockFaceAtIndex(m_clockIndex, date, x);
            image = m_context.images->clockFace(face, 1);
            image2x = m_context.images->clockFace(face, 2);
        }
    } else {
        title = _digitalClockAtIndex(m_clockIndex, date);
        double c = 0;
        // Without a label there is no pill to carry the offset, so nothing is measured and it
        // stays 0.
        if (m_fixedWidthClocks && m_showLabel && clocks().labelColorAtIndex(m_clockIndex))
            c = centringOffset(length, titleWidth(title), kLabelContentWidth);
        image = _labelImageAtIndex(m_clockIndex, c, 1);
        image2x = _labelImageAtIndex(m_clockIndex, c, 2);
    }
    // Icon-only hosts need something to draw: the program's icon where the clock has no image.
    if (image.isNull()) {
        image = menuBarIcon(1);
        image2x = menuBarIcon(2);
    }
    m_statusItem->setTitle(title);
    // Hosts that show no title get a digital clock's time in the icon.
    m_statusItem->setIconText(m_menuBarStyle == 0 ? title : QString());
    m_statusItem->setImage(image, image2x);
    m_statusItem->setToolTip(QCoreApplication::applicationName(), title);
}

// ---- The status menu ----

Dict MenuBarMenuController::menuOptions() const {
    return prefs().dictForKey(key::MenuBarMenuOptions);
}

bool MenuBarMenuController::showsLocalLine(const Dict& options) {
    return options.value(field::ShowWeekday).boolValue() ||
           options.value(field::ShowDate).boolValue() || options.value(field::ShowTime).boolValue();
}

// A group value other than these two takes in every clock.
bool MenuBarMenuController::inGroup(qsizetype index, qint64 group) const {
    if (group == kGroupVisible)
        return clocks().isVisibleInMenuBarAtIndex(index);
    if (group == kGroupHidden)
        return !clocks().isVisibleInMenuBarAtIndex(index);
    return true;
}

qsizetype MenuBarMenuController::clocksInGroup(qint64 group) const {
    qsizetype n = 0;
    for (qsizetype i = 0; i < clocks().numClocks(); ++i)
        n += inGroup(i, group) ? 1 : 0;
    return n;
}

// Adds a blank, disabled line that menuNeedsUpdate() later gives its title. It goes before the
// given action, or at the end when that is null. The menu owns it, and deleting it also takes it
// out of the menu.
QAction* MenuBarMenuController::addPlaceholder(QMenu* menu, QAction* before) {
    auto* item = new QAction(QStringLiteral(" "), menu);
    item->setEnabled(false);
    menu->insertAction(before, item);
    return item;
}

QAction* MenuBarMenuController::makeTransitionsItem(QMenu* menu) {
    auto* item = new QAction(L("DSTTransitions"), menu);
    auto* submenu = new QMenu(menu);
    submenu->setTitle(item->text());
    m_context.transitions->attach(submenu);
    item->setMenu(submenu);
    // QAction::setMenu() does not take ownership. The submenu belongs to the outer menu and would
    // outlive the item each time the options are rebuilt, so it is deleted along with the item.
    connect(item, &QObject::destroyed, submenu, &QObject::deleteLater);
    return item;
}

// Each optional block ends with its own separator, and a block without lines adds none.
// menuNeedsUpdate() and the notification handlers count on exactly this layout.
void MenuBarMenuController::_initMenu(QMenu* menu) {
    const Dict options = menuOptions();
    if (showsLocalLine(options)) {
        addPlaceholder(menu);
        menu->addSeparator();
    }
    if (options.value(field::ShowClocks).boolValue()) {
        const qsizetype n = clocksInGroup(options.value(field::ClocksGroup).integerValue());
        for (qsizetype i = 0; i < n; ++i)
            addPlaceholder(menu);
        // No separator for an empty group, or the position worked out for the DST item in
        // menuNeedsUpdate() would be off by one.
        if (n > 0)
            menu->addSeparator();
    }
    if (options.value(field::ShowDSTTransitions).boolValue()) {
        menu->addAction(makeTransitionsItem(menu));
        menu->addSeparator();
    }
    _addCommandsToMenu(menu);
}

QAction* MenuBarMenuController::addCommand(QMenu* menu, const char* title,
                                           StatusMenuCommand command) {
    QAction* item = menu->addAction(L(title));
    // The command number lets menuNeedsUpdate() find the item again whatever its title or
    // position.
    item->setData(int(command));
    connect(item, &QAction::triggered, this, [this, command] {
        if (m_context.commands)
            m_context.commands->perform(command);
    });
    return item;
}

void MenuBarMenuController::_addCommandsToMenu(QMenu* menu) {
    const qsizetype before = menu->actions().size();
    addCommand(menu, "Clocks", StatusMenuCommand::ShowClocksView)->setIcon(menuImage("menuClocks"));
    addCommand(menu, "CitiesAndTimeZones", StatusMenuCommand::ShowCitiesAndTimeZonesView)
        ->setIcon(menuImage("menuCitiesAndTimeZones"));
    addCommand(menu, "TimeConverter", StatusMenuCommand::ShowTimeConverterView)
        ->setIcon(menuImage("menuTimeConverter"));
    addCommand(menu, "MeetingPlanner", StatusMenuCommand::ShowMeetingPlannerView)
        ->setIcon(menuImage("menuMeetingPlanner"));
    menu->addSeparator();
    // Without a commands object the icon counts as visible, which gives the shorter menu.
    const bool dockIcon =
        !m_context.commands || m_context.commands->applicationIconInDockIsVisible();
    if (dockIcon) {
        addCommand(menu, "Preferences...", StatusMenuCommand::ShowPreferences);
        addCommand(menu, "ClocksPalette", StatusMenuCommand::ShowClocksPalette);
        menu->addSeparator();
        const bool active = m_context.commands && m_context.commands->applicationIsActive();
        addCommand(menu, active ? "BringAllToFront" : "BringToFront",
                   StatusMenuCommand::BringAllWindowsToFront);
        addCommand(menu, "QuitHoralith", StatusMenuCommand::Terminate);
    } else {
        // The menu stands in for the application menu, which is not shown.
        addCommand(menu, "AboutHoralith", StatusMenuCommand::ShowAbout);
        addCommand(menu, "CheckForUpdates", StatusMenuCommand::CheckForUpdates);
        addCommand(menu, "Help", StatusMenuCommand::ShowHelp);
        menu->addSeparator();
        addCommand(menu, "Preferences...", StatusMenuCommand::ShowPreferences);
        menu->addSeparator();
        addCommand(menu, "ImportCities", StatusMenuCommand::ImportCities);
        menu->addSeparator();
        addCommand(menu, "LookupWeatherStationIndicator",
                   StatusMenuCommand::LookupWeatherStationIndicator);
        addCommand(menu, "LookupCoordinates", StatusMenuCommand::LookupCoordinates);
        addCommand(menu, "LookupUTCOffsetAndDST", StatusMenuCommand::LookupUTCOffsetAndDST);
        menu->addSeparator();
        addCommand(menu, "ClocksPalette", StatusMenuCommand::ShowClocksPalette);
        addCommand(menu, "WeatherReports", StatusMenuCommand::ShowWeatherReports);
        menu->addSeparator();
        addCommand(menu, "BringAllToFront", StatusMenuCommand::BringAllWindowsToFront);
        addCommand(menu, "QuitHoralith", StatusMenuCommand::Terminate);
    }
    // Counts what this call added, separators included. The handlers treat that many items at the
    // end of the menu as the commands, so nothing may be added below them without being counted
    // here.
    m_numberOfItems = menu->actions().size() - before;
}

// Runs each time the menu is about to show. It walks the clocks in the same order and with the
// same group test that gave the number of placeholders, so the kept-th clock belongs to the
// kept-th line.
void MenuBarMenuController::menuNeedsUpdate(QMenu* menu) {
    if (m_context.commands)
        m_context.commands->updatePaneItems(menu);
    const Date date = now();
    const Dict options = menuOptions();
    const QList<QAction*> items = menu->actions();
    // Titles go only to the placeholders the menu was built with.
    auto setTitle = [&](qsizetype at, const QString& title) {
        // The position may lie past the end or on a separator or submenu when the lines and the
        // clocks are out of step; such a title is dropped.
        if (at < items.size() && !items[at]->isSeparator() && !items[at]->menu())
            items[at]->setText(title);
    };
    const ClocksList& list = clocks();
    qsizetype b = 0;
    if (showsLocalLine(options)) {
        setTitle(0, list.localClockForDate(date, options));
        // Two places are taken: the local line and its separator.
        b = 2;
    }
    qsizetype kept = 0;
    if (options.value(field::ShowClocks).boolValue()) {
        const qint64 group = options.value(field::ClocksGroup).integerValue();
        const auto transition = options.value(field::ShowDSTTransitions).boolValue()
                                    ? ClocksList::Transition::Shown
                                    : ClocksList::Transition::Hidden;
        for (qsizetype i = 0; i < list.numClocks(); ++i) {
            if (!inGroup(i, group))
                continue;
            setTitle(b + kept, list.digitalClockAtIndex(i, date, transition));
            ++kept;
        }
    }
    if (options.value(field::ShowDSTTransitions).boolValue()) {
        // The DST item follows the clocks and their separator. With the local line and 3 clocks, b
        // is 2 and the item is at 2 + 3 + 1 = 6. Without clocks there is no such separator, and it
        // is at b.
        const qsizetype at = kept == 0 ? b : b + kept + 1;
        if (at < items.size() && items[at]->menu())
            m_context.transitions->setDate(
                date, quint64(options.value(field::TransitionDateStyle).integerValue()));
    }
    // This title depends on whether the program is active now. Without the Dock icon the menu was
    // built with one fixed title, which is left alone.
    if (m_context.commands && m_context.commands->applicationIconInDockIsVisible()) {
        for (QAction* item : items)
            if (item->data().toInt() == int(StatusMenuCommand::BringAllWindowsToFront))
                item->setText(L(m_context.commands->applicationIsActive() ? "BringAllToFront"
                                                                          : "BringToFront"));
    }
}

// ---- Notifications ----

void MenuBarMenuController::tickAfterSettingChange() {
    if (!isRotating())
        return;
    // Forces a new measurement in fixed width mode. The setting may have changed the texts, while
    // the last tick asked for one only at a change of hour or day.
    m_checkSize = m_fixedWidthClocks;
    _rotateClocks();
}

void MenuBarMenuController::onStatusItemMenuOptionsChanged(const Notification&) {
    if (!m_statusItem)
        return;
    QMenu* menu = m_menu.get();
    // Everything above the commands goes, and the blocks are built again for the new options.
    // Deleting an action removes it from the menu, so the list shrinks with each pass.
    while (menu->actions().size() > m_numberOfItems)
        delete menu->actions().first();
    // Each block goes on top, so they read local line, clocks, DST changes.
    auto onTop = [menu](QAction* item) {
        menu->insertAction(menu->actions().value(0, nullptr), item);
    };
    auto separator = [menu] {
        auto* s = new QAction(menu);
        s->setSeparator(true);
        return s;
    };
    const Dict options = menuOptions();
    if (options.value(field::ShowDSTTransitions).boolValue()) {
        // Since each item goes to the very top, a block's separator is inserted before the lines
        // that stand above it.
        onTop(separator());
        onTop(makeTransitionsItem(menu));
    }
    if (options.value(field::ShowClocks).boolValue()) {
        const qsizetype n = clocksInGroup(options.value(field::ClocksGroup).integerValue());
        if (n > 0) {
            onTop(separator());
            for (qsizetype i = 0; i < n; ++i)
                addPlaceholder(menu, menu->actions().value(0, nullptr));
        }
    }
    if (showsLocalLine(options)) {
        onTop(separator());
        addPlaceholder(menu, menu->actions().value(0, nullptr));
    }
}

void MenuBarMenuController::onStatusItemDisplayChanged(const Notification&) {
    readDisplaySettings();
    tickAfterSettingChange();
}

// The delay is read from the preferences at each tick, so there is no copy to renew. The tick at
// once applies the new delay to the clock on show, which may end its turn.
void MenuBarMenuController::onStatusItemDelayChanged(const Notification&) {
    tickAfterSettingChange();
}

void MenuBarMenuController::onStatusItemFixedWidthChanged(const Notification&) {
    m_fixedWidthClocks = prefs().boolForKey(key::FixedWidthClocksInMenuBar);
    if (!isRotating())
        return;
    // Turning fixed width off gives the item its free length back here. Turning it on needs
    // nothing more, as the tick below then measures and resizes.
    if (!m_fixedWidthClocks) {
        m_statusItem->setLength(StatusItem::kVariableLength);
        m_statusItem->setTitleGuide({});
    }
    tickAfterSettingChange();
}

void MenuBarMenuController::onClocksChanged(const Notification& n) {
    if (!m_statusItem)
        return;
    // A notice that does not say what it affects is taken to concern the menu bar; one that does
    // must name VisibleInMenuBar.
    bool concernsMenuBar = true;
    if (n.userInfo.contains(msg::ChangeAffectsKey)) {
        concernsMenuBar = false;
        for (const Value& affected : n.userInfo.value(msg::ChangeAffectsKey).array())
            concernsMenuBar = concernsMenuBar || affected.string() == field::VisibleInMenuBar;
    }
    if (concernsMenuBar && isRotating()) {
        // After a reorder the old index may mean another clock, so the turn begins again at the
        // top with a full delay.
        if (n.userInfo.value(msg::ClocksOrderChangedKey).boolValue()) {
            m_clockIndex = clocks().nextVisibleClockInMenuBarForIndex(clocks().numClocks() - 1);
            m_clockStartDate = now();
        }
        tickAfterSettingChange();
    }
    // The clock lines are rebuilt whether or not the rotation runs or the menu bar is concerned,
    // because the menu can also list hidden clocks.
    const Dict options = menuOptions();
    if (!options.value(field::ShowClocks).boolValue())
        return;
    QMenu* menu = m_menu.get();
    const qsizetype f = showsLocalLine(options) ? 2 : 0;
    // The items that stay: two for the local line, two for the DST block and the commands. What
    // lies between, from f on, is the old clock lines and their separator.
    const qsizetype keep =
        f + (options.value(field::ShowDSTTransitions).boolValue() ? 2 : 0) + m_numberOfItems;
    // Removing at f moves the next item into its place, so f stays fixed. The second test keeps
    // at(f) within the list.
    while (menu->actions().size() > keep && f < menu->actions().size())
        delete menu->actions().at(f);
    const qsizetype count = clocksInGroup(options.value(field::ClocksGroup).integerValue());
    if (count < 1)
        return;
    auto* s = new QAction(menu);
    s->setSeparator(true);
    // The separator goes in first and each placeholder is then put at f above it, so it ends up
    // below the clock lines.
    menu->insertAction(menu->actions().value(f, nullptr), s);
    for (qsizetype i = 0; i < count; ++i)
        addPlaceholder(menu, menu->actions().value(f, nullptr));
}

void MenuBarMenuController::onDockIconVisibilityChanged(const Notification&) {
    if (!m_statusItem)
        return;
    QMenu* menu = m_menu.get();
    // The commands are the last block, so their old number is taken off the end.
    // _addCommandsToMenu() then builds the set for the new icon state and stores the new count,
    // which the next change relies on.
    for (qsizetype i = 0; i < m_numberOfItems && !menu->actions().isEmpty(); ++i)
        delete menu->actions().last();
    _addCommandsToMenu(menu);
}

} // namespace hrl
