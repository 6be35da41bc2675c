/*
 * Builds a real palette over the fixture's clock list and preferences, fills its pop-up menus and
 * compares them as flattened text, then triggers items and reads the effect back from the
 * preferences, the list, the views, the recording owner and the notifications posted. A test sets
 * its preferences first, then calls palette(), which fills the list, creates the palette and by
 * default puts it on screen. Menus come from formatMenu, clocksMenu and weatherMenu, which fill a
 * menu handed to them, or from paletteMenu, which returns the palette's own. Tests that count
 * notifications clear the record just before the action under test.
 */
#include "../faces/FaceFixture.h"

#include "palette/ClocksPalette.h"
#include "palette/PaletteMenu.h"
#include "palette/PaletteOwner.h"
#include "palette/TransparentContentView.h"

#include "faces/ClockView.h"
#include "faces/LabelImage.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "platform/process/NotificationCenter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <gmock/gmock.h>

namespace hrl {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One line per item: "-" for a separator, else the title, " [x]" when on, " (off)" when
// disabled, " >" before the lines of its submenu (indented).
QStringList tree(const QMenu& menu, const QString& indent = {}) {
    // Walks the menu depth first, so the lines of a submenu follow their parent directly. Each
    // level adds two spaces, to separators as well, which lets tests keep only the top level by
    // filtering for lines that start with a non-space.
    QStringList lines;
    for (const QAction* item : menu.actions()) {
        if (item->isSeparator()) {
            lines << indent + QStringLiteral("-");
            continue;
        }
        QString line = indent + item->text();
        // The suffixes are added in a fixed order, so a disabled item with a submenu reads "Time
        // Format (off) >" and expected strings must keep that order.
        if (item->isChecked())
            line += QStringLiteral(" [x]");
        if (!item->isEnabled())
            line += QStringLiteral(" (off)");
        if (item->menu())
            line += QStringLiteral(" >");
        lines << line;
        if (item->menu())
            lines << tree(*item->menu(), indent + QStringLiteral("  "));
    }
    return lines;
}

// Converts to std::string because the gmock matchers can compare that with plain literals and
// print it readably when a list differs.
std::vector<std::string> strings(const QStringList& lines) {
    std::vector<std::string> out;
    for (const QString& l : lines)
        out.push_back(l.toStdString());
    return out;
}

// Null means either that no item carries the object or that the item found has no submenu.
QMenu* submenu(const QMenu& menu, const QString& representedObject) {
    QAction* item = itemWithRepresentedObject(menu, representedObject);
    return item ? item->menu() : nullptr;
}

// Looks at this level only, and the first item with the title decides: if it has no submenu the
// answer is null, even if a later item of the same title has one.
QMenu* submenuTitled(const QMenu& menu, const QString& title) {
    for (QAction* item : menu.actions())
        if (item->text() == title)
            return item->menu();
    return nullptr;
}

// Matches the whole title exactly and does not descend, so an item such as "Weekday Format > Full"
// needs its submenu passed in. The title is the bare text, without the marks that tree() appends.
QAction* titled(const QMenu& menu, const QString& title) {
    for (QAction* item : menu.actions())
        if (item->text() == title)
            return item;
    return nullptr;
}

// Plays the palette's owner and records what the palette asks of it, with the arguments, so a test
// can tell which clock or cities a menu item passed on.
class RecordingOwner : public PaletteOwner {
public:
    void closeClocksPalette() override { ++closed; }
    void editClockAtIndex(qint64 index) override { edited << index; }
    void showWeatherForCities(const QList<qint64>& cities) override { weather << cities; }
    // Hands the request back to the palette's own menu. A context click that goes through the
    // owner therefore ends at the same PaletteMenu object that the test gets from the palette
    // directly.
    QMenu* paletteMenu() override { return palette ? palette->paletteMenu() : nullptr; }
    // Not owned; null until palette() sets it, and pointed at the newest palette on each call.
    ClocksPalette* palette = nullptr;
    int closed = 0;
    QList<qint64> edited;
    QList<QList<qint64>> weather;
};

// Fixes the time and the font families, collects the palette's own notifications and keeps one
// palette alive at a time for the test body.
class PaletteMenusTest : public test::FaceTest {
protected:
    PaletteMenusTest() {
        // The clock source is set to one fixed moment, so what the menus and faces derive from the
        // time does not depend on when the test runs.
        time.source.setNow(Date::fromCivilUTC(2024, 3, 5, 10, 15, 42));
        // The first function reads the member families at each call, so a test can add or remove a
        // family later and the next query sees it. The second names the desktop's own family,
        // which is also in that list.
        preferences.setFontSources([this] { return families; },
                                   [] { return QStringLiteral("DejaVu Sans"); });
        // One observer for both names keeps the notifications in the order they arrive. Other
        // names are dropped, so the ones a test posts itself, such as ClocksChangedFromPane, never
        // count as the palette's.
        NotificationCenter::defaultCenter().addObserver(
            this, QString(), QString(msg::Object), [this](const Notification& n) {
                if (n.name == msg::ClocksChangedFromPalette ||
                    n.name == msg::PalettePreferencesChangedFromPalette)
                    posted << n;
            });
    }
    ~PaletteMenusTest() override {
        // The observer goes first because its callback captures this and appends to posted. The
        // palette is then destroyed while the owner, the list and the service it was given still
        // exist.
        NotificationCenter::defaultCenter().removeObserver(this);
        m_palette.reset();
    }

