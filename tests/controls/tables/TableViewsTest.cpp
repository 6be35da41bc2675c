// Tables and outlines that answer the keyboard: delete and type-select through optional
// delegate callbacks, click modifiers, the focus ring drawn by a separate view, and the
// outline's arrows and expansion notices.
#include "controls/ModifierFlags.h"
#include "controls/tables/EmbeddedVLTableView.h"
#include "controls/tables/TypeSelect.h"
#include "controls/tables/VLFocusDrawer.h"
#include "controls/tables/VLOutlineView.h"
#include "controls/tables/VLOutlineViewDelegate.h"
#include "controls/tables/VLTableViewDelegate.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// The pause that clears the text is measured from the last key, not the first, and has to be
// longer than one second. From 0.0 to 0.5 appends, from 0.5 to 2.0 is 1.5 seconds and starts over
// with c, and from 2.0 to 3.0 is exactly 1 and appends.
TEST(TypeSelect, StartsAfreshAfterMoreThanOneSecond) {
    TypeSelect t;
    EXPECT_EQ(t.add(u'a', 0.0), "a");
    EXPECT_EQ(t.add(u'b', 0.5), "ab");
    EXPECT_EQ(t.add(u'c', 2.0), "c");
    EXPECT_EQ(t.add(u'd', 3.0), "cd"); // exactly one second later still appends
    EXPECT_EQ(t.lastKeyDown(), 3.0);

    TypeSelect fresh; // the stored time starts at 0
    EXPECT_EQ(fresh.add(u'x', 1234.5), "x");
}

// A delegate with the callbacks chosen by its type.
struct Recorder {
    QStringList strings;
    int deletes = 0;
    bool answer = true;
};
struct DeletingDelegate : VLTableViewDelegate, VLTableViewDeleteRow, Recorder {
    bool deleteRowInTable(VLTableView&) override {
        ++deletes;
        return answer;
    }
};
struct SelectingDelegate : VLTableViewDelegate, VLTableViewSelectString, Recorder {
    bool selectString(const QString& typed, VLTableView&) override {
        strings << typed;
        return answer;
    }
};
struct PlainDelegate : VLTableViewDelegate {};

// Sends a key; whether the view took it.
bool press(QWidget& w, int key, const QString& text, double seconds = 0,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, modifiers, text);
    // Typed text is timed by the event's timestamp in milliseconds, so 10.5 becomes 10500 and the
    // tests choose their pauses without waiting.
    e.setTimestamp(quint64(seconds * 1000));
    // The event starts out accepted, so false at the end means that the view ignored it. The views
    // under test have no parent for an ignored key to travel on to, so nothing else changes the
    // answer.
    e.setAccepted(true);
    QApplication::sendEvent(&w, &e);
    return e.isAccepted();
}

struct TableFixture : ::testing::Test {
    // The model is declared before the table and so is destroyed after it; the table does not own
    // the model it shows.
    QStringListModel model{QStringList{"Berlin", "Cairo", "Tokyo"}};
    VLTableView table;
    TableFixture() { table.setModel(&model); }
};

using VLTableViewKeys = TableFixture;

TEST_F(VLTableViewKeys, DeleteAsksTheDelegateFirst) {
    DeletingDelegate d;
    table.setDelegate(&d);
    for (int key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        d.answer = true;
        EXPECT_TRUE(
            press(table, key, key == Qt::Key_Delete ? QString(QChar(127)) : QString(QChar(8))));
        // NO leaves the key to the table, which lets it go on to its parent.
        d.answer = false;
        // The key arrives without text here and still counts as a delete, so the key code decides,
        // not the character.
        EXPECT_FALSE(press(table, key, QString()));
    }
    // Two keys, each pressed once with YES and once with NO: the delegate is asked all four times,
    // whatever it answers.
    EXPECT_EQ(d.deletes, 4);
    PlainDelegate plain;
    table.setDelegate(&plain);
    EXPECT_FALSE(press(table, Qt::Key_Delete, QString(QChar(127))));
    table.setDelegate(nullptr);
    EXPECT_FALSE(press(table, Qt::Key_Delete, QString(QChar(127))));
}

