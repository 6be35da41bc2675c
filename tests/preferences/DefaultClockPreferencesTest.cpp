/*
 * Drives the default clock pane through its menus, check boxes and the notifications it follows,
 * then checks the DefaultClockFormat dictionary and what the menus show. Each test calls open,
 * which stores formats and template first and builds the pane last. After that it either sets a
 * control and calls its handler, or changes the data and posts the matching message. The template
 * names a user format by its stored position plus one, with 0 for none, while the menu lists
 * formats by name, so position, number and menu row must be kept apart.
 */
#include "PaneFixture.h"

#include "model/MessageNames.h"
#include "preferences/DefaultClockPreferences.h"
#include "preferences/PreferencePaneServices.h"

#include <QCheckBox>
#include <QComboBox>

using namespace hrl;
using namespace hrl::test;

namespace {

struct FakeShell final : PreferencePaneServices {
    bool dockVisible = true;
    bool applicationIconInDockIsVisible() const override { return dockVisible; }
};

class DefaultClockPreferencesTest : public PaneFixture {
protected:
    // Declared before the pane, so it is destroyed after it; the pane is constructed on this
    // object.
    FakeShell shell;
    std::unique_ptr<DefaultClockPreferences> pane;

    // User time and date formats named by `names` (stored order), the template's values set.
    void open(const QStringList& names, const Dict& changes = {}) {
        // Both validations come first because the calls below take the first entry of each list as
        // the model for the named formats.
        preferences._validateDateFormats();
        preferences._validateTimeFormats();
        storeFormats(key::TimeFormats, names,
                     preferences.formatsForKey(key::TimeFormats).first().dict());
        storeFormats(key::DateFormats, names,
                     preferences.formatsForKey(key::DateFormats).first().dict());
        // Only the fields in `changes` are replaced; the other fields of the template keep the
        // values they had.
        Dict format = preferences.dictForKey(key::DefaultClockFormat);
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            format.insert(it.key(), it.value());
        preferences.setDict(key::DefaultClockFormat, format);
        loadFormats();
        make("en_GB");
        pane = std::make_unique<DefaultClockPreferences>(shell);
    }
    qint64 stored(QLatin1String key) const {
        return preferences.dictForKey(key::DefaultClockFormat).value(key).integerValue();
    }
    // Deletes stored positions from the time list as the formats pane does, and announces it.
    void deleteTimeFormats(const QList<qint64>& positions) {
        // The sorted rows have to be looked up before anything is removed, because they describe
        // the menu as it was before the deletion.
        Array deleted, rows;
        for (qint64 p : positions) {
            deleted << Value(p);
            rows << Value(qint64(timeFormats->sortedFormatsIndexForPrefsIndex(p)));
        }
        // Removal runs from the highest position down, so that removing one entry does not shift
        // those still to go. With 1, 3 and 7 the order is 7, 3, 1.
        QList<qint64> sorted = positions;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        for (qint64 p : sorted)
            timeFormats->removeFormatAtIndex(p);
        // Posted after the list has changed, with the positions in the order the caller gave, not
        // in the sorted order used for removing.
        NotificationCenter::defaultCenter().post(
            msg::TimeFormatsDeleted, QString(msg::Object),
            {{msg::DeletedFormatsKey, deleted}, {msg::OldSortedFormatsIndicesKey, rows}});
    }
};

const QStringList kEight{"A", "B", "C", "D", "E", "F", "G", "H"};

} // namespace

TEST_F(DefaultClockPreferencesTest, DeletedFormatsMoveTheTemplatesNumberInAnyOrder) {
    for (const QList<qint64>& order :
         {QList<qint64>{7, 3, 1}, QList<qint64>{1, 3, 7}, QList<qint64>{3, 7, 1}}) {
        // Number 6 is stored position 5, "F". Of the deleted positions 1, 3 and 7 two lie below
        // it, so F moves to position 3 and its number becomes 4, whatever order the message lists
        // them in.
        open(kEight, {{field::TimeFormat, 6}});
        EXPECT_EQ(pane->timeFormat()->currentText(), QStringLiteral("F"));
        deleteTimeFormats(order);
        EXPECT_EQ(stored(field::TimeFormat), 4);
        // The entry for no user format and the separator make 2, and five of the eight formats
        // remain.
        EXPECT_EQ(pane->timeFormat()->count(), 2 + 5);
        EXPECT_EQ(pane->timeFormat()->currentText(), QStringLiteral("F"));
    }
    // Positions 1 and 2 with the template on 3: its own format goes.
    open(kEight, {{field::TimeFormat, 3}});
    // Number 3 is position 2, which is itself deleted, so the template falls back to 0 and the
    // menu to its first row.
    deleteTimeFormats({1, 2});
    EXPECT_EQ(stored(field::TimeFormat), 0);
    EXPECT_EQ(pane->timeFormat()->currentIndex(), 0);
}

TEST_F(DefaultClockPreferencesTest, DeletingTheLastUserFormatRemovesTheSeparator) {
    open({"Only"}, {{field::TimeFormat, 1}});
    // Row 0 is the entry for no user format, row 1 the separator, and row 2 the single format.
    EXPECT_EQ(pane->timeFormat()->currentIndex(), 2);
    deleteTimeFormats({0});
    EXPECT_EQ(stored(field::TimeFormat), 0);
    EXPECT_EQ(pane->timeFormat()->count(), 1);
    EXPECT_EQ(pane->timeFormat()->currentIndex(), 0);
}