    // Replaces the list's clocks and the palette together. The returned reference is valid until
    // the next call, which destroys that palette. With start false the palette is never ordered
    // front, which is enough for menus that need only the list.
    ClocksPalette& palette(const QList<Dict>& records, bool start = true) {
        clocks(records);
        m_palette = std::make_unique<ClocksPalette>(&owner, list.get(), service.get());
        owner.palette = m_palette.get();
        if (start)
            m_palette->orderFront();
        return *m_palette;
    }
    // Chooses an item the way the menu does.
    static void choose(QAction* item) {
        // A missing item ends only this helper, not the calling test, which goes on with its
        // checks. The command runs inside trigger(), so its effects can be read on the next line.
        ASSERT_TRUE(item);
        item->trigger();
    }
    static Dict city(const QString& name, qint64 index) { return test::cityClock(name, index); }

    // The names are chosen to tell orderings apart: plain character order would put "Zapf" before
    // "alpha 10" and that before "alpha 9", while the menu is expected to list alpha 9, alpha 10,
    // Zapf. One name starts with a dot to be left out, and one is the system family.
    QStringList families{QStringLiteral("Zapf"), QStringLiteral(".Hidden"),
                         QStringLiteral("DejaVu Sans"), QStringLiteral("alpha 10"),
                         QStringLiteral("alpha 9")};
    // Declared before m_palette, so that by member order too it outlives the palette that points
    // to it.
    RecordingOwner owner;
    QList<Notification> posted;
    std::unique_ptr<ClocksPalette> m_palette;
};

// ---- A face's pop-ups ----

TEST_F(PaletteMenusTest, FormatMenusOfABeatsZoneClockAndOfACityClock) {
    // The label images are global and outlive a test, so they are cleared before use and again at
    // the end.
    gLabelImages.clear();
    for (int n = 0; n < 10; ++n) {
        gLabelImages.push_back(std::make_unique<LabelImage>(QSizeF(12, 12), 1));
        gLabelImages.back()->renderWithColor(QColor(Qt::red));
    }
    // Labels count from 1: the value 2 in the beats clock below selects the second name, Blue. In
    // the menu Blue stands at position 3, after None, the separator and Red, and carries the tag
    // 2.
    preferences.setArray(key::Labels, Array{Dict{{field::Name, QStringLiteral("Red")}},
                                            Dict{{field::Name, "Blue"}}});
    Dict beats = test::withField(utcClock(false, true), field::Label, 2);
    Dict paris = test::withField(city(QStringLiteral("Paris"), 3), field::AlternateText,
                                 QStringLiteral("Office"));
    paris.insert(field::DateStyle, 2);
    ClocksPalette& p = palette({beats, paris});

    QMenu zone;
    // Filling the menu also makes clock 0 the highlighted one.
    p.formatMenu(zone, 0);
    EXPECT_EQ(p.highlightedClockIndex(), 0);
    // For this beats clock Seconds cannot be turned on and the whole Time Format submenu is
    // disabled. The clock has no date style set, and Short is what gets checked.
    EXPECT_THAT(strings(tree(zone)),
                ElementsAre("UTC (off)", "Show >", "  Seconds (off)", "  Weekday", "  Date",
                            "  Date Change", "  Offset from Local Time", "  Offset from UTC",
                            "  Abbreviation [x]", "-", "Weekday Format >", "  Short [x]", "  Full",
                            "Date Format >", "  System Setting (off)", "  Short [x]", "  Medium",
                            "  Long", "Time Format (off) >", "-", "Label >", "  None", "  -",
                            "  Red", "  Blue [x]", "-", "Edit Clock…"));
    const QMenu* labels = submenuTitled(zone, QStringLiteral("Label"));
    EXPECT_FALSE(labels->actions().at(3)->icon().isNull());
    EXPECT_EQ(menuItemTag(labels->actions().at(3)), 2);
    // Beats with seconds on may turn them off.
    p.formatMenu(zone, 0);
    QMenu withSeconds;
    // The record is replaced directly in the list. The next formatMenu call reads it from there,
    // so the new menu already knows that seconds are on.
    list->replaceClockAtIndex(0, test::withField(beats, field::ShowSeconds, true));
    p.formatMenu(withSeconds, 0);
    EXPECT_TRUE(submenuTitled(withSeconds, QStringLiteral("Show"))->actions().front()->isEnabled());

    QMenu office;
    p.formatMenu(office, 1);
    // From the seventh line on, the Show submenu must hold exactly these two entries. Alternate
    // Text is checked because the record has such a text, and the date style 2 set above appears
    // as Medium further down.
    const QStringList show = tree(*submenuTitled(office, QStringLiteral("Show")));
    EXPECT_EQ(show.mid(6),
              (QStringList{QStringLiteral("Time Zone"), QStringLiteral("Alternate Text [x]")}));
    EXPECT_THAT(strings(tree(*submenuTitled(office, QStringLiteral("Date Format")))),
                ElementsAre("System Setting (off)", "Short", "Medium [x]", "Long"));
    EXPECT_THAT(strings(tree(*submenuTitled(office, QStringLiteral("Time Format")))),
                ElementsAre("System Setting [x]"));
    EXPECT_EQ(tree(*submenuTitled(office, QStringLiteral("Label"))).first(),
              QStringLiteral("None [x]"));
    gLabelImages.clear();
}

TEST_F(PaletteMenusTest, ClocksMenuWithOneVisibleClockAndWithAll) {
    ClocksPalette& p =
        palette({city("Paris", 0), test::withField(city("Rome", 1), field::Visible, false)});
    QMenu one;
    p.clocksMenu(one, 0);
    // With Paris the only visible clock, each command that would hide it is disabled, and Hide
    // Others has nothing left to hide. Show All is available because Rome is hidden. The items per
    // clock carry the clock's index as tag, so "Show Rome" has 1.
    EXPECT_THAT(strings(tree(one)), ElementsAre("Paris (off)", "Hide (off)", "Hide Others (off)",
                                                "Show All", "-", "Hide Paris (off)", "Show Rome"));
    EXPECT_EQ(menuItemTag(one.actions().at(6)), 1);

    list->setIsVisible(true, 1, QString(field::Visible));
    QMenu all;
    p.clocksMenu(all, 1);
    EXPECT_THAT(strings(tree(all)), ElementsAre("Rome (off)", "Hide", "Hide Others",
                                                "Show All (off)", "-", "Hide Paris", "Hide Rome"));
    // The plain Hide item also carries an index, that of the clock the menu was filled for: 1 for
    // Rome.
    EXPECT_EQ(menuItemTag(all.actions().at(1)), 1);
}

// Each case lists the expected titles and, in parallel, the expected tags. A city item is tagged
// with its city index, "All Cities" with -1, and the header and separator with 0. In the first
// case Rome, index 4, occurs twice but is listed once, and the clock with city index -1 is left
// out along with the zone clock. In the second, two different cities share a name, so both stay, 7
// before 5 as in the clock list.
TEST_F(PaletteMenusTest, WeatherMenuListsEachCityOnceByName) {
    struct Case {
        const char* name;
        QList<Dict> clocks;
        std::vector<std::string> items;
        std::vector<qint64> tags;
    } cases[] = {
        {"same city twice, a zone and a clock without city",
         {city("Rome", 4), utcClock(), city("Rome", 4), city("N/A", -1), city("Berlin", 2)},
         {"Show Weather For (off)", "Berlin", "Rome", "-", "All Cities"},
         {0, 2, 4, 0, -1}},
        {"equal names: the earlier clock's city first",
         {city("Paris", 7), city("Paris", 5)},
         {"Show Weather For (off)", "Paris", "Paris", "-", "All Cities"},
         {0, 7, 5, 0, -1}},
        {"no cities",
         {utcClock()},
         {"Show Weather For (off)", "No Cities Available (off)"},
         {0, 0}},
    };
    for (const Case& c : cases) {
        ClocksPalette& p = palette(c.clocks, false);
        QMenu menu;
        p.weatherMenu(menu);
        EXPECT_THAT(strings(tree(menu)), ElementsAreArray(c.items)) << c.name;
        std::vector<qint64> tags;
        for (QAction* item : menu.actions())
            tags.push_back(menuItemTag(item));
        EXPECT_EQ(tags, c.tags) << c.name;
    }
    ClocksPalette& p = palette(cases[0].clocks, false);
    QMenu menu;
    p.weatherMenu(menu);
    // "All Cities" passes the cities in clock order, Rome 4 and then Berlin 2, although the menu
    // sorts Berlin first. Item 2 is Rome alone.
    choose(menu.actions().at(4));
    choose(menu.actions().at(2));
    EXPECT_EQ(owner.weather, (QList<QList<qint64>>{{4, 2}, {4}}));
}

// ---- The background's menu ----

TEST_F(PaletteMenusTest, PaletteMenuIsBuiltOnceAndFollowsTheSettings) {
    // Neither 15 nor 0.85 is among the regular choices, so both must appear as extra checked items
    // in numeric order: 14, 15, 16 and 80%, 85%, 90%.
    preferences.setInteger(key::PaletteFontSize, 15);
    preferences.setDouble(key::PaletteOpacity, 0.85);
    preferences.setString(key::PaletteFont, QStringLiteral("alpha 10"));
    ClocksPalette& p = palette({utcClock(), utcClock()});
    PaletteMenu* menu = p.paletteMenu();
    EXPECT_THAT(strings(tree(*menu).filter(QRegularExpression(QStringLiteral("^\\S")))),
                ElementsAre("Analog clocks", "-", "Display the clocks vertically",
                            "Condense the clocks", "Rotate the clocks", "-",
                            "Light text on a dark background", "-", "Level >", "Font >",
                            "Font Size >", "Opacity >", "-", "Hide Controls"));
    EXPECT_THAT(strings(tree(*submenu(*menu, QStringLiteral("PaletteLevel")))),
                ElementsAre("Floating Window [x]", "Normal Window", "Desktop (above the icons)"));
    // The desktop's family once, as the system font; hidden names left out; numbers by value.
    EXPECT_THAT(strings(tree(*submenu(*menu, QStringLiteral("PaletteFont")))),
                ElementsAre("System Font", "-", "alpha 9", "alpha 10 [x]", "Zapf"));
    const QStringList sizes = tree(*submenu(*menu, QStringLiteral("PaletteFontSize")));
    EXPECT_EQ(sizes.mid(5, 3), (QStringList{"14", "15 [x]", "16"}));
    EXPECT_THAT(strings(tree(*submenu(*menu, QStringLiteral("PaletteOpacity")))),
                ElementsAre("20%", "30%", "40%", "50%", "60%", "70%", "80%", "85% [x]", "90%",
                            "100%", "-", "Don't Apply to Text"));

    // With regular values the extra items must vanish again: the sizes around the mark become 14,
    // 16, 18. At full opacity the separator and "Don't Apply to Text" go too, leaving the nine
    // steps from 20% to 100%. No notification is posted here; asking for the menu again is enough,
    // and it is still the same object.
    preferences.setInteger(key::PaletteFontSize, 16);
    preferences.setDouble(key::PaletteOpacity, 1.0);
    preferences.setString(key::PaletteFont, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(p.paletteMenu(), menu);
    EXPECT_EQ(tree(*submenu(*menu, QStringLiteral("PaletteFontSize"))).mid(5, 3),
              (QStringList{"14", "16 [x]", "18"}));
    EXPECT_EQ(tree(*submenu(*menu, QStringLiteral("PaletteOpacity"))).size(), 9);
    EXPECT_EQ(tree(*submenu(*menu, QStringLiteral("PaletteOpacity"))).last(),
              QStringLiteral("100% [x]"));
    EXPECT_EQ(tree(*submenu(*menu, QStringLiteral("PaletteFont"))).first(),
              QStringLiteral("System Font [x]"));
}

TEST_F(PaletteMenusTest, StyleAndRotationSwitchItemsInAndOutBothWays) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    // Kept as the reference for the end of the test, where the whole tree must match it line by
    // line. An item left behind, lost or put back in the wrong place would show up there.
    const QStringList digital = tree(*p.paletteMenu());
    auto top = [](const QStringList& lines) {
        return strings(lines.filter(QRegularExpression(QStringLiteral("^\\S"))));
    };

    // The first item names the style it switches to, so it reads "Digital clocks" once the palette
    // is analog. The switch also takes out "Condense the clocks" and brings in "Dial Size".
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("PaletteStyle")));
    EXPECT_EQ(preferences.integerForKey(key::PaletteStyle), 1);
    EXPECT_THAT(top(tree(*p.paletteMenu())),
                ElementsAre("Digital clocks", "-", "Display the clocks vertically",
                            "Rotate the clocks", "-", "Light text on a dark background", "-",
                            "Level >", "Font >", "Font Size >", "Dial Size >", "Opacity >", "-",
                            "Hide Controls"));
    EXPECT_THAT(strings(tree(*submenu(*p.paletteMenu(), QStringLiteral("PaletteDialScale")))),
                ElementsAre("Small", "Medium", "Large [x]"));

    // Rotation leaves a single view and inserts the interval and effect submenus with a separator
    // of their own.
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("RotateClocksInPalette")));
    EXPECT_EQ(p.numViews(), 1);
    EXPECT_THAT(top(tree(*p.paletteMenu())),
                ElementsAre("Digital clocks", "-", "Display the clocks vertically",
                            "Stop rotating the clocks", "-", "Rotation Interval >",
                            "Transition Effect >", "-", "Light text on a dark background", "-",
                            "Level >", "Font >", "Font Size >", "Dial Size >", "Opacity >", "-",
                            "Hide Controls"));
    EXPECT_EQ(tree(*submenu(*p.paletteMenu(), QStringLiteral("PaletteDelay"))).at(4),
              QStringLiteral("5 s [x]"));
    EXPECT_THAT(strings(tree(*submenu(*p.paletteMenu(), QStringLiteral("PaletteEffect")))),
                ElementsAre("None [x]", "-", "Fade", "Slide Horizontally", "Slide Vertically"));

    // Undoes both changes, the later one first, so each must remove what it inserted and restore
    // what it took out.
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("RotateClocksInPalette")));
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("PaletteStyle")));
    EXPECT_EQ(tree(*p.paletteMenu()), digital);
    EXPECT_EQ(p.numViews(), 2);
}

