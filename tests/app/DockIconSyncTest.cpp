// The launch's reconciliation of the Info.plist flag with "HideDockIcon", on a bundle of its own.
#include "app/DockIconSync.h"
#include "model/DefaultsKeys.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"
#include "system/ActivationPolicy.h"
#include "system/NSUIElementManager.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Runs DockIconSync on a bundle in a temporary folder and compares three things: the stored wish,
// the flag in the plist and the activation policy of the process. A wish to hide goes with flag
// "1" and the Accessory policy, a wish to show with "0" and Regular. A test stores the wish,
// writes the flag through bundleWith(), and then syncs. The sync returns whether it changed
// anything and reports through its argument whether a restart is needed.
class DockIconLaunch : public ::testing::Test {
protected:
    void SetUp() override { gPreferences = &prefs; }
    void TearDown() override {
        gPreferences = nullptr;
        // Policy and system profile belong to the whole process, so they are put back or the next
        // test would start with them.
        setActivationPolicy(ActivationPolicy::Regular);
        VLOperatingSystem::setProfile(VLOperatingSystem::newest());
    }
    NSUIElementManager bundleWith(const char* flag) {
        QDir().mkpath(bundle + "/Contents");
        plist::writeFile(bundle + "/Contents/Info.plist", Dict{{"NSUIElement", flag}});
        return NSUIElementManager(bundle, dir.path() + "/overlay/Info.plist");
    }
    // Reads the file from disk, not the manager's idea of it. bundleWith() must have run first,
    // since the result is used as a present value.
    QString stored() const {
        return plist::readFile(bundle + "/Contents/Info.plist")->value("NSUIElement").string();
    }

    QTemporaryDir dir;
    QString bundle = dir.path() + "/Horalith.app";
    UserDefaults defaults{"com.vellora.Horalith4", dir.path()};
    HRLPreferences prefs{defaults};
};

TEST_F(DockIconLaunch, AWishThatDiffersRewritesTheFlagAndSwitchesAtOnce) {
    prefs.setBool(key::HideDockIcon, true);
    NSUIElementManager manager = bundleWith("0");
    DockIconSync sync(manager);
    EXPECT_TRUE(sync.applicationIconInDockIsVisible());
    // Starts at the opposite of the expected answer, so the check below proves that the sync wrote
    // it. The next test does the same with false.
    bool restart = true;
    EXPECT_TRUE(sync.syncApplicationIconInDockIsVisible(&restart));
    EXPECT_FALSE(restart);
    EXPECT_EQ(stored(), "1");
    EXPECT_EQ(activationPolicy(), ActivationPolicy::Accessory);

    // Already as wished: nothing to do.
    NSUIElementManager relaunched(bundle, dir.path() + "/overlay/Info.plist");
    // A second manager on the same paths plays the next launch: it finds "1" on disk, which agrees
    // with the wish.
    DockIconSync again(relaunched);
    EXPECT_FALSE(again.syncApplicationIconInDockIsVisible(&restart));

    prefs.setBool(key::HideDockIcon, false);
    EXPECT_TRUE(again.syncApplicationIconInDockIsVisible(&restart));
    EXPECT_EQ(stored(), "0");
    EXPECT_EQ(activationPolicy(), ActivationPolicy::Regular);
}

TEST_F(DockIconLaunch, OlderReleasesRelaunchAndADamagedFlagHeals) {
    // Must be set before the sync: under this profile the same kind of change asks for a restart,
    // where the test above switched at once.
    VLOperatingSystem::setProfile(VLOperatingSystem::forRelease(8, 0));
    prefs.setBool(key::HideDockIcon, false);
    // Anything but the string "0" reads as hidden, so a wish to show it rewrites it.
    NSUIElementManager manager = bundleWith("yes");
    DockIconSync sync(manager);
    bool restart = false;
    EXPECT_TRUE(sync.syncApplicationIconInDockIsVisible(&restart));
    EXPECT_TRUE(restart);
    EXPECT_EQ(stored(), "0");
    EXPECT_EQ(activationPolicy(), ActivationPolicy::Regular);
}

} // namespace
} // namespace hrl
