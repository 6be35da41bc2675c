#pragma once

#include "platform/plist/Date.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <variant>

namespace hrl {

class Value;
class Dict;
using Array = QList<Value>;

// A property-list value: null, boolean, 64-bit integer, double, string, data, date,
// array or dictionary. Arrays and dictionaries are shared copy-on-write, so copies are cheap.
class Value {
public:
    enum class Type { Null, Bool, Integer, Real, String, Data, Date, Array, Dict };

    Value() = default;
    Value(bool b) : m_v(b) {}
    Value(int i) : m_v(qint64(i)) {}
    Value(long i) : m_v(qint64(i)) {}
    Value(long long i) : m_v(qint64(i)) {}
    Value(unsigned i) : m_v(qint64(i)) {}
    Value(unsigned long i);
    Value(unsigned long long i);
    Value(double d) : m_v(d) {}
    Value(const QString& s) : m_v(s) {}
    Value(QLatin1String s) : m_v(QString(s)) {}
    Value(const char* utf8) : m_v(QString::fromUtf8(utf8)) {}
    Value(hrl::Date d) : m_v(d) {}
    Value(const Array& a);
    Value(const Dict& d);
    Value(Array&& a);
    Value(Dict&& d);
    Value(const QStringList& strings);
    static Value fromData(const QByteArray& bytes);
    static Value fromData(QByteArray&& bytes);

    Type type() const { return Type(m_v.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    bool isReal() const { return type() == Type::Real; }
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDict() const { return type() == Type::Dict; }

    // Typed access: the stored value, or an empty one when the type differs. On a temporary
    // (`record().value(k).array()`) the result is a copy that shares the storage: a reference
    // would outlive the value it points into, as the range of a for loop does.
    const QString& string() const&;
    const QByteArray& data() const&;
    hrl::Date date() const;
    const Array& array() const&;
    const Dict& dict() const&;
    QString string() && { return std::as_const(*this).string(); }
    QByteArray data() && { return std::as_const(*this).data(); }
    Array array() && { return std::as_const(*this).array(); }
    Dict dict() &&;

    // Number conversions in the manner of the original platform: numbers convert,
    // strings are parsed from their start, everything else is 0 / NO.
    bool boolValue() const;
    qint64 integerValue() const;
    double doubleValue() const;

    // Dictionary member / array element; null when absent or of another type.
    Value value(const QString& key) const;
    Value operator[](const QString& key) const { return value(key); }
    Value operator[](const char* key) const { return value(QString::fromUtf8(key)); }
    Value at(qsizetype index) const;
    qsizetype count() const;

    // Deep equality; values sharing their storage compare equal at once.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

private:
    template <typename Box> bool sameBox(const Value& o) const {
        return std::get<std::shared_ptr<const Box>>(m_v) == std::get<std::shared_ptr<const Box>>(o.m_v);
    }
    std::variant<std::monostate, bool, qint64, double, QString, QByteArray,
                 hrl::Date, std::shared_ptr<const Array>, std::shared_ptr<const Dict>>
        m_v;
};

// Mutating helpers for values held in dictionaries (copy-on-write under the hood).
Dict withValue(Dict d, const QString& key, const Value& v);

} // namespace hrl

// Every member of the variant moves by relocation, so lists of values grow without copies.
Q_DECLARE_TYPEINFO(hrl::Value, Q_RELOCATABLE_TYPE);

#include "platform/plist/Dict.h"
