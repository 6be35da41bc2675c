/*
 * Turns system changes into emptied caches at once and a notice to the program a little later. The
 * handlers for formats, clock and zone, set in the constructor, empty what their event touches and
 * then queue the notice through performAfterDelay. Locale and digits are built together on first
 * request and live until they are emptied, while the local zone is a stored object, replaced just
 * before the local-time notice goes out. The transition timer is planned from that stored zone, so
 * the zone has to be set first; when it fires it takes the same delayed path, which plans the next
 * one.
 */
#include "DateTimePreferences.h"

#include "DefaultsKeys.h"
#include "MessageNames.h"
#include "Preferences.h"
#include "RegisteredDefaults.h"

#include "platform/bundles/Bundle.h"
#include "platform/time/HostTimeZoneWatcher.h"
#include "platform/process/NotificationCenter.h"
#include "platform/dbus/SystemBus.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/TimeSource.h"
#include "platform/plist/UserDefaults.h"
#include "system/PowerManager.h"
#include "platform/text/IcuText.h"

#include <algorithm>
#include <unicode/basictz.h>
#include <unicode/decimfmt.h>
#include <unicode/gregocal.h>
#include <unicode/tztrans.h>
#include <unicode/uloc.h>

namespace hrl {

namespace {

constexpr double kNoticeDelay = 1.0;
constexpr double kSecondsPerDay = 86400.0;

QStringList standardDigitStrings() {
    QStringList out;
    for (char c = '0'; c <= '9'; ++c)
        out << QString(QLatin1Char(c));
    return out;
}

// The digits 0 to 9 as the locale writes a plain integer ("0" pattern, decimal style).
QStringList localeDigits(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> nf(icu::NumberFormat::createInstance(locale, UNUM_DECIMAL, status));
    auto* decimal = dynamic_cast<icu::DecimalFormat*>(nf.get());
    if (U_SUCCESS(status) && decimal)
        decimal->applyPattern(icu::UnicodeString(u"0"), status);
    if (U_FAILURE(status) || !decimal)
        return standardDigitStrings();
    QStringList out;
    for (int32_t i = 0; i <= 9; ++i) {
        icu::UnicodeString text;
        decimal->format(i, text);
        out << fromIcu(text);
    }
    return out;
}

// Looks at the language alone, so a script named in the locale goes unnoticed here; buildLocale
// tests for "Arab" itself. A locale ICU cannot judge counts as left-to-right and so stays in use.
bool isLeftToRight(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const ULayoutType layout = uloc_getCharacterOrientation(locale.getLanguage(), &status);
    return U_FAILURE(status) || layout == ULOC_LAYOUT_LTR;
}

} // namespace

DateTimeSystem DateTimeSystem::host() {
    DateTimeSystem s;
    s.locale = std::make_unique<EnvironmentLocale>();
    HostTimeZoneWatcher::Options zoneOptions;
    zoneOptions.busAddress = systemBusAddress();
    s.timeZone = std::make_unique<HostTimeZoneWatcher>(std::move(zoneOptions));
    s.clock = makeSystemClockWatcher();
    return s;
}

VLDateTimePreferences& VLDateTimePreferences::prefs() {
    static VLDateTimePreferences* shared = new VLDateTimePreferences(DateTimeSystem::host());
    return *shared;
}

// The zone is stored before the timer is planned, because planning dereferences it. The handlers
// capture `this`, which is one reason why the object can be neither copied nor assigned.
VLDateTimePreferences::VLDateTimePreferences(DateTimeSystem system, HRLPreferences* preferences)
    : m_system(std::move(system)), m_preferences(preferences) {
    m_allowExtraSpacesInFormats = preference(key::AllowExtraSpacesInFormats);
    m_localTimeZone = m_system.timeZone->systemTimeZone();
    _scheduleLocalTimeTransitionTimer();
    VLPowerManager::registerForWake(this, [this](const Notification&) { onWake(); });
    m_system.locale->setDateFormatsChangedHandler([this] { onDatePreferencesChanged(); });
    m_system.locale->setTimeFormatsChangedHandler([this] { onTimePreferencesChanged(); });
    m_system.clock->setClockSetHandler([this] { onLocalTimeChanged(); });
    m_system.timeZone->setTimeZoneChangeHandler([this] { onTimeZoneChanged(); });
}

// The wake registration is keyed by `this` and is not held by a member, so it has to be ended here
// or a later wake would call into a destroyed object.
VLDateTimePreferences::~VLDateTimePreferences() {
    _removeLocalTimeTransitionTimer();
    VLPowerManager::unregisterForWake(this);
}

// The service's own preferences come first, then the global ones, looked up on each call because
// they may appear after the service is made.
bool VLDateTimePreferences::preference(const QString& key) const {
    if (HRLPreferences* p = m_preferences ? m_preferences : gPreferences)
        return p->boolForKey(key);
    return HRLRegisteredDefaults().value(key).boolValue();
}

// --- Locale, digits, calendars ---------------------------------------------------------

icu::Locale VLDateTimePreferences::systemLocale() const {
    return icu::Locale(m_system.locale->localeIdentifier().toLatin1().constData());
}

void VLDateTimePreferences::buildLocale() {
    const icu::Locale user = systemLocale();
    // With the preference off, both tests must pass. For "pa_Arab_PK" the language "pa" alone
    // reads as left-to-right, and it is the script in the name that sends it to the bundle's
    // locale; "he_IL" has no such script and is caught by its direction.
    const bool keepUserLocale = preference(key::UseRTLDateAndTimeFormats) ||
                                (!QString::fromLatin1(user.getName()).contains(u"Arab") &&
                                 isLeftToRight(user));
    m_locale.useOtherLocale = !keepUserLocale;
    if (keepUserLocale) {
        m_locale.locale = user;
    } else {
        const QString other = Bundle::mainBundle().localizedString(QStringLiteral("LocaleIdentifier"));
        m_locale.locale = icu::Locale(other.toLatin1().constData());
    }
    m_locale.digits = localeDigits(*m_locale.locale);
    const QStringList standard = standardDigitStrings();
    m_locale.standardDigits.reset();
    // Left empty when the digits are already "0" to "9", so a value here tells callers that there
    // is something to convert.
    if (m_locale.digits != standard)
        m_locale.standardDigits = standard;
}

// An empty `locale` marks the whole group as not built. useOtherLocale, digits and standardDigits
// call this for that effect alone before they read their own field.
const icu::Locale& VLDateTimePreferences::currentLocale() {
    if (!m_locale.locale)
        buildLocale();
    return *m_locale.locale;
}

bool VLDateTimePreferences::useOtherLocale() {
    currentLocale();
    return m_locale.useOtherLocale;
}

const QStringList& VLDateTimePreferences::digits() {
    currentLocale();
    return m_locale.digits;
}

const std::optional<QStringList>& VLDateTimePreferences::standardDigits() {
    currentLocale();
    return m_locale.standardDigits;
}

// Unlike a system change, this posts before returning, so observers already rebuild from the new
// locale when the caller goes on.
void VLDateTimePreferences::resetCurrentLocale() {
    emptyCaches(LocaleReset);
    NotificationCenter::defaultCenter().post(msg::DateTimePreferencesDidChange);
}

void VLDateTimePreferences::emptyCaches(unsigned events) {
    // A clock or zone change leaves the locale group alone, since nothing in it depends on the
    // time. After the other events, references obtained from currentLocale() or standardDigits()
    // no longer hold and must be fetched again.
    if (events & (DateFormatsChanged | TimeFormatsChanged | LocaleReset))
        m_locale = {};
    emptyFormatCaches(events);
}

// Built from the user's own locale, not currentLocale(), so the user's calendar is kept even while
// dates are written in the bundle's locale. ICU adopts the zone passed to createInstance, hence
// the release().
std::unique_ptr<icu::Calendar> VLDateTimePreferences::currentCalendar() const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(m_system.timeZone->systemTimeZone().release(), systemLocale(), status));
    if (U_FAILURE(status) || !calendar)
        calendar.reset(new icu::GregorianCalendar(*m_localTimeZone, status));
    return calendar;
}

