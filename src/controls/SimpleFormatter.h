#pragma once

#include <QValidator>
#include <QVariant>

namespace hrl {

// Limits the length of a text field's string; 0 means no limit. A longer string beeps and
// is refused while editing, and refused when editing ends.
class SimpleFormatter : public QValidator {
    Q_OBJECT
public:
    explicit SimpleFormatter(quint64 maxLength = 0, QObject* parent = nullptr)
        : QValidator(parent), m_maxLength(maxLength) {}

    quint64 maxLength() const { return m_maxLength; }
    void setMaxLength(quint64 maxLength) { m_maxLength = maxLength; }

    // The string itself; nothing for any other object.
    static QString stringForObjectValue(const QVariant& value);
    bool isPartialStringValid(const QString& partial) const;
    // The object value is the string itself; false when it is too long.
    bool getObjectValue(QVariant* value, const QString& string) const;

    State validate(QString& input, int& pos) const override;

private:
    bool fits(const QString& s) const { return m_maxLength == 0 || quint64(s.size()) <= m_maxLength; }
    quint64 m_maxLength;
};

} // namespace hrl
