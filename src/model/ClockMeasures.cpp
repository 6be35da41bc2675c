// The sizes that keep the palette and the menu-bar item steady while the clocks tick: each
// clock's text measured now, plus the room its changing digits may still need.
#include "ClocksList.h"

#include "ClockRecord.h"
#include "ClockZone.h"
#include "DateTimePreferences.h"
#include "DefaultsKeys.h"
#include "Preferences.h"
#include "TextMeasurer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace hrl {

// Widths of the digits 0 to 9, indexed by digit value, measured once per pass and then used for
// each clock's slack. The standard set is filled only when hasStandard is true; otherwise its
// zeros must not be used.
struct ClocksList::DigitWidths {
    std::array<double, 10> local{}, standard{};
    double widestLocal = 0, widestStandard = 0;
    bool hasStandard = false;
    bool leadingZeroForMinute = false, leadingZeroForSecond = false;
};

// Measures each digit on its own with the caller's measurer, so the widths hold only for that
// measurer's text and must be taken anew for another.
ClocksList::DigitWidths ClocksList::digitWidths(const TextMeasurer& measurer) const {
    VLDateTimePreferences& service = dateTime();
    DigitWidths w;
    const auto measure = [&](const QStringList& digits, std::array<double, 10>& widths, double& widest) {
        // Stops at ten or at the end of a shorter list; a digit that is not supplied keeps width
        // 0.
        for (int i = 0; i < 10 && i < digits.size(); ++i) {
            widths[i] = measurer.sizeOfText(digits[i]).width();
            widest = std::max(widest, widths[i]);
        }
    };
    measure(service.digits(), w.local, w.widestLocal);
    if (const auto& standard = service.standardDigits()) {
        w.hasStandard = true;
        measure(*standard, w.standard, w.widestStandard);
    }
    w.leadingZeroForMinute = service.leadingZeroForMinute();
    w.leadingZeroForSecond = service.leadingZeroForSecond();
    return w;
}

// Returns how much wider the text could get if each changing digit were the widest one: room for
// all the digits, less those shown at `date`. With a widest digit of 8 and a "1" of 5, minute 11
// without seconds gives 2 * 8 - 10 = 6. Hour digits are not counted.
double ClocksList::digitSlack(const Dict& clock, Date date, const DigitWidths& w) const {
    const bool beats = clock.value(field::UseBeats).boolValue();
    const bool userFormat = clock.value(field::TimeFormat).integerValue() >= 1;
    // Western digits where the text uses them: beats and the user's own formats.
    const bool standard = w.hasStandard && (beats || userFormat);
    const std::array<double, 10>& digit = standard ? w.standard : w.local;
    const double width = standard ? w.widestStandard : w.widestLocal;

    // Taken in the clock's own offset, since an offset that is not a whole hour also changes the
    // minute.
    const int s = HRLSecondsOfDay(date, HRLClockCurrentGMTDelta(clock));
    if (beats) {
        // A day of 86400 seconds has 1000 beats of 86.4 seconds, hence the factor 10 in whole
        // numbers: 43200 gives 500, and the last second, 86399, gives 999, so there are at most
        // three digits to look up.
        const int b = s * 10 / 864;
        return 3 * width - digit[b / 100] - digit[(b / 10) % 10] - digit[b % 10];
    }
    const auto leading = [](int x, bool flag) { return x > 9 || flag ? 1 : 0; };
    const int minute = (s / 60) % 60, second = s % 60;
    // A tens digit the text leaves out is not subtracted, so its full width stays reserved: minute
    // 7 without a leading zero gives 2 * width - digit[7], which leaves room for minute 10.
    const double minuteDigits =
        leading(minute, userFormat || w.leadingZeroForMinute) * digit[minute / 10] + digit[minute % 10];
    if (!clock.value(field::ShowSeconds).boolValue())
        return 2 * width - minuteDigits;
    return 4 * width - minuteDigits -
           leading(second, userFormat || w.leadingZeroForSecond) * digit[second / 10] - digit[second % 10];
}

// Both ends of the range are inclusive and are clamped to the list; with no visible clock in it
// the result is 0 by 0.
QSizeF ClocksList::maximumSizeForDate(Date date, qsizetype firstClock, qsizetype lastClock,
                                      const TextMeasurer& measurer) const {
    const bool digital = m_prefs.integerForKey(key::PaletteStyle) == 0;
    const bool condense = m_prefs.boolForKey(key::CondenseClocks);
    // Measured before the loop because the widths are the same for every clock; other styles never
    // ask for slack, so they skip the work.
    const DigitWidths widths = digital ? digitWidths(measurer) : DigitWidths{};
    QSizeF largest(0, 0);
    for (qsizetype i = std::max<qsizetype>(firstClock, 0); i <= std::min(lastClock, m_clocks.size() - 1); ++i) {
        if (!isVisibleAtIndex(i))
            continue;
        QSizeF size(0, 0);
        if (digital) {
            const QString text = digitalClockAtIndex(i, date, nullptr, condense);
            const double slack = std::ceil(digitSlack(m_clocks.at(i), date, widths));
            const QSizeF whole = measurer.sizeOfText(text);
            // Slack widens only the line with the digits: a first line of 80 over a time of 60
            // with slack 6 stays 80 wide, not 86.
            const qsizetype feed = text.indexOf(QLatin1Char('\n'));
            // On two lines the digits are on the second.
            const double width = feed < 0 ? whole.width() + slack
                                          : std::max(measurer.sizeOfText(text.left(feed)).width(),
                                                     measurer.sizeOfText(text.mid(feed + 1)).width() + slack);
            size = QSizeF(width, whole.height());
        } else if (const QString caption = analogClockAtIndex(i, date); !caption.isEmpty()) {
            size = measurer.sizeOfText(caption);
        }
        // Width and height grow separately, so 80 by 10 and 50 by 20 give 80 by 20, a size no
        // single clock may have.
        largest = QSizeF(std::max(largest.width(), size.width()), std::max(largest.height(), size.height()));
    }
    return largest;
}

double ClocksList::maximumWidthForDate(Date date, bool nameFormat, qsizetype numChars, bool showLabel,
                                       const TextMeasurer& measurer) const {
    const bool digital = m_prefs.integerForKey(key::MenuBarStyle) == 0;
    const DigitWidths widths = digital ? digitWidths(measurer) : DigitWidths{};
    double widest = 0;
    for (qsizetype i = 0; i < m_clocks.size(); ++i) {
        if (!isVisibleInMenuBarAtIndex(i))
            continue;
        double width;
        if (digital) {
            const QString text = nameFormat ? nameAndTimeAtIndex(i, date, true, numChars)
                                            : digitalClockAtIndex(i, date, nullptr, false);
            const bool label = showLabel && labelColorAtIndex(i).has_value();
            // The padding entry depends on whether a label is drawn, which takes both `showLabel`
            // and a colour for this clock.
            width = measurer.sizeOfText(text).width() + std::ceil(digitSlack(m_clocks.at(i), date, widths)) +
                    m_statusItemGeometry[label ? 0 : 1];
        } else {
            const QString text = nameFormat ? nameAtIndex(i, true, numChars) : analogClockAtIndex(i, date);
            // Without text, entry 2 is the entire width; with text, entry 3 is added to it.
            width = text.isEmpty() ? m_statusItemGeometry[2]
                                   : measurer.sizeOfText(text).width() + m_statusItemGeometry[3];
        }
        widest = std::max(widest, width);
    }
    // Rounded up to a whole number so the widest text is not cut short; 0 when no clock is visible
    // in the menu bar.
    return std::ceil(widest);
}

} // namespace hrl
