// Key names, shortcuts and the shortcut field over real xkb-data keymaps.
#include "RecordingAlerts.h"

#include "controls/shortcuts/VLKeyCombinationCenter.h"
#include "controls/shortcuts/VLKeyCombinationTextField.h"
#include "controls/shortcuts/VLKeyCombinationValidator.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/keys/KeyboardLayout.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Only the third name, the layout, is set; the four others stay empty.
KeymapNames layout(const char* name) {
    return {{}, {}, QString::fromLatin1(name), {}, {}};
}

// Installs a layout chosen by name for the test's life.
class KeyboardFixture : public ::testing::Test {
protected:
    // The source is a member of the fixture and is installed by its address, so TearDown has to
    // withdraw it before the member is destroyed, or a dangling pointer would stay behind for
    // later tests.
    void SetUp() override { setKeyboardLayoutSource(&keyboard); }
    void TearDown() override { setKeyboardLayoutSource(nullptr); }
    // The center is shared, so tests see the same object one after another; what differs between
    // them is the layout source it works with.
    VLKeyCombinationCenter& center() { return VLKeyCombinationCenter::sharedCenter(); }
    // Every test starts on the US layout and changes it with select().
    NamedKeyboardLayoutSource keyboard{layout("us")};
};

using KeyNames = KeyboardFixture;

TEST_F(KeyNames, UsLayoutInQtWords) {
    EXPECT_EQ(center().virtualKeyCodeToString(40), QStringLiteral("K"));
    EXPECT_EQ(center().virtualKeyCodeToString(83), QStringLiteral("Num+1"));
    EXPECT_EQ(center().virtualKeyCodeToString(48), QStringLiteral("Tab"));
    EXPECT_EQ(center().virtualKeyCodeToString(96), QStringLiteral("F5"));
    EXPECT_EQ(center().virtualKeyCodeToString(18), QStringLiteral("1"));
    // A modifier key types nothing; a code without a key has no name at all.
    EXPECT_EQ(center().virtualKeyCodeToString(56), QString());
    EXPECT_EQ(center().virtualKeyCodeToString(52), std::nullopt);

    // The first argument, the character, is 0 in these calls, so the name is found from the key
    // code alone. Command is written Ctrl, option Alt and control Meta.
    EXPECT_EQ(
        KeyCombinationDisplayString(0, 40, keymod::kCommand | keymod::kOption | keymod::kShift),
        QStringLiteral("Ctrl+Alt+Shift+K"));
    EXPECT_EQ(KeyCombinationDisplayString(0, 83, keymod::kControl), QStringLiteral("Meta+Num+1"));
    EXPECT_EQ(KeyCombinationDisplayString(0, 96, keymod::kShift), QStringLiteral("Shift+F5"));
    EXPECT_EQ(KeyCombinationDisplayString(0, 48, keymod::kCommand), QStringLiteral("Ctrl+Tab"));
    // Code 0 is a real key, the one named Q on the French layout below, yet with no character and
    // no modifiers it means that there is no shortcut.
    EXPECT_EQ(KeyCombinationDisplayString(0, 0, 0), QString());
    // Key 56 has an empty name, so the whole text is empty rather than a dangling "Ctrl+".
    EXPECT_EQ(KeyCombinationDisplayString(0, 56, keymod::kCommand), QString());

    // Names are found in either case; keypad and Tab by Qt's names too.
    EXPECT_EQ(center().stringToVirtualKeyCode(QStringLiteral("k")), 40);
    // The Num+ prefix keeps keypad 1, code 83, apart from the 1 of the main row, code 18.
    EXPECT_EQ(center().stringToVirtualKeyCode(QStringLiteral("Num+1")), 83);
    EXPECT_EQ(center().stringToVirtualKeyCode(QStringLiteral("Tab")), 48);
    // Key 56 also has an empty name, but an empty string must not lead back to it.
    EXPECT_EQ(center().stringToVirtualKeyCode(QString()), std::nullopt);
}