// Uses the root locale, so the user's regional settings do not affect it, and no cache event
// discards it. Fields and zone stay as the last caller left them.
icu::Calendar& VLDateTimePreferences::gregorianCalendar() {
    if (!m_gregorianCalendar) {
        UErrorCode status = U_ZERO_ERROR;
        m_gregorianCalendar = std::make_unique<icu::GregorianCalendar>(icu::Locale::getRoot(), status);
    }
    return *m_gregorianCalendar;
}

std::optional<Date> VLDateTimePreferences::minimumDateForDate(Date date,
                                                              const icu::TimeZone& zone) const {
    const std::unique_ptr<icu::Calendar> calendar = currentCalendar();
    const QString type = QString::fromLatin1(calendar->getType());
    if (type == u"gregorian" || type == u"iso8601" || type == u"coptic")
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTimeZone(zone);
    calendar->setTime(date.toUDate(), status);
    // The time of day has to be read before clear() wipes the fields. clear() keeps the zone, so
    // the same hour, minute and second are then set in that zone on the first day, with
    // milliseconds at zero.
    const int32_t hour = calendar->get(UCAL_HOUR_OF_DAY, status);
    const int32_t minute = calendar->get(UCAL_MINUTE, status);
    const int32_t second = calendar->get(UCAL_SECOND, status);
    calendar->clear();
    calendar->set(UCAL_ERA, 0);
    calendar->set(UCAL_YEAR, type == u"indian" ? 0 : 1);
    calendar->set(UCAL_MONTH, 0);
    calendar->set(UCAL_DATE, 1);
    calendar->set(UCAL_HOUR_OF_DAY, hour);
    calendar->set(UCAL_MINUTE, minute);
    calendar->set(UCAL_SECOND, second);
    const UDate first = calendar->getTime(status);
    // One check at the end is enough: ICU calls do nothing once the status holds a failure, so an
    // error in an earlier step is still seen here.
    if (U_FAILURE(status))
        return std::nullopt;
    return Date::fromUDate(first);
}

