// The date and time entry control: its value read and written with the user's calendar in
// the control's zone, the calendar's limits, the stepper, keys, focus and clicks.
#include "controls/date-time/VLDateTime.h"

#include "model/DateTimePreferences.h"
#include "model/OperatingSystem.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace hrl {

namespace {

// The first repeat waits 500 ms after the press; stepperRepeat() then shortens the interval to 100
// ms.
constexpr int kRepeatDelayMs = 500;
constexpr int kRepeatIntervalMs = 100;

// The number a cell's text starts with, read by Unicode digit values so that the locale's
// own digits (Arabic-Indic, Persian…) count as well as ASCII ones; 0 without digits.
int decimalValue(const QString& text) {
    qint64 n = 0;
    for (QChar c : text) {
        const int d = c.digitValue();
        if (d < 0 || !c.isDigit())
            break;
        // The cap keeps long digit runs inside int: n never exceeds 1,000,000,000, so the next n *
        // 10 + d still fits in 64 bits.
        n = qMin<qint64>(n * 10 + d, 1'000'000'000);
    }
    return int(n);
}

bool isOneOf(const QString& type, std::initializer_list<const char*> types) {
    for (const char* t : types)
        if (type == QLatin1String(t))
            return true;
    return false;
}

// Both ends are inclusive.
struct Range {
    int first, last;
    int clamp(int v) const { return qBound(first, v, last); }
};

// The limits are those of the date the calendar currently holds, such as 29 days in a leap
// February. `offset` turns ICU's zero-based months into the 1-based numbers the control uses: 0 to
// 11 with offset 1 gives 1 to 12.
Range actualRange(icu::Calendar& calendar, UCalendarDateFields field, int offset = 0) {
    UErrorCode status = U_ZERO_ERROR;
    const int first = calendar.getActualMinimum(field, status);
    const int last = calendar.getActualMaximum(field, status);
    return {first + offset, last + offset};
}

int field(const icu::Calendar& calendar, UCalendarDateFields f) {
    UErrorCode status = U_ZERO_ERROR;
    return calendar.get(f, status);
}

} // namespace

// --- Value -----------------------------------------------------------------------------

void VLDateTime::setDate(Date date) {
    m_date = date;
    _setupTextCells(false, true);
}

// The instant stays the same; only the components read from it change with the zone. The control
// keeps its own clone, so the caller's zone need not outlive the call.
void VLDateTime::setTimeZone(const icu::TimeZone& zone) {
    m_timeZone.reset(zone.clone());
    _setupTextCells(false, true);
}

void VLDateTime::setDate(Date date, const icu::TimeZone& zone) {
    m_date = date;
    m_timeZone.reset(zone.clone());
    _setupTextCells(false, true);
}

// Each call returns a separate calendar set to the control's zone and instant. Changing its fields
// has no effect on the control until setFromCalendar() takes the result back, which is the pattern
// the component setters follow.
std::unique_ptr<icu::Calendar> VLDateTime::calendar() const {
    std::unique_ptr<icu::Calendar> c = m_service.currentCalendar();
    UErrorCode status = U_ZERO_ERROR;
    c->setTimeZone(*m_timeZone);
    c->setTime(m_date.toUDate(), status);
    return c;
}

QString VLDateTime::calendarType() const {
    return QString::fromLatin1(m_service.currentCalendar()->getType());
}

// getTime() resolves the fields that were set. If ICU reports an error, the control keeps its old
// date.
void VLDateTime::setFromCalendar(const icu::Calendar& c) {
    UErrorCode status = U_ZERO_ERROR;
    const UDate time = c.getTime(status);
    if (U_SUCCESS(status))
        setDate(Date::fromUDate(time));
}

int VLDateTime::era() const {
    return field(*calendar(), UCAL_ERA);
}
int VLDateTime::year() const {
    return field(*calendar(), UCAL_YEAR);
}
int VLDateTime::month() const {
    // ICU counts months from 0, the control from 1.
    return field(*calendar(), UCAL_MONTH) + 1;
}
int VLDateTime::day() const {
    return field(*calendar(), UCAL_DATE);
}
int VLDateTime::hour() const {
    return field(*calendar(), UCAL_HOUR_OF_DAY);
}
int VLDateTime::minute() const {
    return field(*calendar(), UCAL_MINUTE);
}

// A day of 86,400 seconds has 1000 beats, so one beat is 86.4 seconds, written as 864 / 10 to stay
// in integers. Noon is 43,200 * 10 / 864 = 500, and the last second of the day still gives 999.
// The count starts at midnight in the control's own zone.
int VLDateTime::beats() const {
    const auto c = calendar();
    const int seconds =
        field(*c, UCAL_HOUR_OF_DAY) * 3600 + field(*c, UCAL_MINUTE) * 60 + field(*c, UCAL_SECOND);
    return seconds * 10 / 864;
}

// The order matters. Day 1 of the first month is set before the limits are read, so that an old
// day 31 cannot spill into the following month. The month is then clamped to the new year, and the
// day last, to the new month: 29 February 2024 moved to 2023 becomes 28 February.
void VLDateTime::carryMonthAndDay(icu::Calendar& c, int month, int day) const {
    c.set(UCAL_DATE, 1);
    c.set(UCAL_MONTH, 0);
    const Range months = actualRange(c, UCAL_MONTH, 1);
    c.set(UCAL_MONTH, months.clamp(month) - 1);
    c.set(UCAL_DATE, 1);
    c.set(UCAL_DATE, actualRange(c, UCAL_DATE).clamp(day));
}

void VLDateTime::setYear(int year) {
    const auto c = calendar();
    const QString type = QString::fromLatin1(c->getType());
    const int oldMonth = field(*c, UCAL_MONTH) + 1, oldDay = field(*c, UCAL_DATE);
    const int era = field(*c, UCAL_ERA);
    // Tries a year in the original era with the original month and day, and returns the era the
    // date really falls in. It can be called repeatedly, since each call starts from the old month
    // and day and not from an earlier attempt.
    auto place = [&](int y) {
        c->set(UCAL_ERA, era);
        c->set(UCAL_YEAR, y);
        carryMonthAndDay(*c, oldMonth, oldDay);
        return field(*c, UCAL_ERA);
    };
    if (type == u"japanese") {
        year = qBound(1, year, 99);
        const int landed = place(year);
        // Example: Reiwa began in May 2019, so January of Reiwa 1 belongs to the era before, and
        // year 2 is used instead.
        if (landed < era) {
            // Before the era began: its first full year.
            place(year + 1);
        } else if (landed > era) {
            // Past its end: back by the later era's years into the era, then its last year.
            for (int guard = 0; field(*c, UCAL_ERA) != era && guard < 100; ++guard) {
                // Example: Heisei 40 is 2028, which is Reiwa 10, so the year becomes 40 - 10 = 30.
                // The step after the loop tries 31 and keeps it for a date before May 2019, when
                // Heisei was still running; otherwise year 30 is placed again. The guard bounds
                // the loop if the era is never reached.
                const int laterYear = field(*c, UCAL_YEAR);
                year = qMax(1, year - laterYear);
                place(year);
            }
            if (place(year + 1) == era)
                ++year;
            place(year);
        }
    } else {
        // The limits depend on the calendar. A Chinese year is a position in a 60-year cycle, with
        // the cycle held in the era, so it runs from 1 to 60.
        Range limits{1, 9999};
        if (type == u"chinese")
            limits = {1, 60};
        else if (type == u"ethiopic")
            limits = {1, era != 0 ? 9999 : 5500};
        else if (type == u"indian")
            limits = {0, 9999};
        place(limits.clamp(year));
    }
    setFromCalendar(*c);
}

// Day 1 is set before the month, so that 31 January does not become early March when the month
// turns to February. The old day is then clamped to the new month, which gives 28 or 29 February.
void VLDateTime::setMonth(int month) {
    const auto c = calendar();
    const int oldDay = field(*c, UCAL_DATE);
    const Range months = actualRange(*c, UCAL_MONTH, 1);
    c->set(UCAL_DATE, 1);
    c->set(UCAL_MONTH, months.clamp(month) - 1);
    c->set(UCAL_DATE, actualRange(*c, UCAL_DATE).clamp(oldDay));
    setFromCalendar(*c);
}

// Clamped to the length of the current month, so 31 in April becomes 30.
void VLDateTime::setDay(int day) {
    const auto c = calendar();
    c->set(UCAL_DATE, actualRange(*c, UCAL_DATE).clamp(day));
    setFromCalendar(*c);
}

void VLDateTime::setHour(int hour) {
    const auto c = calendar();
    c->set(UCAL_HOUR_OF_DAY, qBound(0, hour, 23));
    setFromCalendar(*c);
}

void VLDateTime::setMinute(int minute) {
    const auto c = calendar();
    c->set(UCAL_MINUTE, qBound(0, minute, 59));
    setFromCalendar(*c);
}

// Shifts the date by 12 hours, 09:30 to 21:30 for instance. A value that matches the current half
// changes nothing and does not call setDate().
void VLDateTime::setAMPM(int value) {
    value = qBound(0, value, 1);
    if (value != ampm())
        setDate(m_date.addingSeconds(value == 1 ? 12 * 3600.0 : -12 * 3600.0));
}

// The whole count goes into the seconds field, far beyond 59, and relies on the calendar carrying
// it into minutes and hours. For 1 beat the field gets 86 + 1 = 87, and 870 / 864 reads back as 1;
// 86 alone would read back as 0.
void VLDateTime::setBeats(int beats) {
    beats = qBound(0, beats, 999);
    const auto c = calendar();
    c->set(UCAL_HOUR_OF_DAY, 0);
    c->set(UCAL_MINUTE, 0);
    // The added second makes beats() read the same number back.
    c->set(UCAL_SECOND, beats * 864 / 10 + 1);
    c->set(UCAL_MILLISECOND, 0);
    setFromCalendar(*c);
}

// --- Stepper ---------------------------------------------------------------------------

void VLDateTime::_setupStepper() {
    VLStepperCell& s = m_stepper;
    auto set = [&s](double minimum, double maximum, double value, bool wraps) {
        s.minValue = minimum;
        s.maxValue = maximum;
        s.value = value;
        s.valueWraps = wraps;
    };
    const int cell = m_editingCell;
    // Beats are tested first because their layout assigns no cell to an hour, a minute or any
    // other element.
    if (m_cellType == TimeType && m_useBeats && m_cells.isEditable(cell)) {
        set(0, 999, beats(), true);
        return;
    }
    switch (roleOfCell(cell)) {
    case Role::Hour:
        set(0, 23, hour(), true);
        return;
    case Role::Minute:
        set(0, 59, minute(), true);
        return;
    case Role::AMPM:
        set(0, 1, ampm(), true);
        return;
    case Role::Year: {
        const QString type = calendarType();
        const int e = era();
        Range limits{1, 9999};
        if (isOneOf(type, {"gregorian", "iso8601", "coptic"}) || type == u"indian")
            limits = {0, 9999};
        else if (type == u"ethiopic")
            limits = {e > 0 ? 0 : 1, 9999};
        else if (isOneOf(type, {"japanese", "chinese"}))
            limits = {e > 0 ? 0 : 1, 99};
        // The upper limit is raised to the current year when that is larger, so the value lies
        // within the range from the start. Years do not wrap.
        const int y = year();
        set(limits.first, qMax(limits.last, y), y, false);
        return;
    }
    case Role::Month: {
        const auto c = calendar();
        // For a twelve-month year the range is 0 to 13. Stepping up from December gives 13, which
        // _setMonthFromStepper() turns into a roll by 13 - 12 = 1, to January of the same year.
        const Range months = actualRange(*c, UCAL_MONTH, 1);
        // One wider at each end, so that stepping past an end wraps within the year.
        set(months.first - 1, months.last + 1, month(), true);
        return;
    }
    case Role::Day: {
        const auto c = calendar();
        const Range days = actualRange(*c, UCAL_DATE);
        set(days.first, days.last, day(), true);
        return;
    }
    case Role::None:
        break;
    }
    set(0, 0, 0, true);
}

// Applies the number only and sends no action. That is left to the callers: stepWithKey() sends
// one for each key, mouseReleaseEvent() one for the whole press.
void VLDateTime::stepperValueChanged() {
    if (m_editingCell < 0)
        return;
    const int v = m_stepper.intValue();
    if (m_cellType == TimeType) {
        if (m_useBeats) {
            if (m_cells.isEditable(m_editingCell))
                setBeats(v);
            return;
        }
        switch (roleOfCell(m_editingCell)) {
        case Role::Hour:
            setHour(v);
            break;
        case Role::Minute:
            setMinute(v);
            break;
        case Role::AMPM:
            setAMPM(v);
            break;
        default:
            break;
        }
        return;
    }
    switch (roleOfCell(m_editingCell)) {
    case Role::Year:
        _setYearFromStepper(v);
        break;
    case Role::Month:
        _setMonthFromStepper(v);
        break;
    case Role::Day:
        _setDayFromStepper(v);
        break;
    default:
        break;
    }
}

// roll() changes the month without touching the year, and ICU shortens the day where needed, so 31
// January goes to the last day of February.
void VLDateTime::_setMonthFromStepper(int value) {
    const auto c = calendar();
    UErrorCode status = U_ZERO_ERROR;
    c->roll(UCAL_MONTH, value - (field(*c, UCAL_MONTH) + 1), status);
    setFromCalendar(*c);
}

// Rolls within the month: from 31 to a stepper value of 1 the amount is -30, and month and year
// stay as they are.
void VLDateTime::_setDayFromStepper(int value) {
    const auto c = calendar();
    UErrorCode status = U_ZERO_ERROR;
    c->roll(UCAL_DATE, value - field(*c, UCAL_DATE), status);
    setFromCalendar(*c);
}

void VLDateTime::_setYearFromStepper(int value) {
    const auto c = calendar();
    const QString type = QString::fromLatin1(c->getType());
    const int y = field(*c, UCAL_YEAR);
    const bool modern = VLOperatingSystem::is10_9orLater();
    // The stepper holds the wanted year, but the calendar takes a difference: 2025 from 2024 is
    // +1.
    int amount = value - y;
    // In era 0 of these calendars the years count backwards; the calendar's addition
    // already moves forward in time for a positive amount.
    if (isOneOf(type, {"gregorian", "iso8601", "coptic"}) && field(*c, UCAL_ERA) == 0) {
        // With add() the difference is used as it is; with roll() the sign is turned here, so year
        // 5 stepped to 6 rolls by 5 - 6 = -1. From year 9999 on, the amount is reduced to a single
        // step or none.
        if (modern)
            amount = y < 9999 ? value - y : (value >= y ? 1 : 0);
        else
            amount = y < 9999 ? y - value : (value >= y ? -1 : 0);
    }
    UErrorCode status = U_ZERO_ERROR;
    if (modern)
        c->add(UCAL_YEAR, amount, status);
    else
        c->roll(UCAL_YEAR, amount, status);
    setFromCalendar(*c);
}

// --- Typing ----------------------------------------------------------------------------

bool VLDateTime::_addChar(QChar digit) {
    if (m_editingCell < 0 || !m_cells.isEditable(m_editingCell))
        return false;
    const int d = digit.digitValue();
    if (d < 0)
        return false;
    const QString text = m_cells.cells[size_t(m_editingCell)].text;
    VLDateTimePreferences& s = m_service;

    if (m_cellType == TimeType && m_useBeats) {
        // The mid(1) drops the "@" or, once a digit follows, still leaves all three digits, so the
        // result is clamped by setBeats().
        setBeats(decimalValue(text.mid(1) + digit));
        return true;
    }
    // Two digits at most: the last digit shown and the new one.
    auto lastTwo = [&] { return decimalValue((text.size() == 2 ? text.mid(1) : text) + digit); };
    switch (roleOfCell(m_editingCell)) {
    case Role::Hour: {
        const int h = hour();
        // Typing keeps the current half of the day: 5 typed in the afternoon gives 5 + 12 = 17.
        const int half = 12 * ampm();
        if (s.is12HoursClock()) {
            // On this clock no hour begins with 0, so 0 only completes a 10 after a shown 1 or 11.
            // At 13:00 or 23:00 it gives 22. In other hours it is consumed without effect.
            if (s.is12NoonMidnight() && d == 0) {
                if (h == 1 || h == 13 || h == 11 || h == 23)
                    setHour(h < 12 ? 10 : 22);
                return true;
            }
            int n = lastTwo();
            if (s.is12NoonMidnight()) {
                // With 12 shown, typing 5 makes 25, which is too large, so the hour becomes 5. A
                // result of 12 means hour 0 in the morning and 12 in the afternoon.
                if (n > 12)
                    n = d;
                setHour(n == 12 ? 12 * ampm() : n + half);
            } else {
                if (n > 11)
                    n = d;
                setHour(n + half);
            }
        } else {
            // Midnight is entered as 24 here, so a 0 only completes 20 after an hour ending in 2,
            // or 10 after one ending in 1. Below, 24 is stored as hour 0.
            if (s.is24Midnight() && d == 0) {
                if (h % 10 == 2)
                    setHour(20);
                else if (h % 10 == 1)
                    setHour(10);
                return true;
            }
            int n = lastTwo();
            if (s.is24Midnight()) {
                if (n > 24)
                    n = d;
                setHour(n == 24 ? 0 : n);
            } else {
                // With 23 shown, typing 1 makes 31, which is too large, so the hour becomes 1.
                if (n > 23)
                    n = d;
                setHour(n);
            }
        }
        return true;
    }
    case Role::Minute: {
        QString t = text + digit;
        if (t.size() > 2)
            t = t.mid(1);
        // From 45, typing 7 gives 57; typing 8 next gives 78, which is above 59, so the minute
        // becomes 8.
        int n = decimalValue(t);
        setMinute(n > 59 ? d : n);
        return true;
    }
    case Role::Year: {
        const QString t = text + digit;
        const QString type = calendarType();
        // How many digits count depends on the display: two for these calendars, four when the
        // century is shown. Otherwise the two digits join the current century, so 24 shown in 2024
        // and a typed 5 give 45 + 2000 = 2045.
        if (isOneOf(type, {"japanese", "chinese"})) {
            setYear(decimalValue(t.right(2)));
        } else if (s.showCentury()) {
            setYear(decimalValue(t.right(4)));
        } else {
            setYear(decimalValue(t.right(2)) + (year() / 100) * 100);
        }
        return true;
    }
    case Role::Month:
    case Role::Day: {
        const bool isMonth = roleOfCell(m_editingCell) == Role::Month;
        QString t = text + digit;
        if (t.size() == 3)
            t = t.mid(1);
        int n = decimalValue(t);
        const auto c = calendar();
        const Range range = isMonth ? actualRange(*c, UCAL_MONTH, 1) : actualRange(*c, UCAL_DATE);
        // With 12 shown as the month, typing 3 makes 23, beyond the last month, so the month
        // becomes 3. A result below the first value, such as 0, leaves the date alone, but the
        // digit still counts as taken.
        if (n > range.last)
            n = d;
        if (n >= range.first) {
            if (isMonth)
                setMonth(n);
            else
                setDay(n);
        }
        return true;
    }
    case Role::AMPM:
    case Role::None:
        break;
    }
    return false;
}

// A letter found in the other half's text switches to that half, so one that both texts contain,
// like M in "AM" and "PM", toggles at every press. A letter found only in the current half's text
// is consumed without an action; one found in neither is refused, and keyPressEvent() passes it
// on.
bool VLDateTime::takeLetter(QChar letter) {
    VLDateTimePreferences& s = m_service;
    if (m_cellType != TimeType || m_useBeats || !s.is12HoursClock() ||
        m_editingCell != m_cells.ampmCell || !m_cells.isEditable(m_editingCell))
        return false;
    const bool inAM = s.amString().contains(letter, Qt::CaseInsensitive);
    const bool inPM = s.pmString().contains(letter, Qt::CaseInsensitive);
    const int half = ampm();
    if ((half == 1 && inAM) || (half == 0 && inPM)) {
        const int other = 1 - half;
        setAMPM(other);
        // Keeps the stepper's value equal to the new half, so the next step starts from it.
        m_stepper.value = other;
        sendAction();
    } else if (!(half == 1 ? inPM : inAM)) {
        return false;
    }
    update();
    return true;
}

// The new date is in place before the action runs, so a handler reading date() sees the stepped
// value.
void VLDateTime::stepWithKey(bool up) {
    m_stepper.step(up);
    stepperValueChanged();
    sendAction();
    update();
}

void VLDateTime::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The arrows belong to the control only while it has a stepper; without one they go to the
    // base class.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (m_hasStepper)
            stepWithKey(key == Qt::Key_Up);
        else
            QWidget::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    // Keys that produce no text, or more than one UTF-16 unit, cannot be a cell entry.
    if (text.size() != 1) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QChar c = text.front();
    if (c.isLetter() && takeLetter(c))
        return;
    // The stepper already holds the new value of the component (not the number the cell
    // shows: 10 for 22:00, 45 for 2045).
    if (c.isDigit() && _addChar(c)) {
        sendAction();
        update();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- Cells and focus -------------------------------------------------------------------

int VLDateTime::_defaultEditingCell(bool backwards) const {
    return m_cells.defaultEditingCell(backwards);
}

// False means that nothing is being edited or that no editable cell follows; focusNextPrevChild()
// then lets the focus leave the control. The repaint is left to that caller.
bool VLDateTime::_selectNextCell() {
    if (m_editingCell < 0)
        return false;
    const int next = m_cells.nextEditableCell(m_editingCell, false);
    if (next < 0)
        return false;
    m_editingCell = next;
    _setupStepper();
    return true;
}

bool VLDateTime::_selectPreviousCell() {
    if (m_editingCell < 0)
        return false;
    const int previous = m_cells.nextEditableCell(m_editingCell, true);
    if (previous < 0)
        return false;
    m_editingCell = previous;
    _setupStepper();
    return true;
}

// `cell` can equal the number of cells in use when nothing is editable. Typing is still refused
// then, because _addChar() and takeLetter() check isEditable().
void VLDateTime::_startEditingCell(int cell) {
    if (cell == m_editingCell)
        return;
    m_editingCell = cell;
    if (m_hasStepper)
        _setupStepper();
    update();
}

void VLDateTime::_stopEditingCell() {
    if (m_editingCell < 0)
        return;
    m_editingCell = -1;
    update();
}

// Tab walks through the editable cells first, and moves to another widget only from the last one,
// or from the first when going back.
bool VLDateTime::focusNextPrevChild(bool next) {
    if (next ? _selectNextCell() : _selectPreviousCell()) {
        update();
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void VLDateTime::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The window coming back or a menu closing leaves the edited cell as it was.
    const bool keepsCell = (event->reason() == Qt::ActiveWindowFocusReason ||
                            event->reason() == Qt::PopupFocusReason) &&
                           m_editingCell >= 0;
    if (!keepsCell) {
        if (m_hasStepper && VLOperatingSystem::isLower10_7())
            m_stepper.enabled = true;
        // Arriving with Shift-Tab starts at the last editable cell, so that going backwards passes
        // through the whole row.
        _startEditingCell(_defaultEditingCell(event->reason() == Qt::BacktabFocusReason));
    }
    update();
}

void VLDateTime::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The same two reasons as in focusInEvent(): the edited cell survives a window switch or an
    // open menu and is there again when the focus returns.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) {
        _stopEditingCell();
        if (m_hasStepper && VLOperatingSystem::isLower10_7())
            m_stepper.enabled = false;
    }
    update();
}

void VLDateTime::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Qt's y grows downwards while the cells and the stepper are laid out y-up, so the point is
    // mirrored at the control's height. partAt() below works in Qt's coordinates instead and gets
    // the rectangle flipped back, with the unmirrored position.
    const QPointF point(event->position().x(), height() - event->position().y());
    if (m_hasStepper && stepperRect().contains(point)) {
        if (!m_stepper.enabled) {
            event->ignore();
            return;
        }
        m_stepperPressed =
            VLStepperCell::partAt(flipped(stepperRect()).toRect(), event->position().toPoint());
        if (m_stepperPressed == VLStepperCell::Part::None)
            return;
        // The first step happens on the press itself, and the timer adds the later ones while the
        // button is held. No action is sent until the release.
        m_stepper.step(m_stepperPressed == VLStepperCell::Part::Up);
        stepperValueChanged();
        if (m_stepper.autorepeat)
            m_stepperRepeat->start(kRepeatDelayMs);
        update();
        return;
    }
    const int cell = cellAt(point);
    if (cell < 0)
        return;
    // Clicking an editable cell edits it. A click on a separator or other fixed text starts the
    // default cell, but only when no cell is being edited.
    if (m_cells.isEditable(cell)) {
        if (cell != m_editingCell) {
            _stopEditingCell();
            _startEditingCell(cell);
        }
    } else if (m_editingCell < 0) {
        _startEditingCell(_defaultEditingCell(false));
    }
}

// One repeat of a held stepper button. With the first step at the press, steps come at about 0,
// 500, 600 and 700 ms.
void VLDateTime::stepperRepeat() {
    if (m_stepperPressed == VLStepperCell::Part::None) {
        m_stepperRepeat->stop();
        return;
    }
    m_stepperRepeat->setInterval(kRepeatIntervalMs);
    m_stepper.step(m_stepperPressed == VLStepperCell::Part::Up);
    stepperValueChanged();
    update();
}

void VLDateTime::mouseReleaseEvent(QMouseEvent* event) {
    if (m_stepperPressed == VLStepperCell::Part::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The repeat is stopped and the pressed part cleared before the action runs, so an action that
    // opens a dialog with its own event loop does not leave the value stepping on behind it.
    m_stepperRepeat->stop();
    m_stepperPressed = VLStepperCell::Part::None;
    sendAction();
    update();
}

} // namespace hrl
