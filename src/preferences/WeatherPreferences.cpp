/*
 * Builds a pane for the weather report settings, fills it from gPreferences and stores each change
 * at once. Handlers whose setting others display post a notification after storing it, so that
 * observers read the new value. The day count and the two style handlers return early when the
 * stored value was chosen again. A sample line shows how a report's time would look; it is made
 * again after a change of style and whenever the date and time settings are announced as changed.
 */
#include "preferences/WeatherPreferences.h"

#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"
#include "preferences/PopUpTags.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <unicode/simpletz.h>

namespace hrl {

namespace {

QString localized(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// The order is shared with the unit titles, the row labels and m_units: index i has to mean the
// same unit in all four.
const QLatin1String kUnitKeys[4] = {field::Temperature, field::Visibility, field::Pressure,
                                    field::WindSpeed};

void post(QLatin1String name) {
    NotificationCenter::defaultCenter().post(name, QString(msg::Object));
}

} // namespace

WeatherPreferences::WeatherPreferences(VLDateTimePreferences* dateTime, QObject* parent)
    : WindowViewController(parent), m_dateTime(dateTime) {
    auto* view = new QWidget;
    m_clearWhenQuitting = new QCheckBox(localized("ClearReportsWhenQuitting"), view);
    m_showRecentOnly = new QCheckBox(localized("ShowRecentReportsOnly"), view);
    m_daysLabel1 = new QLabel(localized("MaxRecentDays1"), view);
    m_daysLabel2 = new QLabel(localized("MaxRecentDays2"), view);
    m_maxRecentDays = new QComboBox(view);
    // The tag is the number of days itself, so the choice is stored by value and not by position:
    // 14 is the fifth entry but is stored as 14.
    for (int days : {1, 2, 3, 7, 14, 21, 28})
        addTaggedItem(*m_maxRecentDays, QString::number(days), days);
    m_dateAndTimeStyle = new QComboBox(view);
    // Here the position is the stored value, 0 to 2. Inserting or moving an entry would change the
    // meaning of settings already stored.
    m_dateAndTimeStyle->addItems({localized("ReportTimeAndUTC"), localized("ReportTimeAndOffset"),
                                  localized("ReportTimeOnly")});
    m_dateStyle = new QComboBox(view);
    const char* styles[] = {"ShortDateStyle", "MediumDateStyle", "LongDateStyle", "FullDateStyle"};
    // The tags start at 1, so the stored style is one more than the position: "LongDateStyle" is
    // at index 2 and is stored as 3.
    for (int i = 0; i < 4; ++i)
        addTaggedItem(*m_dateStyle, localized(styles[i]), i + 1);
    m_sample = new QLabel(view);
    // A title's position in its list is the number stored for that unit, so new titles can only go
    // at the end.
    const QStringList unitTitles[4] = {{localized("Fahrenheit"), localized("Celsius")},
                                       {localized("Miles"), localized("Kilometers")},
                                       {localized("InchesOfMercury"), localized("Hectopascals")},
                                       {localized("Knots"), localized("MilesPerHour"),
                                        localized("KilometersPerHour"),
                                        localized("MetersPerSecond")}};
    for (int i = 0; i < 4; ++i) {
        m_units[i] = new QComboBox(view);
        m_units[i]->addItems(unitTitles[i]);
        // activated() is sent for the user's choice, not for setCurrentIndex(), so filling the
        // boxes further down stores nothing.
        connect(m_units[i], &QComboBox::activated, this, [this] { onUnit(); });
    }

    auto* top = new QVBoxLayout(view);
    top->addWidget(m_clearWhenQuitting);
    top->addWidget(m_showRecentOnly);
    auto* days = new QHBoxLayout;
    days->addSpacing(20);
    days->addWidget(m_daysLabel1);
    days->addWidget(m_maxRecentDays);
    days->addWidget(m_daysLabel2);
    days->addStretch();
    top->addLayout(days);
    auto* form = new QFormLayout;
    form->addRow(localized("ReportDateAndTimeStyle"), m_dateAndTimeStyle);
    form->addRow(localized("ReportDateStyle"), m_dateStyle);
    form->addRow(QString(), m_sample);
    const char* unitLabels[] = {"TemperatureUnit", "VisibilityUnit", "PressureUnit",
                                "WindSpeedUnit"};
    for (int i = 0; i < 4; ++i)
        form->addRow(localized(unitLabels[i]), m_units[i]);
    top->addLayout(form);
    top->addStretch();

    // Filling from the settings.
    m_clearWhenQuitting->setChecked(gPreferences->boolForKey(key::ClearReportsWhenQuitting));
    m_showRecentOnly->setChecked(gPreferences->boolForKey(key::ShowRecentOnly));
    selectItemWithTag(*m_maxRecentDays, int(gPreferences->integerForKey(key::MaxRecentDays)));
    // The day count matters only while recent reports alone are shown, so its row follows the
    // check box from the start.
    enableDayCount(m_showRecentOnly->isChecked());
    m_dateAndTimeStyle->setCurrentIndex(
        int(gPreferences->integerForKey(key::ReportDateAndTimeStyle)));
    selectItemWithTag(*m_dateStyle, int(gPreferences->integerForKey(key::ReportDateStyle)));
    const Dict units = gPreferences->dictForKey(key::Units);
    for (int i = 0; i < 4; ++i)
        m_units[i]->setCurrentIndex(int(units.value(kUnitKeys[i]).integerValue()));

    connect(m_clearWhenQuitting, &QCheckBox::clicked, this, [this] { onClearWhenQuitting(); });
    connect(m_showRecentOnly, &QCheckBox::clicked, this, [this] { onShowRecentOnly(); });
    connect(m_maxRecentDays, &QComboBox::activated, this, [this] { onMaxRecentDays(); });
    connect(m_dateAndTimeStyle, &QComboBox::activated, this, [this] { onDateAndTimeStyle(); });
    connect(m_dateStyle, &QComboBox::activated, this, [this] { onDateStyle(); });

    // Reads the stored style, not the boxes, and comes before the size is taken so that the
    // sample's text counts in the size hint.
    updateSample();
    auto& center = NotificationCenter::defaultCenter();
    for (QLatin1String name : {msg::DateTimePreferencesDidChange, msg::DateTimeDidChange})
        center.addObserver(this, name, std::nullopt,
                           [this](const Notification&) { updateSample(); });
    // Sets a least width of 520 and leaves the height to the layout: a hint of 480 by 300 becomes
    // 520 by 300.
    view->resize(view->sizeHint().expandedTo(QSize(520, 0)));
    setView(view);
    setViewInitialFirstResponder(m_clearWhenQuitting);
}

WeatherPreferences::~WeatherPreferences() {
    // The observers capture this and would otherwise outlive it.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Without a service given to the constructor, the program's shared one is used; it is looked up on
// each call.
VLDateTimePreferences& WeatherPreferences::dateTime() const {
    return m_dateTime ? *m_dateTime : VLDateTimePreferences::prefs();
}

void WeatherPreferences::enableDayCount(bool enabled) {
    m_maxRecentDays->setEnabled(enabled);
    // A disabled label takes the style's disabled text colour.
    m_daysLabel1->setEnabled(enabled);
    m_daysLabel2->setEnabled(enabled);
}

// The setting is only stored; no notification is posted for it.
void WeatherPreferences::onClearWhenQuitting() {
    gPreferences->setBool(key::ClearReportsWhenQuitting, m_clearWhenQuitting->isChecked());
}

void WeatherPreferences::onShowRecentOnly() {
    enableDayCount(m_showRecentOnly->isChecked());
    gPreferences->setBool(key::ShowRecentOnly, m_showRecentOnly->isChecked());
    // Posted after the store, so an observer that reads the setting gets the new value. A changed
    // day count posts the same name.
    post(msg::ShowRecentChanged);
}

void WeatherPreferences::onMaxRecentDays() {
    const int days = selectedTag(*m_maxRecentDays);
    // activated() is also sent when the current entry is picked again; returning here spares the
    // observers a needless update.
    if (days == gPreferences->integerForKey(key::MaxRecentDays))
        return;
    gPreferences->setInteger(key::MaxRecentDays, days);
    post(msg::ShowRecentChanged);
}

void WeatherPreferences::onDateAndTimeStyle() {
    const int style = m_dateAndTimeStyle->currentIndex();
    if (style == gPreferences->integerForKey(key::ReportDateAndTimeStyle))
        return;
    gPreferences->setInteger(key::ReportDateAndTimeStyle, style);
    // The order matters: the style is stored, the weather formatter reset, and only then the
    // sample made, so that nothing kept for the old style shows in it. Observers are told last.
    dateTime().resetWeatherFormatter();
    updateSample();
    post(msg::DateStyleChanged);
}

void WeatherPreferences::onDateStyle() {
    const int style = selectedTag(*m_dateStyle);
    if (style == gPreferences->integerForKey(key::ReportDateStyle))
        return;
    gPreferences->setInteger(key::ReportDateStyle, style);
    dateTime().resetWeatherFormatter();
    updateSample();
    post(msg::DateStyleChanged);
}

// Serves all four boxes. The dictionary is built anew from their positions, so one changed unit
// writes all four, and a key outside kUnitKeys isn't carried over.
void WeatherPreferences::onUnit() {
    Dict units;
    for (int i = 0; i < 4; ++i)
        units.insert(kUnitKeys[i], m_units[i]->currentIndex());
    gPreferences->setDict(key::Units, units);
    post(msg::UnitsChanged);
}

// Gives noon UTC on today's local date, and an offset in seconds of three hours on the other side
// of UTC from the local zone. With a local zone of -5 hours at 02:00 UTC on 10 May, the local date
// is still 9 May, so the result is 9 May 12:00 UTC and 10800.
std::pair<Date, int> WeatherPreferences::sampleMoment(VLDateTimePreferences& dateTime, Date now) {
    const icu::TimeZone& local = dateTime.localTimeZone();
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    // The false says that the time passed is UTC, not local. Both offsets come back in
    // milliseconds, with daylight saving apart from the zone's base offset.
    local.getOffset(now.toUDate(), false, raw, dst, status);
    const bool west = U_SUCCESS(status) && raw + dst < 0;
    // Today's civil date in the local zone.
    const Date localNow = now.addingSeconds((raw + dst) / 1000.0);
    // The moment was shifted by the local offset, so its UTC fields read as the local year, month
    // and day.
    const Date::Civil day = localNow.civilUTC();
    // A zone at UTC itself isn't west and gets -10800, like the zones east of it. Noon UTC then
    // reads 09:00 in the sample zone, and 15:00 with +10800, so the date is the same in both.
    return {Date::fromCivilUTC(day.year, day.month, day.day, 12), west ? 10800 : -10800};
}

void WeatherPreferences::updateSample() {
    const auto [moment, offset] = sampleMoment(dateTime(), hrl::now());
    const qint64 style = gPreferences->integerForKey(key::ReportDateAndTimeStyle);
    // SimpleTimeZone takes milliseconds: 10800 seconds become 10800000.
    const icu::SimpleTimeZone zone(offset * 1000, icu::UnicodeString(u"sample"));
    // Only style 1, the time with its offset, gets the sample zone; the other styles pass null.
    const QString text =
        dateTime().stringForDateDateAndTimeStyle(moment, style == 1 ? &zone : nullptr, style);
    m_sample->setText(formatText(localized("Example"), {text}));
}

} // namespace hrl
