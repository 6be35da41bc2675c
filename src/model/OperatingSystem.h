#pragma once

#include <cstdint>

namespace hrl {

// Which behaviour level of the design's platform the program follows. On Linux it answers as
// the newest release the design knows; tests inject an older profile to reach legacy paths.
class VLOperatingSystem {
public:
    struct Profile {
        int minor = 13;         // 10..13 from the newer probe, 9 when none matched, 0 without it
        uint32_t sysv = 0;      // BCD 0x10XY for 10.X.Y; 0 from 10.10 on
        bool backingPropertiesNotification = true;
        bool sharing = true;
    };

    static Profile newest() { return Profile{}; }
    // A profile for 10.major.minor.patch as the original probe would have found it.
    static Profile forRelease(int minor, int patch);
    static const Profile& profile();
    static void setProfile(const Profile& p);

    static bool is10_4orLater() { return atLeast(0x1040); }
    static bool is10_5orLater() { return atLeast(0x1050); }
    static bool is10_6orLater() { return atLeast(0x1060); }
    static bool is10_6_6orLater() { return atLeast(0x1066); }
    static bool is10_7orLater() { return atLeast(0x1070); }
    static bool is10_8orLater() { return atLeast(0x1080); }
    static bool is10_9orLater() { return atLeast(0x1090); }
    static bool is10_9() { return profile().sysv >= 0x1090; }
    static bool is10_10orLater() { return profile().sysv == 0; }
    static bool is10_11orLater() { return profile().sysv == 0 && profile().minor >= 11; }
    static bool is10_12orLater() { return profile().sysv == 0 && profile().minor >= 12; }
    static bool is10_13orLater() { return profile().sysv == 0 && profile().minor >= 13; }
    static bool isLower10_6() { return below(0x1060); }
    static bool isLower10_7() { return below(0x1070); }
    static bool isLower10_8() { return below(0x1080); }
    static bool isLower10_9() { return below(0x1090); }
    static bool isLower10_10() { return profile().sysv != 0; }
    static bool isLower10_11() { return profile().sysv != 0 || profile().minor <= 10; }
    static bool isLower10_12() { return profile().sysv != 0 || profile().minor <= 11; }
    static bool isLower10_13() { return profile().sysv != 0 || profile().minor <= 12; }
    static bool supportsBackingPropertiesNotification() { return profile().backingPropertiesNotification; }
    static bool supportsSharing() { return is10_8orLater() && profile().sharing; }

private:
    static bool atLeast(uint32_t v) { return profile().sysv == 0 || profile().sysv >= v; }
    static bool below(uint32_t v) { return profile().sysv != 0 && profile().sysv < v; }
};

} // namespace hrl
