#pragma once

// A date and time entry control over a date and time service of a fixed locale, with the
// events a person sends it.
#include "../../model/DateTimeServiceFixture.h"

#include "controls/date-time/VLDateTime.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <unicode/gregocal.h>

namespace hrl::test {

class DateTimeControlTest : public DateTimeServiceTest {
protected:
    std::unique_ptr<VLDateTime> control;
    int actions = 0;

    VLDateTime& makeControl(const char* localeId, unsigned type, Date date, int zoneSeconds = 0) {
        make(localeId);
        control = std::make_unique<VLDateTime>(nullptr, service.get());
        control->setType(type);
        control->setDate(date, fixedZone(zoneSeconds));
        control->setAction([this] { ++actions; });
        return *control;
    }

    void focusIn(Qt::FocusReason reason = Qt::TabFocusReason) {
        QFocusEvent e(QEvent::FocusIn, reason);
        QApplication::sendEvent(control.get(), &e);
    }

    // A click in the middle of a cell.
    void click(int cell) {
        const QRectF r = control->cellRect(cell);
        const QPointF at(r.center().x(), control->height() - r.center().y());
        QMouseEvent press(QEvent::MouseButtonPress, at, control->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(control.get(), &press);
    }

    // Edits `cell`, as a click after the control took the focus does.
    void edit(int cell) {
        focusIn();
        click(cell);
    }

    // Sends a key; whether the control took it.
    bool key(int code, const QString& text = QString(),
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, code, modifiers, text);
        e.setAccepted(true);
        QApplication::sendEvent(control.get(), &e);
        return e.isAccepted();
    }
    bool type(QChar c) { return key(0, QString(c)); }

    QString cellText(int cell) const { return control->cellLayout().cells[size_t(cell)].text; }

    // A date of the proleptic Gregorian calendar (ICU's, with its Julian part) in UTC.
    static Date gregorian(int era, int year, int month, int day, int hour = 12) {
        UErrorCode status = U_ZERO_ERROR;
        icu::GregorianCalendar c(*icu::TimeZone::getGMT(), status);
        c.clear();
        c.set(UCAL_ERA, era);
        c.set(UCAL_YEAR, year);
        c.set(UCAL_MONTH, month - 1);
        c.set(UCAL_DATE, day);
        c.set(UCAL_HOUR_OF_DAY, hour);
        return Date::fromUDate(c.getTime(status));
    }
};

} // namespace hrl::test