TEST_F(PaletteMenusTest, HiddenControlsBringTheirCommandsWithAResizeSubmenu) {
    preferences.setBool(key::HidePaletteControls, true);
    // More clocks than the screen's width holds.
    QList<Dict> many;
    for (int i = 0; i < 80; ++i)
        many << utcClock();
    ClocksPalette& p = palette(many);
    // The number that fits depends on the screen and is therefore asked for, not assumed. Below 80
    // it proves that some clocks are out of view and scrolling makes sense; above 2 it keeps the
    // entry for the full width distinct from "1 clock" and "2 clocks".
    const qsizetype fit = p._maxDisplayableClocks();
    ASSERT_GT(fit, 2);
    ASSERT_LT(fit, 80);
    const QStringList lines = tree(*p.paletteMenu());
    const qsizetype at = lines.indexOf(QStringLiteral("Show Controls"));
    EXPECT_EQ(lines.mid(at + 1, 5),
              (QStringList{"-", "Scroll Left", "Scroll Right", "-", "Resize To >"}));
    QStringList expected{QStringLiteral("  1 clock"), QStringLiteral("  2 clocks")};
    expected << QStringLiteral("  %1 clocks [x]").arg(fit);
    // "Resize To" is at + 5, so its entries run from at + 6 to at + 5 + fit, with Close right
    // after. With fit 10, "10 clocks" would be at + 15, Close at + 16, and the whole list at + 17
    // lines long.
    EXPECT_EQ(lines.mid(at + 6, 2) << lines.at(at + 5 + fit), expected);
    EXPECT_EQ(lines.at(at + 6 + fit), QStringLiteral("Close"));
    EXPECT_EQ(lines.size(), at + 7 + fit);

    // The tag of a resize item is the number of clocks to show.
    choose(itemWithTag(*submenu(*p.paletteMenu(), QStringLiteral("ResizePalette")), 2));
    EXPECT_EQ(p.numViews(), 2);
    EXPECT_EQ(list->displayedClocks(), 2);
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("ClosePalette")));
    EXPECT_EQ(owner.closed, 1);

    // All five fit: the last item is all of them, and nothing to scroll.
    preferences.setInteger(key::FirstDisplayedClock, -1);
    preferences.setInteger(key::LastDisplayedClock, -1);
    // With both ends at -1 the new palette shows all five clocks instead of keeping the range that
    // the resize to two left behind.
    ClocksPalette& five = palette(many.mid(0, 5));
    const QStringList all = tree(*five.paletteMenu());
    const qsizetype resize = all.indexOf(QStringLiteral("Resize To >"));
    ASSERT_GT(resize, 0);
    EXPECT_EQ(all.mid(resize - 2),
              (QStringList{"Show Controls", "-", "Resize To >", "  1 clock", "  2 clocks",
                           "  3 clocks", "  4 clocks", "  all clocks [x]", "Close"}));
    // The title says "all clocks", but the tag is still the plain count, 5.
    EXPECT_EQ(menuItemTag(
                  submenu(*five.paletteMenu(), QStringLiteral("ResizePalette"))->actions().last()),
              5);
}

