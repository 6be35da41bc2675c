#pragma once

class QPushButton;
class QWidget;

namespace hrl {

// Return and Enter press `button` wherever the focus is in `window` (a sheet, a panel),
// and press nothing while it is disabled: the window's other push buttons take Space only,
// so that the focus resting on Cancel never makes Return cancel. A window with several
// views may have one default button per view; the visible one answers. Call once the
// window's buttons are in it.
void makeDefaultButton(QWidget& window, QPushButton& button);

} // namespace hrl
