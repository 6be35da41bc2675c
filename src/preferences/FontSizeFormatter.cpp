/*
 * Checks font-size text while it is typed and converts between text and number, with one shared
 * test for length and digits behind both.
 */
#include "FontSizeFormatter.h"

#include "platform/desktop/Alerts.h"

namespace hrl {

QString FontSizeFormatter::stringForObjectValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble());
    default:
        return QString();
    }
}

// Only ASCII 0 to 9 pass, so signs, spaces, decimal points and other scripts' digits fail. The
// empty string passes.
bool FontSizeFormatter::accepts(const QString& s) const {
    if (m_maxLength != 0 && quint64(s.size()) > m_maxLength)
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool FontSizeFormatter::isPartialStringValid(const QString& partial) const {
    if (partial.isEmpty() || accepts(partial))
        return true;
    alertPresenter().beep();
    return false;
}

// The target may be null to test the string only, and it is left untouched on refusal. Digits
// beyond the range of a 64-bit integer convert to 0.
bool FontSizeFormatter::getObjectValue(QVariant* value, const QString& string) const {
    if (!accepts(string))
        return false;
    if (value)
        *value = string.isEmpty() ? QVariant(QString()) : QVariant(string.toLongLong());
    return true;
}

// Empty text counts as Acceptable, not Intermediate, so the field may be left empty.
QValidator::State FontSizeFormatter::validate(QString& input, int&) const {
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

} // namespace hrl
