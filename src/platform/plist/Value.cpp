/*
 * Holds one property-list value in a variant and reads it leniently: the typed accessors give an
 * empty result for another type, and the scalar reads convert between booleans, numbers and
 * strings or fall back to zero or false. Arrays and dictionaries sit behind shared pointers to
 * const, so copies of a Value share them and a change means building a new container. Equality,
 * unlike the scalar reads, does not convert.
 */
#include "platform/plist/Value.h"

#include <cmath>
#include <limits>

namespace hrl {

namespace {
// The accessors return references to these when the type does not match, so they have to outlive
// the calls.
const QString kEmptyString;
const QByteArray kEmptyData;
const Array kEmptyArray;
const Dict kEmptyDict;

// Converting NaN or an out-of-range double to an integer is undefined, so those cases are settled
// before the cast. The upper literal rounds to 2^63 as a double, which is already one too many for
// qint64; hence the >= test.
qint64 clampToInt64(double d) {
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// Leading white space, optional sign, digits, optional fraction and exponent; stops at the
// first character that does not fit, as the platform's string-to-number conversions do.
double parseLeadingDouble(const QString& s) {
    QByteArray a = s.trimmed().toLatin1();
    qsizetype n = 0;
    const auto digitsAt = [&](qsizetype i) { return i < a.size() && a[i] >= '0' && a[i] <= '9'; };
    if (n < a.size() && (a[n] == '+' || a[n] == '-'))
        ++n;
    while (digitsAt(n))
        ++n;
    if (n < a.size() && a[n] == '.') {
        ++n;
        while (digitsAt(n))
            ++n;
    }
    if (n < a.size() && (a[n] == 'e' || a[n] == 'E')) {
        // The exponent is scanned with a separate index and accepted only if a digit follows. So
        // "2e3x" reads as 2000, while "2e+" falls back to the part before the e and reads as 2.
        qsizetype m = n + 1;
        if (m < a.size() && (a[m] == '+' || a[m] == '-'))
            ++m;
        if (digitsAt(m)) {
            while (digitsAt(m))
                ++m;
            n = m;
        }
    }
    bool ok = false;
    const double d = a.left(n).toDouble(&ok);
    return ok ? d : 0.0;
}

// Reads an optional sign and the digits after it, and ignores the rest: "12abc" gives 12 and "3.9"
// gives 3.
qint64 parseLeadingInteger(const QString& s) {
    const QString t = s.trimmed();
    qsizetype n = 0;
    if (n < t.size() && (t[n] == u'+' || t[n] == u'-'))
        ++n;
    while (n < t.size() && t[n] >= u'0' && t[n] <= u'9')
        ++n;
    // The conversion fails either for want of digits or because there are too many, and n with the
    // sign tells which. "-" and "abc" give 0, while "9223372036854775808" gives the largest
    // qint64.
    bool ok = false;
    const qint64 v = t.left(n).toLongLong(&ok);
    if (ok)
        return v;
    // Out of range digit runs saturate.
    return n > 1 && t[0] == u'-' ? std::numeric_limits<qint64>::min()
           : n > 0 && t.left(n) != QLatin1String("+") && t.left(n) != QLatin1String("-")
               ? std::numeric_limits<qint64>::max()
               : 0;
}
} // namespace

// Integer holds a qint64, so larger unsigned values are stored as its maximum instead of wrapping
// to negative ones. The next overload does the same.
Value::Value(unsigned long i)
    : m_v(qint64(i > (unsigned long)std::numeric_limits<qint64>::max()
                     ? std::numeric_limits<qint64>::max()
                     : qint64(i))) {}
Value::Value(unsigned long long i)
    : m_v(qint64(i > (unsigned long long)std::numeric_limits<qint64>::max()
                     ? std::numeric_limits<qint64>::max()
                     : qint64(i))) {}
Value::Value(const Array& a) : m_v(std::make_shared<const Array>(a)) {}
Value::Value(const Dict& d) : m_v(std::make_shared<const Dict>(d)) {}
Value::Value(Array&& a) : m_v(std::make_shared<const Array>(std::move(a))) {}
Value::Value(Dict&& d) : m_v(std::make_shared<const Dict>(std::move(d))) {}
Value::Value(const QStringList& strings) {
    Array a;
    a.reserve(strings.size());
    for (const QString& s : strings)
        a.append(Value(s));
    m_v = std::make_shared<const Array>(std::move(a));
}

Value Value::fromData(const QByteArray& bytes) {
    Value v;
    v.m_v = bytes;
    return v;
}
Value Value::fromData(QByteArray&& bytes) {
    Value v;
    v.m_v = std::move(bytes);
    return v;
}

// The reference points into this value or to the shared empty string, so it must not be used after
// the value is changed or destroyed.
const QString& Value::string() const& {
    const QString* s = std::get_if<QString>(&m_v);
    return s ? *s : kEmptyString;
}
const QByteArray& Value::data() const& {
    const QByteArray* p = std::get_if<QByteArray>(&m_v);
    return p ? *p : kEmptyData;
}
Date Value::date() const {
    const Date* d = std::get_if<Date>(&m_v);
    return d ? *d : Date();
}
const Array& Value::array() const& {
    const auto* p = std::get_if<std::shared_ptr<const Array>>(&m_v);
    return p ? **p : kEmptyArray;
}
const Dict& Value::dict() const& {
    const auto* p = std::get_if<std::shared_ptr<const Dict>>(&m_v);
    return p ? **p : kEmptyDict;
}
// An expiring value may be the last owner of its dictionary, and a reference into it would dangle,
// so this overload returns a copy.
Dict Value::dict() && { return std::as_const(*this).dict(); }

bool Value::boolValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v);
    case Type::Integer: return std::get<qint64>(m_v) != 0;
    case Type::Real: return std::get<double>(m_v) != 0.0;
    case Type::String: {
        // "YES", "true", or a non-zero number, as the platform's string boolValue reads it.
        const QString t = string().trimmed();
        // After the sign and leading zeros, one character decides. "-05" is true by its 5, "000"
        // has nothing left and is false, and "0.5" is false because the scan stops at the point.
        qsizetype i = 0;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        while (i < t.size() && t[i] == u'0')
            ++i;
        if (i >= t.size())
            return false;
        const QChar c = t[i];
        return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
    }
    default: return false;
    }
}