// --- The local zone --------------------------------------------------------------------

int VLDateTimePreferences::secondsFromGMT() const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // `false` says that the time passed is UTC rather than local wall time. Both parts come in
    // milliseconds: one hour of zone offset and one of DST give (3600000 + 3600000) / 1000 = 7200.
    m_localTimeZone->getOffset(hrl::now().toUDate(), false, raw, dst, status);
    return (raw + dst) / 1000;
}

bool VLDateTimePreferences::isDaylightSavingTime() const {
    return isDaylightSavingTimeForDate(hrl::now());
}

bool VLDateTimePreferences::isDaylightSavingTimeForDate(Date date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    m_localTimeZone->getOffset(date.toUDate(), false, raw, dst, status);
    // Tests for a nonzero saving rather than a full hour, so zones that shift by 30 minutes count
    // too.
    return U_SUCCESS(status) && dst != 0;
}

// --- System notices --------------------------------------------------------------------

void VLDateTimePreferences::_resetGlobalDefaults() {
    // The system's own settings come with the locale and cannot change under a running
    // process; the program's defaults are written out so that they are current on disk.
    if (HRLPreferences* p = m_preferences ? m_preferences : gPreferences)
        p->userDefaults().synchronize();
}

void VLDateTimePreferences::onDatePreferencesChanged() {
    _resetGlobalDefaults();
    emptyCaches(DateFormatsChanged);
    performAfterDelay(kNoticeDelay, &VLDateTimePreferences::_notifyDateTimePreferencesChanged);
}

void VLDateTimePreferences::onTimePreferencesChanged() {
    _resetGlobalDefaults();
    emptyCaches(TimeFormatsChanged);
    performAfterDelay(kNoticeDelay, &VLDateTimePreferences::_notifyDateTimePreferencesChanged);
}

// The watcher is reset first, so that whatever is rebuilt after the caches are emptied asks for
// the zone anew. localTimeZone() goes on returning the old zone until the delayed notice replaces
// it.
void VLDateTimePreferences::onLocalTimeChanged() {
    m_system.timeZone->resetSystemTimeZone();
    emptyCaches(LocalTimeChanged);
    performAfterDelay(kNoticeDelay, &VLDateTimePreferences::_notifyLocalTimeChanged);
}

