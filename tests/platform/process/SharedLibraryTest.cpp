#include "platform/process/SharedLibrary.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace hrl;

// A library or function that is not there is a reason to report, never a call through null.
TEST(SharedLibrary, AMissingLibraryOrFunctionIsReportedWithItsName) {
    int (*function)() = nullptr;
    SharedLibrary missing("libhoralith-no-such-library.so.0");
    EXPECT_FALSE(missing.resolve(function, "anything"));
    EXPECT_EQ(function, nullptr);
    EXPECT_TRUE(missing.error().contains("libhoralith-no-such-library.so.0")) << missing.error().toStdString();

    SharedLibrary libc("libc.so.6");
    decltype(&::strlen) length = nullptr;
    ASSERT_TRUE(libc.resolve(length, "strlen"));
    EXPECT_EQ(length("four"), 4u);
    EXPECT_TRUE(libc.error().isEmpty());
    EXPECT_FALSE(libc.resolve(function, "hrl_no_such_function"));
    EXPECT_EQ(function, nullptr);
    EXPECT_TRUE(libc.error().contains("hrl_no_such_function")) << libc.error().toStdString();
}
