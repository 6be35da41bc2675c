#pragma once

#include <QAccessible>
#include <QString>
#include <initializer_list>
#include <utility>

class QWidget;

namespace hrl {

// A name a screen reader speaks for a control that shows no text of its own (an icon-only
// button, a drawn grip), from the Accessibility strings table.
QString accessibleString(const char* key);

// Gives each control the accessibleString of its key, where no label beside it can name
// it (the parts of one entry: degrees and minutes, a sign button).
void setAccessibleNames(std::initializer_list<std::pair<QWidget*, const char*>> controls);

// A table cell that shows no text of its own (a check box, an image), named by its column
// and its row: "Palette, Paris".
QString accessibleCellName(const QString& column, const QString& row);

// Lets assistive technology read every `Widget` through `Interface` (made from a Widget*),
// installed once, on the first call; Qt asks the factory only while a reader is active.
template <class Widget, class Interface>
void installAccessibleInterface() {
    static const bool installed = (QAccessible::installFactory([](const QString& key, QObject* object)
                                                                  -> QAccessibleInterface* {
        if (key == QLatin1String(Widget::staticMetaObject.className()))
            return new Interface(static_cast<Widget*>(object));
        return nullptr;
    }), true);
    Q_UNUSED(installed);
}

} // namespace hrl
