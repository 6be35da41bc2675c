#pragma once

#include <QList>
#include <QString>
#include <initializer_list>
#include <variant>

namespace hrl {

// One argument of formatText: text, an integer or a double.
class FormatArg {
public:
    FormatArg(const QString& s) : m_v(s) {}
    FormatArg(QLatin1String s) : m_v(QString(s)) {}
    FormatArg(const char* utf8) : m_v(QString::fromUtf8(utf8)) {}
    FormatArg(int i) : m_v(qint64(i)) {}
    FormatArg(long i) : m_v(qint64(i)) {}
    FormatArg(long long i) : m_v(qint64(i)) {}
    FormatArg(unsigned i) : m_v(qint64(i)) {}
    FormatArg(unsigned long i) : m_v(qint64(i)) {}
    FormatArg(double d) : m_v(d) {}

    bool isText() const { return std::holds_alternative<QString>(m_v); }
    QString text() const;
    qint64 integer() const;
    double real() const;

private:
    std::variant<QString, qint64, double> m_v;
};

// Substitutes the format specifiers %@, %s, %d, %i, %u, %x, %f with their flags, widths and
// length modifiers (%02ld, %03ld, %.1f …), positional %n$@, and %%, in a single pass.
// Arguments are never themselves scanned for specifiers. A specifier without a matching
// argument, or one that is not understood, is left as it stands and logged.
QString formatText(const QString& format, const QList<FormatArg>& args);
inline QString formatText(const QString& format, std::initializer_list<FormatArg> args) {
    return formatText(format, QList<FormatArg>(args));
}

} // namespace hrl
