// The clocks in the tray: timing, sizing, texts and images of the item, the status menu and
// its notices; over a private bus with a watcher, a host and libdbusmenu-glib; and without
// any tray.
#include "../model/ClocksListFixture.h"
#include "../model/DateTimeServiceFixture.h"

#include "app/AppController.h"
#include "app/ApplicationServices.h"
#include "app/MenuBarMenuController.h"
#include "app/TransitionsMenuController.h"
#include "model/MessageNames.h"
#include "model/TextMeasurer.h"
#include "platform/bundles/Bundle.h"
#include "platform/dbus/DBusMenuExporter.h"
#include "platform/dbus/SystemBus.h"
#include "platform/process/NotificationCenter.h"

#include "PrivateBus.h"
#include "StatusHost.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <cmath>

namespace hrl {
namespace {

using test::withField;
using test::zoneClock;

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// 7 points a character, so that widths follow the texts.
class FixedMeasurer final : public TextMeasurer {
public:
    // A five-character text is 35 points wide, so expected widths can be worked out from the
    // length of the title.
    QSizeF sizeOfText(const QString& text) const override { return {7.0 * text.size(), 14}; }
};

struct RecordingImages : MenuBarImageSource {
    QList<double> labelOffsets;
    QList<MenuBarFace> faces;
    QImage labelImage(const RGBA& c, double xOffset, qreal scale) override {
        // The controller asks for a picture at more than one scale, so recording at scale 1 alone
        // gives one entry for each picture.
        if (scale == 1)
            labelOffsets << xOffset;
        // The offset widens the image before scaling: an offset of 9 at scale 2 gives (11 + 9) x 2
        // = 40 pixels. The flat fill lets the bus test predict the bytes of a pixel.
        QImage image(int((11 + xOffset) * scale), int(10 * scale), QImage::Format_ARGB32);
        image.fill(QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a)));
        return image;
    }
    QImage clockFace(const MenuBarFace& face, qreal scale) override {
        if (scale == 1)
            faces << face;
        QImage image(int((21 + face.xOffset) * scale), int(22 * scale), QImage::Format_ARGB32);
        image.fill(Qt::white);
        return image;
    }
};

// The two flags are the answers the controller gets when it asks about the application. Tests set
// them first and then open the menu or post the notice that makes the controller ask.
struct RecordingCommands : StatusMenuCommands {
    QList<StatusMenuCommand> performed;
    bool dockIcon = true;
    bool active = false;
    int paneUpdates = 0;
    void perform(StatusMenuCommand c) override { performed << c; }
    bool applicationIconInDockIsVisible() const override { return dockIcon; }
    bool applicationIsActive() const override { return active; }
    void updatePaneItems(QMenu*) override { ++paneUpdates; }
};

// Flattens a menu to one string per item, with "--" for a separator and a leading ">" for an item
// that has a submenu, so that whole menus compare as lists.
QStringList texts(const QMenu& menu) {
    QStringList out;
    for (const QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("--")
                : a->menu()      ? QStringLiteral(">") + a->text()
                                 : a->text());
    return out;
}

// The commands expected while the Dock icon is visible. Just the wording of the bring-to-front
// item depends on whether the application is active.
QStringList dockCommands(bool active = false) {
    return {L("Clocks"),
            L("CitiesAndTimeZones"),
            L("TimeConverter"),
            L("MeetingPlanner"),
            "--",
            L("Preferences..."),
            L("ClocksPalette"),
            "--",
            L(active ? "BringAllToFront" : "BringToFront"),
            L("QuitHoralith")};
}

// The longer set expected once the Dock icon is hidden; it adds items such as About, Help and the
// lookups to the menu.
QStringList agentCommands() {
    return {L("Clocks"),
            L("CitiesAndTimeZones"),
            L("TimeConverter"),
            L("MeetingPlanner"),
            "--",
            L("AboutHoralith"),
            L("CheckForUpdates"),
            L("Help"),
            "--",
            L("Preferences..."),
            "--",
            L("ImportCities"),
            "--",
            L("LookupWeatherStationIndicator"),
            L("LookupCoordinates"),
            L("LookupUTCOffsetAndDST"),
            "--",
            L("ClocksPalette"),
            L("WeatherReports"),
            "--",
            L("BringAllToFront"),
            L("QuitHoralith")};
}

