/*
 * Lists, on demand, the time zones that match one type and one offset. A change of either value
 * empties the list down to item 0 and the next opening fills it again, so the item count doubles
 * as the "filled" flag. Titles are localized, while the item data keeps the abbreviation as
 * stored.
 */
#include "panes/cities/TimeZonesPopUpButton.h"

#include "model/ClockRecord.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/FinderCompare.h"
#include "platform/text/TextFormat.h"

#include <QStandardItemModel>

namespace hrl {

TimeZonesPopUpButton::TimeZonesPopUpButton(qint64 type, const QString& firstItem, QWidget* parent)
    : QComboBox(parent), m_type(type) {
    addItem(firstItem);
}

void TimeZonesPopUpButton::setType(qint64 type) {
    if (type != m_type)
        resetTimeZones();
    m_type = type;
}

void TimeZonesPopUpButton::setGmtDelta(qint64 gmtDelta) {
    if (gmtDelta != m_gmtDelta)
        resetTimeZones();
    m_gmtDelta = gmtDelta;
}

void TimeZonesPopUpButton::resetTimeZones() {
    // Selected before the removals, so that taking items away never shifts the selection.
    setCurrentIndex(0);
    while (count() > 1)
        removeItem(count() - 1);
}

QString TimeZonesPopUpButton::offsetText(qint64 gmtDelta) {
    // For 19800 the digits are 0, 5, 1800 / 600 = 3 and 30 % 10 = 0, hence "UTC+0530". The sign
    // comes from the original value, and zero counts as plus.
    const qint64 s = qAbs(gmtDelta);
    return formatText(QStringLiteral("UTC%@%ld%ld%ld%ld"),
                      {gmtDelta >= 0 ? "+" : "-", s / 36000, (s / 3600) % 10, (s % 3600) / 600,
                       ((s % 3600) / 60) % 10});
}

// Adds to whatever is listed, so it expects item 0 alone; showPopup() checks that first.
void TimeZonesPopUpButton::fillTimeZones() {
    const Bundle& app = Bundle::mainBundle();
    const Bundle& names = HRLLocationsNamesBundle();
    const QString offset = offsetText(m_gmtDelta);
    bool any = false;
    for (const Value& v : gPreferences->locationsForKey(key::TimeZones)) {
        const Dict zone = v.dict();
        if (zone.value(field::Type).integerValue() != m_type ||
            timeZoneInfo(zone.value(field::Info).data()).location.gmtDelta != m_gmtDelta)
            continue;
        const QString abbreviation = zone.value(field::Abbreviation).string();
        const QString name = zone.value(field::TimeZone).string();
        const QString localizedAbbreviation =
            names.localizedString(abbreviation, field::Abbreviation);
        const QString title =
            name.isEmpty()
                ? formatText(app.localizedString(QStringLiteral("OffsetTimeZoneAbbreviation1")),
                             {offset, localizedAbbreviation})
                : formatText(app.localizedString(QStringLiteral("OffsetTimeZoneAbbreviation2")),
                             {offset, names.localizedString(name, field::TimeZone),
                              localizedAbbreviation});
        // The search starts after item 0 to keep it first, and passes equal titles, so these stay
        // in database order.
        int at = 1;
        while (at < count() && finderCompare(title, itemText(at)) >= 0)
            ++at;
        insertItem(at, title, abbreviation);
        any = true;
    }
    // The placeholder cannot be chosen, and it raises the count to 2, so later openings do not
    // search again until a reset.
    if (!any) {
        addItem(app.localizedString(QStringLiteral("NoTimeZone")));
        if (auto* items = qobject_cast<QStandardItemModel*>(model()))
            items->item(count() - 1)->setEnabled(false);
    }
}

void TimeZonesPopUpButton::showPopup() {
    if (count() == 1)
        fillTimeZones();
    QComboBox::showPopup();
}

} // namespace hrl
