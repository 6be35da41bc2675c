#include "platform/process/StartupWarmUp.h"

#include "platform/process/QtMainThread.h"
#include "platform/process/SharedLibrary.h"
#include "platform/text/SystemLocale.h"

#include <QDBusConnection>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QStringList>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>

namespace hrl {

namespace {

// ICU keeps what it loads for a locale in caches shared by all threads.
void loadIcuData() {
    const icu::Locale locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    delete icu::Calendar::createInstance(locale, status);
    status = U_ZERO_ERROR;
    const icu::DateFormatSymbols symbols(locale, status);
    status = U_ZERO_ERROR;
    delete icu::NumberFormat::createInstance(locale, status);
    delete icu::DateFormat::createDateTimeInstance(icu::DateFormat::kShort, icu::DateFormat::kShort, locale);
    // The clocks' formatters are of the time locale, and given a calendar: their symbols are
    // kept under the locale with the calendar's name.
    const icu::Locale time(localeIdentifierFromEnvironment("LC_TIME").toLatin1().constData());
    status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(icu::UnicodeString(), time, status);
    status = U_ZERO_ERROR;
    if (icu::Calendar* calendar = icu::Calendar::createInstance(time, status))
        formatter.adoptCalendar(calendar);
}

// Qt's font database reads the configuration through fontconfig, which Qt's GUI library
// loads: reading it here needs no application object, and Qt's own call then finds it read.
void loadFontConfiguration() {
    SharedLibrary fontconfig("libfontconfig.so.1");
    int (*init)() = nullptr;
    if (fontconfig.resolve(init, "FcInit"))
        init();
}

// The faces' text is in the desktop's font unless the user chose another. Finding the
// families to fall back on from it takes fontconfig a sort of every installed font; Qt's font
// database keeps the list for every thread (a thread's fonts themselves are its own).
void loadDesktopFontFallbacks() {
    QFontMetricsF(QFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family())).lineSpacing();
}

} // namespace

// In the order the start needs them. Every function of QFontDatabase may be called from any
// thread; the first one fills it. Connecting to the session bus is mostly waiting for the bus
// daemon's answers.
StartupWarmUp::StartupWarmUp(std::function<void()> ahead) {
    claimQtMainThread();
    m_thread = std::thread([this, ahead = std::move(ahead)] {
        if (ahead)
            ahead();
        loadFontConfiguration();
        loadIcuData();
        {
            std::unique_lock lock(m_mutex);
            m_made.wait(lock, [this] { return m_applicationMade; });
        }
        QFontDatabase::families();
        loadDesktopFontFallbacks();
        QDBusConnection::sessionBus();
    });
}

StartupWarmUp::~StartupWarmUp() { finish(); }

void StartupWarmUp::finish() {
    applicationMade();
    if (m_thread.joinable())
        m_thread.join();
}

void StartupWarmUp::applicationMade() {
    {
        const std::lock_guard lock(m_mutex);
        m_applicationMade = true;
    }
    m_made.notify_all();
}

} // namespace hrl
