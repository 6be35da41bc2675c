#pragma once

#include "controls/date-time/VLDateTimeCells.h"
#include "controls/date-time/VLStepperCell.h"
#include "platform/plist/Date.h"

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <unicode/calendar.h>
#include <unicode/timezone.h>

class QTimer;

namespace hrl {

class VLDateTimePreferences;

// The entry control of one date (year, month, day) or one time of day (hour, minute and,
// on 12-hour clocks, AM/PM; or Internet-time beats), laid out as a row of small text cells
// from the user's own format pieces so that order, separators and the AM/PM position follow
// the locale. One cell is edited at a time: digits, letters for AM/PM, the arrow keys and
// the stepper, Tab and Shift-Tab, clicks. Every component is read and written with the
// user's calendar in the control's own zone.
//
// Geometry is y-up inside the control (cells from x 3, y 5, 17 high; the stepper at y 0),
// flipped once when painted. Layout and drawing live in VLDateTime.cpp, values and editing
// in VLDateTimeEditing.cpp.
class VLDateTime : public QWidget {
    Q_OBJECT
public:
    enum Type : unsigned { DateType = 0, TimeType = 1 };
    static constexpr int kHeight = 26;
    static constexpr int kMinimumWidth = 25;
    static constexpr int kMinimumWidthWithStepper = 45;
    static constexpr QSize kMaximumSize{500, 26};
    static constexpr int kFontPixelSize = 13;

    // `service` is the date and time service whose pieces, formatter and calendar the control
    // uses (the shared one when null); it must outlive the control.
    explicit VLDateTime(QWidget* parent = nullptr, VLDateTimePreferences* service = nullptr);
    ~VLDateTime() override;

    // --- Configuration ------------------------------------------------------------------
    unsigned type() const { return m_cellType; }
    void setType(unsigned type);
    bool useBeats() const { return m_useBeats; }
    void setUseBeats(bool useBeats);
    bool hasFrame() const { return m_hasFrame; }
    void setHasFrame(bool hasFrame);
    bool hasStepper() const { return m_hasStepper; }
    void setHasStepper(bool hasStepper);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous);
    // minimumSize() follows the stepper: 25 × 26, or 45 × 26 with it; maximumSize() is
    // 500 × 26.
    QSize sizeHint() const override;

    // The action sent after each change the user makes. The control holds no target: the
    // action captures what it needs (a strong target would keep its own window alive).
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    bool hasAction() const { return bool(m_action); }
    // Runs the action, if any, and emits actionSent(); false when there is no action.
    bool sendAction();

    // --- Value --------------------------------------------------------------------------
    Date date() const { return m_date; }
    void setDate(Date date);
    const icu::TimeZone& timeZone() const { return *m_timeZone; }
    void setTimeZone(const icu::TimeZone& zone);
    void setDate(Date date, const icu::TimeZone& zone);

    int era() const;
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int ampm() const { return hour() > 11 ? 1 : 0; }
    int beats() const;
    // Each setter keeps the component within the calendar's limits and sets the new date.
    void setYear(int year);
    void setMonth(int month);
    void setDay(int day);
    void setHour(int hour);
    void setMinute(int minute);
    void setAMPM(int ampm);
    void setBeats(int beats);

    // --- State, for the window that places the control (and for tests) -----------------
    const DateTimeCellLayout& cellLayout() const { return m_cells; }
    int editingCell() const { return m_editingCell; }
    const VLStepperCell& stepper() const { return m_stepper; }
    // The stepper's rectangle and the cells' rectangles, y-up.
    QRectF stepperRect() const;
    QRectF cellRect(int cell) const;
    // The cell under a y-up point; -1 beside every cell.
    int cellAt(QPointF point) const;
    // The cell area: the control's size, less the stepper and its margin.
    QSizeF imageFrameSize() const;

    // The frame behind the cells, of `size` at `devicePixelRatio`, enabled or disabled.
    static QImage frameImageWithSize(QSizeF size, bool disabled, qreal devicePixelRatio);

    // The steps of a change: the stepper's value applied to the edited component.
    void stepperValueChanged();

Q_SIGNALS:
    void actionSent();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Role { None, Year, Month, Day, Hour, Minute, AMPM };

    // Layout and drawing (VLDateTime.cpp)
    void _setupTextCells(bool resetEditing, bool needsDisplay);
    Role roleOfCell(int cell) const;
    int cellOfRole(Role role) const;
    void dateTimePreferencesChanged();
    bool isFocused() const;
    QFont cellFont() const;
    double cellWidth(int cell) const;
    // A y-up rectangle of the control in Qt's coordinates.
    QRectF flipped(const QRectF& rect) const;

    // Values and editing (VLDateTimeEditing.cpp)
    std::unique_ptr<icu::Calendar> calendar() const;
    QString calendarType() const;
    void setFromCalendar(const icu::Calendar& calendar);
    // The year, month and day kept within `calendar`'s ranges after its year changed.
    void carryMonthAndDay(icu::Calendar& calendar, int month, int day) const;
    int _defaultEditingCell(bool backwards) const;
    bool _selectNextCell();
    bool _selectPreviousCell();
    void _startEditingCell(int cell);
    void _stopEditingCell();
    void _setupStepper();
    void _setYearFromStepper(int value);
    void _setMonthFromStepper(int value);
    void _setDayFromStepper(int value);
    bool _addChar(QChar digit);
    bool takeLetter(QChar letter);
    void stepWithKey(bool up);
    void stepperRepeat();

    VLDateTimePreferences& m_service;
    unsigned m_cellType = DateType;
    int m_editingCell = -1;
    bool m_useBeats = false;
    bool m_hasFrame = true;
    bool m_hasStepper = false;
    bool m_continuous = true;
    VLStepperCell m_stepper;
    VLStepperCell::Part m_stepperPressed = VLStepperCell::Part::None;
    QTimer* m_stepperRepeat = nullptr;
    Date m_date;
    std::unique_ptr<icu::TimeZone> m_timeZone;
    DateTimeCellLayout m_cells;
    QImage m_frameImage, m_disabledFrameImage;
    std::function<void()> m_action;
};

// Lets assistive technology read the control as a spin box (VLDateTimeAccessible.cpp); the
// control's constructor calls it.
void installDateTimeAccessibility();

} // namespace hrl
