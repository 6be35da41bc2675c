#include "platform/process/StartupWarmUp.h"

#include <QDBusConnection>
#include <QFontDatabase>
#include <QStringList>
#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/numfmt.h>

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
}

} // namespace

// In the order the start needs them. Every function of QFontDatabase may be called from any
// thread; the first one fills it. Connecting to the session bus is mostly waiting for the bus
// daemon's answers.
StartupWarmUp::StartupWarmUp()
    : m_thread([] {
          QFontDatabase::families();
          QDBusConnection::sessionBus();
          loadIcuData();
      }) {}

StartupWarmUp::~StartupWarmUp() { m_thread.join(); }

} // namespace hrl
