/*
 * Rebuilds a menu of coming clock changes each time it is about to open. The clock list supplies
 * the transitions for the stored date, and each becomes two disabled items: the city with the time
 * left, then a sentence with the time and date of the change. The stored date and style are shared
 * by every attached menu, so they have to be set before the menu they are meant for opens. Without
 * a clock list or a result from it, one disabled line says that there is no transition.
 */
#include "TransitionsMenuController.h"

#include "model/ClockZone.h"
#include "model/ClocksList.h"
#include "model/DSTRules.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// A missing image gives an empty icon, so the item still appears with its text alone.
QIcon menuImage(const QString& name) {
    const QString path = Bundle::mainBundle().pathForResource(name, QStringLiteral("png"));
    return path.isEmpty() ? QIcon() : QIcon(path);
}

// "MoreX" with n above 1, "OneX" from just above 0 to 1, nothing at 0.
void addPart(QStringList& parts, double n, const char* one, const char* more) {
    if (n > 1)
        parts << formatText(L(more), {n});
    else if (n > 0)
        parts << L(one);
}

} // namespace

TransitionsMenuController::TransitionsMenuController(const ClocksList* clocks,
                                                     VLDateTimePreferences* dateTime,
                                                     QObject* parent)
    : QObject(parent), m_clocks(clocks), m_dateTime(dateTime) {}

// Looked up at each call, as gClocksList may be made, replaced or cleared during this object's
// life; the result can be null.
const ClocksList* TransitionsMenuController::clocks() const {
    return m_clocks ? m_clocks : gClocksList;
}

VLDateTimePreferences& TransitionsMenuController::dateTime() const {
    return m_dateTime ? *m_dateTime : VLDateTimePreferences::prefs();
}

// Takes effect at the next rebuild; a menu already filled keeps its texts.
void TransitionsMenuController::setDate(std::optional<Date> date, quint64 dateStyle) {
    m_date = date;
    m_dateStyle = dateStyle;
}

void TransitionsMenuController::attach(QMenu* menu) {
    // The captured menu pointer cannot outlive its menu here, since Qt ends the connection when
    // either the menu or this controller is destroyed.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { menuNeedsUpdate(menu); });
}

void TransitionsMenuController::menuNeedsUpdate(QMenu* menu) {
    menu->clear();
    const std::optional<Array> list =
        clocks() ? clocks()->dstTransitionsForDate(m_date) : std::nullopt;
    if (!list) {
        menu->addAction(L("NoTransition"))->setEnabled(false);
        return;
    }
    std::optional<Date> previous;
    for (const Value& item : *list) {
        const Dict transition = item.dict();
        const Date when = transition.value(field::TransitionDate).date();
        // Compares with the item just before only, so grouping relies on equal dates standing next
        // to each other. Dates A, A, B give one separator, ahead of B, and none at the top.
        if (previous && *previous != when)
            menu->addSeparator();
        previous = when;
        const bool inDST = transition.value(field::HasDST).boolValue();
        const QString image = inDST ? QStringLiteral("DST_menu") : QStringLiteral("noDST_menu");
        // Items without a command: they only inform.
        QAction* city =
            menu->addAction(menuImage(image), _cityIntervalItemForTransition(transition));
        city->setData(image + QStringLiteral(".icns"));
        city->setEnabled(false);
        menu->addAction(_dateItemForTransition(transition))->setEnabled(false);
    }
}

QString TransitionsMenuController::_cityIntervalItemForTransition(const Dict& transition) const {
    double d = 0, h = 0, m = 0, s = 0;
    // Without a stored date the interval counts from a default-made Date, whereas the clock list
    // was given the empty optional itself.
    const Date from = m_date.value_or(Date());
    HRLSplitTimeInterval(d, h, m, s,
                         transition.value(field::TransitionDate).date().secondsSince(from));
    QStringList parts;
    // The longer the wait, the coarser the text: from 7 days on only the days are named, from 1
    // day on the seconds are left out. So 9 days 5 hours gives just the days, and 2 days 3 hours 0
    // minutes 20 seconds gives days and hours.
    if (d >= 7) {
        parts << formatText(L("MoreDays"), {d});
    } else {
        if (d >= 1)
            parts << (d == 1 ? L("OneDay") : formatText(L("MoreDays"), {d}));
        addPart(parts, h, "OneHour", "MoreHours");
        addPart(parts, m, "OneMinute", "MoreMinutes");
        if (d < 1) {
            addPart(parts, s, "OneSecond", "MoreSeconds");
            // A change at the very moment of the stored date has no part above zero; "0 seconds"
            // keeps the text after the city from being empty.
            if (s == 0 && parts.isEmpty())
                parts << formatText(L("MoreSeconds"), {s});
        }
    }
    return formatText(L("CityInterval"),
                      {transition.value(field::City).string(), parts.join(L("Separator"))});
}

QString TransitionsMenuController::_dateItemForTransition(const Dict& transition) const {
    // Date and time are both written in the fixed offset the transition carries, not in this
    // computer's own zone.
    const icu::SimpleTimeZone zone =
        HRLFixedOffsetZone(int32_t(transition.value(field::Offset).integerValue()));
    const Date when = transition.value(field::TransitionDate).date();
    VLDateTimePreferences& service = dateTime();
    const QString date = service.stringForDateDateFormat(when, zone, 0, qint64(m_dateStyle));
    // The time and the zone's abbreviation, or its UTC offset without one.
    const QString time = service.stringForDateTimeFormat(
        when, zone, 0, false, transition.value(field::TimeZone).string());
    const bool inDST = transition.value(field::HasDST).boolValue();
    const bool full = m_dateStyle == 4;
    // The flag tells the state before the change, so a city in DST gets the sentence about its
    // end. Style 4 takes the variants ending in 2, and all four receive the time first and the
    // date second.
    const char* sentence =
        inDST ? (full ? "DSTEnds2" : "DSTEnds1") : (full ? "DSTStarts2" : "DSTStarts1");
    return formatText(L(sentence), {time, date});
}

} // namespace hrl
