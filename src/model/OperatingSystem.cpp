/*
 * Builds platform profiles from a release number and holds the one profile that the version
 * predicates read.
 */
#include "OperatingSystem.h"

namespace hrl {

namespace {
VLOperatingSystem::Profile gProfile;
}

VLOperatingSystem::Profile VLOperatingSystem::forRelease(int minor, int patch) {
    Profile p;
    if (minor >= 10) {
        p.minor = minor;
        p.sysv = 0;
    } else {
        p.minor = minor == 9 ? 9 : 0; // the newer probe exists only from 10.9 on
        // Patch is capped at 9 to fit its digit: 10.8.12 gives 0x1089.
        p.sysv = 0x1000 | uint32_t(minor) << 4 | uint32_t(patch > 9 ? 9 : patch);
    }
    return p;
}

const VLOperatingSystem::Profile& VLOperatingSystem::profile() { return gProfile; }
void VLOperatingSystem::setProfile(const Profile& p) { gProfile = p; }

} // namespace hrl