qint64 Value::integerValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1 : 0;
    case Type::Integer: return std::get<qint64>(m_v);
    case Type::Real: return clampToInt64(std::get<double>(m_v));
    case Type::String: return parseLeadingInteger(string());
    default: return 0;
    }
}

double Value::doubleValue() const {
    switch (type()) {
    case Type::Bool: return std::get<bool>(m_v) ? 1.0 : 0.0;
    case Type::Integer: return double(std::get<qint64>(m_v));
    case Type::Real: return std::get<double>(m_v);
    case Type::String: return parseLeadingDouble(string());
    default: return 0.0;
    }
}

Value Value::value(const QString& key) const {
    if (!isDict())
        return {};
    return dict().value(key);
}

// A value that is not an array reads as an empty one, so it gives null for every index, just as an
// index out of range does.
Value Value::at(qsizetype index) const {
    const Array& a = array();
    return index >= 0 && index < a.size() ? a.at(index) : Value();
}

// Only containers have a count; strings and data give 0, not their length.
qsizetype Value::count() const {
    if (isArray())
        return array().size();
    if (isDict())
        return dict().size();
    return 0;
}

bool Value::operator==(const Value& o) const {
    // Different types are never equal: Integer 1, Real 1.0 and Bool true all differ. The std::get
    // calls below rely on both sides having the same type.
    if (type() != o.type())
        return false;
    switch (type()) {
    case Type::Null: return true;
    case Type::Bool: return std::get<bool>(m_v) == std::get<bool>(o.m_v);
    case Type::Integer: return std::get<qint64>(m_v) == std::get<qint64>(o.m_v);
    // NaN differs from itself, so storing a NaN again counts as a change in
    // UserDefaults::setObject().
    case Type::Real: return std::get<double>(m_v) == std::get<double>(o.m_v);
    case Type::String: return string() == o.string();
    case Type::Data: return data() == o.data();
    case Type::Date: return date() == o.date();
    // When sameBox() holds, the comparison of the contents is skipped, which saves walking a large
    // tree.
    case Type::Array: return sameBox<Array>(o) || array() == o.array();
    case Type::Dict: return sameBox<Dict>(o) || dict() == o.dict();
    }
    return false;
}

// Works on its own copy, so the caller's dictionary stays as it was unless it was moved in. A null
// value removes the key rather than being stored.
Dict withValue(Dict d, const QString& key, const Value& v) {
    if (v.isNull())
        d.remove(key);
    else
        d.insert(key, v);
    return d;
}

} // namespace hrl
