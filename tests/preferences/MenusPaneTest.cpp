// The Menus pane: the edited options record, when the menu-bar menu is told, the sample of
// the local line and applying one record to all three menus.
#include "PreferencesFixture.h"
#include "QtPrinters.h"

#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "platform/time/ManualTimeSource.h"
#include "preferences/MenusPreferences.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QWheelEvent>

namespace hrl {
namespace {

// Each test seeds records with setField(), builds a pane with make(), works its controls and then
// reads back the stored record and the notifications in posted.
class MenusPane : public test::PreferencesFixture {
protected:
    // The name of the edited record is stored before the pane is constructed, because a new pane
    // starts on that record. posted is cleared last, so only what the test does afterwards is
    // counted. A second call replaces the pane, so widget pointers taken from the old one must not
    // be kept.
    MenusPreferences& make(QLatin1String edited = key::PaletteMenuOptions) {
        prefs.setString(key::MenuOptions, edited);
        pane = std::make_unique<MenusPreferences>(shell);
        posted.clear();
        return *pane;
    }
    Dict record(QLatin1String k) const { return prefs.dictForKey(k); }
    // Reads the whole record, changes one field and writes the record back, so the other fields
    // keep their values. Call it before make() when the pane should start from the change.
    void setField(QLatin1String k, QLatin1String f, const Value& v) {
        Dict d = record(k);
        d.insert(QString(f), v);
        prefs.setDict(k, d);
    }
    // Row 1 is the Dock's item. It is hidden in the popup's view rather than removed, so the
    // indexes stay 0 for the palette, 1 for the Dock and 2 for the menu bar.
    bool dockItemHidden() const {
        return qobject_cast<QListView*>(pane->menu->view())->isRowHidden(1);
    }

    // Declared before pane so that it outlives it: members are destroyed in reverse order.
    ScopedManualTime time{Date::fromCivilUTC(2024, 3, 5, 14, 30, 15)};
    std::unique_ptr<MenusPreferences> pane;
};

TEST_F(MenusPane, ApplyToAllIsOfferedOnlyWhileTheMenusThatExistDiffer) {
    make();
    EXPECT_FALSE(pane->applyToAll->isEnabled()) << "three equal records";
    setField(key::MenuBarMenuOptions, field::TransitionDateStyle, qint64(3));
    make();
    EXPECT_TRUE(pane->applyToAll->isEnabled()) << "one key of one record differs";

    // Without the Dock icon its record does not count, but applying still overwrites it.
    prefs.setDict(key::MenuBarMenuOptions, record(key::PaletteMenuOptions));
    // The menu-bar record was just made equal to the palette's, so the Dock's is now the only one
    // that differs.
    setField(key::DockMenuOptions, field::ShowTime, true);
    shell.iconVisible = false;
    make();
    EXPECT_FALSE(pane->applyToAll->isEnabled());
    EXPECT_TRUE(dockItemHidden());
    pane->onApplyToAll();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].buttons, (QStringList{"Apply", "Cancel"}));
    EXPECT_EQ(record(key::DockMenuOptions), record(key::PaletteMenuOptions));
    // Told even though its record already equalled the palette's: here applying posts without
    // comparing first.
    EXPECT_EQ(posted.names(), QStringList{QString(msg::MenuBarMenuOptionsChanged)});

    // Cancelled: nothing changes.
    shell.iconVisible = true;
    setField(key::DockMenuOptions, field::ShowTime, true);
    make();
    EXPECT_TRUE(pane->applyToAll->isEnabled());
    // The answer is an index into the sheet's buttons, so 1 is Cancel.
    alerts.sheetAnswers = {1};
    pane->onApplyToAll();
    EXPECT_TRUE(record(key::DockMenuOptions).value(field::ShowTime).boolValue());
    EXPECT_TRUE(pane->applyToAll->isEnabled());
    EXPECT_TRUE(posted.all.isEmpty());

    // Applied from the menu-bar record: the menu-bar menu is not told again.
    make(key::MenuBarMenuOptions);
    // The earlier Cancel left ShowTime on in the Dock's record, so there is still a difference to
    // overwrite.
    pane->onApplyToAll();
    EXPECT_FALSE(pane->applyToAll->isEnabled());
    EXPECT_TRUE(posted.all.isEmpty());
    EXPECT_EQ(record(key::DockMenuOptions), record(key::MenuBarMenuOptions));
}

