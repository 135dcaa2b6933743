/*
 * Watches an X server from outside the program under test, over two connections. The constructor
 * subscribes to changes among the root's children and then starts a thread running watch(), which
 * turns map and unmap notices into a growing event list. That list is the state shared between
 * threads, guarded by the mutex. The other calls ask the server afresh over the query connection
 * and keep nothing, so viewable() tells what is on screen now and events() what has come and gone.
 * A byte written to a pipe ends the thread.
 */
#include "harness/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

namespace e2e {

namespace {

// A window may be gone by the time it is asked about; that is not an error here.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

// Prefers the UTF-8 _NET_WM_NAME and falls back to the older WM_NAME when that is missing or of
// another type. A window that has neither, or is already gone, gives an empty string.
std::string windowName(Display* d, Window w) {
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data != nullptr && type == utf8) {
        name.assign(reinterpret_cast<char*>(data), count);
    } else {
        char* plain = nullptr;
        if (XFetchName(d, w, &plain) && plain != nullptr) {
            name = plain;
            XFree(plain);
        }
    }
    if (data != nullptr) XFree(data);
    return name;
}

// The content of WM_STATE does not matter: a type other than None means that the property exists.
bool hasWmState(Display* d, Window w) {
    const Atom wmState = XInternAtom(d, "WM_STATE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool set = XGetWindowProperty(d, w, wmState, 0, 2, False, AnyPropertyType, &type, &format, &count,
                                        &after, &data) == Success && type != None;
    if (data != nullptr) XFree(data);
    return set;
}

// The managed window inside a frame: the frame itself when nothing manages it.
Window clientIn(Display* d, Window w, int depth = 0) {
    if (hasWmState(d, w)) return w;
    // The search tests the starting window and three levels below it. 0 means that no window there
    // has WM_STATE, and viewable() then takes the root child itself.
    if (depth >= 3) return 0;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == 0; ++i) found = clientIn(d, children[i], depth + 1);
        if (children != nullptr) XFree(children);
    }
    return found;
}

}  // namespace

// Owns one Display. When opening fails the constructor throws, so the destructor never runs on a
// null pointer.
struct XDisplay::Connection {
    explicit Connection(const std::string& name) : display(XOpenDisplay(name.c_str())) {
        if (display == nullptr) throw std::runtime_error("cannot open display " + name);
    }
    ~Connection() { XCloseDisplay(display); }
    Display* display;
};

XDisplay::XDisplay(const std::string& display) {
    // Xlib's default handler ends the process on a protocol error, such as a question about a
    // destroyed window. The handler is process-wide, so it also covers the watching thread.
    XSetErrorHandler(ignoreErrors);
    m_query = std::make_unique<Connection>(display);
    // After the constructor only watch() uses this connection, so the two threads never share a
    // Display and Xlib needs no locking between them.
    m_watch = std::make_unique<Connection>(display);
    Display* d = m_query->display;
    m_screenWidth = DisplayWidth(d, DefaultScreen(d));
    m_screenHeight = DisplayHeight(d, DefaultScreen(d));
    Display* w = m_watch->display;
    XSelectInput(w, DefaultRootWindow(w), SubstructureNotifyMask);
    // Waits until the server has handled the subscription, so a window created after the
    // constructor returns is reported.
    XSync(w, False);
    if (pipe(m_wakeFd) != 0) throw std::runtime_error("pipe failed");
    // Started last, because watch() uses the connection and the pipe at once.
    m_thread = std::thread([this] { watch(); });
}

XDisplay::~XDisplay() {
    if (write(m_wakeFd[1], "x", 1) != 1) {
    }
    // The thread must have ended before the pipe is closed and before the members, its connection
    // among them, are destroyed.
    if (m_thread.joinable()) m_thread.join();
    close(m_wakeFd[0]);
    close(m_wakeFd[1]);
}

