/*
 * Exercises the preferences object on top of a defaults store in a temporary folder: joined and
 * split rule tables, remembered folders, the locations version, palette fonts and the values
 * registered as defaults. Values are mostly set through one call and read back through another, so
 * that stored, removed and registered values can be told apart. Volume parents, the notification
 * center and the system profile are shared by the whole process. A test that changes one of them
 * has to leave it usable for the next.
 */
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/Color.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

class PreferencesTest : public ::testing::Test {
protected:
    // The store is opened in this folder, so it has to be declared before the defaults and the
    // preferences built on them.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};

    static Dict rule(const char* name) { return Dict{{"Name", name}}; }
    // The value may be false; it is the presence of the key that sorts a rule into the second
    // table.
    static Dict allYearRule(const char* name, bool v) { return Dict{{"Name", name}, {"DSTAllYearRound", v}}; }
};

} // namespace

TEST_F(PreferencesTest, JoinedDSTRules) {
    // No value means neither table is stored, which differs from an empty list.
    EXPECT_FALSE(prefs.dstRules());
    prefs.setArray(key::DSTRules_AllYearRound, Array{rule("x")});
    EXPECT_EQ(prefs.dstRules(), Array{rule("x")});
    prefs.setArray(key::DSTRules, Array{rule("a")});
    // The all-year rules follow the plain ones, whichever table was stored first.
    EXPECT_EQ(prefs.dstRules(), (Array{rule("a"), rule("x")}));
}

TEST_F(PreferencesTest, SplitDSTRules) {
    // The rule b stands between the others but moves to its own table, so a later joined list
    // reads a, c, b.
    prefs.saveDSTRules(Array{rule("a"), allYearRule("b", false), rule("c")});
    EXPECT_EQ(prefs.objectForKey(key::DSTRules), Value(Array{rule("a"), rule("c")}));
    EXPECT_EQ(prefs.objectForKey(key::DSTRules_AllYearRound), Value(Array{allYearRule("b", false)}));

    // Without all-year rules their key is removed; otherwise the b saved above would come back in
    // the joined list.
    prefs.saveDSTRules(Array{rule("a")});
    EXPECT_TRUE(prefs.objectForKey(key::DSTRules_AllYearRound).isNull());

    // An empty list is stored as an empty list, while the missing one below removes the tables.
    prefs.saveDSTRules(Array{});
    EXPECT_EQ(prefs.objectForKey(key::DSTRules), Value(Array{}));
    EXPECT_TRUE(prefs.objectForKey(key::DSTRules_AllYearRound).isNull());

    prefs.saveDSTRules(std::nullopt);
    EXPECT_FALSE(prefs.dstRules());
}