class MenuBar : public test::ClocksListFixture {
protected:
    // Rotation is on with a delay of 5 seconds, and the timing tests count on that number. The
    // options are written here too, so each test begins with a menu of commands alone.
    MenuBar() {
        DateTimeSystem system;
        auto locale = std::make_unique<test::FixedLocale>();
        locale->id = QStringLiteral("en_GB");
        system.locale = std::move(locale);
        system.timeZone = std::make_unique<test::FixedZone>();
        system.clock = std::make_unique<test::ClockSetter>();
        service = std::make_unique<VLDateTimePreferences>(std::move(system), &prefs);
        dateTime = service.get();
        prefs.setBool(key::RotateClocksInMenuBar, true);
        prefs.setDouble(key::MenuBarDelay, 5);
        setOptions({});
    }
    // Status-menu options: everything off but what is given.
    void setOptions(const Dict& on) {
        // Each option is written out, so no stored default can add a block to the menu. The
        // caller's entries are inserted afterwards and replace the values here.
        Dict o{{field::ShowWeekday, false},
               {field::ShowDate, false},
               {field::ShowTime, false},
               {field::ShowClocks, false},
               {field::ClocksGroup, 0},
               {field::ShowDSTTransitions, false},
               {field::TransitionDateStyle, 1},
               {field::WeekdayStyle, 4},
               {field::DateStyle, 1}};
        for (auto it = on.begin(); it != on.end(); ++it)
            o.insert(it.key(), it.value());
        prefs.setDict(key::MenuBarMenuOptions, o);
    }
    MenuBarMenuController& start(const QList<Dict>& clocks, QDBusConnection* connection = nullptr) {
        // This destroys the list of an earlier start, which a controller still alive would go on
        // pointing to. A test that starts a second time resets the controller first.
        list = make(clocks);
        transitions = std::make_unique<TransitionsMenuController>(list.get(), service.get());
        MenuBarMenuControllerContext c;
        c.clocks = list.get();
        c.prefs = &prefs;
        c.commands = &commands;
        c.images = &images;
        c.transitions = transitions.get();
        c.measurer = &measurer;
        // Without a connection from the caller the item gets a bus address that leads nowhere. It
        // still keeps its title, image and length, which is what most of the tests read.
        QDBusConnection bus = connection ? *connection : noBus.connection();
        c.makeStatusItem = [bus] { return std::make_unique<StatusItem>(bus, false); };
        controller = std::make_unique<MenuBarMenuController>(std::move(c));
        controller->showClocksInMenuBar();
        return *controller;
    }
    // Runs the ticks due in the next `seconds`; how many there were.
    int wakeUpsWithin(double seconds) {
        // The end is fixed before any tick runs, and a tick exactly at the end still counts. An
        // empty next tick stops the loop.
        const Date end = time.source.now().addingSeconds(seconds);
        int n = 0;
        for (auto t = controller->nextTick(); t && *t <= end; t = controller->nextTick(), ++n)
            time.source.advanceTo(*t);
        // Moves on through the time left after the last tick, so that consecutive calls cover
        // adjoining spans.
        time.source.advanceTo(end);
        return n;
    }
    // Needs a scheduled tick, because the optional is read without a check.
    double elapsedToNextTick() const {
        return controller->nextTick()->secondsSince(time.source.now());
    }
    // The offset is in seconds from UTC, so 3600 is UTC+1. Fields in extra replace those of the
    // plain zone clock.
    static Dict clockIn(const char* name, int index, int32_t offset, const Dict& extra = {}) {
        Dict c = zoneClock(QString::fromLatin1(name), index, offset);
        for (auto it = extra.begin(); it != extra.end(); ++it)
            c.insert(it.key(), it.value());
        return c;
    }
    // Tests read the controller right after posting, so they depend on the notice being handled
    // before this returns.
    void post(QLatin1String name, const Dict& info = {}) {
        NotificationCenter::defaultCenter().post(name, QString(msg::Object), info);
    }

    // Members are destroyed in reverse order, so the controller goes first, then the transitions
    // menu and the list it points to, and the service last.
    std::unique_ptr<VLDateTimePreferences> service;
    BusConnection noBus{QStringLiteral("unix:path=/nonexistent/horalith-bus")};
    FixedMeasurer measurer;
    RecordingImages images;
    RecordingCommands commands;
    std::unique_ptr<ClocksList> list;
    std::unique_ptr<TransitionsMenuController> transitions;
    std::unique_ptr<MenuBarMenuController> controller;
};

// ---- Timing ----

TEST_F(MenuBar, OneClockTicksAtMinutesOrSecondsAndNeverRotates) {
    time.source.setNow(Date::fromCivilUTC(2024, 1, 15, 12, 0, 20.25));
    MenuBarMenuController& c = start({clockIn("c0", 0, 0)});
    EXPECT_DOUBLE_EQ(elapsedToNextTick(), 39.75); // to the real minute, fractions counted
    // The ticks fall at 12:01:00 through 13:00:00, which is 60 of them before the span ends at
    // 13:00:20.25.
    EXPECT_EQ(wakeUpsWithin(3600), 60);
    EXPECT_EQ(c.clockIndex(), 0);

    controller.reset();
    start({clockIn("c0", 0, 0, {{field::ShowSeconds, true}})});
    EXPECT_EQ(wakeUpsWithin(3600), 3600);
    // An analog face never ticks every second.
    controller.reset();
    prefs.setInteger(key::MenuBarStyle, 1);
    start({clockIn("c0", 0, 0, {{field::ShowSeconds, true}})});
    EXPECT_EQ(wakeUpsWithin(600), 10);
}

