/*
 * Declares a pane whose public handlers each read the current state of their control and store it,
 * while the private ones answer notifications. The check boxes share one handler and are told
 * apart by Box; the pop-ups have one handler each.
 */
#pragma once

#include "controls/windows/WindowViewController.h"
#include "platform/process/NotificationCenter.h"

class QCheckBox;
class QComboBox;

namespace hrl {

class DateAndTimeFormats;
class PreferencePaneServices;

// The Default Clock pane: the template "DefaultClockFormat" that every new clock starts
// from. Changes are stored at once and announce nothing; the format and label pop-ups
// follow the user's formats and labels.
class DefaultClockPreferences : public WindowViewController {
    Q_OBJECT
public:
    explicit DefaultClockPreferences(const PreferencePaneServices& services,
                                     QObject* parent = nullptr);
    ~DefaultClockPreferences() override;

    // The values index m_boxes and the key and title tables in the source file. Seconds to City
    // and Palette to MenuBar must stay contiguous, since the layout loops over those ranges.
    enum Box {
        Seconds,
        Weekday,
        DateBox,
        DateChange,
        Offset,
        UTCOffset,
        TimeZone,
        City,
        Palette,
        Dock,
        MenuBar
    };
    QCheckBox* checkBox(Box box) const { return m_boxes[box]; }
    QComboBox* timeFormat() const { return m_timeFormat; }
    QComboBox* dateFormat() const { return m_dateFormat; }
    QComboBox* weekdayFormat() const { return m_weekdayFormat; }
    QComboBox* label() const { return m_label; }

    void onCheckBox(Box box);
    void onTimeFormat();
    void onDateFormat();
    void onWeekdayFormat();
    void onLabel();

private:
    void onFormatAdded(bool date);
    void onFormatEdited(bool date, const Notification& n);
    void onFormatsDeleted(bool date, const Notification& n);
    void onLabelColorChanged(const Notification& n);
    void onLabelNameChanged(const Notification& n);
    void onDockIconVisibilityChanged();
    // Writes the template only if at least one of the given values differs from the stored one.
    void storeIfChanged(const Dict& changes);

    // Held by reference, so it must outlive the pane.
    const PreferencePaneServices& m_services;
    // Has one entry for each Box value; its size must grow with the enum.
    QCheckBox* m_boxes[11] = {};
    QComboBox* m_timeFormat = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QComboBox* m_weekdayFormat = nullptr;
    QComboBox* m_label = nullptr;
};

} // namespace hrl
