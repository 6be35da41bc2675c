#pragma once

class QMenu;
class QWidget;

namespace hrl {

// Sizing for controls laid out side by side after their localized titles are set. A control
// sizes itself to its content (its size hint) with its bottom-left corner in place, as the
// design's y-up frames do.

// Sizes the control and keeps its right edge where it was.
void sizeToFitAndAlignRight(QWidget& control);
// Sizes the control; when its width changed by d, the neighbour to its right moves its left
// edge by d and widens by d, so the gap between them stays and its right edge does not move.
void sizeToFitAndAdjustControl(QWidget& control, QWidget& neighbour);

// The small system font (11 design points) for the menu itself; its actions keep theirs.
void useSmallFont(QMenu& menu);

} // namespace hrl