TEST_F(MenuBar, RotatesOnceTheDelayHasPassed) {
    time.source.setNow(Date::fromCivilUTC(2024, 1, 15, 12, 0, 0.3));
    const Dict seconds{{field::ShowSeconds, true}};
    MenuBarMenuController& c =
        start({clockIn("c0", 0, 0, seconds), clockIn("c1", 1, 0, seconds),
               withField(clockIn("hidden", 2, 0), field::VisibleInMenuBar, false),
               clockIn("c3", 3, 0, seconds)});
    const Date begin = time.source.now();
    // Each entry holds the seconds since the start and the index that came into view.
    QList<std::pair<double, qsizetype>> changes;
    qsizetype shown = c.clockIndex();
    // Sixteen seconds take in the changes at 5, 10 and 15 and end before a fourth at 20. Starting
    // at 0.3 s past the minute puts the whole-second ticks at 0.7, 1.7 and so on, so a change at
    // exactly 5 needs a tick of its own.
    while (time.source.now().secondsSince(begin) < 16) {
        time.source.advanceTo(*c.nextTick());
        // The assignment inside the braces stores the new index as the one to compare with on the
        // next pass.
        if (c.clockIndex() != shown)
            changes.append({time.source.now().secondsSince(begin), shown = c.clockIndex()});
    }
    ASSERT_EQ(changes.size(), 3);
    // Ticks at whole seconds, and one at the deadline: 5 s after each change.
    EXPECT_NEAR(changes[0].first, 5, 1e-6);
    EXPECT_EQ(changes[0].second, 1);
    EXPECT_NEAR(changes[1].first, 10, 1e-6);
    EXPECT_EQ(changes[1].second, 3); // the hidden clock is skipped
    // After index 3, the last clock, the rotation wraps round to the first.
    EXPECT_EQ(changes[2].second, 0);

    // The change comes at the first tick at or after 4.999 s.
    const struct {
        double elapsed;
        bool changes;
    } cases[] = {{4.998, false}, {4.9995, true}, {5.2, true}};
    // The full delay is 5 s, but 4.9995 already counts as passed, so a tick that comes a fraction
    // of a millisecond early does not cost the clock another round.
    for (const auto& k : cases) {
        controller.reset();
        start({clockIn("c0", 0, 0), clockIn("c1", 1, 0)});
        time.source.setNow(time.source.now().addingSeconds(k.elapsed));
        controller->_rotateClocks();
        EXPECT_EQ(controller->clockIndex() == 1, k.changes) << k.elapsed;
    }
}

TEST_F(MenuBar, ClockSetBackKeepsTheClockAndStartsItsTimeAgain) {
    MenuBarMenuController& c = start({clockIn("c0", 0, 0), clockIn("c1", 1, 0)});
    time.source.advance(3);
    c._rotateClocks();
    // Three seconds in, the clock goes back ten minutes, to 597 s before the rotation's start.
    // Measured from the old start, the next change would be 602 s away.
    time.source.setNow(time.source.now().addingSeconds(-600));
    c._rotateClocks();
    EXPECT_EQ(c.clockIndex(), 0);
    EXPECT_DOUBLE_EQ(elapsedToNextTick(), 5); // a full delay from the set-back moment
    time.source.advance(4.9);
    c._rotateClocks();
    // 4.9 s after the restart is still short of the threshold, although more time than one delay
    // has passed since the controller started.
    EXPECT_EQ(c.clockIndex(), 0);
}

TEST_F(MenuBar, BeatsTickAtTheNextBeatOfTheUtcPlusOneDay) {
    MenuBarMenuController& c = start({clockIn("BMT", 0, 3600, {{field::UseBeats, true}})});
    // Seconds of the UTC+1 day -> the next tick, at the whole second after the beat.
    const struct {
        double s;
        double interval;
    } cases[] = {{0, 87}, {86, 1}, {86.5, 86.5}, {86.9, 86.1}, {172.5, 1}, {86399.5, 1}};
    // A beat is 86.4 s. From 0 the next beat is at 86.4, so the tick comes at 87; from 86.5 the
    // next is at 172.8, so the tick comes at 173, which is 86.5 away. From 172.5 the same second
    // is just 0.5 away, yet 1 is expected: the interval does not drop below a second here.
    for (const auto& k : cases) {
        // The seconds argument runs far past 59, up to 86399.5, so that one number covers the
        // whole day.
        const Date d = Date::fromCivilUTC(2024, 1, 14, 23, 0, k.s); // 23:00 UTC is 00:00 at UTC+1
        EXPECT_NEAR(c._intervalForDate(d), k.interval, 1e-6) << k.s;
    }
}

// ---- Width ----

