#pragma once
#include <cstdint>
#include <functional>

class QObject;
class QWidget;

namespace platform {

// The Motif window-manager hints of one window, as the window manager reads them.
struct MotifHints {
    std::uint32_t flags = 0;
    std::uint32_t functions = 0;
    std::uint32_t decorations = 0;
    std::int32_t inputMode = 0;
    std::uint32_t status = 0;
};

// A title bar and a fixed border, no buttons: the window can be moved, not closed, resized,
// minimised or maximised by the window manager.
MotifHints titleOnlyHints();

// Asks the window manager for a title bar and nothing else. Qt's window flags cannot say this:
// a title without buttons makes Qt drop the decorations from its hints, and a window manager
// then draws its default frame with every button. Call it after the native window exists and
// before it is mapped (in the show event); elsewhere than on X11 it does nothing.
void askForTitleOnly(QWidget& window);

// Keeps a window of fixed size in its normal state: a compositor that maximises it or makes it
// fill the screen anyway (sway's fullscreen, a desktop's shortcut) is asked at once to take that
// back. Lives as long as the window.
void keepNormalState(QWidget& window);

// Tells a Wayland compositor that places a dialog on its parent only when it knows the dialog
// is modal (mutter, through its gtk_shell1 protocol; xdg-shell cannot say it) that this one is,
// each time it is shown, before its first picture: it then centres the dialog on the parent
// instead of wherever there is room. Elsewhere it does nothing. Call once, before the first show.
void tellCompositorModal(QWidget& dialog);

// On Wayland, a window that a modal window blocks is not to be minimised (by the frame the
// toolkit draws, which offers it anyway): the compositor would hide it for good, since it tells
// the program nothing and no protocol brings a window back, and once the modal window is closed
// the desktop would be empty. It is shown afresh at once instead. Lives as long as the window;
// elsewhere than on Wayland it does nothing.
void keepInSightWhileBlocked(QWidget& window);

// Whether the program's windows are Wayland surfaces: the compositor, not the program, places
// every top-level window there.
bool onWayland();

// Whether the toolkit draws the frame of shownWindow itself (Wayland without server-side
// decorations). Its title bar then offers minimise, maximise and close whatever the window's
// flags say. shownWindow must be on screen.
bool toolkitDrawsFrame(const QWidget& shownWindow);

// Calls `then` from the event loop whenever, on X11, the user clicks one of the program's
// windows, the window manager gives one the focus or changes one's state (minimises it), for as
// long as `owner` lives. Qt tells a window that a modal window blocks of none of these, and
// hands the focus on to the modal window only while that one is on the screen; a window manager
// may keep every click from a window whose modal window it minimised. Elsewhere than on X11 it
// does nothing.
void onClickOrFocus(QObject& owner, std::function<void()> then);

// On X11, gives the toolkit back the keyboard of a window that has the X server's input focus
// while the toolkit holds it for a window that is no longer shown. The toolkit passes the focus
// of a window that a modal window blocks on to the modal window, and keeps it there when that
// one is hidden; a window manager that had focused the blocked window itself (KWin) sends no
// new focus then, and every key would go to the hidden window until the program ends.
// Elsewhere it does nothing.
void takeBackKeyboard(QWidget& window);

// Whether a shown window is out of sight: minimised, or taken off the screen by the window
// manager without Qt knowing (an X11 window manager that iconifies it).
bool outOfSight(const QWidget& window);

// Brings a shown window back in front with the focus, also one the window manager minimised:
// on X11 by asking the window manager to activate it, which Qt does only for a mapped window;
// on Wayland by asking the compositor to, and showing it afresh where that does not help.
void bringBack(QWidget& window);

// On Wayland, takes a shown window off the screen and maps it again at once, as a new window:
// the one way back for a window the compositor minimised, since no protocol undoes that. The
// program's state of the window does not change. Elsewhere it does nothing.
void showAfresh(QWidget& window);

}  // namespace platform