TEST_F(PaletteMenusTest, ABackgroundContextClickOpensTheOwnersPaletteMenuButAFacesDoesNot) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    QWidget* shown = nullptr;
    // Must be called before the event is sent: an open menu runs its own event loop, and sendEvent
    // does not return until it closes. The zero timer fires inside that loop, notes the popup and
    // closes it.
    auto closeWhenShown = [&shown] {
        QTimer::singleShot(0, [&shown] {
            shown = QApplication::activePopupWidget();
            if (shown)
                shown->close();
        });
    };
    closeWhenShown();
    QContextMenuEvent onBackground(QContextMenuEvent::Mouse, QPoint(1, 1),
                                   p.mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(&p, &onBackground);
    EXPECT_EQ(shown, p.paletteMenu());

    // A face opens its own menus from the press; the window's stays shut.
    shown = nullptr;
    // A face's geometry is relative to the content view, so its centre has to be mapped to the
    // window that receives the event.
    const QPoint face = p.contentView()->mapTo(&p, p.viewWithTag(0)->geometry().center());
    QContextMenuEvent onFace(QContextMenuEvent::Mouse, face, p.mapToGlobal(face));
    closeWhenShown();
    QApplication::sendEvent(&p, &onFace);
    // No menu loop has run this time, so the timer is still pending. It must fire here, both to
    // look for a popup at all and because it refers to the local variable shown.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, nullptr);
}

