// The hot-key table and the palette's keys over a recording key service.
#include "app/HotKeyTable.h"
#include "app/PaletteHotKeys.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/keys/GlobalHotKeys.h"
#include "platform/keys/KeyboardLayout.h"
#include "platform/keys/VirtualKeyCodes.h"
#include "platform/plist/UserDefaults.h"

#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace hrl {
namespace {

// Exercises the hot-key table, and the palette's keys built on it, against a key service held in
// memory. Registrations go down through the table into a map of id to key; a simulated press looks
// that map up and reports the matching id, which comes back through the table to the callback
// given at registration. The palette tests add a replaceable keyboard layout and a stored
// shortcut, because these two decide which keys a drag claims and whether the show/hide shortcut
// has to step aside. A layout or shortcut has to be chosen before the registration that depends on
// it.
struct Key {
    quint16 code;
    quint32 modifiers;
    bool operator==(const Key&) const = default;
};

class RecordingHotKeys final : public GlobalHotKeys {
public:
    bool registerHotKey(quint32 id, quint16 code, quint32 modifiers) override {
        // A refused code leaves no entry behind, so a later press of that key finds nothing and
        // the caller sees a failed registration.
        if (refused.contains(code))
            return false;
        keys.insert(id, {code, modifiers});
        return true;
    }
    // An id that is not registered removes nothing and gives false, which is how the tests make an
    // unregistration fail.
    bool unregisterHotKey(quint32 id) override { return keys.remove(id) > 0; }
    // A press of the key with this code and modifiers, as the session reports it.
    void press(Key key) {
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            if (*it == key)
                pressed(it.key());
    }
    QMap<quint32, Key> keys;
    QSet<quint16> refused;
};

struct RecordingPalette : AnchoringPalette {
    // Held apart from the palette so that a test can destroy the target while the recorder stays
    // alive to show whether a call still arrived.
    std::unique_ptr<QObject> object = std::make_unique<QObject>();
    QStringList calls;
    QObject* hotKeyTarget() override { return object.get(); }
    void toggleAnchor() override { calls << "anchor"; }
    void toggleLockAnchor() override { calls << "lock"; }
};

constexpr quint32 kCommand = keymod::kCommand;

TEST(HotKeyTable, RegistrationRefusalAndRetry) {
    RecordingHotKeys service;
    HRLHotKeyTable table(&service);
    QObject target;
    int fired = 0;
    service.refused.insert(40);
    EXPECT_EQ(table.registerHotKeyCode(40, kCommand, &target, [&] { ++fired; }), std::nullopt);
    EXPECT_TRUE(table.table().isEmpty());
    // The refused registration still used its reference.
    const std::optional<HotKeyRef> ref =
        table.registerHotKeyCode(41, kCommand, &target, [&] { ++fired; });
    // The refused attempt took 0, so this one gets 1, and the table files it under the decimal
    // text of that number.
    ASSERT_EQ(ref, 1u);
    EXPECT_TRUE(table.table().contains(QStringLiteral("1")));
    service.press({41, kCommand});
    EXPECT_EQ(fired, 1);
    service.press({41, 0}); // other modifiers: another key
    table.dispatch(7);      // not in the table
    EXPECT_EQ(fired, 1);

    EXPECT_EQ(table.unregisterHotKey(*ref), std::nullopt);
    EXPECT_TRUE(table.table().isEmpty());
    EXPECT_EQ(table.unregisterHotKey(*ref), ref); // nothing to remove: the caller keeps it
}

TEST(HotKeyTable, AKeyWhoseTargetHasGoneIsSkipped) {
    RecordingHotKeys service;
    HRLHotKeyTable table(&service);
    int fired = 0;
    auto target = std::make_unique<QObject>();
    const auto ref = table.registerHotKeyCode(0, kCommand, target.get(), [&] { ++fired; });
    ASSERT_TRUE(ref);
    target.reset();
    table.dispatch(*ref);
    EXPECT_EQ(fired, 0);
}

class PaletteKeys : public ::testing::Test {
protected:
    // The members already exist when this body runs, so the layout source is set after the table
    // and the key handler are built.
    PaletteKeys() {
        setKeyboardLayoutSource(&keyboard);
        prefs.setBool(key::UsePaletteShortcut, true);
        keys.setShowHideTarget(&delegate, [this] { ++showHide; });
    }
    // The layout source is a global pointer to a member of this fixture, so it is cleared before
    // the member is destroyed.
    ~PaletteKeys() override { setKeyboardLayoutSource(nullptr); }
    void setShortcut(quint16 code, quint32 modifiers) {
        prefs.setDict(key::PaletteShortcut, Dict{{field::Character, 0},
                                                 {field::Modifiers, qint64(modifiers)},
                                                 {field::VirtualKeyCode, code}});
    }
    NamedKeyboardLayoutSource keyboard{{{}, {}, QStringLiteral("us"), {}, {}}};
    QTemporaryDir dir;
    // Declaration order matters from here on: the defaults use the directory's path, the
    // preferences use the defaults, and the key handler uses the table and the preferences.
    UserDefaults defaults{QString::fromLatin1(UserDefaults::kApplicationDomain), dir.path()};
    HRLPreferences prefs{defaults};
    RecordingHotKeys service;
    HRLHotKeyTable table{&service};
    PaletteHotKeys keys{table, &prefs};
    QObject delegate;
    RecordingPalette palette;
    int showHide = 0;
};

TEST_F(PaletteKeys, CommandAShortcutGivesWayToTheAnchorKeyDuringADrag) {
    setShortcut(0, kCommand);
    keys.registerShowHidePaletteHotKey();
    keys.registerShowHidePaletteHotKey(); // once only
    EXPECT_EQ(service.keys.size(), 1);
    service.press({0, kCommand});
    EXPECT_EQ(showHide, 1);

    // Code 0 with Command is both the stored shortcut and the anchor key, so show/hide is
    // unregistered for the drag and the same press now reaches the palette.
    EXPECT_EQ(keys.registerPaletteAnchorHotKeys(palette), (QStringList{"A", "L"}));
    EXPECT_EQ(keys.showHideHotKey(), std::nullopt);
    service.press({0, kCommand});
    service.press({37, kCommand});
    EXPECT_EQ(palette.calls, (QStringList{"anchor", "lock"}));
    EXPECT_EQ(showHide, 1);

    keys.unregisterPaletteAnchorHotKeys();
    EXPECT_EQ(keys.anchorHotKey(), std::nullopt);
    EXPECT_EQ(keys.lockAnchorHotKey(), std::nullopt);
    service.press({0, kCommand});
    // The end of the drag registered show/hide again: its count goes from 1 to 2 while the
    // palette's calls stay at 2.
    EXPECT_EQ(showHide, 2);
    EXPECT_EQ(palette.calls.size(), 2);
}

TEST_F(PaletteKeys, OtherShortcutsStayDuringADragAndLayoutsWithoutLatinLettersUseTheDigitKeys) {
    setShortcut(40, kCommand | keymod::kOption);
    keys.registerShowHidePaletteHotKey();
    keyboard.select({{}, {}, QStringLiteral("ru"), {}, {}});
    EXPECT_EQ(keys.registerPaletteAnchorHotKeys(palette), (QStringList{"2", "3"}));
    // Code 40 with Command and Option matches neither drag key, so nothing has to give way.
    EXPECT_TRUE(keys.showHideHotKey());
    EXPECT_EQ(service.keys.value(*keys.anchorHotKey()), (Key{19, kCommand}));
    EXPECT_EQ(service.keys.value(*keys.lockAnchorHotKey()), (Key{20, kCommand}));
    keys.unregisterPaletteAnchorHotKeys();
    EXPECT_EQ(service.keys.size(), 1);
}

TEST_F(PaletteKeys, KeysOfAPaletteThatWentDoNothing) {
    keys.registerPaletteAnchorHotKeys(palette);
    palette.object.reset(); // the palette's window went before the drag could end
    service.press({0, kCommand});
    service.press({37, kCommand});
    EXPECT_TRUE(palette.calls.isEmpty());
}

} // namespace
} // namespace hrl
