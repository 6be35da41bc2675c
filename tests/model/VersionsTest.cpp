/*
 * Checks how version strings are parsed, padded and ordered, and what the operating system queries
 * answer under a chosen release. The version tests feed literal strings to the parser and
 * comparer, first against expected results and then against the general laws of an ordering. The
 * last test works through shared state: it sets a profile, asks the queries, which take no
 * argument, and finally puts the newest profile back.
 */
#include "model/OperatingSystem.h"
#include "model/Versions.h"

#include <gtest/gtest.h>

using namespace hrl;

// A string without a stage parses as stage "f" number "0", and a stage letter without a number
// also gets "0". Capital stage letters come back in lower case.
TEST(Versions, ParseSplitsComponentsAndStage) {
    EXPECT_EQ(HRLParseVersion("4.15.4"), (ParsedVersion{{"4", "15", "4"}, "f", "0"}));
    EXPECT_EQ(HRLParseVersion("2.0b3"), (ParsedVersion{{"2", "0"}, "b", "3"}));
    EXPECT_EQ(HRLParseVersion("1.0a"), (ParsedVersion{{"1", "0"}, "a", "0"}));
    EXPECT_EQ(HRLParseVersion("4.15B2"), (ParsedVersion{{"4", "15"}, "b", "2"}));
    // A stage may only end the string, after a numeric component, so "1.0.b2" and "1.2x.3" fail.
    // Empty components fail too, wherever they stand.
    for (const char* bad : {"1.0.b2", "1.2x.3", "4.15.x", "4..1", ".5", "4.1b2c", "abc", "", "4.",
                            "\u0664.1" /* an Arabic-Indic digit is not a digit here */})
        EXPECT_FALSE(HRLParseVersion(QString::fromUtf8(bad))) << bad;
    // Padding works in place: it appends "0" components up to the requested count and leaves the
    // stage alone.
    ParsedVersion v{{"4"}, "b", "1"};
    HRLPadVersion(v, 3);
    EXPECT_EQ(v, (ParsedVersion{{"4", "0", "0"}, "b", "1"}));
}

// Missing components count as zero, and numbers compare by value, so b2 is below b10. The rows fix
// the stage order as dev or d, a, b, then no stage, with rc above the plain release.
TEST(Versions, CompareTable) {
    struct Row { const char* a; const char* b; int expected; };
    const Row rows[] = {
        {"4.0b2", "4.0", -1},       {"4.0a9", "4.0b1", -1},    {"4.0dev3", "4.0a1", -1},
        {"4.0rc1", "4.0", 1},       {"4.10", "4.9", 1},        {"4.15", "4.15.0", 0},
        {"4.15", "4.15.1", -1},     {"04.1", "4.1", 0},        {"4.15d1", "4.15a1", -1},
        {"4.15a1", "4.15b1", -1},   {"4.15b1", "4.15", -1},    {"4.15b", "4.15b0", 0},
        {"4.15b2", "4.15b10", -1},  {"4.15B2", "4.15b2", 0},   {"4.15rc1", "4.15x1", 0},
        {"4.15alpha2", "4.15a2", 0}, {"4.15beta1", "4.15dev9", 1},
        // not versions: plain text comparison
        {"abc", "4.0", 1},          {"4.15.x", "4.15.1", 1},   {"4..1", "4.1", -1},
        // components longer than any machine integer compare by value
        {"4.123456789012345678901234567890", "4.123456789012345678901234567891", -1},
        {"4.000000000000000000000000000009", "4.9", 0},
        {"4.99999999999999999999999999999", "4.100000000000000000000000000000", -1},
        {"4.0b99999999999999999999999", "4.0b100000000000000000000000", -1},
    };
    for (const Row& r : rows) {
        // Results must be exactly -1, 0 or 1; the sign alone is not enough.
        EXPECT_EQ(HRLCompareVersions(r.a, r.b), r.expected) << r.a << " vs " << r.b;
        EXPECT_EQ(VLVersionComparator::defaultComparator().compareVersion(r.a, r.b), r.expected);
    }
}

