#include "platform/desktop/Sounds.h"

#include <gtest/gtest.h>

namespace hrl {
namespace {

// Without a sound server (as here) the real player stays silent, and a name without a sound
// file is only logged.
TEST(Sounds, TheRealPlayerNeverFailsAloud) {
    soundPlayer().play(QStringLiteral("Pop"));
    soundPlayer().play(QStringLiteral("NoSuchSound"));
    soundPlayer().play(QStringLiteral("Pop"));
    SUCCEED();
}

} // namespace
} // namespace hrl