TEST_F(MenuBar, FixedWidthIsMeasuredAgainWhenTheHourChanges) {
    prefs.setBool(key::FixedWidthClocksInMenuBar, true);
    time.source.setNow(Date::fromCivilUTC(2024, 1, 15, 9, 58));
    MenuBarMenuController& c = start({clockIn("c0", 0, 0)});
    // The title guide is the text the fixed width was measured from.
    const QString at958 = c.statusItem()->titleGuide();
    EXPECT_FALSE(at958.isEmpty());
    EXPECT_GT(c.statusItem()->length(), 0);
    // The check looks ahead to the next tick: from 9:58 that is 9:59, still in the same hour.
    EXPECT_FALSE(c.checkSize());
    time.source.advanceTo(*c.nextTick()); // 9:59: the next tick changes the hour
    EXPECT_TRUE(c.checkSize());
    EXPECT_EQ(c.statusItem()->titleGuide(), at958); // not measured again yet
    time.source.advanceTo(*c.nextTick());           // 10:00
    EXPECT_FALSE(c.checkSize());
    EXPECT_EQ(c.statusItem()->titleGuide(), c.statusItem()->title());
    EXPECT_NE(c.statusItem()->titleGuide(), at958);

    // Off: variable length, and the hour no longer matters.
    prefs.setBool(key::FixedWidthClocksInMenuBar, false);
    // The stored preference and the notice go together; the length is expected to change once the
    // notice is posted.
    post(msg::MenuBarMenuFixedWidthChanged);
    EXPECT_EQ(c.statusItem()->length(), StatusItem::kVariableLength);
    EXPECT_TRUE(c.statusItem()->titleGuide().isEmpty());
    // 60 s after 10:59 the hour does change, so false here comes from the width being variable.
    EXPECT_FALSE(c._checkSizeForDate(Date::fromCivilUTC(2024, 1, 15, 10, 59), 60));
}

TEST_F(MenuBar, ContentIsCentredInAFixedWidth) {
    // The offset is half the free space, rounded down, less 6. For a length of 62, 62 - (35 + 13)
    // = 14, and half of that less 6 is 1; for 61 the half is 6.5, which rounds down to 6 and
    // leaves 0.
    const struct {
        double length, title, content, offset;
    } cases[] = {
        {60, 35, 13, 0}, {61, 35, 13, 0}, {62, 35, 13, 1}, {80, 35.2, 13, 9}, {93, 40, 23, 9}};
    for (const auto& k : cases)
        EXPECT_EQ(MenuBarMenuController::centringOffset(k.length, k.title, k.content), k.offset)
            << k.length;

    // A short clock beside a long one: its label image grows to the left by the offset.
    prefs.setBool(key::FixedWidthClocksInMenuBar, true);
    prefs.setBool(key::ShowLabelInMenuBar, true);
    MenuBarMenuController& c = start({clockIn("c0", 0, 0, {{field::Label, 1}}),
                                      clockIn("A much longer name", 1, 0, {{field::Label, 1}})});
    // The same sum as in the table above, with 7 points a character and 13 for the content. The
    // width comes from the longer clock, so the short one shown first has room to spare.
    const double slack =
        c.statusItem()->length() - std::ceil(7.0 * c.statusItem()->title().size() + 13);
    // With 12 or less the formula gives no positive offset, and the checks below would say nothing
    // about centring.
    ASSERT_GT(slack, 12);
    EXPECT_EQ(images.labelOffsets.last(), std::floor(slack * 0.5) - 6);
    EXPECT_EQ(c.statusItem()->image().width(), 11 + int(images.labelOffsets.last()));
    // Without fixed width: the base image.
    prefs.setBool(key::FixedWidthClocksInMenuBar, false);
    post(msg::MenuBarMenuFixedWidthChanged);
    EXPECT_EQ(images.labelOffsets.last(), 0);
}

// ---- Texts and images ----

TEST_F(MenuBar, TextsImagesAndIconMode) {
    prefs.setBool(key::ShowLabelInMenuBar, true);
    MenuBarMenuController& c =
        start({clockIn("c0", 0, 0, {{field::Label, 2}}), clockIn("c1", 1, 3600)});
    // The simulated clock stands still for the rest of this test, so this one date also gives the
    // expected text after each change of display.
    const Date d = time.source.now();
    EXPECT_EQ(c.statusItem()->title(), list->digitalClockAtIndex(0, d, false));
    EXPECT_EQ(c.statusItem()->toolTip().title, QCoreApplication::applicationName());
    EXPECT_EQ(c.statusItem()->toolTip().description, c.statusItem()->title());
    EXPECT_EQ(c.statusItem()->image().size(), QSize(11, 10));
    // Name format, cut to the chosen characters.
    prefs.setInteger(key::MenuBarClockFormat, 1);
    prefs.setBool(key::TruncateCityInMenuBar, true);
    prefs.setInteger(key::MenuBarMaxChars, 1);
    post(msg::MenuBarMenuDisplayChanged);
    EXPECT_EQ(c.statusItem()->title(), list->nameAndTimeAtIndex(0, d, true, 1));
    // Analog: the face image with the caption.
    prefs.setInteger(key::MenuBarStyle, 1);
    prefs.setInteger(key::MenuBarClockFormat, 0);
    post(msg::MenuBarMenuDisplayChanged);
    EXPECT_EQ(c.statusItem()->title(), list->analogClockAtIndex(0, d));
    EXPECT_EQ(c.statusItem()->image().size(), QSize(21, 22));
    EXPECT_EQ(images.faces.last().labelColor, list->labelColorAtIndex(0));

    // Stopping the rotation keeps the item but turns it into an icon: no title, and a square
    // length instead of one that follows the text.
    c.stopRotation();
    EXPECT_FALSE(c.isRotating());
    EXPECT_TRUE(c.statusItem()->title().isEmpty());
    EXPECT_EQ(c.statusItem()->length(), StatusItem::kSquareLength);
    c.startRotation();
    EXPECT_TRUE(c.isRotating());
}