TEST_F(VLTableViewKeys, TypedTextGoesToTheDelegateAndKeepsGrowingAfterNo) {
    SelectingDelegate d;
    table.setDelegate(&d);
    ASSERT_NE(table.typeSelection(), nullptr);
    // The stamps give a and then ab, as 0.5 seconds lie between them, and the 1.5 seconds before
    // the c start the text over.
    EXPECT_TRUE(press(table, Qt::Key_A, "a", 10.0));
    EXPECT_TRUE(press(table, Qt::Key_B, "b", 10.5));
    EXPECT_TRUE(press(table, Qt::Key_C, "c", 12.0));
    d.answer = false;
    press(table, Qt::Key_Period, ".", 12.2);
    press(table, Qt::Key_Space, " ", 12.4);
    // A NO does not clear the text; the table's own keyboard search then runs.
    d.answer = true;
    press(table, Qt::Key_9, "9", 12.6);
    EXPECT_EQ(d.strings, (QStringList{"a", "ab", "c", "c.", "c. ", "c. 9"}));
    // Arrows and two-character keys never reach type-select.
    press(table, Qt::Key_Down, QString(), 12.7);
    press(table, Qt::Key_unknown, "ab", 12.8);
    // A tab has a text of one character, yet it must stay out of the typed string. At 12.9 it lies
    // within a second of the 9, so if it came through it would add a seventh entry.
    press(table, Qt::Key_Tab, "\t", 12.9);
    EXPECT_EQ(d.strings.size(), 6);

    // A delegate without type-select drops the text; the next one starts afresh.
    PlainDelegate plain;
    table.setDelegate(&plain);
    EXPECT_EQ(table.typeSelection(), nullptr);
    table.setDelegate(&d);
    EXPECT_EQ(table.typeSelection()->string(), "");
}

TEST_F(VLTableViewKeys, AClickOrTheFocusComingBackStartsTheTypedTextAfresh) {
    SelectingDelegate d;
    table.setDelegate(&d);
    press(table, Qt::Key_A, "a", 10.0);
    // Item views take their mouse presses through the viewport, so the click is sent there and not
    // to the table.
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), table.viewport()->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table.viewport(), &click);
    // Only 0.1 seconds separate the keys, so the pause cannot be what clears the text. The b
    // followed by bc shows that it still grows when nothing comes between.
    press(table, Qt::Key_B, "b", 10.1);
    press(table, Qt::Key_C, "c", 10.2);
    QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&table, &focus);
    press(table, Qt::Key_D, "d", 10.3);
    EXPECT_EQ(d.strings, (QStringList{"a", "b", "bc", "d"}));
}

TEST_F(VLTableViewKeys, ClicksRememberTheirModifiers) {
    table.resize(200, 120);
    auto click = [&](Qt::MouseButton button, Qt::KeyboardModifiers mods) {
        const QPointF at(10, 10);
        QMouseEvent e(QEvent::MouseButtonPress, at, table.viewport()->mapToGlobal(at), button,
                      button, mods);
        QApplication::sendEvent(table.viewport(), &e);
        return table.modifierFlags();
    };
    // A right click counts as Control even with no key held, and Alt maps to Option, so the right
    // click with Alt yields both bits.
    EXPECT_EQ(click(Qt::RightButton, Qt::NoModifier), modifier::kControl);
    EXPECT_EQ(click(Qt::LeftButton, Qt::ShiftModifier), modifier::kShift);
    EXPECT_EQ(click(Qt::LeftButton, Qt::NoModifier), 0u);
    EXPECT_EQ(click(Qt::RightButton, Qt::AltModifier), modifier::kControl | modifier::kOption);
}

TEST_F(VLTableViewKeys, NamesItsColumnsAndKeepsColumnToggleClosed) {
    // A column's index is its place in this list: City is 0 and Time Zone is 1. Index 5 is past
    // the end and gives an empty string.
    table.setColumnIdentifiers({column::kCity, column::kTimeZone});
    const ColumnToggleTable& toggle = table;
    EXPECT_FALSE(toggle.allowColumnToggle());
    EXPECT_EQ(toggle.columnToggleController(), nullptr);
    EXPECT_EQ(toggle.columnIdentifier(1), "Time Zone");
    EXPECT_EQ(toggle.columnIdentifier(5), "");
    EXPECT_EQ(table.columnWithIdentifier("City"), 0);
}

