/*
 * Numbers drivers from a process-wide counter, so a finish notice can be matched to its sender.
 */
#include "UpdateDriver.h"

namespace hrl {

UpdateDriver::UpdateDriver() {
    static quint64 next = 0;
    m_identifier = QStringLiteral("VLUpdateDriver-%1").arg(++next);
}

} // namespace hrl