TEST_F(MenuBar, FaceHands) {
    prefs.setInteger(key::MenuBarStyle, 1);
    MenuBarMenuController& c =
        start({clockIn("c0", 0, 0), clockIn("BMT", 1, 3600, {{field::UseBeats, true}})});
    // Angles run counterclockwise from three o'clock: hour 90 - 30 x hour - minute / 2, minute 90
    // - 6 x minute. At 6:30 that is 90 - 180 - 15 = -105 and 90 - 180 = -90. Neither is wrapped,
    // so 23:45 gives 90 - 690 - 22.5 = -622.5. The 30 seconds in the date leave both hands where
    // they are.
    const struct {
        int hour, minute;
        double hourAngle, minuteAngle;
    } cases[] = {{3, 0, 0, 90}, {6, 30, -105, -90}, {12, 0, -270, 90}, {23, 45, -622.5, -180}};
    for (const auto& k : cases) {
        const MenuBarFace f =
            c._clockFaceAtIndex(0, Date::fromCivilUTC(2024, 1, 15, k.hour, k.minute, 30), 0);
        EXPECT_FALSE(f.beats);
        EXPECT_DOUBLE_EQ(f.hourAngle, k.hourAngle) << k.hour << ":" << k.minute;
        EXPECT_DOUBLE_EQ(f.minuteAngle, k.minuteAngle) << k.hour << ":" << k.minute;
    }
    // Beats: one hand, a full turn a day; 11:00 UTC is noon at UTC+1.
    const MenuBarFace beats = c._clockFaceAtIndex(1, Date::fromCivilUTC(2024, 1, 15, 11), 4);
    EXPECT_TRUE(beats.beats);
    // Noon is half a turn from the top, so 90 - 180 = -90. The offset passed in comes back
    // unchanged in the face.
    EXPECT_DOUBLE_EQ(beats.hourAngle, -90);
    EXPECT_EQ(beats.xOffset, 4);
}

// ---- The status menu ----

TEST_F(MenuBar, MenuBlocksAndCommands) {
    setOptions({{field::ShowDate, true},
                {field::ShowClocks, true},
                {field::ClocksGroup, 1},
                {field::ShowDSTTransitions, true}});
    MenuBarMenuController& c =
        start({clockIn("c0", 0, 0), withField(clockIn("c1", 1, 0), field::VisibleInMenuBar, false),
               clockIn("c2", 2, 3600)});
    QMenu& menu = *c.menu();
    // The time-dependent items are single spaces until the menu opens. The local line is at 0, the
    // clocks at 2 and 3 and the submenu at 5, so the commands begin at 7. The clock hidden from
    // the menu bar is not in group 1 and gets no item.
    EXPECT_EQ(texts(menu),
              QStringList({" ", "--", " ", " ", "--", ">" + L("DSTTransitions"), "--"}) +
                  dockCommands());
    // The count takes in the commands and their separators but none of the blocks above them.
    EXPECT_EQ(c.numberOfItems(), dockCommands().size());

    // Before it opens: the local line, the clocks of the group, the submenu's date.
    commands.active = true;
    // Opening the menu is what fills in the texts and reads whether the application is active, so
    // the flag has to be set before this signal.
    Q_EMIT menu.aboutToShow();
    const Date d = time.source.now();
    const QStringList filled = texts(menu);
    EXPECT_EQ(filled[0], list->localClockForDate(d, prefs.dictForKey(key::MenuBarMenuOptions)));
    EXPECT_EQ(filled[2], list->digitalClockAtIndex(0, d, ClocksList::Transition::Shown));
    EXPECT_EQ(filled[3], list->digitalClockAtIndex(2, d, ClocksList::Transition::Shown));
    EXPECT_EQ(filled.mid(7), dockCommands(true));
    EXPECT_EQ(transitions->date(), d);
    EXPECT_EQ(commands.paneUpdates, 1);

    // Every clock changes group: the placeholders follow.
    list->setIsVisible(true, 1, field::VisibleInMenuBar);
    post(msg::ClocksChangedFromPane);
    // The local line keeps the text from the last opening, while the clock items are built anew
    // and stay blank until the next one. A third clock moves the commands down to 8.
    EXPECT_EQ(texts(menu).mid(0, 8),
              QStringList({filled[0], "--", " ", " ", " ", "--", ">" + L("DSTTransitions"), "--"}));

    // A command reaches the application.
    for (QAction* a : menu.actions())
        if (a->text() == L("ClocksPalette"))
            a->trigger();
    EXPECT_EQ(commands.performed, QList<StatusMenuCommand>{StatusMenuCommand::ShowClocksPalette});

    // The Dock icon goes: the command set of an agent.
    commands.dockIcon = false;
    post(msg::DockIconVisibilityChanged);
    // The commands are replaced below the blocks, which keep their eight places.
    EXPECT_EQ(texts(menu).mid(8), agentCommands());
    EXPECT_EQ(c.numberOfItems(), agentCommands().size());
}

