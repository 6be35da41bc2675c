/*
 * Declares a format sheet whose state lives in the inherited record; the widgets only show and
 * change it. Decisions such as the cycle are read from the record, so a handler stores its field
 * before it calls the private helpers.
 */
#pragma once

#include "model/DefaultsKeys.h"
#include "preferences/FormatSheet.h"

class QButtonGroup;
class QCheckBox;
class QRadioButton;

namespace hrl {

// The sheet that edits one time format: its name, the 12- or 24-hour cycle, how midnight
// (and noon) show, the AM and PM texts, the separator, the leading zero, and two samples.
class TimeFormatSheet : public FormatSheet {
    Q_OBJECT
public:
    TimeFormatSheet(VLDateTimePreferences& dateTime, const FormatSamples& samples, QWidget* parent);

    // The row must be 0 or 1; the index isn't checked.
    QRadioButton* cycleRow(int row) const { return m_cycleRows[row]; }
    QLabel* noonAndMidnightLabel() const { return m_noonAndMidnightLabel; }
    QRadioButton* noonAndMidnightRow(int row) const { return m_midnightRows[row]; }
    QLineEdit* beforeNoon() const { return m_beforeNoon; }
    QLineEdit* afterNoon() const { return m_afterNoon; }
    QLineEdit* separator() const { return m_separator; }
    QCheckBox* useLeadingZero() const { return m_leadingZero; }
    QLabel* sampleBeforeNoon() const { return m_sampleBeforeNoon; }
    QLabel* sampleAfterNoon() const { return m_sampleAfterNoon; }

    void onCycle();
    void onNoonAndMidnight();
    void onUseLeadingZero();
    void onDesignatorChanged(bool afterNoon);
    void refreshSamples() override;
    // Only the texts are made again; the edited record stays as it is.
    void systemFormatsChanged() override {
        syncNoonAndMidnight();
        refreshSamples();
    }

protected:
    void fill() override;
    void separatorChanged() override;

private:
    // Just the value 1 means the 12-hour cycle; other values count as 24-hour.
    bool twelveHour() const { return m_record.value(field::Cycle).integerValue() == 1; }
    QString midnightKey() const;
    void showCycle();
    void syncNoonAndMidnight();

    // The widgets are children of the sheet, and Qt deletes them with it.
    QButtonGroup* m_cycle = nullptr;
    QRadioButton* m_cycleRows[2] = {};
    QLabel* m_noonAndMidnightLabel = nullptr;
    QButtonGroup* m_midnight = nullptr;
    QRadioButton* m_midnightRows[2] = {};
    QLineEdit* m_beforeNoon = nullptr;
    QLineEdit* m_afterNoon = nullptr;
    QLineEdit* m_separator = nullptr;
    QCheckBox* m_leadingZero = nullptr;
    QLabel* m_sampleBeforeNoon = nullptr;
    QLabel* m_sampleAfterNoon = nullptr;
};

} // namespace hrl
