#include "FontDatabaseWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

namespace hrl {

// Every function of QFontDatabase may be called from any thread; the first one fills it.
FontDatabaseWarmUp::FontDatabaseWarmUp() : m_thread([] { QFontDatabase::families(); }) {}

FontDatabaseWarmUp::~FontDatabaseWarmUp() { m_thread.join(); }

} // namespace hrl