TEST_F(MenuBar, OptionsChangedOnACommandsOnlyMenu) {
    MenuBarMenuController& c = start({clockIn("c0", 0, 0), clockIn("c1", 1, 0)});
    // With each option off there are no blocks, and so no separator above the first command
    // either.
    EXPECT_EQ(texts(*c.menu()), dockCommands());
    setOptions(
        {{field::ShowWeekday, true}, {field::ShowClocks, true}, {field::ShowDSTTransitions, true}});
    post(msg::MenuBarMenuOptionsChanged);
    EXPECT_EQ(texts(*c.menu()),
              QStringList({" ", "--", " ", " ", "--", ">" + L("DSTTransitions"), "--"}) +
                  dockCommands());
    // And back to commands only.
    setOptions({});
    post(msg::MenuBarMenuOptionsChanged);
    EXPECT_EQ(texts(*c.menu()), dockCommands());
}

// ---- Notices and lifecycle ----

TEST_F(MenuBar, ClockChangesRestartOrLeaveTheRotation) {
    MenuBarMenuController& c = start({clockIn("c0", 0, 0), clockIn("c1", 1, 0)});
    // With two clocks this first tick is the rotation's own change, so the notices below find the
    // second clock on show.
    time.source.advanceTo(*c.nextTick());
    ASSERT_EQ(c.clockIndex(), 1);
    // A palette change that does not touch the menu bar leaves it be.
    post(msg::ClocksChangedFromPalette, {{msg::ChangeAffectsKey, Array{Value(field::Visible)}},
                                         {msg::ClocksOrderChangedKey, true}});
    // The order flag is set here as well, but the change names just the field for visibility in
    // the palette, so the rotation keeps its place.
    EXPECT_EQ(c.clockIndex(), 1);
    post(msg::ClocksChanged, {{msg::ClocksOrderChangedKey, true}});
    // The same flag on a general change starts the rotation again from the first clock.
    EXPECT_EQ(c.clockIndex(), 0);
    // The clock shown leaves the menu bar: the next one takes its place at once.
    list->addClock(clockIn("c2", 2, 0));
    list->setIsVisible(false, 0, field::VisibleInMenuBar);
    post(msg::ClocksChanged);
    EXPECT_EQ(c.clockIndex(), 1);
    // No notice is posted from here until both remaining clocks are hidden, so the controller
    // meets the final state in one step.
    list->removeClockAtIndex(2);
    list->setIsVisible(true, 0, field::VisibleInMenuBar);
    // The last clock leaves the menu bar: the icon, not a clock that is not there.
    list->setIsVisible(false, 0, field::VisibleInMenuBar);
    list->setIsVisible(false, 1, field::VisibleInMenuBar);
    post(msg::ClocksChanged);
    EXPECT_FALSE(c.isRotating());
    EXPECT_EQ(c.statusItem()->length(), StatusItem::kSquareLength);
}

TEST_F(MenuBar, NoTrayAtAllShowsNothingAndBreaksNothing) {
    // The message handler is a plain function pointer and its lambda can capture nothing, so the
    // count has to be static. It is set to zero on entry because a static keeps its value if the
    // test is repeated.
    static int warnings = 0;
    warnings = 0;
    // The handler applies to the whole process and is put back before the count is checked. No
    // ASSERT stands in between, since one that failed would return and leave it installed.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
            if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg)
                ++warnings;
        });
    prefs.setBool(key::FixedWidthClocksInMenuBar, true);
    setOptions(
        {{field::ShowTime, true}, {field::ShowClocks, true}, {field::ShowDSTTransitions, true}});
    MenuBarMenuController& c = start({clockIn("c0", 0, 0), clockIn("c1", 1, 0)});
    EXPECT_EQ(c.statusItem()->presentation(), StatusItem::Presentation::None);
    wakeUpsWithin(30);
    for (QLatin1String n : {msg::MenuBarMenuOptionsChanged, msg::MenuBarMenuDisplayChanged,
                            msg::MenuBarMenuDelayChanged, msg::MenuBarMenuFixedWidthChanged,
                            msg::ClocksChanged, msg::DockIconVisibilityChanged})
        post(n);
    Q_EMIT c.menu()->aboutToShow();
    c.removeClocksFromMenuBar(true);
    EXPECT_EQ(c.statusItem(), nullptr);
    // The controller is still alive but has no item left, so a late notice has to pass without
    // touching one.
    post(msg::ClocksChanged);
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 0);
}

// ---- In a tray, over a private bus ----

