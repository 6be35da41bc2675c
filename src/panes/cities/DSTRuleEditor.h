#pragma once

#include "model/LocationRecords.h"
#include "platform/plist/Value.h"

#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace hrl {

class VLDateTime;

// The daylight-saving controls of the city sheet and of the rule sheet. They edit, live, the
// "DSTInfo", "DSTInfo2" (at most one further period) and "DSTAllYearRound" of the sheet's
// working record: every user change of a control rewrites one field of its period's rule
// and puts the rule back into the record at once. Filling the controls writes nothing, so a
// record opened and kept untouched keeps its stored bytes.
class DSTRuleEditor : public QWidget {
    Q_OBJECT
public:
    // The day pop-up: seven groups of seven items, one per weekday (Sunday first), whose
    // items are first, first on or after a date, second, third, fourth, last, a separator;
    // then the fixed days 1 to 31.
    static constexpr int kDayItems = 80;
    static constexpr int kFirstFixedDayItem = 49;
    // The adjustment pop-up's own offsets, in seconds.
    static constexpr int kAdjustments[] = {1800, 3600, 7200};
    // Month lengths are those of a year that is not a leap year.
    static constexpr int kMonthLengthYear = 2001;

    // One period's controls.
    struct Period {
        QGroupBox* box = nullptr;
        QLabel *begins = nullptr, *ends = nullptr;
        VLDateTime *beginSecs = nullptr, *endSecs = nullptr;
        QComboBox *beginDay = nullptr, *beginMonth = nullptr, *beginBeginDay = nullptr,
                  *beginBeginMonth = nullptr;
        QComboBox *endDay = nullptr, *endMonth = nullptr, *endBeginDay = nullptr,
                  *endBeginMonth = nullptr;
        // Period 1: adds a second period, or (on) removes the first. Period 2: removes it.
        QPushButton* addRemove = nullptr;
    };

    // `withCheckBox`: the city sheet's "DST observed" check box is part of the editor.
    explicit DSTRuleEditor(bool withCheckBox, QWidget* parent = nullptr);

    // The working record the controls edit (the sheet's own; it must outlive the editor's
    // use of it). Nothing is written while it is empty.
    void setRecord(std::optional<Dict>* record) { m_record = record; }

    // Called after a user change: whether the record now uses DST (the check box), and
    // that the DST offset changed (the adjustment).
    std::function<void(bool usesDST)> dstUsageChanged;
    std::function<void()> adjustmentChanged;

    // Fills every control from the record. `resetAdjustment` drops an adjustment item added
    // for an earlier record. Period 2 shows the first entry of "DSTInfo2"; `cutExtraRules`
    // also cuts a "DSTInfo2" of several entries to that one (a sheet's opening does, applying
    // a rule copies the rule as it is).
    void fillFromRecord(bool resetAdjustment, bool cutExtraRules = true);

    // --- The mappings between a rule half and the day pop-up ---------------------------
    static int _itemIndexForDay(int day, int weekday, int week);
    // The half after choosing item `item`; `onAfterShown` says whether the on-or-after
    // pop-ups were shown before (they keep the half's day and week).
    static DSTInfoHalf halfForDayItem(int item, DSTInfoHalf half, bool onAfterShown);
    // Whether the half is of the on-or-after form (its pop-ups replace the month's).
    static bool isOnOrAfter(const DSTInfoHalf& half) { return half.day != 0 && half.weekday != 0; }
    static QString _menuItemTitleForAdjustment(qint64 seconds);

    // --- Controls, for the sheet's layout and for tests -------------------------------
    QCheckBox* daylightSavingTime() const { return m_daylightSavingTime; }
    QLabel* adjustmentLabel() const { return m_adjustment; }
    QComboBox* adjustmentSecs() const { return m_adjustmentSecs; }
    QComboBox* allYearRound() const { return m_allYearRound; }
    const Period& period(int n) const { return n == 2 ? m_period2 : m_period1; }
    bool period2Shown() const;
    // The height the sheet grows by when period 2 shows.
    int period2Offset() const;

    // The user's actions, as the controls send them (`period` 1 or 2).
    void onDaylightSavingTime(bool on);
    void onAdjustmentSecs(int item);
    void onAllYearRound(int item);
    void onSecs(int period, bool begin);
    void onDay(int period, bool begin, int item);
    void onMonth(int period, bool begin, int item);
    void onBeginDay(int period, bool begin, int item);
    void onBeginMonth(int period, bool begin, int item);
    void onAddRemovePeriod();
    void onRemovePeriod();

private:
    struct Half {
        VLDateTime* secs;
        QComboBox *day, *month, *beginDay, *beginMonth;
    };
    static Half halfControls(const Period& p, bool begin);
    Period buildPeriod(int n);
    Period& periodRef(int n) { return n == 2 ? m_period2 : m_period1; }

    bool hasRecord() const { return m_record && *m_record; }
    DSTInfo info(int period) const;
    void setInfo(int period, const DSTInfo& info);
    bool hasPeriod2() const;
    bool usesDST() const;

    void setGeneral(bool resetAdjustment);
    void setPeriod(int period, const DSTInfo& info);
    void syncPeriod(int period, const DSTInfo& info);
    void showOnAfter(const Half& h, const DSTInfoHalf& half, bool enabled);
    static int syncDays(QComboBox* dayPopUp, int month);
    void showPeriod2(bool show);

    std::optional<Dict>* m_record = nullptr;
    QCheckBox* m_daylightSavingTime = nullptr;
    QLabel* m_adjustment = nullptr;
    QComboBox *m_adjustmentSecs = nullptr, *m_allYearRound = nullptr;
    Period m_period1, m_period2;
};

} // namespace hrl
