#pragma once

#include <QString>

namespace hrl {

// A name a screen reader speaks for a control that shows no text of its own (an icon-only
// button, a drawn grip), from the Accessibility strings table.
QString accessibleString(const char* key);

// A table cell that shows no text of its own (a check box, an image), named by its column
// and its row: "Palette, Paris".
QString accessibleCellName(const QString& column, const QString& row);

} // namespace hrl