struct Services : ApplicationServices {
    bool isActive() const override { return false; }
    void activateIgnoringOtherApps() override {}
    void abortModal() override {}
    void quitEventLoop() override {}
    void forceTerminate() override {}
};

// The count belongs to the test and is held by reference, so it can be read whatever becomes of
// the palette window.
struct RecordingPalette : ClocksPaletteWindow {
    explicit RecordingPalette(int& fronts) : fronts(fronts) {}
    void orderFront(bool) override { ++fronts; }
    void close() override {}
    bool isDragged() const override { return false; }
    int& fronts;
};

TEST_F(MenuBar, InATrayOverTheBus) {
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << bus.error().toStdString();
    // The application and the host have separate connections, so that the host's calls and signals
    // really cross the bus.
    BusConnection appBus(bus.address()), hostBus(bus.address());
    test::FakeStatusNotifierWatcher watcher(bus.address());
    ASSERT_TRUE(watcher.start());
    // The item and menu structures have to be known to the D-Bus type system before either side
    // packs or reads one.
    registerStatusItemTypes();
    registerDBusMenuTypes();

    // The program's own commands, with a palette that records its showings.
    int paletteFronts = 0;
    Services services;
    AppCollaborators with;
    with.makeClocksPalette = [&] { return std::make_unique<RecordingPalette>(paletteFronts); };
    AppController app(services, std::move(with));
    AppControllerStatusMenuCommands appCommands(app, [] { return false; });

    prefs.setBool(key::ShowLabelInMenuBar, true);
    setOptions(
        {{field::ShowDate, true}, {field::ShowClocks, true}, {field::ShowDSTTransitions, true}});
    QDBusConnection connection = appBus.connection();
    // The first clock shows seconds, so its title differs from one tick to the next and each tick
    // can announce a new label.
    list = make({clockIn("c0", 0, 0, {{field::Label, 1}, {field::ShowSeconds, true}}),
                 clockIn("c1", 1, 3600)});
    transitions = std::make_unique<TransitionsMenuController>(list.get(), service.get());
    MenuBarMenuControllerContext context{
        list.get(), &prefs, &appCommands, &images, transitions.get(), &measurer, [connection] {
            return std::make_unique<StatusItem>(connection, false);
        }};
    controller = std::make_unique<MenuBarMenuController>(std::move(context));
    // Recording starts before the item is shown, so that no early signal is missed.
    test::BusSignalRecorder seen(hostBus.connection(), StatusItem::kItemPath,
                                 QStringLiteral("org.kde.StatusNotifierItem"));
    controller->showClocksInMenuBar();
    StatusItem& item = *controller->statusItem();
    // Registration with the watcher takes a round trip over the bus, so the item is not in the
    // tray as soon as it is shown.
    ASSERT_TRUE(test::waitUntil(
        [&] { return item.presentation() == StatusItem::Presentation::StatusNotifier; }));
    EXPECT_EQ(watcher.registrations(), QStringList{item.serviceName()});

    // The label colour's pixels as A, R, G, B.
    StatusItemPixmapList pixmaps;
    test::busProperty(hostBus.connection(), item.serviceName(), StatusItem::kItemPath,
                      QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap"))
            .value<QDBusArgument>() >>
        pixmaps;
    // One pixmap for each scale: the label image is 11 wide at scale 1 and 22 at scale 2.
    ASSERT_EQ(pixmaps.size(), 2);
    const RGBA c = *list->labelColorAtIndex(0);
    // The same conversion as in the recording image source, so both round to the same bytes. The
    // image is one flat colour, so its first four bytes are enough.
    const QColor label = QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
    QByteArray argb;
    for (int byte : {label.alpha(), label.red(), label.green(), label.blue()})
        argb.append(char(byte));
    EXPECT_EQ(pixmaps[0].bytes.left(4), argb);
    EXPECT_EQ(pixmaps[1].width, 22);

    // Each tick a new label.
    for (int tick = 0; tick < 2; ++tick)
        time.source.advanceTo(*controller->nextTick());
    ASSERT_TRUE(test::waitUntil([&] { return seen.count("XAyatanaNewLabel") >= 2; }));
    EXPECT_EQ(seen.named("XAyatanaNewLabel").last().arguments().value(0).toString(), item.title());

    // The menu as a host reads it after AboutToShow.
    auto menuCall = [&](const QString& method, const QVariantList& args) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(item.serviceName(), StatusItem::kMenuPath,
                                           QStringLiteral("com.canonical.dbusmenu"), method);
        m.setArguments(args);
        return test::callAndWait(hostBus.connection(), m);
    };
    // Has to come before the layout is read, since it fills in the clock texts; without it the
    // placeholders would be sent.
    menuCall(QStringLiteral("AboutToShow"), {0});
    // Item 0 is the root, depth -1 asks for the whole tree, and an empty list of names asks for
    // all properties. The reply carries a revision first and the layout second.
    const QDBusMessage reply = menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    DBusMenuLayoutItem root;
    reply.arguments().at(1).value<QDBusArgument>() >> root;
    QStringList labels;
    // Stays -1 if no item has the palette's label, and the click further down would then reach no
    // item.
    int paletteId = -1;
    for (const DBusMenuLayoutItem& child : root.children) {
        const QVariantMap& p = child.properties;
        labels << (p.value("type") == "separator"   ? QStringLiteral("--")
                   : p.contains("children-display") ? ">" + p.value("label").toString()
                                                    : p.value("label").toString());
        if (p.value("label") == L("ClocksPalette"))
            paletteId = child.id;
    }
    const Date d = time.source.now();
    // The clock texts pass through the exporter's own conversion, so the expected strings follow
    // the rule used for the labels on the bus.
    const auto dbus = [](const QString& s) { return DBusMenuExporter::labelForText(s); };
    EXPECT_EQ(
        labels,
        QStringList({dbus(list->localClockForDate(d, prefs.dictForKey(key::MenuBarMenuOptions))),
                     "--", dbus(list->digitalClockAtIndex(0, d, ClocksList::Transition::Shown)),
                     dbus(list->digitalClockAtIndex(1, d, ClocksList::Transition::Shown)), "--",
                     ">" + dbus(L("DSTTransitions")), "--"}) +
            dockCommands());

    // The same menu as libdbusmenu-glib reads it.
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The private bus becomes the session bus of the child process, which is where the client
    // looks for the item's service.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    client.setProcessEnvironment(env);
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(HRL_FIXTURES_DIR "/dbusmenu_client.py"), item.serviceName(),
                  StatusItem::kMenuPath});
    // If the interpreter cannot be started this part is passed over, and the rest of the test goes
    // on.
    if (client.waitForStarted()) {
        // The menu being read is exported by this same process, so the event loop has to keep
        // running while the client works. A blocking wait would leave the client's calls
        // unanswered.
        ASSERT_TRUE(test::waitUntil([&] { return client.state() == QProcess::NotRunning; }, 20000));
        const QByteArray errors = client.readAllStandardError();
        // Only a machine without libdbusmenu-glib (scripts/deps) skips this.
        if (!errors.contains("Dbusmenu")) {
            EXPECT_EQ(client.exitCode(), 0) << errors.toStdString();
            QStringList read;
            const QJsonArray items = QJsonDocument::fromJson(client.readAllStandardOutput())
                                         .object()
                                         .value("children")
                                         .toArray();
            for (const QJsonValue& v : items) {
                const QJsonObject o = v.toObject();
                read << (o["type"].toString() == "separator" ? QStringLiteral("--")
                         : o["submenu"].toBool()             ? ">" + o["label"].toString()
                                                             : o["label"].toString());
            }
            EXPECT_EQ(read, labels);
        }
    }

    // "clicked" on the palette's item opens the palette.
    menuCall(QStringLiteral("Event"),
             {paletteId, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0u});
    // The palette may be shown after the reply to the click, so the count is waited for.
    EXPECT_TRUE(test::waitUntil([&] { return paletteFronts == 1; }));

    // The watcher goes and comes back: registered again.
    watcher.stop();
    // The loss has to be noticed before the watcher returns, or there would be no fresh
    // registration to see.
    ASSERT_TRUE(
        test::waitUntil([&] { return item.presentation() == StatusItem::Presentation::None; }));
    ASSERT_TRUE(watcher.start());
    // The watcher's list keeps the registration from before the stop, so the second one makes two.
    EXPECT_TRUE(test::waitUntil([&] { return watcher.registrations().size() == 2; }));
    // The controller holds pointers to the commands object, a local of this test that is gone
    // before the fixture's members are destroyed. It has to be released here.
    controller.reset();
}

} // namespace
} // namespace hrl

