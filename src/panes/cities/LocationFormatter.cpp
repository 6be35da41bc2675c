/*
 * Checks and converts the text of two kinds of field, runs of digits and codes of letters and
 * digits. In each class accepts() alone holds the rule, and two paths go through it: validate()
 * during typing, by way of isPartialStringValid(), which beeps on refusal, and getObjectValue()
 * for the finished text, which stays silent.
 */
#include "panes/cities/LocationFormatter.h"

#include "platform/desktop/Alerts.h"

#include <algorithm>

namespace hrl {

namespace {

bool fits(const QString& s, quint64 maxLength) {
    return maxLength == 0 || quint64(s.size()) <= maxLength;
}

// Narrower than QChar::isDigit(), which also takes the digits of other scripts.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetterOrDigit(QChar c) {
    return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

QString LocationFormatter::stringForObjectValue(const QVariant& value) {
    // The exact type decides: a number held as text, or a bool or float, gives a null string.
    const int type = value.typeId();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
        type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Long)
        return value.toString();
    return {};
}

bool LocationFormatter::accepts(const QString& s) const {
    if (!fits(s, m_maxLength) || !std::all_of(s.begin(), s.end(), isAsciiDigit))
        return false;
    // A run of digits larger than an integer is refused rather than wrapped.
    bool ok = true;
    // toInt() reports failure for empty text, so that case skips it and keeps `ok` true.
    // 2147483647 passes, 2147483648 does not.
    if (!s.isEmpty())
        s.toInt(&ok);
    return ok;
}

bool LocationFormatter::isPartialStringValid(const QString& partial) const {
    if (partial.isEmpty())
        return true;
    if (accepts(partial))
        return true;
    alertPresenter().beep();
    return false;
}

bool LocationFormatter::getObjectValue(QVariant* value, const QString& string) const {
    if (!accepts(string))
        return false;
    if (value)
        *value = string.isEmpty() ? 0 : string.toInt();
    return true;
}

int LocationFormatter::integerValue(const QString& string) const {
    QVariant v;
    // 0 comes back for refused text as well as for an empty or zero field; only getObjectValue()
    // tells them apart.
    return getObjectValue(&v, string) ? v.toInt() : 0;
}

QValidator::State LocationFormatter::validate(QString& input, int&) const {
    return isPartialStringValid(input) ? Acceptable : Invalid;
}

QString StationFormatter::stringForObjectValue(const QVariant& value) {
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool StationFormatter::accepts(const QString& s) const {
    return fits(s, m_maxLength) && std::all_of(s.begin(), s.end(), isAsciiLetterOrDigit);
}

bool StationFormatter::isPartialStringValid(const QString& partial, QString* newEditing) const {
    if (partial.isEmpty())
        return true;
    if (!accepts(partial)) {
        alertPresenter().beep();
        return false;
    }
    if (newEditing)
        *newEditing = partial.toUpper();
    return true;
}

bool StationFormatter::getObjectValue(QVariant* value, const QString& string) const {
    if (!accepts(string))
        return false;
    if (value)
        *value = string.toUpper();
    return true;
}

QValidator::State StationFormatter::validate(QString& input, int&) const {
    // Starts as the input because isPartialStringValid() returns early on empty text without
    // writing to it. Upper-casing ASCII keeps the length, so the cursor position needs no change.
    QString upper = input;
    if (!isPartialStringValid(input, &upper))
        return Invalid;
    input = upper;
    return Acceptable;
}

} // namespace hrl