// ---- Commands ----

TEST_F(PaletteMenusTest, ChoicesReachTheirCommandsWithTheItemsValues) {
    ClocksPalette& p = palette({city("Paris", 0), city("Rome", 1)});
    QMenu format;
    p.formatMenu(format, 1);
    posted.clear();
    // Equal values change and post nothing.
    choose(
        titled(*submenuTitled(format, QStringLiteral("Weekday Format")), QStringLiteral("Short")));
    choose(titled(*submenuTitled(format, QStringLiteral("Time Format")),
                  QStringLiteral("System Setting")));
    choose(titled(*submenuTitled(format, QStringLiteral("Label")), QStringLiteral("None")));
    choose(titled(*submenuTitled(format, QStringLiteral("Date Format")), QStringLiteral("Short")));
    EXPECT_TRUE(posted.isEmpty());

    choose(
        titled(*submenuTitled(format, QStringLiteral("Weekday Format")), QStringLiteral("Full")));
    // "Full" is stored as weekday style 4. The single notification says that neither the order nor
    // the table's dates need an update, and it reports clock 1, the one the menu was filled for,
    // only through the list itself.
    EXPECT_EQ(list->clockAtIndex(1).value(field::WeekdayStyle).integerValue(), 4);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].userInfo,
              (Dict{{msg::UpdateClocksTableDateKey, false}, {msg::ClocksOrderChangedKey, false}}));
    choose(titled(*submenuTitled(format, QStringLiteral("Show")), QStringLiteral("Seconds")));
    EXPECT_TRUE(list->clockAtIndex(1).value(field::ShowSeconds).boolValue());
    // The change is written through to the stored clocks in the preferences, not just to the list
    // in memory.
    EXPECT_TRUE(preferences.arrayForKey(key::Clocks).at(1).value(field::ShowSeconds).boolValue());
    choose(titled(format, QStringLiteral("Edit Clock…")));
    EXPECT_EQ(owner.edited, QList<qint64>{1});

    posted.clear();
    // Looks the item up afresh for each use, since the menu can be refilled after a choice. The
    // item holds the percentage 20, while the preference stores the fraction 0.2.
    auto twenty = [&p] {
        return itemWithRepresentedObject(*submenu(*p.paletteMenu(), "PaletteOpacity"), 20.0);
    };
    choose(twenty());
    EXPECT_DOUBLE_EQ(preferences.doubleForKey(key::PaletteOpacity), 0.2);
    EXPECT_DOUBLE_EQ(p.viewWithTag(0)->opacity(), 0.2);
    choose(twenty()); // the same again: nothing
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, msg::PalettePreferencesChangedFromPalette);
    EXPECT_EQ(posted[0].userInfo.value(msg::PreferenceKey).string(),
              QStringLiteral("PaletteOpacity"));
    choose(itemWithTag(*submenu(*p.paletteMenu(), QStringLiteral("PaletteLevel")), 1));
    EXPECT_EQ(preferences.integerForKey(key::PaletteLevel), 1);
    EXPECT_EQ(p.level(), OverlayWindow::Level::Normal);
    // A family that is not installed is refused.
    families.removeAll(QStringLiteral("Zapf"));
    // The menu still lists Zapf because no font change was announced, so the item can be chosen.
    // The command has to check the families as they are now.
    choose(
        titled(*submenu(*p.paletteMenu(), QStringLiteral("PaletteFont")), QStringLiteral("Zapf")));
    EXPECT_NE(preferences.stringForKey(key::PaletteFont), QStringLiteral("Zapf"));
    choose(titled(*submenu(*p.paletteMenu(), QStringLiteral("PaletteFont")),
                  QStringLiteral("alpha 9")));
    EXPECT_EQ(preferences.stringForKey(key::PaletteFont), QStringLiteral("alpha 9"));
    // Three in all: one each for opacity, level and "alpha 9". The repeated opacity and the
    // refused family add none.
    EXPECT_EQ(posted.size(), 3);
}

