#include "sound/pulse_link.h"

#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/realtime.h"
#include "sound/sound_log.h"

namespace sound {

namespace {
// A server that is not there is looked for again this often, in the background: a server that
// never comes costs one failed connect a second.
constexpr pa_usec_t kReconnectUsec = 1'000'000;
// The socket is bound just before the server listens on it: a try waits this long after it.
constexpr pa_usec_t kSocketSettleUsec = 50'000;
}  // namespace

void PulseLink::stop() {
    if (m_loop != nullptr) {
        pa_threaded_mainloop_lock(m_loop);
        dropConnection();
        pa_mainloop_api* a = api();
        if (m_kickEvent != nullptr) a->io_free(m_kickEvent);
        if (m_reconnectEvent != nullptr) a->time_free(m_reconnectEvent);
        if (m_socketEvent != nullptr) a->io_free(m_socketEvent);
        m_kickEvent = nullptr;
        m_reconnectEvent = nullptr;
        m_socketEvent = nullptr;
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
    }
    if (m_kick >= 0) ::close(m_kick);
    if (m_socketWatch >= 0) ::close(m_socketWatch);
    m_kick = m_socketWatch = -1;
}

bool PulseLink::start(int priority, std::atomic<bool>& realtime) {
    m_kick = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_kick < 0) report(std::strerror(errno));
    m_loop = pa_threaded_mainloop_new();
    if (m_kick < 0 || m_loop == nullptr) {
        if (m_kick >= 0) report("no main loop");
        m_state = State::Failed;
        return false;
    }
    const bool connecting = connect();
    m_kickEvent = api()->io_new(api(), m_kick, PA_IO_EVENT_INPUT, onKick, this);
    watchSocket();
    if (!connecting) fail();  // looked for again, as a server that refuses the first try
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        report("its thread did not start");
        m_state = State::Failed;
        return false;
    }
    // A play's first tone goes into the server's next read when its write can reach the server
    // a few milliseconds before it: this thread, held up past them, would lose the tone.
    m_priority = priority;
    m_realtime = &realtime;
    pa_threaded_mainloop_lock(m_loop);
    pa_threaded_mainloop_once_unlocked(
        m_loop,
        [](pa_threaded_mainloop*, void* self) {
            auto* link = static_cast<PulseLink*>(self);
            link->m_realtime->store(platform::makeThreadRealtime(link->m_priority));
        },
        this);
    pa_threaded_mainloop_unlock(m_loop);
    return true;
}

void PulseLink::kick() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(m_kick, &one, sizeof one);
}

void PulseLink::onKick(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto n = ::read(fd, &count, sizeof count);
    static_cast<PulseLink*>(self)->m_client.kicked();
}

bool PulseLink::connect() {
    m_tries.fetch_add(1, std::memory_order_relaxed);
    m_context = pa_context_new(api(), "Dittley");
    if (m_context == nullptr) return false;
    pa_context_set_state_callback(m_context, onContext, this);
    // Connecting is asynchronous; a missing server is reported through the state callback.
    return pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
}

void PulseLink::dropConnection() {
    m_client.letGo();
    if (m_context != nullptr) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
}

void PulseLink::onContext(pa_context* c, void* self) {
    auto* link = static_cast<PulseLink*>(self);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        link->m_client.connected(c);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        link->fail();
        break;
    default:
        break;
    }
}

// A server that was never reached is an absence: the voice is silent (and the program's voice
// goes to the device) until one comes up, as a desktop's does after the program started. One
// that ran and went away is a loss. Either is looked for again, once a second and when its
// socket is made; the old connection is let go from the timer, outside the library's callbacks.
void PulseLink::fail() {
    m_client.silent();
    if (m_loop == nullptr) {
        m_state = State::Failed;
        return;
    }
    m_state = m_ran.load() ? State::Lost : State::Absent;
    report(m_context != nullptr ? pa_strerror(pa_context_errno(m_context)) : "no connection could be made");
    if (m_reconnectArmed) return;
    m_reconnectArmed = true;
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), kReconnectUsec);
    if (m_reconnectEvent == nullptr) m_reconnectEvent = api()->time_new(api(), &at, onReconnectTime, this);
    else api()->time_restart(m_reconnectEvent, &at);
}

// Once for each absence or loss, and for a link that cannot start at all; the tries once a
// second after it say nothing more.
void PulseLink::report(const char* why) {
    if (m_told) return;
    m_told = true;
    switch (m_state.load()) {
    case State::Lost:
        qCWarning(lcSound, "the sound server was lost (%s); looking for it again", why);
        break;
    case State::Absent:
        qCWarning(lcSound, "no sound server could be used (%s); looking for one in the background", why);
        break;
    default:
        qCWarning(lcSound, "the sound server's client library could not start (%s)", why);
        break;
    }
}

void PulseLink::onReconnectTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* link = static_cast<PulseLink*>(self);
    link->m_reconnectArmed = false;
    link->dropConnection();
    if (!link->connect()) link->fail();
}

// The socket the client library connects to: the one PULSE_SERVER names, else the user's own.
// Servers named otherwise (over the network, several) are only looked for on the timer.
void PulseLink::watchSocket() {
    std::string path;
    if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0') {
        const std::string named(server);
        if (named.rfind("unix:", 0) == 0) path = named.substr(5);
        else if (named.front() == '/') path = named;
        if (path.find(' ') != std::string::npos) path.clear();
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
        path = std::string(runtime) + "/pulse/native";
    }
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 == path.size()) return;
    m_socketWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_socketWatch < 0) return;
    m_socketFolder = slash == 0 ? "/" : path.substr(0, slash);
    m_socketName = path.substr(slash + 1);
    if (::inotify_add_watch(m_socketWatch, m_socketFolder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        const auto up = m_socketFolder.rfind('/');
        const std::string parent = up == 0 ? "/" : up == std::string::npos ? "" : m_socketFolder.substr(0, up);
        if (parent.empty() || ::inotify_add_watch(m_socketWatch, parent.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(m_socketWatch);
            m_socketWatch = -1;
            return;
        }
        m_folderName = m_socketFolder.substr(up + 1);
    }
    m_socketEvent = api()->io_new(api(), m_socketWatch, PA_IO_EVENT_INPUT, onSocketMade, this);
}

void PulseLink::onSocketMade(pa_mainloop_api* api, pa_io_event*, int fd, pa_io_event_flags_t, void* self) {
    auto* link = static_cast<PulseLink*>(self);
    alignas(inotify_event) char buffer[4096];
    bool made = false;
    for (;;) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && link->m_socketName == event->name) made = true;
            // The socket's folder is made: watch it, and try, since the socket may be in it already.
            if (event->len > 0 && !link->m_folderName.empty() && link->m_folderName == event->name &&
                ::inotify_add_watch(fd, link->m_socketFolder.c_str(), IN_CREATE | IN_MOVED_TO) >= 0) {
                link->m_folderName.clear();
                made = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    const State s = link->m_state.load();
    if (!made || (s != State::Lost && s != State::Absent) || link->m_reconnectEvent == nullptr) return;
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), kSocketSettleUsec);
    api->time_restart(link->m_reconnectEvent, &at);
    link->m_reconnectArmed = true;
}

}  // namespace sound
