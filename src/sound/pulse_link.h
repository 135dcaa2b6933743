#pragma once
// The server voice's way to its sound server: the client library's loop thread, the connection,
// and looking for a server that is not there yet or went away. What goes over the connection
// (the stream, the queue) is the voice's.
#include <pulse/pulseaudio.h>

#include <atomic>
#include <string>

namespace sound {

class PulseLink {
public:
    // Absent: no server was reached yet; Lost: a server that ran went away. Either is looked for
    // until one is there. Failed: the link could not start at all.
    enum class State { Connecting, Running, Absent, Lost, Failed };

    // What the link tells the voice, on the loop thread with its lock held.
    struct Client {
        virtual void connected(pa_context* context) = 0;  // make the stream on it
        virtual void letGo() = 0;                         // the connection goes: let the stream go first
        virtual void silent() = 0;                        // the server is gone or not there
        virtual void kicked() = 0;                        // the player handed something over
    protected:
        ~Client() = default;
    };

    explicit PulseLink(Client& client) : m_client(client) {}
    ~PulseLink() { stop(); }
    PulseLink(const PulseLink&) = delete;
    PulseLink& operator=(const PulseLink&) = delete;

    // Starts the loop thread at real-time priority `priority` where the system grants it, and
    // the first connect; false if the thread could not start.
    bool start(int priority, std::atomic<bool>& realtime);
    // Lets the connection go and ends the loop thread.
    void stop();
    // The stream runs: the server is there.
    void running() {
        m_ran = true;
        m_state = State::Running;
        m_told = false;
    }
    // The connection or its stream failed: look for the server again.
    void fail();
    // From the player's thread: wakes the loop thread, which calls Client::kicked.
    void kick();

    pa_threaded_mainloop* loop() const { return m_loop; }
    pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(m_loop); }
    pa_context* context() const { return m_context; }
    State state() const { return m_state.load(std::memory_order_relaxed); }
    bool ran() const { return m_ran.load(); }      // a stream ran at some point
    int tries() const { return m_tries.load(); }   // connects attempted, the first included
    bool triedAgain() const { return m_tries.load(std::memory_order_relaxed) > 1; }

private:
    bool connect();
    void dropConnection();
    void report(const char* why);
    void watchSocket();
    static void onContext(pa_context* c, void* self);
    static void onKick(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void* self);
    static void onReconnectTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
    static void onSocketMade(pa_mainloop_api* api, pa_io_event*, int fd, pa_io_event_flags_t, void* self);

    Client& m_client;
    std::atomic<State> m_state{State::Connecting};
    std::atomic<bool> m_ran{false};
    std::atomic<int> m_tries{0};
    int m_priority = 0;
    std::atomic<bool>* m_realtime = nullptr;  // where the real-time request's answer goes
    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    int m_kick = -1;  // eventfd: the player's only way to wake the loop thread
    pa_io_event* m_kickEvent = nullptr;
    pa_time_event* m_reconnectEvent = nullptr;
    bool m_reconnectArmed = false;
    bool m_told = false;  // this absence or loss has been reported: the tries after it are not
    // The server's socket being made is the sign that a server is there: a try then saves
    // waiting for the once-a-second timer.
    int m_socketWatch = -1;
    pa_io_event* m_socketEvent = nullptr;
    std::string m_socketName;
    // A server not yet started may not have made the socket's folder either (the user's
    // runtime folder's "pulse"): its parent is watched for it until it is made.
    std::string m_socketFolder;
    std::string m_folderName;  // empty once the socket's folder itself is watched
};

}  // namespace sound
