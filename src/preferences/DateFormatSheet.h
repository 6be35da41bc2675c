#pragma once

#include "preferences/FormatSheet.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

namespace hrl {

// The sheet that edits one date format: its name, the order of its parts, the separator,
// day and month or the day of the year, leading zeros, the year and century, and a sample.
class DateFormatSheet : public FormatSheet {
    Q_OBJECT
public:
    DateFormatSheet(VLDateTimePreferences& dateTime, const FormatSamples& samples, QWidget* parent);

    QComboBox* order() const { return m_order; }
    QLineEdit* separator() const { return m_separator; }
    QRadioButton* showDayOfYearRow(int row) const { return m_dayOfYearRows[row]; }
    QCheckBox* leadingZeroForDay() const { return m_dayZero; }
    QCheckBox* leadingZeroForMonth() const { return m_monthZero; }
    QCheckBox* leadingZerosForDayOfYear() const { return m_dayOfYearZeros; }
    QCheckBox* showYear() const { return m_showYear; }
    QCheckBox* showCentury() const { return m_showCentury; }
    QLabel* sample() const { return m_sample; }

    void onOrder();
    void onShowDayOfYear();
    void onShowYear();
    void refreshSamples() override;

protected:
    void fill() override;
    void separatorChanged() override;

private:
    void rebuildOrderMenu();
    void toggleLeadingZeroButtons();

    QComboBox* m_order = nullptr;
    QLineEdit* m_separator = nullptr;
    QButtonGroup* m_dayOfYear = nullptr;
    QRadioButton* m_dayOfYearRows[2] = {};
    QCheckBox* m_dayZero = nullptr;
    QCheckBox* m_monthZero = nullptr;
    QCheckBox* m_dayOfYearZeros = nullptr;
    QCheckBox* m_showYear = nullptr;
    QCheckBox* m_showCentury = nullptr;
    QLabel* m_sample = nullptr;
};

} // namespace hrl
