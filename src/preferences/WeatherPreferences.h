#pragma once

#include "controls/windows/WindowViewController.h"
#include "platform/plist/Date.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace hrl {

class VLDateTimePreferences;

// The Weather pane: whether reports are cleared at quitting, which reports count as recent,
// how report dates are written (with a sample) and the four units.
class WeatherPreferences : public WindowViewController {
    Q_OBJECT
public:
    // `dateTime`: the service that formats the sample; none: the shared one.
    explicit WeatherPreferences(VLDateTimePreferences* dateTime = nullptr,
                                QObject* parent = nullptr);
    ~WeatherPreferences() override;

    QCheckBox* clearWhenQuitting() const { return m_clearWhenQuitting; }
    QCheckBox* showRecentOnly() const { return m_showRecentOnly; }
    QComboBox* maxRecentDays() const { return m_maxRecentDays; }
    QComboBox* dateAndTimeStyle() const { return m_dateAndTimeStyle; }
    QComboBox* dateStyle() const { return m_dateStyle; }
    QComboBox* unit(int i) const { return m_units[i]; } // temperature, visibility, pressure, wind
    QLabel* sample() const { return m_sample; }
    QLabel* maxRecentDaysLabel(int i) const { return i ? m_daysLabel2 : m_daysLabel1; }

    void onClearWhenQuitting();
    void onShowRecentOnly();
    void onMaxRecentDays();
    void onDateAndTimeStyle();
    void onDateStyle();
    void onUnit();
    void updateSample();

    // The sample report moment: today (in the local zone) at 12:00 UTC, and the zone three
    // hours from UTC on the other side from the local one (seconds east of UTC).
    static std::pair<Date, int> sampleMoment(VLDateTimePreferences& dateTime, Date now);

private:
    VLDateTimePreferences& dateTime() const;
    void enableDayCount(bool enabled);

    VLDateTimePreferences* m_dateTime;
    QCheckBox* m_clearWhenQuitting = nullptr;
    QCheckBox* m_showRecentOnly = nullptr;
    QLabel* m_daysLabel1 = nullptr;
    QLabel* m_daysLabel2 = nullptr;
    QComboBox* m_maxRecentDays = nullptr;
    QComboBox* m_dateAndTimeStyle = nullptr;
    QComboBox* m_dateStyle = nullptr;
    QComboBox* m_units[4] = {};
    QLabel* m_sample = nullptr;
};

} // namespace hrl