TEST_F(KeyNames, ModifiersNeededByAllButKeypadFunctionAndArrowKeys) {
    // Keypad 1 (83), F6 (97) and Left (123) may stand alone as a shortcut, which is why the F6,
    // arrow and keypad presses of the field tests below are stored without a modifier.
    for (quint16 code : {83, 89, 65, 97, 122, 80, 123, 126})
        EXPECT_FALSE(VLKeyCombinationCenter::virtualKeyCodeRequiresModifiers(code)) << code;
    // K (40), Tab (48) and Backspace (51) need a modifier. In the field, Backspace alone therefore
    // clears the shortcut instead of becoming one, and K alone beeps.
    for (quint16 code : {0, 40, 48, 49, 51, 53, 36, 76, 117})
        EXPECT_TRUE(VLKeyCombinationCenter::virtualKeyCodeRequiresModifiers(code)) << code;
}

TEST_F(KeyNames, NamesFollowTheLayoutAndCodesDoNot) {
    int notices = 0;
    // The handler writes to the local counter by reference, so the observer must be removed before
    // the test returns.
    NotificationCenter::defaultCenter().addObserver(this, kKeyboardSelectionDidChangeNotification,
                                                    std::nullopt,
                                                    [&](const Notification&) { ++notices; });
    EXPECT_EQ(center().virtualKeyCodeToString(16), QStringLiteral("Y"));

    keyboard.select(layout("de"));
    // The notice is posted within select(), exactly once; no event loop has to run before names
    // can be asked for again.
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(center().virtualKeyCodeToString(16),
              QStringLiteral("Z")); // the key of Y on a US keyboard
    EXPECT_EQ(center().stringToVirtualKeyCode(QStringLiteral("Z")), 16);
    // Y and Z change places on the German layout: code 16 now gives Z and code 6 gives Y. A lookup
    // kept from the US layout would still answer 16 for Y.
    EXPECT_EQ(center().stringToVirtualKeyCode(QStringLiteral("Y")), 6);

    keyboard.select(layout("fr"));
    // On the French layout code 0 types Q and code 12 types A, the reverse of the US layout, where
    // Ctrl+Q is stored with code 12.
    EXPECT_EQ(center().virtualKeyCodeToString(0), QStringLiteral("Q"));
    EXPECT_EQ(center().stringToVirtualKeyCode(QStringLiteral("A")), 12);
    EXPECT_EQ(center().stringToVirtualKeyCode(QStringLiteral("Q")), 0);

    keyboard.select(layout("ru"));
    // No key of the Russian layout types a Latin A, and the lookup reports that instead of falling
    // back to the US position.
    EXPECT_EQ(center().stringToVirtualKeyCode(QStringLiteral("A")), std::nullopt);
    EXPECT_EQ(center().virtualKeyCodeToString(0), QStringLiteral("Ф"));
    EXPECT_EQ(center().virtualKeyCodeToString(19), QStringLiteral("2"));
    // Tab is named after the key and not after a typed character, so it keeps its name on any of
    // these layouts. A code other than 0 is also named without modifiers, unlike the empty
    // combination 0, 0, 0.
    EXPECT_EQ(KeyCombinationDisplayString(0, 48, 0), QStringLiteral("Tab"));
    NotificationCenter::defaultCenter().removeObserver(this);
}

TEST(DefaultKeyboard, LayoutOfTheSystemFileElseUs) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keyboard"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is made of shell-style assignments: the comment line is passed over and the quotes
    // are not part of the values.
    file.write("# KEYBOARD CONFIGURATION "
               "FILE\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"de,us\"\nXKBVARIANT=\"nodeadkeys,\"\n"
               "XKBOPTIONS=\"\"\nBACKSPACE=\"guess\"\n");
    // Closing writes out the buffered text; the reader opens the file by its path and could
    // otherwise find it empty.
    file.close();
    const KeymapNames names = keymapNamesFromDefaultKeyboard(path);
    EXPECT_EQ(names.model, QStringLiteral("pc105"));
    // The list is kept whole. Layouts and variants pair up by position, so the trailing comma in
    // "nodeadkeys," gives "us" an empty variant and must survive too.
    EXPECT_EQ(names.layout, QStringLiteral("de,us"));
    EXPECT_EQ(names.variant, QStringLiteral("nodeadkeys,"));
    auto de = KeyboardLayout::fromNames(names);
    ASSERT_TRUE(de);
    // characters() takes an evdev code: 21 here, where the X keycode would be 29 and the virtual
    // key code is 16. A "z" shows that the first layout of the list, German, is in effect.
    EXPECT_EQ(de->characters(21), QStringLiteral("z")); // evdev KEY_Y

    // A file that does not exist gives the US layout, not an empty name.
    EXPECT_EQ(keymapNamesFromDefaultKeyboard(dir.filePath(QStringLiteral("none"))).layout,
              QStringLiteral("us"));
}

