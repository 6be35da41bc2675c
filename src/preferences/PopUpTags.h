#pragma once

#include <QComboBox>

namespace hrl {

// Pop-up items that carry a number (their tag), as the panes' menus select and store by it.
inline void addTaggedItem(QComboBox& popUp, const QString& title, int tag) {
    popUp.addItem(title, tag);
}
inline int selectedTag(const QComboBox& popUp) {
    return popUp.currentData().toInt();
}
// Selects the item tagged `tag`; false (and nothing selected changed) when none has it.
inline bool selectItemWithTag(QComboBox& popUp, int tag) {
    const int index = popUp.findData(tag);
    if (index < 0)
        return false;
    popUp.setCurrentIndex(index);
    return true;
}

} // namespace hrl