TEST_F(MenusPane, TheMenuBarMenuIsToldOnlyWhenItsStructureChanges) {
    // With weekday, date and time all off neither record has a local line, so the first part
    // switched on makes the line appear.
    for (QLatin1String k : {key::PaletteMenuOptions, key::MenuBarMenuOptions}) {
        setField(k, field::ShowWeekday, false);
        setField(k, field::ShowDate, false);
        setField(k, field::ShowTime, false);
    }
    make(key::MenuBarMenuOptions);
    const QStringList told{QString(msg::MenuBarMenuOptionsChanged)};
    pane->showLocalDate->click(); // the only part of the local line
    EXPECT_EQ(posted.names(), told);
    EXPECT_TRUE(record(key::MenuBarMenuOptions).value(field::ShowDate).boolValue());
    EXPECT_TRUE(pane->localDateStyle->isEnabled());
    posted.clear();
    pane->showLocalTime->click(); // the line was there already
    EXPECT_TRUE(pane->showLocalSeconds->isEnabled());
    // click() does nothing on a disabled box, so the time has to be on before the seconds can be
    // switched.
    pane->showLocalSeconds->click();
    pane->localDateStyle->setCurrentIndex(2);
    // The index was set from code, so the handler is called by hand. Index 2 stores style 3: these
    // styles count from 1.
    pane->onLocalDateStyle();
    EXPECT_EQ(record(key::MenuBarMenuOptions).value(field::DateStyle), Value(qint64(3)));
    EXPECT_TRUE(posted.all.isEmpty());
    pane->showLocalTime->click(); // the date is still on
    pane->showLocalDate->click(); // the line goes
    // One notification for two clicks: switching the time off left the date in the line, and only
    // switching the date off removed it.
    EXPECT_EQ(posted.names(), told);
    posted.clear();
    pane->showClocks->click();
    pane->showClocks->click();
    pane->clocksGroup->setCurrentIndex(2);
    pane->onClocksGroup();
    pane->onClocksGroup(); // unchanged
    pane->showDSTTransitions->click();
    EXPECT_FALSE(pane->transitionLabel1->isEnabled());
    EXPECT_FALSE(pane->transitionDateStyle->isEnabled());
    // Two for the clocks box, one for the group, whose second call found nothing new, and one for
    // the transitions box make four.
    EXPECT_EQ(posted.names(), (QStringList{told[0], told[0], told[0], told[0]}));

    // The palette's record never tells the menu bar.
    make(key::PaletteMenuOptions);
    pane->showLocalDate->click();
    pane->showClocks->click();
    pane->showDSTTransitions->click();
    pane->clocksGroup->setCurrentIndex(1);
    pane->onClocksGroup();
    EXPECT_TRUE(posted.all.isEmpty());
    EXPECT_EQ(record(key::PaletteMenuOptions).value(field::ClocksGroup), Value(qint64(1)));
}

TEST_F(MenusPane, TheSampleKeepsTheMomentOfTheFirstShowing) {
    makeClocks("1", "0", "0");
    setField(key::PaletteMenuOptions, field::ShowTime, true);
    setField(key::PaletteMenuOptions, field::ShowSeconds, true);
    make();
    // The moment is taken by the first updatePane(), so until then there is no date and a time
    // change leaves the text empty.
    EXPECT_FALSE(pane->sampleDate());
    NotificationCenter::defaultCenter().post(QString(msg::DateTimeDidChange));
    EXPECT_EQ(pane->sample->text(), "") << "not shown yet";

    pane->updatePane();
    const QString first = pane->sample->text();
    EXPECT_TRUE(first.startsWith("Example: ")) << first.toStdString();
    EXPECT_EQ(first, "Example: " + gClocksList->localClockForDate(time.source.now(),
                                                                  record(key::PaletteMenuOptions)));
    // 61 seconds move the clock to 14:31:16. As the line shows seconds, a sample taken again would
    // read differently.
    time.source.advance(61);
    pane->updatePane();
    NotificationCenter::defaultCenter().post(QString(msg::DateTimeDidChange));
    EXPECT_EQ(pane->sample->text(), first);
    EXPECT_EQ(*pane->sampleDate(), Date::fromCivilUTC(2024, 3, 5, 14, 30, 15));

    // Each click toggles its box, so the line empties only because all three parts start on. The
    // sample follows the options while its moment stays fixed.
    for (QCheckBox* box : {pane->showLocalWeekday, pane->showLocalDate, pane->showLocalTime})
        box->click();
    EXPECT_EQ(pane->sample->text(), "Example: (no local line)");
}

TEST_F(MenusPane, ChoosingAndLosingTheEditedMenu) {
    setField(key::MenuBarMenuOptions, field::ShowClocks, false);
    setField(key::MenuBarMenuOptions, field::WeekdayStyle, qint64(1));
    make();
    EXPECT_EQ(pane->clocksGroup->itemText(1), "the palette's clocks");
    pane->menu->setCurrentIndex(2);
    pane->onMenu();
    EXPECT_EQ(prefs.stringForKey(key::MenuOptions), key::MenuBarMenuOptions);
    EXPECT_FALSE(pane->showClocks->isChecked());
    EXPECT_FALSE(pane->clocksGroup->isEnabled());
    EXPECT_EQ(pane->localWeekdayStyle->currentData().toLongLong(), 1);
    EXPECT_EQ(pane->clocksGroup->itemText(1), "the tray's clocks");

    // The shell hides the Dock icon while its record is edited and edits the palette's instead.
    make(key::DockMenuOptions);
    EXPECT_EQ(pane->menu->currentIndex(), 1);
    EXPECT_FALSE(dockItemHidden());
    shell.iconVisible = false;
    prefs.setString(key::MenuOptions, key::PaletteMenuOptions);
    // The icon's state and the new record name are both in place before this is posted, since the
    // pane picks them up when it is told.
    NotificationCenter::defaultCenter().post(QString(msg::DockIconVisibilityChanged),
                                             QString(msg::Object));
    EXPECT_EQ(pane->menu->currentIndex(), 0);
    EXPECT_TRUE(dockItemHidden());
    EXPECT_EQ(pane->clocksGroup->itemText(1), "the palette's clocks");
    // Nor can the keys or the wheel reach the hidden item: from the palette's, Down is the
    // tray's.
    pane->menu->setFocus();
    // Hiding a row affects only the popup. A closed QComboBox steps with keys and wheel over
    // disabled items, not hidden ones, so this checks more than dockItemHidden() does.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(pane->menu, &down);
    EXPECT_EQ(pane->menu->currentIndex(), 2);
    // A positive vertical delta is a turn upwards, which moves from index 2 towards 0 and has to
    // pass over 1.
    QWheelEvent up({5, 5}, {5, 5}, {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(pane->menu, &up);
    EXPECT_EQ(pane->menu->currentIndex(), 0);
}

} // namespace
} // namespace hrl