void VLDateTimePreferences::onTimeZoneChanged() { onLocalTimeChanged(); }

void VLDateTimePreferences::onWake() {
    _removeLocalTimeTransitionTimer();
    _scheduleLocalTimeTransitionTimer();
}

void VLDateTimePreferences::_notifyDateTimePreferencesChanged() {
    NotificationCenter::defaultCenter().post(msg::DateTimePreferencesDidChange);
}

// The new zone is in place and the timer planned from it before the notice is posted, so observers
// that ask for the offset or DST state get current answers. Replacing the zone ends the life of
// references handed out by localTimeZone().
void VLDateTimePreferences::_notifyLocalTimeChanged() {
    m_localTimeZone = m_system.timeZone->systemTimeZone();
    _removeLocalTimeTransitionTimer();
    _scheduleLocalTimeTransitionTimer();
    NotificationCenter::defaultCenter().post(msg::DateTimeDidChange);
}

// Takes an idle timer or adds one, and never restarts a pending one: three changes within a second
// use three timers and give three notices.
void VLDateTimePreferences::performAfterDelay(double delay, void (VLDateTimePreferences::*action)()) {
    auto free = std::find_if(m_delayedRuns.begin(), m_delayedRuns.end(),
                             [](const std::unique_ptr<Timer>& t) { return !t->isActive(); });
    if (free == m_delayedRuns.end()) {
        m_delayedRuns.push_back(makeTimer());
        // push_back may move the vector's storage, so the iterator is taken again. The timers
        // themselves stay where they are, being held by pointer.
        free = m_delayedRuns.end() - 1;
    }
    (*free)->startAt(hrl::now().addingSeconds(delay), [this, action] { (this->*action)(); });
}

// --- The midnight and DST timer --------------------------------------------------------

void VLDateTimePreferences::_scheduleLocalTimeTransitionTimer() {
    const Date now = hrl::now();

    // Stays negative when the zone has no later transition or is not of the ICU class that can
    // list them; midnight alone then decides.
    double toTransition = -1;
    icu::TimeZoneTransition transition;
    const auto* zone = dynamic_cast<const icu::BasicTimeZone*>(m_localTimeZone.get());
    if (zone && zone->getNextTransition(now.toUDate(), false, transition)) {
        const Date next = Date::fromUDate(transition.getTime());
        if (next > now)
            toTransition = next.secondsSince(now);
    }

    const std::unique_ptr<icu::Calendar> calendar = currentCalendar();
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTimeZone(*m_localTimeZone);
    calendar->setTime(now.toUDate(), status);
    const double secondsIntoDay = calendar->get(UCAL_HOUR_OF_DAY, status) * 3600.0 +
                                  calendar->get(UCAL_MINUTE, status) * 60.0 +
                                  calendar->get(UCAL_SECOND, status);
    // Counts 24 hours to the day, which holds because an earlier transition wins below. At 00:30
    // before a 02:00 change, midnight seems 84600 s away but the timer takes 5400 s; planned again
    // at 03:00:01, it gets the right 75599 s. Fractions of a second are dropped, so the timer runs
    // up to a second after midnight, not before it.
    const double toMidnight = kSecondsPerDay - secondsIntoDay;

    const double interval = toTransition > 0 ? std::min(toTransition, toMidnight) : toMidnight;
    m_localTimeTransitionTimer = makeTimer();
    m_localTimeTransitionTimer->startAt(now.addingSeconds(interval),
                                        [this] { _localTimeTransitionAction(); });
}

void VLDateTimePreferences::_removeLocalTimeTransitionTimer() { m_localTimeTransitionTimer.reset(); }

// Goes through a delayed run because _notifyLocalTimeChanged destroys the transition timer, which
// is the one firing now. The delay also puts the next planning past the boundary: at 00:00:01 the
// next midnight is 86399 s away.
void VLDateTimePreferences::_localTimeTransitionAction() {
    performAfterDelay(kNoticeDelay, &VLDateTimePreferences::_notifyLocalTimeChanged);
}

} // namespace hrl
