#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

namespace hrl {

// The user's locale as the system states it, and the notices that the user's date or time
// formats changed. Linux has no source for those notices (its formats come with the locale,
// fixed for the life of a process); the hooks stay so that a source, or a test, can report
// them through the same path.
class SystemLocale {
public:
    using Handler = std::function<void()>;
    virtual ~SystemLocale() = default;

    // An ICU locale identifier, such as "de_DE" or "en_US_POSIX".
    virtual QString localeIdentifier() const = 0;

    void setDateFormatsChangedHandler(Handler h) { m_dateFormatsChanged = std::move(h); }
    void setTimeFormatsChangedHandler(Handler h) { m_timeFormatsChanged = std::move(h); }

protected:
    void reportDateFormatsChanged() const {
        if (m_dateFormatsChanged)
            m_dateFormatsChanged();
    }
    void reportTimeFormatsChanged() const {
        if (m_timeFormatsChanged)
            m_timeFormatsChanged();
    }

private:
    Handler m_dateFormatsChanged;
    Handler m_timeFormatsChanged;
};

using EnvironmentLookup = std::function<QByteArray(const char* name)>;

// The locale of a category chosen as the C library does: the first non-empty of LC_ALL,
// the category's own variable (such as "LC_TIME") and LANG, with the encoding (".UTF-8")
// and modifier ("@euro") removed. "C", "POSIX", nothing set and malformed values give
// "en_US_POSIX".
QString localeIdentifierFromEnvironment(const char* category, const EnvironmentLookup& lookup);
// The same over the process environment.
QString localeIdentifierFromEnvironment(const char* category);

// The locale of the date and time formats, from LC_ALL, LC_TIME and LANG.
class EnvironmentLocale final : public SystemLocale {
public:
    QString localeIdentifier() const override;
};

} // namespace hrl