void XDisplay::watch() {
    Display* d = m_watch->display;
    // Map and unmap notices carry no position or size, so the last known ones are kept here. A
    // window older than the subscription has an all-zero Rect until it is next configured.
    std::map<Window, Rect> geometry;
    for (;;) {
        // Events can already sit in Xlib's own queue, where poll() on the socket does not see
        // them, so the queue is emptied before each wait.
        while (XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            switch (e.type) {
            case CreateNotify:
                geometry[e.xcreatewindow.window] = {e.xcreatewindow.x, e.xcreatewindow.y, e.xcreatewindow.width,
                                                    e.xcreatewindow.height};
                break;
            case ConfigureNotify:
                geometry[e.xconfigure.window] = {e.xconfigure.x, e.xconfigure.y, e.xconfigure.width,
                                                 e.xconfigure.height};
                break;
            case MapNotify:
            case UnmapNotify: {
                const Window win = e.type == MapNotify ? e.xmap.window : e.xunmap.window;
                // The name is fetched before the lock is taken, so events() does not wait for a
                // round trip to the server.
                TopLevel t{win, geometry[win], e.type == MapNotify ? windowName(d, win) : std::string(), geometry[win]};
                std::lock_guard lock(m_mutex);
                if (e.type == UnmapNotify) {
                    // An unmapped window may no longer exist to be asked, so its name comes from
                    // its latest recorded event. Without one the name stays empty.
                    for (auto it = m_events.rbegin(); it != m_events.rend(); ++it)
                        if (it->window.id == win) {
                            t.name = it->window.name;
                            break;
                        }
                }
                m_events.push_back({e.type == MapNotify ? WindowEvent::Mapped : WindowEvent::Unmapped, t,
                                    std::chrono::steady_clock::now()});
                break;
            }
            case DestroyNotify:
                // The server may give the same id to a later window, which must not inherit this
                // geometry.
                geometry.erase(e.xdestroywindow.window);
                break;
            default:
                break;
            }
        }
        pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {m_wakeFd[0], POLLIN, 0}};
        poll(fds, 2, 100);
        if (fds[1].revents & POLLIN) return;
    }
}

// Returns a copy, which the caller can walk through while the thread goes on adding events.
std::vector<WindowEvent> XDisplay::events() const {
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<TopLevel> XDisplay::viewable() {
    Display* d = m_query->display;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<TopLevel> out;
    // A window manager's own window, by which it announces itself, is none of the program's.
    const std::vector<unsigned long> manager = property(DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK");
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return out;
    for (unsigned int i = 0; i < count; ++i) {
        if (!manager.empty() && children[i] == manager.front()) continue;
        XWindowAttributes a;
        // A child can vanish between the tree query and this one; the call then fails and the
        // child is skipped.
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        // X gives the size without the border, but the position of the border's outer corner: a
        // width of 200 with a border of 2 makes 204.
        const Rect outer{a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width};
        Window client = clientIn(d, children[i]);
        if (client == 0) client = children[i];
        XWindowAttributes c;
        int x = a.x, y = a.y;
        Window ignored = 0;
        if (client != children[i] && XGetWindowAttributes(d, client, &c)) {
            // The client's own x and y are relative to its parent, so its origin is translated to
            // root coordinates.
            XTranslateCoordinates(d, client, DefaultRootWindow(d), 0, 0, &x, &y, &ignored);
            out.push_back({client, outer, windowName(d, client), {x, y, c.width, c.height}});
        } else {
            out.push_back({client, outer, windowName(d, client), outer});
        }
    }
    if (children != nullptr) XFree(children);
    return out;
}

// The name must match exactly. Children are listed from the bottom of the stack up, so the lowest
// of several namesakes is returned.
std::optional<TopLevel> XDisplay::viewableNamed(const std::string& name) {
    for (const TopLevel& t : viewable())
        if (t.name == name) return t;
    return std::nullopt;
}

void XDisplay::requestClose(unsigned long window) {
    Display* d = m_query->display;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. The program
    // decides what to do with it; nothing is closed by force.
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
}

std::vector<unsigned long> XDisplay::property(unsigned long window, const std::string& name) {
    Display* d = m_query->display;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    // Reads at most 1024 items. The format check matters because 8-bit and 16-bit items are packed
    // more tightly, and reading them as longs would run past the data.
    if (XGetWindowProperty(d, window, XInternAtom(d, name.c_str(), False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands 32-bit items back as longs.
        const auto* items = reinterpret_cast<const unsigned long*>(data);
        out.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return out;
}

std::vector<std::string> XDisplay::atomNames(unsigned long window, const std::string& name) {
    std::vector<std::string> out;
    for (const unsigned long atom : property(window, name)) {
        char* text = XGetAtomName(m_query->display, atom);
        // A value that is no atom gives null and is left out, so the result can be shorter than
        // the property.
        if (text != nullptr) {
            out.emplace_back(text);
            XFree(text);
        }
    }
    return out;
}

}  // namespace e2e
