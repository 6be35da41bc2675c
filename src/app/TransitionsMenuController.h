#pragma once

#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QObject>
#include <optional>

class QMenu;

namespace hrl {

class ClocksList;
class VLDateTimePreferences;

// Fills the coming-DST-changes submenus of the clock menus when they open: for each city of
// the clocks, how long until its next change, then when and what happens; cities changing
// at the same moment share one group. One controller serves every such submenu and holds
// the reference date and date style of the last one asked for.
class TransitionsMenuController : public QObject {
    Q_OBJECT
public:
    // `clocks` and `dateTime`: gClocksList and the shared date and time service when none
    // is given.
    explicit TransitionsMenuController(const ClocksList* clocks = nullptr,
                                       VLDateTimePreferences* dateTime = nullptr,
                                       QObject* parent = nullptr);

    void setDate(std::optional<Date> date, quint64 dateStyle);
    std::optional<Date> date() const { return m_date; }
    quint64 dateStyle() const { return m_dateStyle; }

    // Makes `menu` rebuild itself each time it is about to open.
    void attach(QMenu* menu);
    void menuNeedsUpdate(QMenu* menu);

    // "Paris: 2 days, 3 hours" and "DST starts at 02:00 CET on 30/03/2025".
    QString _cityIntervalItemForTransition(const Dict& transition) const;
    QString _dateItemForTransition(const Dict& transition) const;

private:
    const ClocksList* clocks() const;
    VLDateTimePreferences& dateTime() const;

    const ClocksList* m_clocks;
    VLDateTimePreferences* m_dateTime;
    std::optional<Date> m_date;
    quint64 m_dateStyle = 1;
};

} // namespace hrl