// Renaming changes the menu row but not the stored position, so the selection must follow the
// format and not the row.
TEST_F(DefaultClockPreferencesTest, ARenamedFormatThatMovesStaysSelected) {
    open({"A", "B", "C"}, {{field::TimeFormat, 1}});
    ASSERT_EQ(pane->timeFormat()->currentText(), QStringLiteral("A"));
    timeFormats->replaceFormatAtIndex(
        0, withValue(timeFormats->formatAtPrefsIndex(0), field::Name, "Z"));
    // The format was at position 0 and sorted row 0 before the rename. Sorted again, the names are
    // B, C, Z on menu rows 2, 3 and 4.
    NotificationCenter::defaultCenter().post(
        msg::TimeFormatEdited, QString(msg::Object),
        {{msg::EditedFormatKey, 0}, {msg::OldSortedFormatsIndexKey, 0}});
    EXPECT_EQ(pane->timeFormat()->currentIndex(), 4);
    EXPECT_EQ(pane->timeFormat()->currentText(), QStringLiteral("Z"));
    EXPECT_EQ(pane->timeFormat()->itemText(2), QStringLiteral("B"));

    // A format added lands in its sorted place.
    timeFormats->addFormat(withValue(timeFormats->formatAtPrefsIndex(1), field::Name, "BB"));
    NotificationCenter::defaultCenter().post(msg::TimeFormatAdded, QString(msg::Object));
    EXPECT_EQ(pane->timeFormat()->itemText(3), QStringLiteral("BB"));
}

TEST_F(DefaultClockPreferencesTest, DateFormatsAndStylesAndLabels) {
    open({"A", "B", "C"});
    // User formats start at row 5 of the date menu, so "A" is row 5 and "B" is row 6.
    pane->dateFormat()->setCurrentIndex(5 + 1); // "B"
    pane->onDateFormat();
    EXPECT_EQ(stored(field::DateFormat), 2);
    EXPECT_EQ(stored(field::DateStyle), 1);
    // The row is found by its item data, which is the style number. Choosing a style also sets the
    // format number back to 0.
    pane->dateFormat()->setCurrentIndex(pane->dateFormat()->findData(2)); // medium
    pane->onDateFormat();
    EXPECT_EQ(stored(field::DateFormat), 0);
    EXPECT_EQ(stored(field::DateStyle), 2);

    // From the second label row on, the row is one more than the label number: row 11 stores 10.
    // Row 0 stores 0, for no label.
    pane->label()->setCurrentIndex(11);
    pane->onLabel();
    EXPECT_EQ(stored(field::Label), 10);
    pane->label()->setCurrentIndex(0);
    pane->onLabel();
    EXPECT_EQ(stored(field::Label), 0);

    // Label names and colours follow the Labels pane.
    Array labels = preferences.arrayForKey(key::Labels);
    labels[3] = withValue(labels[3].dict(), field::Name, "Home");
    preferences.setArray(key::Labels, labels);
    // This message carries the label's position, 3, which is label number 4 and so row 5 of the
    // menu.
    NotificationCenter::defaultCenter().post(msg::LabelNameChanged, QString(msg::Object),
                                             {{msg::IndexKey, 3}});
    EXPECT_EQ(pane->label()->itemText(5), QStringLiteral("Home"));
    labelImageForLabel(4)->renderWithColor(QBrush(Qt::red));
    // Here the index is the label number, 4, and not a position, yet it means the same row 5 as
    // the rename above.
    NotificationCenter::defaultCenter().post(msg::LabelColorChanged, QString(msg::Object),
                                             {{msg::IndexKey, 4}});
    // Pixel (10, 6) is the middle of the 20 by 12 icon, away from any edge drawing.
    const QImage shown = pane->label()->itemIcon(5).pixmap(QSize(20, 12)).toImage();
    EXPECT_EQ(shown.pixelColor(10, 6).rgb(), QColor(Qt::red).rgb());
}

TEST_F(DefaultClockPreferencesTest, CheckBoxesStoreAndTheDockBoxFollowsTheIcon) {
    shell.dockVisible = false;
    open({});
    PostedNotifications posted;
    EXPECT_TRUE(pane->checkBox(DefaultClockPreferences::Dock)->isHidden());
    EXPECT_FALSE(pane->checkBox(DefaultClockPreferences::MenuBar)->isHidden());
    // Hiding the box must leave its stored value alone, so that it still holds when the icon
    // returns.
    EXPECT_TRUE(
        preferences.dictForKey(key::DefaultClockFormat).value(field::VisibleInDock).boolValue());
    // setChecked does not emit clicked, so the handler is called by hand.
    pane->checkBox(DefaultClockPreferences::Seconds)->setChecked(true);
    pane->onCheckBox(DefaultClockPreferences::Seconds);
    EXPECT_TRUE(
        preferences.dictForKey(key::DefaultClockFormat).value(field::ShowSeconds).boolValue());
    EXPECT_TRUE(posted.all.isEmpty()); // the template announces nothing

    shell.dockVisible = true;
    NotificationCenter::defaultCenter().post(msg::DockIconVisibilityChanged, QString(msg::Object));
    EXPECT_FALSE(pane->checkBox(DefaultClockPreferences::Dock)->isHidden());
    EXPECT_TRUE(
        preferences.dictForKey(key::DefaultClockFormat).value(field::VisibleInDock).boolValue());
}