namespace hrl {
namespace {

struct RotationRecorder : MenuBarClocks {
    explicit RotationRecorder(QStringList& calls) : calls(calls) {}
    void startRotation() override { calls << "start"; }
    void stopRotation() override { calls << "stop"; }
    // The two words tell the flag's values apart: the expected "remove" shows that the application
    // asked for the item to be released.
    void removeClocksFromMenuBar(bool releasing) override {
        calls << (releasing ? "remove" : "leave");
    }
    QStringList& calls;
};

// The first call comes before there is a controller and the last after its removal. Neither
// reaches the recorder, so five rotation and removal calls leave three entries.
TEST(AppControllerMenuBar, RotationReachesTheControllerOnlyWhileThereIsOne) {
    QStringList calls;
    Services services;
    AppCollaborators with;
    with.makeMenuBarClocks = [&] { return std::make_unique<RotationRecorder>(calls); };
    AppController app(services, std::move(with));
    app.startRotationInMenuBar(); // no clocks in the menu bar yet
    app.showClocksInMenuBar();
    app.stopRotationInMenuBar();
    app.startRotationInMenuBar();
    app.removeClocksFromMenuBar();
    app.stopRotationInMenuBar();
    EXPECT_EQ(calls, (QStringList{"stop", "start", "remove"}));
}

} // namespace
} // namespace hrl