TEST_F(PaletteMenusTest, ARe_sortMovesTheHighlightedClockAndPostsTheOrder) {
    preferences.setBool(key::KeepClocksArranged, true);
    // Sorted by name, the first clock shows only its zone "AAA"; with its city it is "Zurich".
    Dict zurich = city("Zurich", 0);
    zurich.insert(field::ShowCity, false);
    zurich.insert(field::ShowTimeZone, true);
    zurich.insert(field::TimeZone, QStringLiteral("AAA"));
    zurich.insert(field::STZ, QStringLiteral("AAA"));
    ClocksPalette& p = palette({zurich, city("Berlin", 1)});
    QMenu format;
    p.formatMenu(format, 0);
    posted.clear();
    // Showing the city changes the name the clock sorts by from "AAA" to "Zurich", which moves it
    // behind "Berlin". The highlight must follow the clock from 0 to 1, and the notification
    // carries the new order as [1, 0].
    choose(titled(*submenuTitled(format, QStringLiteral("Show")), QStringLiteral("City")));
    EXPECT_EQ(p.highlightedClockIndex(), 1);
    EXPECT_EQ(list->clockAtIndex(1).value(field::City).string(), QStringLiteral("Zurich"));
    EXPECT_EQ(p.viewWithTag(1)->index(), 1);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].userInfo.value(msg::ClocksOrderChangedKey).boolValue(), true);
    EXPECT_EQ(posted[0].userInfo.value(msg::ClocksOrderKey), Value(Array{1, 0}));

    // Sorted by offset, the same change keeps the order.
    preferences.setArray(key::SortClocksBy,
                         Array{Dict{{field::SortIndex, 1}, {field::Ascending, true}}});
    posted.clear();
    choose(titled(*submenuTitled(format, QStringLiteral("Show")), QStringLiteral("City")));
    ASSERT_EQ(posted.size(), 1);
    EXPECT_FALSE(posted[0].userInfo.value(msg::ClocksOrderChangedKey).boolValue());
    // The order key is left out altogether when nothing moved, so a receiver has to test the
    // changed flag first.
    EXPECT_FALSE(posted[0].userInfo.contains(msg::ClocksOrderKey));
}

TEST_F(PaletteMenusTest, AUserDateFormatForALongStyleClockPostsTwice) {
    Dict clock = city("Paris", 0);
    clock.insert(field::DateStyle, 3);
    ClocksPalette& p = palette({clock});
    QMenu menu;
    p.formatMenu(menu, 0);
    // As the user date format item 1 reports it: tag 1, no represented object.
    posted.clear();
    // The selection is stored first and the command then reads it, so the two calls belong
    // together in this order. Style 3 becomes 1 and the format becomes 1: two fields change, hence
    // two notifications.
    p._selectedItemInfo({1, {}});
    p._changeDateFormat();
    EXPECT_EQ(list->clockAtIndex(0).value(field::DateFormat).integerValue(), 1);
    EXPECT_EQ(list->clockAtIndex(0).value(field::DateStyle).integerValue(), 1);
    EXPECT_EQ(posted.size(), 2);
    // The short system style of a user-format clock with style 1: the format goes, once.
    posted.clear();
    // A system format has tag 0 and its style as the represented object. The style is already 1,
    // so only the format changes and one notification follows.
    p._selectedItemInfo({0, qint64(1)});
    p._changeDateFormat();
    EXPECT_EQ(list->clockAtIndex(0).value(field::DateFormat).integerValue(), 0);
    EXPECT_EQ(posted.size(), 1);
}