// The names are listed in the order of the comparison, where numbers count by value: 9 is before
// 10, so typing 10 passes over 9 Elms and stops at row 1.
TEST(TypeSelectHelper, SelectsTheFirstNameNotBeforeTheTypedText) {
    const QStringList names{"9 Elms", "10 Downing"};
    auto at = [&](int row) { return names[row]; };
    EXPECT_EQ(rowForTypedString("10", 2, at), 1);
    // A plain comparison of the characters would stop at "9 Elms".
    EXPECT_GE(QString::compare(names[0], "10"), 0);
    EXPECT_EQ(rowForTypedString("9", 2, at), 0);
    // No name reaches zz, so the last row, 2 - 1 = 1, is taken. An empty text is before both names
    // and takes row 0, and with no rows there is no answer at all.
    EXPECT_EQ(rowForTypedString("zz", 2, at), 1);
    EXPECT_EQ(rowForTypedString("", 2, at), 0);
    EXPECT_EQ(rowForTypedString("10", 0, at), std::nullopt);

    QStringListModel model(names);
    VLTableView table;
    table.setModel(&model);
    // The helper both moves the current index and selects the row, which are separate things in a
    // Qt view. With an empty model it reports false.
    EXPECT_TRUE(selectTypedString(table, "10", at));
    EXPECT_EQ(table.currentIndex().row(), 1);
    EXPECT_TRUE(table.selectionModel()->isRowSelected(1, {}));
    QStringListModel empty;
    table.setModel(&empty);
    EXPECT_FALSE(selectTypedString(table, "10", at));
}

// Shows the protected frame option of an embedded table.
struct ProbeTable : EmbeddedVLTableView {
    bool framesFocus() const {
        QStyleOptionFrame option;
        initStyleOption(&option);
        return option.state & QStyle::State_HasFocus;
    }
};

