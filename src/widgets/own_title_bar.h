#pragma once

class QWidget;

namespace widgets {

// Puts a title bar of the window's own at its top, drawn inside the window, and asks the window
// system for no frame. For windows that must offer no minimise or maximise where the toolkit
// draws the frame itself and offers both whatever the window asks (Wayland without server-side
// decorations). The window's contents move below the bar unchanged, and a fixed size grows by
// the bar's height; a window with a layout makes room for the bar in the layout's margins. The bar shows the window's title and moves the window when dragged; with
// closeBox it has a close button that sends the window the close request a frame's close box
// sends. Call once, before the window is first shown.
void giveOwnTitleBar(QWidget& window, bool closeBox);

// For a modal dialog or message box of fixed size that offers neither minimise nor maximise on
// any desktop: kept in its normal state, given the bar above (with a close box or without)
// where the toolkit draws the frames of its owner, the parent widget, and made known to the
// compositor as modal, so that it lands on its owner. Call once, before the window is first shown.
void offerNeitherMinimiseNorMaximise(QWidget& window, bool closeBox);

// The height the bar adds to the window.
int ownTitleBarHeight();

}  // namespace widgets