TEST_F(PaletteMenusTest, VisibilityCommandsRebuildAndPostWhatTheyChanged) {
    ClocksPalette& p = palette({city("Paris", 0), city("Rome", 1), city("Oslo", 2)});
    QMenu menu;
    p.clocksMenu(menu, 0);
    posted.clear();
    choose(titled(menu, QStringLiteral("Hide Rome")));
    EXPECT_FALSE(list->isVisibleAtIndex(1));
    EXPECT_EQ(p.numViews(), 2);
    // The same menu is still used after Rome was hidden. Its command works on the list as it is
    // now, so only Oslo remains to be hidden and Paris stays.
    choose(titled(menu, QStringLiteral("Hide Others")));
    EXPECT_EQ(list->visibleClocks(), 1);
    EXPECT_EQ(p.numViews(), 1);
    // "Show Oslo" exists only in a menu filled after Oslo was hidden, so a new one is needed.
    QMenu again;
    p.clocksMenu(again, 0);
    choose(titled(again, QStringLiteral("Show Oslo")));
    EXPECT_EQ(p.numViews(), 2);
    const Value visible(Array{Value(QString(field::Visible))});
    ASSERT_EQ(posted.size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(posted[k].userInfo.value(msg::ChangeAffectsKey), visible) << k;
    // Both commands that hide clocks report a changed order, while showing a single clock again
    // does not.
    EXPECT_TRUE(posted[0].userInfo.value(msg::ClocksOrderChangedKey).boolValue());
    EXPECT_TRUE(posted[1].userInfo.value(msg::ClocksOrderChangedKey).boolValue());
    EXPECT_FALSE(posted[2].userInfo.value(msg::ClocksOrderChangedKey).boolValue());
    choose(titled(again, QStringLiteral("Show All")));
    EXPECT_EQ(p.numViews(), 3);
}

TEST_F(PaletteMenusTest, RotationOffFromTheMenuShowsEveryVisibleClockAgain) {
    preferences.setBool(key::RotateClocksInPalette, true);
    // While rotating, the displayed range is just clock 1.
    preferences.setInteger(key::FirstDisplayedClock, 1);
    preferences.setInteger(key::LastDisplayedClock, 1);
    ClocksPalette& p = palette(
        {utcClock(), utcClock(), test::withField(utcClock(), field::Visible, false), utcClock()});
    EXPECT_EQ(p.numViews(), 1);
    posted.clear();
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("RotateClocksInPalette")));
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 0);
    // The range is given in list indexes and spans hidden clocks too: 0 to 3 covers four clocks,
    // of which the third is hidden, so three views appear.
    EXPECT_EQ(preferences.integerForKey(key::LastDisplayedClock), 3);
    EXPECT_EQ(p.numViews(), 3);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].userInfo.value(msg::PreferenceKey).string(),
              QStringLiteral("RotateClocksInPalette"));
}

TEST_F(PaletteMenusTest, ControlsComeAndGoFromTheMenuAndFromAShiftClickOnTheBackground) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    ASSERT_TRUE(p.hasCloseBox());
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("HidePaletteControls")));
    EXPECT_TRUE(preferences.boolForKey(key::HidePaletteControls));
    EXPECT_FALSE(p.hasCloseBox());
    EXPECT_FALSE(p.hasResize());
    // Without controls the menu has to offer the close command itself, as its last item.
    EXPECT_EQ(tree(*p.paletteMenu()).last(), QStringLiteral("Close"));

    // Shift alone on the background (between the faces' edge and the window's) shows them.
    const QPoint background(1, 1);
    // Makes sure the point hits the content view and no face, since the clicks below are meant for
    // the background.
    ASSERT_EQ(p.childAt(background), static_cast<QWidget*>(p.contentView()));
    const QPointF global = p.mapToGlobal(QPointF(background));
    QMouseEvent press(QEvent::MouseButtonPress, background, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, background, global, Qt::LeftButton,
                        Qt::NoButton, Qt::ShiftModifier);
    QApplication::sendEvent(&p, &press);
    QApplication::sendEvent(&p, &release);
    EXPECT_FALSE(preferences.boolForKey(key::HidePaletteControls));
    EXPECT_TRUE(p.hasCloseBox());
    EXPECT_EQ(tree(*p.paletteMenu()).last(), QStringLiteral("Hide Controls"));
    // Shift and Ctrl turn the palette.
    const auto both = Qt::ShiftModifier | Qt::ControlModifier;
    QMouseEvent press2(QEvent::MouseButtonPress, background, global, Qt::LeftButton, Qt::LeftButton,
                       both);
    QMouseEvent release2(QEvent::MouseButtonRelease, background, global, Qt::LeftButton,
                         Qt::NoButton, both);
    QApplication::sendEvent(&p, &press2);
    QApplication::sendEvent(&p, &release2);
    EXPECT_TRUE(preferences.boolForKey(key::VerticalPalette));
}