TEST_F(PreferencesTest, SavePanelDirectories) {
    const QString key = key::WeatherReportsDirectory;
    QDir root(dir.path());
    root.mkpath("vol/Disk");
    root.mkpath("Users/u/Documents");
    QFile file(root.filePath("Users/u/Documents/a.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QStringList oldParents = HRLPreferences::volumeParents();
    // This setting is static and outlasts the test. It is changed after the assertion on the file,
    // so a stop there does not leave it altered.
    HRLPreferences::setVolumeParents({root.filePath("vol")});

    // Disk lies directly in a volume parent and is remembered as it is.
    prefs.setSavePanelPath(root.filePath("vol/Disk"), key);
    EXPECT_EQ(prefs.stringForKey(key), root.filePath("vol/Disk"));
    // For a file, the folder containing it is remembered.
    prefs.setSavePanelPath(root.filePath("Users/u/Documents/a.txt"), key);
    EXPECT_EQ(prefs.stringForKey(key), root.filePath("Users/u/Documents"));
    // A path in a folder that does not exist leaves the last good value in place.
    prefs.setSavePanelPath(root.filePath("nowhere/b.txt"), key);
    EXPECT_EQ(prefs.stringForKey(key), root.filePath("Users/u/Documents"));
    EXPECT_EQ(prefs.getSavePanelPathForKey(key), root.filePath("Users/u/Documents"));

    // Once the remembered directory is gone, the registered one (not the user's) is used.
    QDir(root.filePath("Users")).removeRecursively();
    EXPECT_EQ(prefs.getSavePanelPathForKey(key), QDir::homePath() + "/Documents");
    HRLPreferences::setVolumeParents(oldParents);
}

TEST_F(PreferencesTest, LocationsVersionIsTheNewestApplied) {
    EXPECT_EQ(prefs.locationsVersion(), "4.0.0");
    // A second object is needed because the first has already answered and keeps its version.
    HRLPreferences fresh(defaults);
    // Parts compare as numbers: 4.10.0 beats 4.2b1 since 10 is greater than 2, where a text
    // comparison would choose 4.2b1. The 7 is no string and is passed over.
    defaults.setObject(key::LocationsVersions, Array{"4.1.0", "4.10.0", "4.2b1", 7});
    EXPECT_EQ(fresh.locationsVersion(), "4.10.0");
    defaults.setObject(key::LocationsVersions, Array{"4.2"});
    EXPECT_EQ(fresh.locationsVersion(), "4.10.0"); // cached until the update engine replaces it
}

TEST(FontFamilyNames, EachFamilyOnceByItsName) {
    // A bracketed part at the end is cut off, after which three spellings of Nimbus Sans become
    // one. Brackets inside a name belong to it and stay.
    EXPECT_EQ(fontFamilyNames({"C059 [UKWN]", "DejaVu Sans", "Nimbus Sans [URW ]",
                               "Nimbus Sans [UKWN]", "Nimbus Sans", "Odd [Name] Font"}),
              (QStringList{"C059", "DejaVu Sans", "Nimbus Sans", "Odd [Name] Font"}));
}

TEST_F(PreferencesTest, FontChangesDropOnlyAVanishedPaletteFont) {
    QStringList posted;
    auto& center = NotificationCenter::defaultCenter();
    Dict info;
    // The empty name lets every notification of this object through, so unexpected ones show up in
    // the list as well. The observer refers to local variables and must be removed before they go.
    center.addObserver(this, QString(), QString(msg::Object), [&](const Notification& n) {
        posted << n.name;
        if (n.name == msg::PaletteDisplayChanged)
            info = n.userInfo;
    });
    QStringList families{"Sans", "Serif"};
    // The first function reads families by reference, so removing a family below changes what the
    // preferences see without setting the sources again.
    prefs.setFontSources([&] { return families; }, [] { return QStringLiteral("System UI"); });

    prefs.setString(key::PaletteFont, "Serif");
    prefs.onFontManagerChanged();
    EXPECT_EQ(posted, QStringList{msg::PaletteFontsChanged});
    EXPECT_EQ(prefs.stringForKey(key::PaletteFont), "Serif");

    // The system font's family is not listed among the families but stays.
    posted.clear();
    prefs.setString(key::PaletteFont, "System UI");
    prefs.onFontManagerChanged();
    EXPECT_EQ(posted, QStringList{msg::PaletteFontsChanged});

    posted.clear();
    families.removeAll("Serif");
    prefs.setString(key::PaletteFont, "Serif");
    prefs.onFontManagerChanged();
    // The display change is posted before the font list change, and the comparison fixes that
    // order.
    EXPECT_EQ(posted, (QStringList{msg::PaletteDisplayChanged, msg::PaletteFontsChanged}));
    EXPECT_EQ(info, (Dict{{"Palette Font Changed", true}, {"Palette Dial Scale Changed", false}}));
    // The vanished font gives way to the registered one.
    EXPECT_TRUE(prefs.objectForKey(key::PaletteFont) == HRLRegisteredDefaults().value(key::PaletteFont));
    center.removeObserver(this);
}

TEST_F(PreferencesTest, RegisteredDefaultsShowThrough) {
    EXPECT_EQ(prefs.doubleForKey(key::PaletteDelay), 5.0);
    prefs.setDouble(key::PaletteDelay, 12.0);
    // Removing the stored value uncovers the registered 5.0 again.
    prefs.removeObjectForKey(key::PaletteDelay);
    EXPECT_EQ(prefs.doubleForKey(key::PaletteDelay), 5.0);
    // Compares addresses, so a function that rebuilt an equal dictionary on each call would fail.
    EXPECT_EQ(&HRLRegisteredDefaults(), &HRLRegisteredDefaults()); // built once

    EXPECT_EQ(prefs.stringForKey(key::PaneWindowFrame), "{{0, 0}, {0, 0}}");
    EXPECT_EQ(prefs.integerForKey(key::CheckForUpdates_v2_Result), -5);
    EXPECT_EQ(prefs.dictForKey(key::PaletteShortcut),
              (Dict{{"Character", 107}, {"Modifiers", 2304}, {"VirtualKeyCode", 1018}}));
    EXPECT_EQ(prefs.dictForKey(key::DefaultClockFormat).size(), 16);
    EXPECT_EQ(prefs.dictForKey(key::Units).size(), 4);
    const Array labels = prefs.arrayForKey(key::Labels);
    ASSERT_EQ(labels.size(), 10);
    // Label names count from 1, so position 9 is Label 10.
    EXPECT_EQ(labels[9].value("Name").string(), "Label 10");
    EXPECT_EQ(decodeColor(labels[0].value("Color").data()), (RGBA{234 / 255.0, 81 / 255.0, 81 / 255.0, 1}));
    EXPECT_EQ(prefs.desktopWindowLevel(), -2147483602);
    // These tables have no registered value, which lets other code tell a missing table from an
    // empty one.
    for (const char* k : {"Cities", "Time Zones", "Clocks", "DSTRules", "DateFormats", "NewTimeConverterDate"})
        EXPECT_TRUE(prefs.objectForKey(k).isNull()) << k;
}

TEST(RegisteredDefaults, FollowTheSystemFontAndTheBundle) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("Empty.app/Contents/Resources");
    // The font and the bundle are passed in, so the result does not depend on the machine. The
    // bundle has a resource folder with nothing in it.
    const Dict d = HRLBuildRegisteredDefaults({QStringLiteral("Cantarell"), 14.67},
                                              Bundle(dir.filePath("Empty.app")));
    EXPECT_EQ(d.value(key::PaletteFont), Value("Cantarell"));
    EXPECT_EQ(d.value(key::PaletteFontSize), Value(14)); // an integer, not 14.67
    EXPECT_FALSE(d.contains(key::Units));                // no resource, no registered units
}

TEST(DesktopWindowLevel, DependsOnTheRelease) {
    // The profile is shared by the process, and the level is worked out from it at the call. The
    // older release lies one below the newest.
    VLOperatingSystem::setProfile(VLOperatingSystem::forRelease(6, 8));
    EXPECT_EQ(HRLPreferences::defaultDesktopWindowLevel(), -2147483603);
    // Also leaves the newest profile in place for tests that run later, such as the one expecting
    // -2147483602 from the preferences.
    VLOperatingSystem::setProfile(VLOperatingSystem::newest());
    EXPECT_EQ(HRLPreferences::defaultDesktopWindowLevel(), -2147483602);
}
