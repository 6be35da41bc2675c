#pragma once

#include <QIcon>
#include <QString>
#include <array>

class QCheckBox;
class QComboBox;
class QWidget;

namespace hrl {

// What the clock sheet and the batch sheet share: the fixed items of the time, date,
// weekday and label pop-ups, and the group of the eight display boxes (the keys of
// Clocks::displayKeys, in order).
void fillFixedPopUpItems(QComboBox& time, QComboBox& date, QComboBox& weekday, QComboBox& label);
QWidget* displayBoxesGroup(std::array<QCheckBox*, 8>& boxes, bool tristate);

// A label's name (position 0..9 in "Labels") and image (number 1..10).
QString labelName(qsizetype position);
QIcon labelIcon(int label);

// The batch sheet's blank first item, which stands for a setting the clocks differ on:
// 1 when the pop-up has it, else 0.
int blankItems(const QComboBox& popUp);
void insertBlankItem(QComboBox& popUp);
void removeBlankItem(QComboBox& popUp);
// Selects the item that carries `tag`.
void selectTag(QComboBox& popUp, int tag);

} // namespace hrl