TEST(Versions, ComparisonIsAntisymmetricAndTransitiveOverAllPairs) {
    const QStringList all{"4.0", "4.0.0", "4.0b2", "4.0a9", "4.0dev3", "4.0rc1", "4.10", "4.9",
                          "04.1", "4.15b", "4.15b0", "4.15B2", "4.15b10", "abc", "4..1", "5",
                          "4.1b2c", "10.0.0.1", "0.9"};
    for (const QString& a : all)
        for (const QString& b : all) {
            // The pairs include each string with itself, which forces that comparison to give 0.
            EXPECT_EQ(HRLCompareVersions(a, b), -HRLCompareVersions(b, a)) << a.toStdString() << " " << b.toStdString();
            for (const QString& c : all) {
                // Transitivity is asked only of strings that all parse, because text comparison
                // mixes badly with numeric order: "4.10" is below "4.1b2c" and that is below "4.9"
                // as text, yet 4.10 is above 4.9 as a version.
                if (HRLParseVersion(a) && HRLParseVersion(b) && HRLParseVersion(c) &&
                    HRLCompareVersions(a, b) <= 0 && HRLCompareVersions(b, c) <= 0) {
                    EXPECT_LE(HRLCompareVersions(a, c), 0);
                }
            }
        }
}

TEST(OperatingSystem, ProfilesAnswerAsTheirReleases) {
    struct Row {
        VLOperatingSystem::Profile p;
        bool is10_9, is10_9orLater, is10_10orLater, isLower10_10, is10_12orLater, is10_13orLater,
            isLower10_13, is10_7orLater, isLower10_8, sharing;
    };
    // Values are positional, in the order of the fields of Row. Only release 7.5 is both 10.7 or
    // later and lower than 10.8.
    const Row rows[] = {
        {VLOperatingSystem::newest(), false, true, true, false, true, true, false, true, false, true},
        {VLOperatingSystem::forRelease(9, 5), true, true, false, true, false, false, true, true, false, true},
        {VLOperatingSystem::forRelease(12, 0), false, true, true, false, true, false, true, true, false, true},
        {VLOperatingSystem::forRelease(6, 8), false, false, false, true, false, false, true, false, true, false},
        {VLOperatingSystem::forRelease(7, 5), false, false, false, true, false, false, true, true, true, false},
    };
    for (const Row& r : rows) {
        VLOperatingSystem::setProfile(r.p);
        SCOPED_TRACE(r.p.sysv);
        EXPECT_EQ(VLOperatingSystem::is10_9(), r.is10_9);
        EXPECT_EQ(VLOperatingSystem::is10_9orLater(), r.is10_9orLater);
        EXPECT_EQ(VLOperatingSystem::is10_10orLater(), r.is10_10orLater);
        EXPECT_EQ(VLOperatingSystem::isLower10_10(), r.isLower10_10);
        EXPECT_EQ(VLOperatingSystem::is10_12orLater(), r.is10_12orLater);
        EXPECT_EQ(VLOperatingSystem::is10_13orLater(), r.is10_13orLater);
        EXPECT_EQ(VLOperatingSystem::isLower10_13(), r.isLower10_13);
        EXPECT_EQ(VLOperatingSystem::is10_7orLater(), r.is10_7orLater);
        EXPECT_EQ(VLOperatingSystem::isLower10_8(), r.isLower10_8);
        EXPECT_EQ(VLOperatingSystem::supportsSharing(), r.sharing);
        // Every "or later" test and its "lower" twin always disagree.
        EXPECT_NE(VLOperatingSystem::is10_6orLater(), VLOperatingSystem::isLower10_6());
        EXPECT_NE(VLOperatingSystem::is10_11orLater(), VLOperatingSystem::isLower10_11());
    }
    // The release is packed as hexadecimal digits: 10, 6 and 8 give 0x1068.
    EXPECT_EQ(VLOperatingSystem::forRelease(6, 8).sysv, 0x1068u);
    // The profile outlives this test, so it is reset for whatever runs next in the same process.
    VLOperatingSystem::setProfile(VLOperatingSystem::newest());
}
