// The default button of a sheet or a panel takes Return wherever the focus is, and only it.
#include "controls/DefaultButton.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Sends the key to the widget that has the focus within the window, or to the window itself if
// none has. sendEvent delivers at once, so the counters can be read right after the call.
void press(QWidget& window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent e(QEvent::KeyPress, key, modifiers, key == Qt::Key_Escape ? "\x1b" : "\r");
    QApplication::sendEvent(target, &e);
}

// A sheet laid out as the panes build theirs: the buttons made before they are in it.
struct Sheet {
    // The dialog comes to own the widgets through its layout, so the plain pointers are valid as
    // long as the Sheet and are not deleted by hand.
    QDialog dialog;
    QLineEdit* field = new QLineEdit;
    QPushButton* extra = new QPushButton(QStringLiteral("Add to Favorites"));
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    int oks = 0, cancels = 0, extras = 0;

    Sheet() {
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(field);
        column->addWidget(extra);
        auto* buttons = new QDialogButtonBox;
        cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        column->addWidget(buttons);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++oks; });
        QObject::connect(cancel, &QPushButton::clicked, [this] { ++cancels; });
        QObject::connect(extra, &QPushButton::clicked, [this] { ++extras; });
        // Shares the counter with the Cancel button. Nothing connects the button box to the
        // dialog's reject, so neither a click on Cancel nor Escape is counted twice.
        QObject::connect(&dialog, &QDialog::rejected, [this] { ++cancels; });
        // Comes last, when the OK button already lies inside the dialog it is to be the default
        // of.
        makeDefaultButton(dialog, *ok);
    }
};

TEST(DefaultButton, ReturnPressesTheSheetsDefaultWhereverTheFocusIs) {
    Sheet s;
    s.dialog.open();
    QApplication::processEvents();
    for (QWidget* focus : {static_cast<QWidget*>(s.cancel), static_cast<QWidget*>(s.extra),
                           static_cast<QWidget*>(s.field), static_cast<QWidget*>(s.ok)}) {
        SCOPED_TRACE(focus->metaObject()->className());
        focus->setFocus();
        QApplication::processEvents();
        const int before = s.oks;
        press(s.dialog, Qt::Key_Return);
        EXPECT_EQ(s.oks, before + 1);
        press(s.dialog, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(s.oks, before + 2);
        // In a QDialog, a focused push button normally becomes the default itself. OK must keep
        // that role even while Cancel or the extra button has the focus.
        EXPECT_TRUE(s.ok->isDefault());
    }
    EXPECT_EQ(s.cancels, 0);
    EXPECT_EQ(s.extras, 0);

    // A disabled default button takes Return and does nothing with it.
    s.ok->setEnabled(false);
    s.cancel->setFocus();
    press(s.dialog, Qt::Key_Return);
    // Still the count from the loop: four focus widgets with two presses each, Return and the
    // keypad's Enter.
    EXPECT_EQ(s.oks, 8);
    EXPECT_EQ(s.cancels, 0);
    // Space presses the focused button, Escape cancels.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    // Goes straight to the extra button, as the focus is still on Cancel. A push button clicks
    // when Space is released, so both events are needed.
    QApplication::sendEvent(s.extra, &space);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(s.extra, &spaceUp);
    EXPECT_EQ(s.extras, 1);
    press(s.dialog, Qt::Key_Escape);
    EXPECT_EQ(s.cancels, 1);
    EXPECT_FALSE(s.dialog.isVisible());
}

// A plain QWidget has none of QDialog's own handling of Return. Both views register a default
// button for the same window, and only the one in the view shown may be pressed.
TEST(DefaultButton, APlainWindowPressesTheDefaultOfTheViewShown) {
    QWidget window(nullptr, Qt::Window);
    auto* stack = new QStackedWidget(&window);
    (new QVBoxLayout(&window))->addWidget(stack);
    QPushButton* defaults[2] = {};
    QPushButton* others[2] = {};
    int pressed[2] = {};
    for (int v = 0; v < 2; ++v) {
        auto* view = new QWidget;
        auto* row = new QHBoxLayout(view);
        others[v] = new QPushButton(QStringLiteral("Cancel"), view);
        defaults[v] = new QPushButton(QStringLiteral("OK"), view);
        row->addWidget(others[v]);
        row->addWidget(defaults[v]);
        stack->addWidget(view);
        // `v` is captured by value because the loop variable is gone when the click comes.
        QObject::connect(defaults[v], &QPushButton::clicked, [&pressed, v] { ++pressed[v]; });
        makeDefaultButton(window, *defaults[v]);
    }
    int otherPresses = 0;
    for (QPushButton* o : others)
        QObject::connect(o, &QPushButton::clicked, [&otherPresses] { ++otherPresses; });
    window.show();
    QApplication::processEvents();
    for (int v : {0, 1}) {
        SCOPED_TRACE(v);
        stack->setCurrentIndex(v);
        for (QPushButton* focus : {others[v], defaults[v]}) {
            focus->setFocus();
            press(window, Qt::Key_Return);
        }
        // One press with the focus on Cancel and one with it on OK itself make two.
        EXPECT_EQ(pressed[v], 2);
    }
    EXPECT_EQ(otherPresses, 0);
    // Modified Return is not the default button's.
    others[1]->setFocus();
    press(window, Qt::Key_Return, Qt::ControlModifier);
    // Unchanged from the loop, so Ctrl+Return did not reach OK although its view is shown.
    EXPECT_EQ(pressed[1], 2);
}

} // namespace
} // namespace hrl