TEST(VLFocusDrawer, ShowsTheRingOnlyWhileTheTableHasFocusInTheActiveWindow) {
    QWidget window, other;
    auto* layout = new QVBoxLayout(&window);
    auto* drawer = new VLFocusDrawer;
    auto* inner = new QVBoxLayout(drawer);
    // The ring is drawn in this margin of 3 pixels, which the table does not cover.
    inner->setContentsMargins(3, 3, 3, 3);
    auto* table = new ProbeTable;
    inner->addWidget(table);
    auto* field = new QWidget;
    field->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(drawer);
    layout->addWidget(field);
    window.resize(200, 200);
    window.show();
    other.show();
    table->setFocusDrawer(drawer);
    EXPECT_EQ(drawer->focusPolicy(), Qt::NoFocus);

    // first responder × active window → ring
    struct Row {
        bool tableFocused, windowActive, ring;
    };
    for (const Row& r : {Row{true, true, true}, Row{true, false, false}, Row{false, true, false},
                         Row{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << r.tableFocused << r.windowActive);
        // The window is activated first, since setFocus moves the focus at once only in the active
        // window. Activating the other window afterwards leaves the table as its own window's
        // focus widget, so it stays first responder while the ring goes.
        QApplication::setActiveWindow(&window);
        if (r.tableFocused)
            table->setFocus(Qt::MouseFocusReason);
        else
            field->setFocus(Qt::TabFocusReason);
        if (!r.windowActive)
            QApplication::setActiveWindow(&other);
        EXPECT_EQ(drawer->iAmFirstResponder(), r.tableFocused);
        EXPECT_EQ(drawer->showsFocusRing(), r.ring);
        // The table never frames its own focus while it has a drawer.
        EXPECT_FALSE(table->framesFocus());
        // What is drawn: a ring in the margin around the table, or nothing.
        QImage image(drawer->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // Only the top two pixel rows are rendered, which lie inside the 3 pixel margin, so the
        // table adds nothing. DrawChildren alone leaves out the window background, which would
        // otherwise count as ink.
        drawer->render(&image, QPoint(), QRegion(QRect(0, 0, drawer->width(), 2)),
                       QWidget::DrawChildren);
        bool ink = false;
        for (int x = 0; x < image.width(); ++x)
            ink = ink || qAlpha(image.pixel(x, 1)) > 0;
        EXPECT_EQ(ink, r.ring);
    }

    // Without a drawer the table frames its focus as usual.
    QApplication::setActiveWindow(&window);
    table->setFocus(Qt::MouseFocusReason);
    table->setFocusDrawer(nullptr);
    EXPECT_TRUE(table->framesFocus());
    // The drawer is attached again and made first responder by hand, so that the false after the
    // table has left is a real change.
    table->setFocusDrawer(drawer);
    drawer->becomeFirstResponder();

    // Leaving the window takes the ring away.
    table->setParent(nullptr);
    EXPECT_FALSE(drawer->iAmFirstResponder());
    // With no parent any more, the table is not deleted with the window.
    delete table;
}

// Outline delegates with every callback, and with all but the expansion notice.
struct OutlineRecorder {
    struct Change {
        bool up, firstLast, extend;
        bool operator==(const Change&) const = default;
    };
    std::vector<Change> changes;
    int deletes = 0;
    QStringList expanded;
};
struct FullOutlineDelegate : VLOutlineViewDelegate,
                             VLOutlineViewDeleteRow,
                             VLOutlineViewChangeSelection,
                             VLOutlineViewExpandCollapse,
                             OutlineRecorder {
    bool deleteRowInOutlineView(VLOutlineView&) override { return ++deletes, true; }
    bool changeSelectionInOutlineView(VLOutlineView&, bool up, bool firstLast,
                                      bool extend) override {
        changes.push_back({up, firstLast, extend});
        return true;
    }
    void itemExpandedOrCollapsedInOutlineView(const QModelIndex& item, VLOutlineView&) override {
        expanded << item.data().toString();
    }
};
struct KeysOnlyOutlineDelegate : VLOutlineViewDelegate, VLOutlineViewDeleteRow {
    bool deleteRowInOutlineView(VLOutlineView&) override { return false; }
};

// The view has no model, so the arrows cannot depend on any rows: the arrow's direction gives up,
// Alt gives firstLast and Shift gives extend. Down with Alt and Shift thus arrives as false, true,
// true.
TEST(VLOutlineView, ArrowsAndDeleteGoToTheDelegate) {
    VLOutlineView view;
    FullOutlineDelegate d;
    view.setDelegate(&d);
    EXPECT_TRUE(press(view, Qt::Key_Up, QString()));
    EXPECT_TRUE(press(view, Qt::Key_Down, QString(), 0, Qt::AltModifier));
    EXPECT_TRUE(press(view, Qt::Key_Up, QString(), 0, Qt::ShiftModifier));
    EXPECT_TRUE(press(view, Qt::Key_Down, QString(), 0, Qt::AltModifier | Qt::ShiftModifier));
    using C = OutlineRecorder::Change;
    EXPECT_EQ(
        d.changes,
        (std::vector<C>{
            {true, false, false}, {false, true, false}, {true, false, true}, {false, true, true}}));
    EXPECT_TRUE(press(view, Qt::Key_Backspace, QString(QChar(8))));
    EXPECT_EQ(d.deletes, 1);

    KeysOnlyOutlineDelegate keys;
    view.setDelegate(&keys);
    EXPECT_FALSE(press(view, Qt::Key_Delete, QString(QChar(127))));

    auto right = [&] {
        const QPointF at(5, 5);
        QMouseEvent e(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    };
    right();
    EXPECT_EQ(view.modifierFlags(), modifier::kControl);
    view.setModifierFlags(0);
    EXPECT_EQ(view.modifierFlags(), 0u);
}

TEST(VLOutlineView, ExpansionsReachTheDelegateUntilOneWithoutTheCallbackReplacesIt) {
    QStandardItemModel model;
    auto* parent = new QStandardItem("Reports");
    parent->appendRow(new QStandardItem("Berlin"));
    model.appendRow(parent);
    VLOutlineView view;
    view.setModel(&model);
    const QModelIndex item = model.index(0, 0);

    FullOutlineDelegate d;
    view.setDelegate(&d);
    view.setDelegate(&d); // set twice, told once
    view.expand(item);
    view.collapse(item);
    // One entry for the expansion and one for the collapse. A second connection from the repeated
    // setDelegate would make four.
    EXPECT_EQ(d.expanded, (QStringList{"Reports", "Reports"}));

    KeysOnlyOutlineDelegate keys;
    view.setDelegate(&keys);
    // This expansion goes unrecorded but is needed: an item already collapsed would send no notice
    // on the collapse below. The two earlier entries and that one make 3.
    view.expand(item);
    view.setDelegate(&d);
    view.collapse(item);
    EXPECT_EQ(d.expanded.size(), 3);
}

} // namespace
} // namespace hrl