// ---- Changes made elsewhere ----

TEST_F(PaletteMenusTest, ClockListChangesRebuildOnlyWhenTheyTouchVisibility) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Changes the list without telling the palette. The first notification names a field that has
    // no bearing on visibility, so the palette keeps both views although one clock is already
    // hidden; the second names Visible and makes it rebuild.
    list->setIsVisible(false, 1, QString(field::Visible));
    center.post(QString(msg::ClocksChangedFromPane), QString(msg::Object),
                Dict{{msg::ChangeAffectsKey, Array{Value(QStringLiteral("ShowSeconds"))}}});
    EXPECT_EQ(p.numViews(), 2);
    center.post(QString(msg::ClocksChangedFromPane), QString(msg::Object),
                Dict{{msg::ChangeAffectsKey, Array{Value(QString(field::Visible))}}});
    EXPECT_EQ(p.numViews(), 1);
    list->setIsVisible(true, 1, QString(field::Visible));
    list->updateDisplayedClocksOnShowAll();
    // No "Change Affects", no "Index": all of them, keeping clock 0.
    center.post(QString(msg::ClocksChanged), QString(msg::Object), Dict{});
    EXPECT_EQ(p.numViews(), 2);
    EXPECT_EQ(p.viewWithTag(0)->index(), 0);
}

TEST_F(PaletteMenusTest, InstalledFontsRefillAMenuThatExistsAndWaitForOneThatDoesNot) {
    ClocksPalette& p = palette({utcClock()});
    families << QStringLiteral("Beta");
    // No menu has been asked for yet, so this has nothing to refill. The first paletteMenu call
    // below reads the families then and finds Beta.
    NotificationCenter::defaultCenter().post(QString(msg::PaletteFontsChanged),
                                             QString(msg::Object));
    EXPECT_TRUE(tree(*p.paletteMenu()).contains(QStringLiteral("  Beta")));
    families.removeAll(QStringLiteral("Beta"));
    // Still listed: the menu keeps its list until the fonts change.
    EXPECT_TRUE(tree(*p.paletteMenu()).contains(QStringLiteral("  Beta")));
    NotificationCenter::defaultCenter().post(QString(msg::PaletteFontsChanged),
                                             QString(msg::Object));
    EXPECT_FALSE(tree(*p.paletteMenu()).contains(QStringLiteral("  Beta")));
}

TEST_F(PaletteMenusTest, PreferencesWindowChangesApplyAtOnce) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Each step writes the preference before it posts, because the notifications carry no value
    // and the palette has to read the new setting itself.
    preferences.setDouble(key::PaletteOpacity, 0.5);
    center.post(QString(msg::PaletteOpacityChanged), QString(msg::Object));
    EXPECT_DOUBLE_EQ(p.viewWithTag(1)->opacity(), 0.5);
    preferences.setInteger(key::PaletteStyle, 1);
    center.post(QString(msg::PaletteStyleChanged), QString(msg::Object));
    ASSERT_EQ(p.numViews(), 2);
    EXPECT_FALSE(p.viewWithTag(0)->isDigital());
    // The style switch replaced the faces, and the new ones must take over the opacity set
    // earlier.
    EXPECT_DOUBLE_EQ(p.viewWithTag(0)->opacity(), 0.5);
    preferences.setBool(key::HidePaletteControls, true);
    center.post(QString(msg::PaletteControlsChanged), QString(msg::Object));
    EXPECT_FALSE(p.hasCloseBox());
    preferences.setInteger(key::PaletteLevel, 1);
    center.post(QString(msg::PaletteLevelChanged), QString(msg::Object));
    EXPECT_EQ(p.level(), OverlayWindow::Level::Normal);
}

TEST_F(PaletteMenusTest, ARotatingPaletteKeepsItsClockAndOpacityAcrossAStyleSwitch) {
    preferences.setBool(key::RotateClocksInPalette, true);
    preferences.setDouble(key::PaletteOpacity, 0.5);
    ClocksPalette& p = palette({city("Paris", 0), city("Rome", 1)});
    ASSERT_EQ(p.numViews(), 1);
    // The single view has tag 0 whichever clock it shows, so the clock is remembered by its index
    // in the list and compared after the switch has replaced the view.
    const qint64 shown = p.rotationClockIndex();
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("PaletteStyle")));
    ASSERT_EQ(p.numViews(), 1);
    EXPECT_FALSE(p.viewWithTag(0)->isDigital());
    EXPECT_EQ(p.viewWithTag(0)->index(), shown);
    EXPECT_DOUBLE_EQ(p.viewWithTag(0)->opacity(), 0.5);
    // Hiding the controls while rotating takes the close box only.
    choose(itemWithRepresentedObject(*p.paletteMenu(), QStringLiteral("HidePaletteControls")));
    EXPECT_FALSE(p.hasCloseBox());
    // A rotating palette shows one clock at a time, so the scroll commands and the resize submenu
    // stay out and only Close follows.
    EXPECT_EQ(tree(*p.paletteMenu()).mid(tree(*p.paletteMenu()).indexOf("Show Controls") + 1),
              (QStringList{"-", "Close"}));
}

} // namespace
} // namespace hrl
