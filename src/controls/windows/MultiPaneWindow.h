#pragma once

#include "platform/geometry/Geometry.h"

class QMainWindow;
class QPoint;
class QRect;
class QWidget;

namespace hrl {

class VLToolbar;

// Window services of the multi-pane windows.

// The window's toolbar, if it has one.
VLToolbar* windowToolbar(const QMainWindow& window);
// 0 without a toolbar or while it is hidden, else the height it takes above the content.
double toolbarHeight(const QMainWindow& window);
// Gives the content area `size` below the toolbar; the top edge stays where it is, so the
// window grows or shrinks downwards.
void resizeWindowToSize(QMainWindow& window, const Size& size);
// Where the frame's top-left corner goes for the window to sit in the middle of `available`.
QPoint centeredFrameOrigin(const QRect& frame, const QRect& window, const QRect& available);
// Moves the window to the middle of its screen's free area.
void centerOnScreen(QWidget& window);
// Centres first when asked; then brings the window to front and gives it the keyboard, or,
// with a sheet attached, makes the sheet the window that has the keyboard.
void centerOrderFront(QWidget& window, bool center);
// The window-modal dialog shown on the window (a sheet), or nullptr.
QWidget* attachedSheet(const QWidget& window);

// Whether one of the program's windows is the active window of the desktop.
bool applicationIsActive();
// Brings the program forward: its active window, else its front-most visible window.
void activateApplication();

} // namespace hrl
