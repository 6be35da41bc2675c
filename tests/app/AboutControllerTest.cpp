// The About window: filled once, reset on a new showing, untouched when only brought forward.
#include "app/AboutController.h"
#include "controls/VLTextView.h"
#include "model/Preferences.h"
#include "platform/plist/UserDefaults.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Gives each test a fresh preferences store in its own temporary directory. The members are built
// before the constructor body runs, so the controller already exists when gPreferences is set; its
// constructor must not depend on that pointer. The destructor body clears the pointer before prefs
// is destroyed.
class About : public ::testing::Test {
protected:
    About() {
        gPreferences = &prefs;
        prefs.setLocationsVersion(QStringLiteral("2026.1"));
    }
    ~About() override { gPreferences = nullptr; }
    QTemporaryDir dir;
    UserDefaults defaults{QString::fromLatin1(UserDefaults::kApplicationDomain), dir.path()};
    HRLPreferences prefs{defaults};
    AboutController about;
};

TEST_F(About, FilledOnceAndResetOnANewShowing) {
    about.orderFront();
    QDialog& window = *about.window();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(about.version()->text(), QStringLiteral("Horalith 4.0.0"));
    EXPECT_EQ(about.locationsVersion()->text(), QStringLiteral("Locations data version 2026.1"));
    EXPECT_FALSE(about.copyright()->text().isEmpty());
    QTextDocument& text = *about.aboutText()->document();
    // The icon, centred on a line of its own, then the text.
    const QTextBlock first = text.firstBlock();
    // A QTextDocument stores an inline image as one object replacement character, so this text
    // means the block holds the image and nothing else.
    EXPECT_EQ(first.text(), QString(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(first.next().text().contains(QStringLiteral("Horalith")));
    const int characters = text.characterCount();

    // Leaves a wrong size and a cursor at the end, so the checks after reopening can tell a real
    // reset from state that was untouched.
    window.resize(800, 900);
    about.aboutText()->moveCursor(QTextCursor::End);
    window.close();
    about.orderFront();
    EXPECT_EQ(text.characterCount(), characters); // nothing inserted again
    EXPECT_EQ(window.size(), window.minimumSize());
    EXPECT_EQ(about.aboutText()->textCursor().position(), 0);
    EXPECT_EQ(about.aboutText()->verticalScrollBar()->value(), 0);
}

TEST_F(About, AVisibleWindowOnlyComesToFront) {
    about.orderFront();
    QDialog& window = *about.window();
    window.resize(700, 650);
    window.move(40, 30);
    // Lets pending resize and move events settle before the geometry is read; otherwise a late
    // event could look like a change made by orderFront.
    QApplication::processEvents();
    const QRect before = window.geometry();
    about.orderFront();
    QApplication::processEvents();
    EXPECT_EQ(window.geometry(), before);
}

} // namespace
} // namespace hrl
