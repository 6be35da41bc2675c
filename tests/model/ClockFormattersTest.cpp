#include "DateTimeServiceFixture.h"

#include "model/ClockFormatters.h"
#include "model/DateAndTimeFormats.h"
#include "platform/bundles/Bundle.h"

#include <map>

using namespace hrl;
using hrl::test::fixedZone;

namespace {

class ClockFormattersTest : public hrl::test::DateTimeServiceTest {
protected:
    std::optional<DateAndTimeFormats> timeFormats;
    void useBuiltInTimeFormats() {
        timeFormats = DateAndTimeFormats::initWithTimeFormats(
            Bundle::mainBundle().propertyListResource(QStringLiteral("TimeFormats")).array(), preferences);
        gTimeFormats = &*timeFormats;
    }
    ~ClockFormattersTest() override { gTimeFormats = nullptr; }

    static ClockFormatters::Key key(VLDateTimePreferences& s, int32_t offset, qint64 format, bool seconds) {
        ClockFormatters::Key k;
        k.serviceGeneration = s.formatsGeneration();
        k.offset = offset;
        k.timeFormat = format;
        k.showSeconds = seconds;
        return k;
    }
};

} // namespace

// A clock's time, kept from tick to tick, reads as the whole formatter has it: tick after
// tick across minutes, hours, noon, midnight and the year, in zones whose minutes do not
// start with UTC's, a little after, a little before and right at whole seconds, and after
// the clock is set back or jumps by whole minutes. The clocks of one locale and format share
// their seconds' texts whatever their zone, as the clock list has them.
TEST_F(ClockFormattersTest, KeptTimeReadsAsTheWholeFormatter) {
    const char* locales[] = {"en_US", "de_DE", "ar_EG", "fa_IR", "ja_JP@calendar=japanese", "th_TH", "he_IL", "hi_IN",
                             "zh_TW", "ko_KR", "my_MM"};
    const int32_t offsets[] = {0, 3600, 19800, -12600, 20700, -(4 * 3600 + 37), 13 * 3600 + 45 * 60};
    const Date starts[] = {Date::fromCivilUTC(2024, 3, 5, 11, 58, 50), Date::fromCivilUTC(2024, 3, 5, 23, 59, 0),
                           Date::fromCivilUTC(2024, 12, 31, 23, 58, 45), Date::fromCivilUTC(2025, 3, 30, 0, 59, 30)};
    // Steps in seconds: a second with some drift, whole minutes, back and forth.
    const double steps[] = {1.0004, 1, 0.9995, 1.2, 59.9999, 60, -7, 1, 3600, 1, 0.0003, 1, 1, 61, -61.5, 1};
    const double phases[] = {0.004, 0.5, 0.9996, 0};
    useBuiltInTimeFormats();
    for (const char* id : locales) {
        VLDateTimePreferences& s = make(id);
        std::map<std::pair<qint64, bool>, std::shared_ptr<ClockFormatters::SecondTexts>> shared;
        for (const int32_t offset : offsets)
            for (qint64 format = 0; format <= gTimeFormats->numFormats(); ++format)
                for (const bool seconds : {true, false}) {
                    ClockFormatters kept;
                    const icu::SimpleTimeZone zone = fixedZone(offset);
                    for (const Date start : starts)
                        for (const double phase : phases) {
                            Date d = start.addingSeconds(phase - offset);
                            for (int i = 0; i < 96; ++i) {
                                kept.use(key(s, offset, format, seconds), [&] {
                                    auto& texts = shared[{format, seconds}];
                                    if (!texts)
                                        texts = std::make_shared<ClockFormatters::SecondTexts>();
                                    return texts;
                                });
                                ASSERT_EQ(kept.time(s, d), s.stringForDateTimeFormat(d, zone, format, seconds))
                                    << id << " offset " << offset << " format " << format << " at "
                                    << qint64(d.unixTime()) << "+" << d.unixTime() - std::floor(d.unixTime());
                                d = d.addingSeconds(steps[size_t(i) % std::size(steps)]);
                            }
                        }
                }
    }
}

// When the clock's offset changes (a DST change in its zone), the next tick reads in the new
// offset, also within the same minute.
TEST_F(ClockFormattersTest, KeptTimeFollowsANewOffset) {
    VLDateTimePreferences& s = make("en_GB");
    ClockFormatters kept;
    const Date change = Date::fromCivilUTC(2025, 3, 30, 1, 0, 0);
    for (int i = -30; i < 30; ++i) {
        const Date d = change.addingSeconds(i + 0.25);
        const int32_t offset = i < 0 ? 0 : 3600;
        kept.use(key(s, offset, 0, true));
        ASSERT_EQ(kept.time(s, d), s.stringForDateTimeFormat(d, fixedZone(offset), 0, true)) << i;
    }
}

TEST(ClockFormatters, OnlyPatternsWhoseMinuteStaysTheSameKeepIt) {
    const struct {
        const char* pattern;
        bool kept;
    } cases[] = {{"h:mm:ss a", true},          {"HH:mm:ss", true},     {"HH.mm.ss 'Uhr' zzzz", true},
                 {"ss", true},                 {"HH:mm", false},       {"h:mm:ss.SSS", false},
                 {"h:mm:ss B", false},         {"h:mm:ss b", false},   {"A", false},
                 {"h:mm:ss 'b S A'", true},    {"h 'o''clock' ss", true}, {"EEE d MMM y HH:mm:ss", true}};
    for (const auto& c : cases)
        EXPECT_EQ(ClockFormatters::changesOnlyInSecondsWithinMinute(QString::fromLatin1(c.pattern)), c.kept)
            << c.pattern;
}
