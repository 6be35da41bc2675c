/*
 * Looks up spoken names by key in the Accessibility strings table; widget names and table cell
 * names both go through that one lookup.
 */
#include "AccessibleNames.h"

#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <QWidget>

namespace hrl {

QString accessibleString(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("Accessibility"));
}

void setAccessibleNames(std::initializer_list<std::pair<QWidget*, const char*>> controls) {
    // Every pointer in the list is dereferenced, so none may be null.
    for (const auto& [control, key] : controls)
        control->setAccessibleName(accessibleString(key));
}

QString accessibleCellName(const QString& column, const QString& row) {
    return formatText(accessibleString("TableCell"), {column, row});
}

} // namespace hrl
