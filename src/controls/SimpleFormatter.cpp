/*
 * Checks text against a length limit while it is typed and when it is converted; only the check
 * during typing beeps.
 */
#include "SimpleFormatter.h"

#include "platform/desktop/Alerts.h"

namespace hrl {

QString SimpleFormatter::stringForObjectValue(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool SimpleFormatter::isPartialStringValid(const QString& partial) const {
    if (fits(partial))
        return true;
    alertPresenter().beep();
    return false;
}

bool SimpleFormatter::getObjectValue(QVariant* value, const QString& string) const {
    if (!fits(string))
        return false;
    // A null value asks for the check alone; a refused string leaves the value untouched.
    if (value)
        *value = string;
    return true;
}

QValidator::State SimpleFormatter::validate(QString& input, int&) const {
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

} // namespace hrl
