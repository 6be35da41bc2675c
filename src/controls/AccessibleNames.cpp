#include "AccessibleNames.h"

#include "platform/Bundle.h"
#include "platform/TextFormat.h"

namespace hrl {

QString accessibleString(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("Accessibility"));
}

QString accessibleCellName(const QString& column, const QString& row) {
    return formatText(accessibleString("TableCell"), {column, row});
}

} // namespace hrl