// ---- The shortcut field ----

// X keycodes (evdev + 8) of the keys pressed.
constexpr quint32 kScanK = 45, kScanQ = 24, kScanTab = 23, kScanF6 = 72, kScanLeft = 113,
                  kScanKeypad7 = 79, kScanBackspace = 22, kScanEscape = 9, kScanControl = 37,
                  kScanAlt = 64, kScanShift = 50, kScanSuper = 133;
// Native modifiers are X state bits: Shift 1, Lock 2, Control 4, Alt 8 and Num Lock 0x10, so
// Ctrl+Alt is 0xc. Qt's modifiers have no flag for Caps Lock, so a press can show it only here.
constexpr quint32 kCapsLock = 0x2;

// Stands in for the owner of the field: it notes the callbacks in the order they come and answers
// validation with the values a test has set.
struct Recorder : KeyCombinationControlDelegate {
    bool accept = true;
    QString refusal;
    QStringList calls;
    QWidget* next = nullptr;
    void keyCombinationWillBeginEditing(VLKeyCombinationTextField&) override { calls << "begin"; }
    void keyCombinationWillEndEditing(VLKeyCombinationTextField&) override { calls << "end"; }
    // The reason is handed over whatever the answer is; the field's own handling decides whether
    // it is reported.
    bool validateKeyCombination(VLKeyCombinationTextField&, const std::optional<VLKeyCombination>&,
                                QString* error) override {
        calls << "validate";
        *error = refusal;
        return accept;
    }
    void didFailToValidateKeyCombination(VLKeyCombinationTextField&,
                                         const std::optional<VLKeyCombination>&,
                                         const QString& error) override {
        calls << "failed " + error;
    }
    QWidget* nextFirstResponderForControl(VLKeyCombinationTextField&) override { return next; }
};

// One key press with the delegate's answer and the state expected after it. Every row starts from
// kStart, so a stored value of kStart means that the press left the shortcut alone.
struct FieldCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    quint32 nativeModifiers;
    bool delegateAccepts;
    // Expected: the stored combination afterwards (none: cleared), its text, a beep, whether
    // the focus left the field, and whether the change was announced.
    std::optional<VLKeyCombination> stored;
    const char* text;
    bool beep;
    bool focusMoved;
    bool changed;
};

// The character is 0, as in the combinations the field makes from key presses. Pressing Ctrl+Alt+K
// therefore gives an equal value, which counts as no change.
const VLKeyCombination kStart{0, 40, keymod::kCommand | keymod::kOption};

class ShortcutField : public KeyboardFixture {
protected:
    void SetUp() override {
        // The layout source has to be in place before the field is given a shortcut, since its
        // text is made from key names.
        KeyboardFixture::SetUp();
        // The layout makes both fields children of the window, which then deletes them; the
        // fixture must not delete them itself.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(next);
        field->setDelegate(&delegate);
        delegate.next = next;
        field->setKeyCombination(kStart);
        window.show();
        window.activateWindow();
        // The window has to be shown and active before setFocus() can really give the field the
        // focus.
        QApplication::processEvents();
        field->setFocus();
        QApplication::processEvents();
        // Taking the focus has already called the delegate. Clearing the list and connecting the
        // counter last leaves only what the test itself causes.
        delegate.calls.clear();
        QObject::connect(field, &VLKeyCombinationTextField::keyCombinationChanged,
                         [this] { ++changes; });
    }
    // The press as Qt delivers it: the shortcut override first, then the key itself.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
               quint32 nativeModifiers) {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, scanCode, 0, nativeModifiers);
        // A QKeyEvent starts out accepted, so without ignore() overrideTaken would be true even if
        // the field did nothing.
        override.ignore();
        QApplication::sendEvent(field, &override);
        overrideTaken = override.isAccepted();
        // The key press is sent whether or not the override was taken, so the handling of both
        // events is checked for each key.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, scanCode, 0, nativeModifiers);
        QApplication::sendEvent(field, &event);
        QApplication::processEvents();
    }
    Recorder delegate;
    test::RecordingAlerts alerts;
    int changes = 0;
    bool overrideTaken = false;
    // Declared last so that it goes first, before the delegate it calls.
    QWidget window;
    // Created without a parent; SetUp puts it into the window, which owns it from then on.
    VLKeyCombinationTextField* field = new VLKeyCombinationTextField;
    QWidget* next = new VLKeyCombinationTextField; // any widget that takes the focus
};

