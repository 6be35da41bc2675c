#include "FontDatabaseWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

namespace hrl {

FontDatabaseWarmUp::FontDatabaseWarmUp() : m_worker([] { QFontDatabase::families(); }) {}

FontDatabaseWarmUp::~FontDatabaseWarmUp() { m_worker.join(); }

} // namespace hrl
