#include "platform/process/StartupWarmUp.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QStringList>

// A start that ends before its application object exists (the agreement declined, a second
// start handing over) still ends: the thread does not wait for an application forever.
TEST(StartupWarmUp, EndsWhetherOrNotTheApplicationWasMade) {
    { hrl::StartupWarmUp beforeTheApplication; }
    {
        hrl::StartupWarmUp warmUp;
        warmUp.applicationMade();
    }
    EXPECT_FALSE(QFontDatabase::families().isEmpty());
}