TEST_F(ShortcutField, KeyPresses) {
    // The rows show two kinds of refusal. A key that needs a modifier, or has no code, beeps and
    // keeps the focus for another try. A refusal by the delegate ends editing and moves the focus
    // on without a beep. For a modifier key the native bits hold the state before the press, so
    // Alt pressed while Ctrl is down comes with 0x4 only.
    const FieldCase cases[] = {
        {"Tab moves the focus", Qt::Key_Tab, Qt::NoModifier, kScanTab, 0, true, kStart,
         "Ctrl+Alt+K", false, true, false},
        {"Caps Lock Tab is captured and needs a modifier", Qt::Key_Tab, Qt::NoModifier, kScanTab,
         kCapsLock, true, kStart, "Ctrl+Alt+K", true, false, false},
        {"a letter alone beeps", Qt::Key_K, Qt::NoModifier, kScanK, 0, true, kStart, "Ctrl+Alt+K",
         true, false, false},
        {"Shift and a letter", Qt::Key_K, Qt::ShiftModifier, kScanK, 1, true,
         VLKeyCombination{0, 40, keymod::kShift}, "Shift+K", false, true, true},
        {"F6 alone", Qt::Key_F6, Qt::NoModifier, kScanF6, 0, true, VLKeyCombination{0, 97, 0}, "F6",
         false, true, true},
        {"an arrow alone", Qt::Key_Left, Qt::NoModifier, kScanLeft, 0, true,
         VLKeyCombination{0, 123, 0}, "Left", false, true, true},
        {"a keypad key alone", Qt::Key_7, Qt::KeypadModifier, kScanKeypad7, 0x10, true,
         VLKeyCombination{0, 89, 0}, "Num+7", false, true, true},
        {"Caps Lock is not kept", Qt::Key_F6, Qt::NoModifier, kScanF6, kCapsLock, true,
         VLKeyCombination{0, 97, 0}, "F6", false, true, true},
        {"Backspace alone clears", Qt::Key_Backspace, Qt::NoModifier, kScanBackspace, 0, true,
         std::nullopt, "", false, true, true},
        {"a refused clear keeps the shortcut", Qt::Key_Backspace, Qt::NoModifier, kScanBackspace, 0,
         false, kStart, "Ctrl+Alt+K", false, true, false},
        {"Alt+Backspace is a shortcut", Qt::Key_Backspace, Qt::AltModifier, kScanBackspace, 0x8,
         true, VLKeyCombination{0, 51, keymod::kOption}, "Alt+Backspace", false, true, true},
        {"the same shortcut again changes nothing", Qt::Key_K,
         Qt::ControlModifier | Qt::AltModifier, kScanK, 0xc, true, kStart, "Ctrl+Alt+K", false,
         true, false},
        {"Ctrl+Q becomes the shortcut", Qt::Key_Q, Qt::ControlModifier, kScanQ, 0x4, true,
         VLKeyCombination{0, 12, keymod::kCommand}, "Ctrl+Q", false, true, true},
        {"Escape alone beeps", Qt::Key_Escape, Qt::NoModifier, kScanEscape, 0, true, kStart,
         "Ctrl+Alt+K", true, false, false},
        {"a key without a code beeps", Qt::Key_unknown, Qt::ControlModifier, 0, 0x4, true, kStart,
         "Ctrl+Alt+K", true, false, false},
        // On the way to Ctrl+Alt+K each modifier arrives as a press of its own.
        {"Ctrl alone is ignored", Qt::Key_Control, Qt::ControlModifier, kScanControl, 0, true,
         kStart, "Ctrl+Alt+K", false, false, false},
        {"Alt alone is ignored", Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier, kScanAlt, 0x4,
         true, kStart, "Ctrl+Alt+K", false, false, false},
        {"Shift alone is ignored", Qt::Key_Shift, Qt::ShiftModifier, kScanShift, 0, true, kStart,
         "Ctrl+Alt+K", false, false, false},
        {"Super alone is ignored", Qt::Key_Super_L, Qt::MetaModifier, kScanSuper, 0, true, kStart,
         "Ctrl+Alt+K", false, false, false},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous row may have stored another shortcut and moved the focus, so both are put
        // back first. This can itself count as a change, which is why the counters are reset only
        // afterwards.
        field->setKeyCombination(kStart);
        field->setFocus();
        QApplication::processEvents();
        // Without the focus at the start, a missing focus at the end would wrongly pass as a move.
        ASSERT_TRUE(field->hasFocus());
        alerts.beeps = 0;
        changes = 0;
        delegate.accept = c.delegateAccepts;
        press(c.key, c.modifiers, c.scanCode, c.nativeModifiers);
        EXPECT_EQ(field->keyCombination(), c.stored);
        EXPECT_EQ(field->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(alerts.beeps, c.beep ? 1 : 0);
        EXPECT_EQ(!field->hasFocus(), c.focusMoved);
        EXPECT_EQ(changes, c.changed ? 1 : 0);
        // Only navigation goes on to the menus' shortcuts.
        EXPECT_EQ(overrideTaken, c.key != Qt::Key_Tab || c.nativeModifiers != 0);
    }
}

TEST_F(ShortcutField, EditingCallbacksAndRefusalReason) {
    delegate.accept = false;
    delegate.refusal = QStringLiteral("taken");
    press(Qt::Key_F6, Qt::NoModifier, kScanF6, 0);
    // The refusal is reported after editing has ended, and with the delegate's own text. "begin"
    // is missing because SetUp cleared the list after the field took the focus.
    EXPECT_EQ(delegate.calls, (QStringList{"validate", "end", "failed taken"}));
    EXPECT_EQ(field->keyCombination(), kStart);
    field->setFocus();
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("begin"));
}

