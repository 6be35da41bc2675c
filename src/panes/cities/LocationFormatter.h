#pragma once

#include <QValidator>
#include <QVariant>

namespace hrl {

// A field of a short run of decimal digits (degrees, minutes, hours of an offset) whose value
// is a number. While editing, a text too long for the limit (0: none), holding anything but
// the digits 0-9, or too large for an integer beeps and is refused; when editing ends the
// same texts are refused without a beep. The empty text is 0.
class LocationFormatter : public QValidator {
    Q_OBJECT
public:
    explicit LocationFormatter(quint64 maxLength = 0, QObject* parent = nullptr)
        : QValidator(parent), m_maxLength(maxLength) {}

    quint64 maxLength() const { return m_maxLength; }
    void setMaxLength(quint64 maxLength) { m_maxLength = maxLength; }

    // A number's decimal text; nothing for anything else.
    static QString stringForObjectValue(const QVariant& value);
    bool isPartialStringValid(const QString& partial) const;
    bool getObjectValue(QVariant* value, const QString& string) const;
    // The field's integer value: the text's number, 0 when refused.
    int integerValue(const QString& string) const;

    State validate(QString& input, int& pos) const override;

private:
    bool accepts(const QString& s) const;
    quint64 m_maxLength;
};

// A field of a weather-station code: ASCII letters and digits up to the limit (0: none),
// handed back upper-cased; anything else beeps and is refused while editing.
class StationFormatter : public QValidator {
    Q_OBJECT
public:
    explicit StationFormatter(quint64 maxLength = 0, QObject* parent = nullptr)
        : QValidator(parent), m_maxLength(maxLength) {}

    quint64 maxLength() const { return m_maxLength; }
    void setMaxLength(quint64 maxLength) { m_maxLength = maxLength; }

    // A string itself; nothing for anything else.
    static QString stringForObjectValue(const QVariant& value);
    // The accepted text's new editing form (upper-cased) in `newEditing`.
    bool isPartialStringValid(const QString& partial, QString* newEditing) const;
    bool getObjectValue(QVariant* value, const QString& string) const;

    State validate(QString& input, int& pos) const override;

private:
    bool accepts(const QString& s) const;
    quint64 m_maxLength;
};

} // namespace hrl
