#pragma once

#include <QValidator>
#include <QVariant>

namespace hrl {

// Lets a font-size field hold only digits, at most `maxLength` of them (0: no limit). A
// refused edit beeps.
class FontSizeFormatter : public QValidator {
    Q_OBJECT
public:
    explicit FontSizeFormatter(quint64 maxLength = 0, QObject* parent = nullptr)
        : QValidator(parent), m_maxLength(maxLength) {}

    quint64 maxLength() const { return m_maxLength; }
    void setMaxLength(quint64 maxLength) { m_maxLength = maxLength; }

    // The number's decimal text; empty for anything that is not a number.
    static QString stringForObjectValue(const QVariant& value);
    // The empty string is accepted; too long or not only digits beeps and is refused.
    bool isPartialStringValid(const QString& partial) const;
    // "" for the empty string, else the number; false (silently) when refused.
    bool getObjectValue(QVariant* value, const QString& string) const;

    State validate(QString& input, int& pos) const override;

private:
    bool accepts(const QString& s) const;
    quint64 m_maxLength;
};

} // namespace hrl