TEST_F(ShortcutField, StoredShortcutUpgradeAndKeyboardChange) {
    QTemporaryDir dir;
    // The preferences live in the temporary directory, so the test neither reads nor changes the
    // settings of the user running it.
    UserDefaults defaults(QString::fromLatin1(UserDefaults::kApplicationDomain), dir.path());
    HRLPreferences prefs(defaults);
    VLKeyCombinationValidator validator(field, &prefs);
    // Asks the validator anew at each call, so every check sees what is stored at that moment.
    auto stored = [&] { return validator.keyCombinationForPaletteShortcut(); };

    // The factory record: "k" with option and command in the older form.
    validator.initializePaletteShortcut();
    // Character 107 is "k", which the US layout types with key 40; 0x900 is 2304, the modifier
    // value also used in the record written below.
    EXPECT_EQ(stored(), (VLKeyCombination{107, 40, 0x900}));
    validator.initializePaletteShortcut(); // today's form stays as it is
    EXPECT_EQ(stored(), (VLKeyCombination{107, 40, 0x900}));

    // A character the layout cannot type: the old code minus 1000, no character.
    keyboard.select(layout("ru"));
    prefs.setDict(
        key::PaletteShortcut,
        Dict{{field::Character, 107}, {field::Modifiers, 2304}, {field::VirtualKeyCode, 1018}});
    validator.initializePaletteShortcut();
    // Nothing on the Russian layout types character 107, so the code comes from 1018 - 1000 = 18
    // and the character becomes 0. The modifiers, 2304 or 0x900, are kept.
    EXPECT_EQ(stored(), (VLKeyCombination{0, 18, 0x900}));

    // The field's name follows the layout when it changes.
    keyboard.select(layout("us"));
    field->setKeyCombination(VLKeyCombination{0, 16, keymod::kCommand});
    EXPECT_EQ(field->text(), QStringLiteral("Ctrl+Y"));
    keyboard.select(layout("de"));
    // Only the text is new: the field still holds code 16, and the layout change alone renames it
    // without another setKeyCombination().
    EXPECT_EQ(field->text(), QStringLiteral("Ctrl+Z"));
    EXPECT_EQ(validator.updatePaletteShortcutFlag(), 0);
}

} // namespace
} // namespace hrl
